/*
 * Checks how a byte stream is cut into text messages at a terminator. A table feeds each case's
 * segments to a fresh framer, collects the messages that every Append returns and compares them,
 * along with the bytes still pending at the end. A second test drives the length limit: a line
 * that grows too long raises and leaves the buffer empty.
 */
#include "LineFramer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase
{
    const char *Name;
    QByteArray Terminator;
    std::vector<QByteArray> Segments;
    QStringList Messages;
    // Bytes, not characters, still waiting for a terminator after the last segment: "A\r\nB"
    // leaves 1.
    qsizetype Pending;
};

} // namespace

TEST(LineFramer, CutsEveryTerminatorInOrderWhateverTheSegments)
{
    const QByteArray CrLf("\r\n");
    const FramingCase Cases[] = {
        {"one line", CrLf, {"PING\r\n"}, {"PING"}, 0},
        {"two lines in one segment", CrLf, {"A\r\nB\r\n"}, {"A", "B"}, 0},
        {"one line in three segments", CrLf, {"PI", "N", "G\r\n"}, {"PING"}, 0},
        {"unterminated rest waits", CrLf, {"A\r\nB"}, {"A"}, 1},
        {"terminator split over segments", CrLf, {"A\r", "\nB\r", "\n"}, {"A", "B"}, 0},
        {"empty lines are dropped", CrLf, {"\r\n\r\nX\r\n\r\n"}, {"X"}, 0},
        {"a lone CR is text", CrLf, {"A\rB\r\n"}, {"A\rB"}, 0},
        {"one-byte terminator", "\n", {"a\nb\nc"}, {"a", "b"}, 1},
        {"UTF-8 split inside a character", CrLf, {"\xC3", "\xA4\r\n"}, {QString::fromUtf8("\xC3\xA4")}, 0},
        {"invalid UTF-8 becomes U+FFFD", CrLf, {"a\xFF" "b\r\n"}, {QStringLiteral("a\uFFFDb")}, 0},
        {"no terminator: each chunk", {}, {"A\r\nB", "C"}, {"A\r\nB", "C"}, 0},
    };
    for (const FramingCase &C : Cases) {
        TLineFramer Framer(C.Terminator);
        QStringList Got;
        for (const QByteArray &Segment : C.Segments)
            Got += Framer.Append(Segment);
        EXPECT_EQ(Got, C.Messages) << C.Name;
        EXPECT_EQ(Framer.Pending(), C.Pending) << C.Name;
    }
}

TEST(LineFramer, LineOverTheLimitRaisesAndEmptiesTheBuffer)
{
    TLineFramer Framer("\r\n", 16);
    // Exactly the limit is a line.
    EXPECT_EQ(Framer.Append(QByteArray(16, 'x') + "\r\n"), QStringList{QString(16, 'x')});
    // More than the limit without a terminator is refused before the terminator comes.
    EXPECT_TRUE(Framer.Append(QByteArray(10, 'y')).isEmpty());
    try {
        // 10 + 7 = 17 bytes pass the limit of 16 although no terminator has come.
        Framer.Append(QByteArray(7, 'y'));
        FAIL() << "no exception";
    } catch (const ELineTooLong &E) {
        EXPECT_EQ(E.Message(), "Message Too Long");
    }
    // The refused bytes are gone, so the next line starts with an empty buffer.
    EXPECT_EQ(Framer.Pending(), 0);
    // A long line arriving whole with its terminator is refused too.
    EXPECT_THROW(Framer.Append(QByteArray(17, 'z') + "\r\n"), ELineTooLong);
    // Two megabytes in chunks: refused once the limit of the default framer is passed.
    TLineFramer Big("\r\n");
    const QByteArray Chunk(64 * 1024, 'b');
    int Accepted = 0;
    try {
        // Sixteen chunks of 64 KiB make exactly 1 MiB and are accepted. The seventeenth raises
        // before the counter moves, so Accepted stays at 16.
        for (; Accepted < 32; ++Accepted)
            Big.Append(Chunk);
    } catch (const ELineTooLong &) {
    }
    EXPECT_EQ(Accepted, 16);
}
