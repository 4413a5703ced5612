#pragma once
// Brushes, strokes and vector shapes that many objects draw with, made once at start-up and never
// changed afterwards (read them, copy them; never modify them). Users scale the shapes to their
// own size. The runner has no link-point markers (they are drawn at design time only).
#include "DesignTypes.h"
#include <QList>
#include <QPolygonF>
#include <memory>

class TBrush;
class TStrokeBrush;
class TPathData;

struct TSharedDrawing
{
    // Design-time link points (designer only: nullptr / empty in the runner).
    TBrush *InputMarkerBrush = nullptr;
    TBrush *OutputMarkerBrush = nullptr;
    QPolygonF InputMarkerTriangle;
    QPolygonF OutputMarkerTriangle;

    TPathData *MinusCircle = nullptr;  // check box, off
    TPathData *PlusCircle = nullptr;   // check box, on
    TPathData *RoundedFrame = nullptr; // LED and check box, undefined
    TPathData *SmallCircle = nullptr;  // LED, on
    TPathData *Ring = nullptr;         // LED, off
    TPathData *UnitSquare = nullptr;   // button, blinking hint, dialog box
    TPathData *CornerMark = nullptr;   // path objects laid into their box by a wrap mode (100 x 100)

    // Logic language: one symbol per operation from moPlus to boToNumber, and its marks.
    QList<TPathData *> OperatorSymbols;
    TPathData *DoubleBarMark = nullptr;
    TPathData *LeftArrowMark = nullptr;
    TPathData *DoubleChevronMark = nullptr;
    TPathData *ExpandArrowsMark = nullptr;
    TPathData *TargetMark = nullptr;
    TPathData *CursorArrowMark = nullptr;

    TStrokeBrush *OutlineStroke = nullptr;
    TStrokeBrush *BlackStroke = nullptr; // solid black, thickness 1
    TStrokeBrush *RungStroke = nullptr;
    TBrush *RungAddFill = nullptr;
    TStrokeBrush *RungMoveStroke = nullptr;
    TBrush *RungMoveFill = nullptr;

    // The symbol of Operation; nullptr for moEmpty.
    TPathData *OperatorSymbol(TXMathOperations Operation) const;
};

// Made by BuildCoreRegistries (CoreRegistries.h); nullptr before.
const TSharedDrawing *SharedDrawing();
void BuildSharedDrawing(bool WithLinkMarkers);
void FreeSharedDrawing();

// A new solid stroke of $FF8B0000 with the given thickness and round caps and joins, owned by the
// caller: operator controls draw their design-time selection frame with it.
std::unique_ptr<TStrokeBrush> CreateSelectStroke(double Thickness);
