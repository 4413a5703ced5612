/*
 * Builds one process-wide set of paths, brushes and strokes and hands out a read-only pointer to
 * it. The small helpers create each object as a child of a common holder, and the struct keeps
 * plain pointers to them. BuildSharedDrawing therefore makes the holder first and publishes the
 * finished struct last; FreeSharedDrawing undoes both, after which pointers taken from the set are
 * dangling. The selection stroke is separate and belongs to its caller.
 */
#include "SharedDrawing.h"
#include "Brush.h"
#include "PathData.h"
#include <QObject>

namespace {

// Parent of every shared object, so one delete frees them all.
std::unique_ptr<QObject> g_holder;
// Owns only the struct; its pointers refer to children of g_holder. Non-null means that the set is
// complete.
std::unique_ptr<TSharedDrawing> g_drawing;

// Svg is path data in SVG syntax. Like the helpers below, it needs g_holder to exist, since
// without a parent nothing would free the path.
TPathData *Path(const char *Svg)
{
    auto *path = new TPathData(g_holder.get());
    path->SetData(QString::fromLatin1(Svg));
    return path;
}

// Turns centre and radius into the ellipse's box: centre 50, 50 with radius 45 gives left and top
// 5, width and height 90.
TPathData *CirclePath(const TPointF &Center, double Radius)
{
    auto *path = new TPathData(g_holder.get());
    path->AddEllipse(TRectF(Center.x() - Radius, Center.y() - Radius, 2 * Radius, 2 * Radius));
    return path;
}

TBrush *SolidBrush(TAlphaColor Color)
{
    auto *brush = new TBrush(TBrushKind::Solid, Color, g_holder.get());
    brush->SetColor(Color);
    return brush;
}

TStrokeBrush *SolidStroke(TAlphaColor Color, double Thickness = 1)
{
    auto *stroke = new TStrokeBrush(TBrushKind::Solid, Color, g_holder.get());
    stroke->SetColor(Color);
    stroke->SetThickness(Thickness);
    return stroke;
}

// The setter takes To before From: the input marker passes 0xFFFF0000 first and 0xFF8B0000 second.
TBrush *DiagonalGradient(TAlphaColor From, TAlphaColor To)
{
    auto *brush = new TBrush(TBrushKind::Gradient, From, g_holder.get());
    brush->SetLinearGradient(To, From, 1, 1, 0, 0, 1, 1);
    return brush;
}

// Operator symbols in a 100 x 100 box, in the order of TXMathOperations.
const char *const kOperatorSymbols[] = {
    "M40,10 L60,10 L60,40 L90,40 L90,60 L60,60 L60,90 L40,90 L40,60 L10,60 L10,40 L40,40 Z", // plus
    "M10,40 L90,40 L90,60 L10,60 Z",                                                           // minus
    "M20,10 L50,40 L80,10 L90,20 L60,50 L90,80 L80,90 L50,60 L20,90 L10,80 L40,50 L10,20 Z",  // multiply
    "M70,10 L85,10 L30,90 L15,90 Z",                                                           // divide
    "M20,10 L80,10 L80,90 L20,90 Z M35,25 L35,75 L65,75 L65,25 Z",                             // reset bit
    "M45,10 L60,10 L60,90 L45,90 Z M30,25 L45,10 L45,25 Z",                                    // set bit
    "M40,10 L60,10 L60,50 L75,50 L50,80 L25,50 L40,50 Z M20,85 L80,85 L80,95 L20,95 Z",       // get bit
    "M20,15 L85,50 L20,85 L20,70 L60,50 L20,30 Z",                                             // greater
    "M80,15 L15,50 L80,85 L80,70 L40,50 L80,30 Z",                                             // less
    "M10,25 L90,25 L90,40 L10,40 Z M10,60 L90,60 L90,75 L10,75 Z",                             // equal
    "M10,25 L90,25 L90,40 L10,40 Z M10,60 L90,60 L90,75 L10,75 Z M60,5 L72,5 L40,95 L28,95 Z", // different
    "M80,5 L15,35 L80,65 L80,52 L42,35 L80,18 Z M15,80 L80,80 L80,93 L15,93 Z",               // less or equal
    "M20,5 L85,35 L20,65 L20,52 L58,35 L20,18 Z M20,80 L85,80 L85,93 L20,93 Z",               // greater or equal
    "M10,90 L42,10 L58,10 L90,90 L74,90 L50,30 L26,90 Z",                                      // and
    "M10,10 L26,10 L50,70 L74,10 L90,10 L58,90 L42,90 Z",                                      // or
    "M10,35 L90,35 L90,75 L75,75 L75,50 L10,50 Z",                                             // not
    "M10,10 L25,10 L25,90 L10,90 Z M35,40 L90,40 L90,60 L35,60 Z",                             // starts with
    "M10,10 L90,10 L90,25 L58,25 L58,90 L42,90 L42,25 L10,25 Z",                               // just text
    "M30,10 L42,10 L42,90 L30,90 Z M58,10 L70,10 L70,90 L58,90 Z M10,30 L90,30 L90,42 L10,42 Z "
    "M10,58 L90,58 L90,70 L10,70 Z",                                                           // just number
    "M20,10 L40,10 L35,45 L25,45 Z M60,10 L80,10 L75,45 L65,45 Z",                             // to text
    "M45,10 L60,10 L60,90 L45,90 Z M25,30 L45,10 L45,28 L30,40 Z",                             // to number
};

} // namespace

TPathData *TSharedDrawing::OperatorSymbol(TXMathOperations Operation) const
{
    // The enum value is the index, so the symbol table must keep the enum's order. The range check
    // also covers the time before the list is filled.
    const int i = int(Operation);
    return i >= 0 && i < OperatorSymbols.size() ? OperatorSymbols[i] : nullptr;
}

void BuildSharedDrawing(bool WithLinkMarkers)
{
    // A second call changes nothing, even with another WithLinkMarkers; only FreeSharedDrawing
    // makes a rebuild possible.
    if (g_drawing)
        return;
    g_holder = std::make_unique<QObject>();
    // Filled locally and moved to g_drawing at the end, so an exception on the way leaves
    // SharedDrawing() at nullptr, and the next build replaces the holder along with its children.
    auto d = std::make_unique<TSharedDrawing>();
    if (WithLinkMarkers) {
        d->InputMarkerBrush = DiagonalGradient(0xFF8B0000, 0xFFFF0000);
        d->OutputMarkerBrush = DiagonalGradient(0xFF006400, 0xFF008000);
        // The two triangles lie side by side in a 10 x 5 box and touch with their tips at 5, 2.5.
        d->InputMarkerTriangle = QPolygonF({{0, 0}, {5, 2.5}, {0, 5}});
        d->OutputMarkerTriangle = QPolygonF({{5, 2.5}, {10, 0}, {10, 5}});
    }
    // These coordinates are not normalised: the circle is centred on 319, 340, and the bars of the
    // minus and plus are placed around that same point, so they must be moved together.
    d->MinusCircle = CirclePath({319, 340}, 23);
    d->MinusCircle->AddRectangle(TRectF(TPointF(305, 337), TPointF(332, 343)));
    d->PlusCircle = CirclePath({319, 340}, 23);
    d->PlusCircle->AddRectangle(TRectF(TPointF(305, 337), TPointF(333, 343)));
    d->PlusCircle->AddRectangle(TRectF(TPointF(316, 326), TPointF(321, 354)));
    d->RoundedFrame = new TPathData(g_holder.get());
    // Two nested rounded rectangles, the inner one about 2.83 units inside the outer, outline a
    // thin frame.
    d->RoundedFrame->AddRectangle(TRectF(TPointF(5, 9.65), TPointF(115, 95.34)), 12, 12);
    d->RoundedFrame->AddRectangle(TRectF(TPointF(7.83, 12.49), TPointF(112.16, 92.5)), 10, 10);
    d->SmallCircle = CirclePath({318.3, 313.1}, 31);
    d->Ring = CirclePath({50, 50}, 45);
    // The inner circle of radius 33 shares the centre 50, 50 with the outer one of radius 45,
    // which leaves a band 12 wide.
    d->Ring->AddEllipse(TRectF(50 - 33, 50 - 33, 66, 66));
    d->UnitSquare = Path("M0,0 L100,0 L100,100 L0,100 Z");
    d->CornerMark = Path("M0.54,50.54 L0,0 L50.54,0.54 L100,0 L99.5,29.5 L27.77,27.77 L29.5,99.5 L0,100 Z ");

    // Appending in table order gives 21 symbols with indices 0 to 20; the two adjacent literals of
    // "just number" join into one entry.
    for (const char *svg : kOperatorSymbols)
        d->OperatorSymbols.append(Path(svg));
    d->DoubleBarMark = Path("M10,30 L90,30 L90,42 L10,42 Z M10,58 L90,58 L90,70 L10,70 Z");
    d->LeftArrowMark = Path("M10,50 L45,15 L45,38 L90,38 L90,62 L45,62 L45,85 Z");
    d->DoubleChevronMark = Path("M10,15 L25,15 L55,50 L25,85 L10,85 L40,50 Z M45,15 L60,15 L90,50 L60,85 L45,85 L75,50 Z");
    d->ExpandArrowsMark = Path("M50,0 L65,20 L55,20 L55,45 L80,45 L80,35 L100,50 L80,65 L80,55 L55,55 L55,80 L65,80 "
                               "L50,100 L35,80 L45,80 L45,55 L20,55 L20,65 L0,50 L20,35 L20,45 L45,45 L45,20 L35,20 Z");
    // Three circles around 50, 50 with radii 45, 30 and 15.
    d->TargetMark = CirclePath({50, 50}, 45);
    d->TargetMark->AddEllipse(TRectF(20, 20, 60, 60));
    d->TargetMark->AddEllipse(TRectF(35, 35, 30, 30));
    d->CursorArrowMark = Path("M20,5 L20,85 L40,65 L55,95 L67,89 L52,60 L80,60 Z");

    d->OutlineStroke = SolidStroke(0xFF000000, 1.5);
    d->BlackStroke = SolidStroke(0xFF000000);
    d->RungStroke = SolidStroke(0xFFA9A9A9);
    d->RungAddFill = SolidBrush(0xFF008000);
    d->RungMoveStroke = SolidStroke(0xFFA9A9A9);
    d->RungMoveFill = SolidBrush(0xFFDAA520);
    g_drawing = std::move(d);
}

void FreeSharedDrawing()
{
    // The struct goes first, so SharedDrawing() never offers pointers to objects already deleted
    // with the holder.
    g_drawing.reset();
    g_holder.reset();
}

const TSharedDrawing *SharedDrawing()
{
    return g_drawing.get();
}

// Made without a parent, so it does not depend on the shared set and outlives FreeSharedDrawing.
std::unique_ptr<TStrokeBrush> CreateSelectStroke(double Thickness)
{
    auto stroke = std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF8B0000);
    stroke->SetColor(0xFF8B0000);
    stroke->SetThickness(Thickness);
    stroke->SetCap(TStrokeCap::Round);
    stroke->SetJoin(TStrokeJoin::Round);
    return stroke;
}
