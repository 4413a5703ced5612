/*
 * Converts markup attribute text and sizes into a whole number, a colour, a display size or a
 * loaded picture, falling back to zero, black, 0 x 0 or nullptr where the input gives no usable
 * value.
 */
#include "pdfMarkupValues.h"
#include "Exception.h"
#include "pdfGraphics.h"
#include "pdfUtils.h"
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

int pdfMarkupWholeNumber(const QString &v)
{
    qsizetype i = 0;
    while (i < v.size() && v[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+')))
        negative = v[i++] == QLatin1Char('-');
    int base = 10;
    if (i < v.size() && v[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < v.size() && v[i] == QLatin1Char('0') && pdfAsciiUpper(v[i + 1].unicode()) == 'X') {
        base = 16;
        i += 2;
    }
    // One above the largest int, so that "-2147483648" keeps its exact value; capping at each
    // digit also keeps the 64-bit product from overflowing on a long run of digits.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < v.size(); ++i) {
        const ushort c = pdfAsciiUpper(v[i].unicode());
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // "12px" gives 12, and "0x" without a digit after it gives 0.
        if (digit < 0)
            break;
        value = std::min(kLimit, value * base + digit);
    }
    if (negative)
        return int(std::max(-value, qint64(std::numeric_limits<int>::min())));
    return int(std::min(value, qint64(std::numeric_limits<int>::max())));
}

TAlphaColor pdfMarkupColor(const QString &v)
{
    if (!v.startsWith(QLatin1Char('#')))
        return TpdfGraphics::TextToColor(v);
    try {
        return TpdfGraphics::HTMLToColor(v);
    } catch (const Exception &) {
        return 0xFF000000;
    }
}

TSizeF pdfMarkupPictureSize(double w, double h, const TBitmap *APicture)
{
    const double pw = APicture->Width(), ph = APicture->Height();
    if (w > 0 && h > 0)
        return TSizeF(w, h);
    // A 200 x 100 picture with a width of 50 gets the height round(50 / 200 * 100) = 25.
    if (w > 0 && h == 0)
        return TSizeF(w, std::round(w / pw * ph));
    if (w == 0 && h > 0)
        return TSizeF(std::round(h / ph * pw), h);
    if (w == 0 && h == 0)
        return TSizeF(pw, ph);
    // Reached when a value is negative or not a number.
    return TSizeF(0, 0);
}

std::unique_ptr<TpdfBitmap> pdfMarkupLoadPicture(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return nullptr;
    try {
        auto picture = std::make_unique<TpdfBitmap>();
        picture->LoadFromFile(AFileName);
        // An empty bitmap counts as no picture, so a caller need test just for nullptr.
        return IsBitmapEmpty(picture.get()) ? nullptr : std::move(picture);
    } catch (const std::exception &) {
        return nullptr;
    }
}
