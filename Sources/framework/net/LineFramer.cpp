/*
 * Gathers the segments of a byte stream in m_buffer and cuts the finished lines out of it. Append
 * does the work, and m_scanned carries the search position from one call to the next. Clear resets
 * both together; a new terminator and an overlong line go through it.
 */
#include "LineFramer.h"

TLineFramer::TLineFramer(QByteArray Terminator, qsizetype MaxLineBytes)
    : m_terminator(std::move(Terminator)), m_maxLine(MaxLineBytes)
{
}

void TLineFramer::SetTerminator(const QByteArray &Terminator)
{
    m_terminator = Terminator;
    // The old scan position was worked out for the old terminator's length, so it goes together
    // with the bytes.
    Clear();
}

void TLineFramer::Clear()
{
    m_buffer.clear();
    m_scanned = 0;
}

QStringList TLineFramer::Append(QByteArrayView Bytes)
{
    QStringList Messages;
    if (m_terminator.isEmpty()) {
        if (Bytes.size() > m_maxLine)
            throw ELineTooLong();
        if (!Bytes.isEmpty())
            Messages.append(QString::fromUtf8(Bytes));
        return Messages;
    }
    m_buffer.append(Bytes);
    const qsizetype TermSize = m_terminator.size();
    qsizetype Begin = 0;
    for (;;) {
        const qsizetype From = std::max(Begin, m_scanned);
        const qsizetype At = m_buffer.indexOf(m_terminator, From);
        // With the terminator "\r\n" and "abc\r" waiting, m_scanned becomes 4 - 2 + 1 = 3, so the
        // next call looks at the "\r" again.
        if (At < 0) {
            // A terminator split over two segments starts in the last TermSize - 1 bytes.
            m_scanned = std::max(Begin, m_buffer.size() - TermSize + 1);
            break;
        }
        if (At - Begin > m_maxLine) {
            Clear();
            throw ELineTooLong();
        }
        if (At > Begin)
            Messages.append(QString::fromUtf8(m_buffer.constData() + Begin, At - Begin));
        Begin = At + TermSize;
        m_scanned = Begin;
    }
    // Removes all finished lines in one move and shifts the scan position with them: "ab\ncd"
    // leaves "cd", and m_scanned goes from 5 to 2.
    if (Begin > 0) {
        m_buffer.remove(0, Begin);
        m_scanned -= Begin;
    }
    // The waiting line is at least as long as the bytes before a terminator's possible start.
    qsizetype Partial = std::min(TermSize - 1, m_buffer.size());
    // Finds the longest start of the terminator at the buffer's end, which does not count as line
    // length: with "\r\n" and a limit of 3, "abc\r" may wait but "abcd" raises.
    while (Partial > 0 && !m_buffer.endsWith(QByteArrayView(m_terminator).first(Partial)))
        --Partial;
    if (m_buffer.size() - Partial > m_maxLine) {
        Clear();
        throw ELineTooLong();
    }
    return Messages;
}
