#include "pdfGraphics.h"
#include "Exception.h"

QString TpdfGraphics::ColorToHTML(TAlphaColor AColor)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s = QStringLiteral("#RRGGBB");
    const std::uint8_t parts[3] = {GetColorRed(AColor), GetColorGreen(AColor), GetColorBlue(AColor)};
    for (int i = 0; i < 3; ++i) {
        s[1 + 2 * i] = QLatin1Char(digits[parts[i] >> 4]);
        s[2 + 2 * i] = QLatin1Char(digits[parts[i] & 0xF]);
    }
    return s;
}

namespace {
std::uint8_t HexPair(const QString &Pair)
{
    bool ok = false;
    const uint v = Pair.toUInt(&ok, 16);
    // toUInt accepts a "0x" prefix and blanks, which the pair may not hold.
    for (QChar c : Pair)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            ok = false;
    if (!ok || Pair.isEmpty())
        throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(Pair));
    return std::uint8_t(v & 0xFF);
}
} // namespace

TAlphaColor TpdfGraphics::HTMLToColor(const QString &AHTML)
{
    QString r, g, b;
    if (AHTML.size() == 4) {
        r = QString(2, AHTML[1]);
        g = QString(2, AHTML[2]);
        b = QString(2, AHTML[3]);
    } else {
        r = AHTML.mid(1, 2);
        g = AHTML.mid(3, 2);
        b = AHTML.mid(5, 2);
    }
    return GraphicsMakeColor(HexPair(r), HexPair(g), HexPair(b), 255);
}

TAlphaColor TpdfGraphics::TextToColor(const QString &AText)
{
    QString name = AText.toLower();
    if (name.startsWith(QLatin1String("cl")))
        name.remove(0, 2);
    if (name.startsWith(QLatin1String("gc")))
        name.remove(0, 2);
    const TpdfGraphicsColorNameList &names = GraphicsColorNames();
    const int i = names.IndexOf(name);
    return i >= 0 ? names.Objects(i).Color : 0xFF000000;
}
