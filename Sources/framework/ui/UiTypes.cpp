/*
 * Turns the small value types of the control layer into other forms: cursor numbers into Qt
 * shapes, colours into text and back, rectangles into ones with sorted edges. Colour text goes
 * through TryStringToAlphaColor, which writes its result only on success; StringToAlphaColor wraps
 * it and turns a refusal into an exception. No state is kept between calls.
 */
#include "UiTypes.h"
#include "Exception.h"
#include <cmath>

Qt::CursorShape CursorShapeOf(TCursor Cursor)
{
    // crDefault and crArrow have no case of their own and take the default branch.
    switch (Cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

TAlphaColor SetColorAlpha(TAlphaColor Color, double Alpha)
{
    // Clamping first keeps the product within 0 to 255, so the shifted byte fits the top eight
    // bits: 1.7 gives 255 and -0.2 gives 0.
    Alpha = std::clamp(Alpha, 0.0, 1.0);
    const auto a = TAlphaColor(std::nearbyint(Alpha * 255.0)); // default rounding: halves to even
    return (Color & 0x00FFFFFFu) | (a << 24);
}

QString AlphaColorToString(TAlphaColor Color)
{
    return QStringLiteral("#%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToAlphaColor(const QString &Text, TAlphaColor &Color)
{
    const QString t = Text.trimmed();
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(1);
        // Six digits need the '#' form: "#336699" becomes $FF336699, while "$336699" is refused.
        if (digits.size() != 8 && !(digits.size() == 6 && t.startsWith(QLatin1Char('#'))))
            return false;
        // Checked digit by digit because toUInt with base 16 would also accept a "0x" prefix.
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return false;
        }
        const TAlphaColor v = digits.toUInt(nullptr, 16);
        Color = digits.size() == 6 ? (v | 0xFF000000u) : v;
        return true;
    }
    QString name = t;
    if (name.startsWith(QLatin1String("cla"), Qt::CaseInsensitive) && name.size() > 3 && name.at(3).isUpper())
        name = name.mid(3);
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!c.isLetter())
            return false;
    const QColor color = QColor::fromString(name.toLower());
    if (!color.isValid())
        return false;
    Color = FromQColor(color);
    return true;
}

TAlphaColor StringToAlphaColor(const QString &Text)
{
    TAlphaColor color = 0;
    if (!TryStringToAlphaColor(Text, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(Text));
    return color;
}

TRectF NormalizeRectF(const TRectF &R)
{
    // Each axis is sorted by itself: left 10 and right 4 become left 4 and right 10.
    return QRectF(QPointF(std::min(R.left(), R.right()), std::min(R.top(), R.bottom())),
                  QPointF(std::max(R.left(), R.right()), std::max(R.top(), R.bottom())));
}
