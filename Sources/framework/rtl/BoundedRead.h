#pragma once
// Reading a stream under a size limit (outside input whose size is capped).
#include <QByteArray>

class QIODevice;

// Up to MaxSize bytes of Stream from its position (all it has, when that is less). Unlike
// QIODevice::read(MaxSize), which sets aside MaxSize bytes before it reads, the buffer grows
// with what is read: a small file read under a large limit costs its own size.
QByteArray ReadAtMost(QIODevice &Stream, qint64 MaxSize);
