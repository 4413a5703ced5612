#include "UiTypes.h"
#include <cmath>

Qt::CursorShape CursorShapeOf(TCursor Cursor)
{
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
    Alpha = std::clamp(Alpha, 0.0, 1.0);
    const auto a = TAlphaColor(std::nearbyint(Alpha * 255.0)); // default rounding: halves to even
    return (Color & 0x00FFFFFFu) | (a << 24);
}

TRectF NormalizeRectF(const TRectF &R)
{
    return QRectF(QPointF(std::min(R.left(), R.right()), std::min(R.top(), R.bottom())),
                  QPointF(std::max(R.left(), R.right()), std::max(R.top(), R.bottom())));
}
