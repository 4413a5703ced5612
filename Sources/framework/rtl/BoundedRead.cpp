#include "BoundedRead.h"
#include <QIODevice>
#include <algorithm>

QByteArray ReadAtMost(QIODevice &Stream, qint64 MaxSize)
{
    QByteArray out;
    constexpr qint64 FirstPiece = 64 * 1024;
    // A file says how much is left: one piece then, and one more byte to see whether it grew.
    qint64 step = Stream.isSequential() ? FirstPiece : std::max<qint64>(Stream.size() - Stream.pos(), 0) + 1;
    while (out.size() < MaxSize) {
        const qsizetype have = out.size();
        step = std::min(step, MaxSize - have);
        out.resize(have + qsizetype(step));
        const qint64 got = Stream.read(out.data() + have, step);
        out.resize(have + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        step = std::max<qint64>(FirstPiece, out.size());
    }
    return out;
}
