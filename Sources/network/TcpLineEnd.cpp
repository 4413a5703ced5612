/*
 * Keeps the line end as entered and as converted under one lock, so both change together.
 */
#include "TcpLineEnd.h"
#include "ValueConversion.h"
#include "Variants.h"

QString TTcpLineEnd::Text() const
{
    std::lock_guard Guard(FLock);
    return FLineEnd;
}

void TTcpLineEnd::SetText(const QString &Value)
{
    // Converted before locking, so readers wait only for the two assignments.
    const QString Replaced = VarToStr(SpecialCharsToVariant(Value.trimmed()));
    std::lock_guard Guard(FLock);
    FLineEnd = Value;
    FReplacedLineEnd = Replaced;
}

QString TTcpLineEnd::Replaced() const
{
    std::lock_guard Guard(FLock);
    return FReplacedLineEnd;
}

QByteArray TTcpLineEnd::Bytes() const
{
    return Replaced().toUtf8();
}
