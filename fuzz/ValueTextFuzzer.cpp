// Feeds arbitrary text to the value readers and formatters: numbers, dates, times, integer
// syntax, picture, print-style and date patterns, and the variant operators on text. Every
// input must end in a result or a conversion error, never a crash or undefined behaviour; a
// stream float that reads must write back the same value.
#include "DateUtils.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "Variants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    double number = 0;
    qint64 integer = 0;
    TDateTime date;
    bool flag = false;
    TryValueTextToFloat(text, number);
    TryStrToInt64(text, integer);
    TryStrToBool(text, flag);
    TryStrToDateTime(text, date);

    if (TryStreamTextToFloat(text, number)) {
        double back = 0;
        if (!TryStreamTextToFloat(FloatToStreamText(number), back) || !(back == number || (std::isnan(back) && std::isnan(number)))) {
            std::fprintf(stderr, "stream float does not read back: %s\n", qPrintable(text));
            std::abort();
        }
    }

    double value = 1234.5678;
    if (size >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    (void)FormatFloat(text, value);
    (void)FormatDateTime(text, TDateTime(value));
    try {
        (void)Format(text, {QVariant(text), QVariant(42), QVariant(value), QVariant(-7)});
    } catch (const EConvertError &) {
    }

    const QVariant v(text);
    const QVariant others[] = {QVariant(), VarNull(), QVariant(true), QVariant(12), QVariant(value),
                               VarFromDateTime(TDateTime(45000.5)), QVariant(QStringLiteral("12"))};
    for (const QVariant &other : others) {
        (void)VarCompareValue(v, other);
        (void)VarCompareValue(other, v);
        try {
            (void)VarAdd(v, other);
            (void)VarDiv(other, v);
            (void)VarAnd(v, other);
            (void)VarIntDiv(v, other);
        } catch (const Exception &) {
        }
    }
    return 0;
}
