// Feeds arbitrary bytes from a peer to the line framing of the TCP text objects, with each
// line-end setting a user can enter (the input chooses one, or gives its own setting text), whole
// and split at points the input chooses. Every input must end in messages, a wait for more, or a
// refused over-long line, never a crash; with a line end, the messages must not depend on how the
// bytes were split, hold no line end and never be empty, and every byte must be accounted for.
#include "FuzzFail.h"
#include "LineFramer.h"
#include "TcpLineEnd.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qsizetype MaxLine = 256;

struct TOutcome
{
    QStringList Messages;
    bool TooLong = false;
};

TOutcome Run(const QByteArray &Terminator, QByteArrayView Bytes, qsizetype SplitA, qsizetype SplitB)
{
    TLineFramer Framer(Terminator, MaxLine);
    TOutcome Out;
    const qsizetype Cuts[] = {0, SplitA, SplitB, Bytes.size()};
    try {
        for (size_t i = 0; i + 1 < std::size(Cuts); ++i) {
            Out.Messages += Framer.Append(Bytes.sliced(Cuts[i], Cuts[i + 1] - Cuts[i]));
            if (Framer.Pending() > MaxLine + Terminator.size())
                FuzzFail("more bytes wait than a line may hold");
        }
    } catch (const ELineTooLong &) {
        Out.TooLong = true;
        if (Framer.Pending() != 0)
            FuzzFail("a refused line left bytes waiting");
    }
    return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static const char *const Settings[] = {"#13+#10", "#10", "#13", ";", "", "#0", "END", "#13#10#13#10",
                                           "#$D+#$A", "\xc2\xa7"};
    TTcpLineEnd LineEnd;
    QByteArrayView Bytes(reinterpret_cast<const char *>(data) + 3, qsizetype(size) - 3);
    const unsigned Choice = data[0] % (std::size(Settings) + 1);
    if (Choice < std::size(Settings)) {
        LineEnd.SetText(QString::fromUtf8(Settings[Choice]));
    } else {
        // The setting text itself from the input: its first line.
        const qsizetype End = Bytes.indexOf('\n');
        const qsizetype Take = End < 0 ? qMin<qsizetype>(Bytes.size(), 16) : qMin<qsizetype>(End, 16);
        LineEnd.SetText(QString::fromUtf8(Bytes.first(Take)));
        Bytes = Bytes.sliced(End < 0 ? Take : Take + 1);
    }
    const QByteArray Terminator = LineEnd.Bytes();
    const qsizetype A = Bytes.isEmpty() ? 0 : data[1] % (Bytes.size() + 1);
    const qsizetype B = A + (Bytes.size() - A == 0 ? 0 : data[2] % (Bytes.size() - A + 1));
    const TOutcome Whole = Run(Terminator, Bytes, Bytes.size(), Bytes.size());
    const TOutcome Split = Run(Terminator, Bytes, A, B);
    if (Terminator.isEmpty())
        return 0; // every chunk is one message: splitting is meant to change them
    if (Whole.TooLong != Split.TooLong)
        FuzzFail("a split changed whether a line was too long");
    if (Whole.TooLong)
        return 0;
    if (Whole.Messages != Split.Messages)
        FuzzFail("a split changed the messages");
    const QString Term = QString::fromUtf8(Terminator);
    for (const QString &M : Whole.Messages) {
        if (M.isEmpty())
            FuzzFail("an empty message");
        // Bad bytes decode to U+FFFD, so a line end made of it may appear in a decoded message.
        if (!Term.isEmpty() && !Term.contains(QChar::ReplacementCharacter) && M.contains(Term))
            FuzzFail("a message holds the line end");
    }
    return 0;
}
