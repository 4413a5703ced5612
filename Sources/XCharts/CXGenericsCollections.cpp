/*
 * Hashes string keys and raises the containers' error for unsupported assignments.
 */
#include "CXGenericsCollections.h"

quint32 CXStringHash(const QString &Key)
{
    quint32 h = 2166136261u;
    for (const QChar c : Key) {
        const char16_t u = c.unicode();
        // Low byte first: 'A' (0x0041) mixes in 0x41, then 0; the unsigned product wraps modulo
        // 2^32.
        h = (h ^ (u & 0xFF)) * 16777619u;
        h = (h ^ (u >> 8)) * 16777619u;
    }
    return h;
}

void TCXEnumerableBase::CannotAssign(const QObject *Source) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(Source ? QString::fromLatin1(Source->metaObject()->className()) : QStringLiteral("nil"),
                                 QString::fromLatin1(metaObject()->className())));
}
