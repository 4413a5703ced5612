#pragma once
// Value types and enumerations shared by the controls, brushes and the canvas. Enumerations are
// scoped and carry the member names that project texts use ("Align = Client", "Kind = Solid");
// they live in one meta-object namespace so that their names can be read and written by name.
// Sets that are published properties (corners, sides, font styles) are the run-time's set type,
// written "[TopLeft, BottomRight]"; the flags that only travel as arguments (shift state, text
// flags) stay Qt flags.
#include "SetType.h"
#include <QColor>
#include <QMetaEnum>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>
#include <cstdint>

// A colour as 32-bit ARGB, alpha in the top byte ($AARRGGBB).
using TAlphaColor = std::uint32_t;
using TPointF = QPointF;
using TRectF = QRectF;
using TSizeF = QSizeF;
// 3 x 3 matrix for row vectors, (x, y, 1) x M: m31 and m32 carry the translation, which is the
// convention of QTransform.
using TMatrix = QTransform;
using TPolygon = QVector<QPointF>;

namespace UiTypes {
Q_NAMESPACE

enum class TBrushKind { None, Solid, Gradient, Bitmap, Resource };
Q_ENUM_NS(TBrushKind)

enum class TGradientStyle { Linear, Radial };
Q_ENUM_NS(TGradientStyle)

enum class TWrapMode { Tile, TileOriginal, TileStretch };
Q_ENUM_NS(TWrapMode)

// Square: the line runs on half its thickness past its ends.
enum class TStrokeCap { Flat, Round, Square };
Q_ENUM_NS(TStrokeCap)

enum class TStrokeJoin { Miter, Round, Bevel };
Q_ENUM_NS(TStrokeJoin)

enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
Q_ENUM_NS(TStrokeDash)

enum class TCornerType { Round, Bevel, InnerRound, InnerLine };
Q_ENUM_NS(TCornerType)

enum class TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
Q_ENUM_NS(TCorner)

enum class TSide { Top, Left, Bottom, Right };
Q_ENUM_NS(TSide)

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
Q_ENUM_NS(TFontStyle)

enum class TTextAlign { Center, Leading, Trailing };
Q_ENUM_NS(TTextAlign)

enum class TTextTrimming { None, Character, Word };
Q_ENUM_NS(TTextTrimming)

enum class TFillTextFlag { RightToLeft = 1 << 0 };
Q_DECLARE_FLAGS(TFillTextFlags, TFillTextFlag)
Q_FLAG_NS(TFillTextFlags)

enum class TAlignLayout {
    None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight, Client, Contents,
    Center, VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft, FitRight
};
Q_ENUM_NS(TAlignLayout)

enum class TPathWrapMode { Original, Fit, Stretch, Tile };
Q_ENUM_NS(TPathWrapMode)

enum class TImageWrapMode { Original, Fit, Stretch, Tile, Center, Place };
Q_ENUM_NS(TImageWrapMode)

enum class TLineType { Diagonal, Top, Left, Bottom, Right };
Q_ENUM_NS(TLineType)

enum class TCalloutPosition { Top, Left, Bottom, Right };
Q_ENUM_NS(TCalloutPosition)

enum class TOrientation { Horizontal, Vertical };
Q_ENUM_NS(TOrientation)

enum class TPathPointKind { MoveTo, LineTo, CurveTo, Close };
Q_ENUM_NS(TPathPointKind)

enum class TMouseButton { Left, Right, Middle };
Q_ENUM_NS(TMouseButton)

// The parent edges a control keeps its distance to when the parent is resized.
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
Q_ENUM_NS(TAnchorKind)

enum class TDragMode { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)

enum class TInteractiveGesture { Zoom, Pan, Rotate, TwoFingerTap, PressAndTap, LongTap, DoubleTap };
Q_ENUM_NS(TInteractiveGesture)

enum class TShiftStateItem {
    Shift = 1 << 0, Alt = 1 << 1, Ctrl = 1 << 2, Left = 1 << 3, Right = 1 << 4, Middle = 1 << 5,
    Double = 1 << 6
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_FLAG_NS(TShiftState)

} // namespace UiTypes

using TCorners = TSet<UiTypes::TCorner, 64>;
using TSides = TSet<UiTypes::TSide, 64>;
using TFontStyles = TSet<UiTypes::TFontStyle, 64>;
using TAnchors = TSet<UiTypes::TAnchorKind, 64>;
using TInteractiveGestures = TSet<UiTypes::TInteractiveGesture, 64>;

Q_DECLARE_OPERATORS_FOR_FLAGS(UiTypes::TFillTextFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(UiTypes::TShiftState)

using UiTypes::TAlignLayout;
using UiTypes::TAnchorKind;
using UiTypes::TDragMode;
using UiTypes::TInteractiveGesture;
using UiTypes::TBrushKind;
using UiTypes::TCalloutPosition;
using UiTypes::TOrientation;
using UiTypes::TCorner;
using UiTypes::TCornerType;
using UiTypes::TFillTextFlag;
using UiTypes::TFillTextFlags;
using UiTypes::TFontStyle;
using UiTypes::TGradientStyle;
using UiTypes::TImageWrapMode;
using UiTypes::TLineType;
using UiTypes::TMouseButton;
using UiTypes::TPathPointKind;
using UiTypes::TPathWrapMode;
using UiTypes::TShiftState;
using UiTypes::TShiftStateItem;
using UiTypes::TSide;
using UiTypes::TStrokeCap;
using UiTypes::TStrokeDash;
using UiTypes::TStrokeJoin;
using UiTypes::TTextAlign;
using UiTypes::TTextTrimming;
using UiTypes::TWrapMode;

inline const TCorners AllCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
inline const TSides AllSides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right};
inline const TAnchors DefaultAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};

// Cursor numbers as project texts store them; 0 is the default cursor.
using TCursor = int;
namespace Cursors {
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                         crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                         crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                         crHandPoint = -21, crSizeAll = -22;
}
using namespace Cursors;
// The Qt cursor shape a cursor number stands for (the arrow for unknown numbers).
Qt::CursorShape CursorShapeOf(TCursor Cursor);

// Colour conversions. TAlphaColor keeps the alpha byte on top, as QRgb does.
inline QColor ToQColor(TAlphaColor c) { return QColor::fromRgba(c); }
inline TAlphaColor FromQColor(const QColor &c) { return c.rgba(); }
inline double GetColorAlpha(TAlphaColor c) { return double(c >> 24) / 255.0; }
// Replaces the alpha byte by Alpha x 255, rounded halves to even (0.5 gives $80).
TAlphaColor SetColorAlpha(TAlphaColor Color, double Alpha);
// The text of a colour as the designer shows it: "#AARRGGBB" in upper-case hexadecimal.
QString AlphaColorToString(TAlphaColor Color);
// A colour read from "#AARRGGBB" or "$AARRGGBB", "#RRGGBB" (opaque) or a colour name ("Red",
// "WhiteSmoke", also with the prefix "cla": "claRed"; any case); blanks around it are ignored.
// False for any other text.
bool TryStringToAlphaColor(const QString &Text, TAlphaColor &Color);
// The same, raising EConvertError "'x' is not a valid colour" for other text.
TAlphaColor StringToAlphaColor(const QString &Text);

// Enumeration member names, for messages and the text form.
template <typename E>
QString EnumName(E Value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(Value)));
}

// Rectangle helpers of the value layer.
TRectF NormalizeRectF(const TRectF &R);
