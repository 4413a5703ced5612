#pragma once
// Writing files so that a failure says why and never damages what was there. A whole file goes to
// a temporary file in the same folder, is put on the disk, and only then replaces the file by a
// rename. Failures carry the system's own reason ("No space left on device", "File too large"),
// which Qt's file classes lose when a write stops part way.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFileDevice;

// Raises EFileError with the file's name and the system's reason; the previous file (if any)
// is left as it was and no temporary file stays behind.
void SaveFileAtomically(const QString &FileName, const QByteArray &Data);

// The text as UTF-8 lines, each ended by a line feed.
void SaveTextAtomically(const QString &FileName, const QString &Text);

// Writes all of Data to the open file (at its end when it was opened to append) past Qt's buffer,
// and with Sync waits until the system has it on the disk. Answers the system's reason for a
// failure, or an empty text. Nothing of the file may wait in Qt's buffer.
QString WriteThrough(QFileDevice &File, QByteArrayView Data, bool Sync);
