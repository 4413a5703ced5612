#pragma once
// TLineFramer: cuts the byte stream of one connection into text messages.
//
// With a terminator, every occurrence of it ends one message, in the order they arrive; bytes
// after the last one wait for the rest, however the stream was split into segments. Empty lines
// are dropped. With an empty terminator every appended chunk is one message.
//
// Each message is decoded as UTF-8; invalid bytes become U+FFFD. A line may be at most
// MaxLineBytes long (the terminator not counted): once more bytes than that wait without a
// terminator, or a longer line completes, Append raises ELineTooLong and the caller drops the
// connection (the buffer is emptied).
//
// Not thread-safe: one framer belongs to one connection's reader.
#include "Exception.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

class ELineTooLong : public Exception
{
public:
    ELineTooLong() : Exception(QStringLiteral("Message Too Long")) {}
};

class TLineFramer
{
public:
    static constexpr qsizetype DefaultMaxLineBytes = 1024 * 1024;

    explicit TLineFramer(QByteArray Terminator = {}, qsizetype MaxLineBytes = DefaultMaxLineBytes);

    const QByteArray &Terminator() const { return m_terminator; }
    // Drops what waits and frames the bytes from now on at Terminator.
    void SetTerminator(const QByteArray &Terminator);
    qsizetype MaxLineBytes() const { return m_maxLine; }

    // The whole messages that Bytes completes, in order.
    QStringList Append(QByteArrayView Bytes);
    // Bytes waiting for their terminator.
    qsizetype Pending() const { return m_buffer.size(); }
    void Clear();

private:
    QByteArray m_terminator;
    qsizetype m_maxLine;
    QByteArray m_buffer;
    // m_buffer[0, m_scanned) holds no terminator start: the next search begins there.
    qsizetype m_scanned = 0;
};
