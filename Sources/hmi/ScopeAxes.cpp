/*
 * Ties the axes to their scope: a clamped setter goes through Set, an edit of a division font
 * through the signal connected in the constructor, and both end in Changed, which has the scope
 * refresh its geometry and repaint.
 */
#include "ScopeAxes.h"
#include "ScopeBase.h"
#include <algorithm>

// --- TXAxis ----------------------------------------------------------------------------------

TXAxis::TXAxis(TScopeBase *Owner)
    : TPersistent(Owner), FOwner(Owner), FFont(new TFont(this)), FDivisionFont(new TFont(this))
{
    // FFont is left unconnected, as nothing draws with it.
    connect(FDivisionFont, &TFont::Changed, this, [this] { Changed(); });
}

void TXAxis::Changed()
{
    if (FOwner)
        FOwner->UpdateControlCanvas();
}

void TXAxis::SetDivisionThickness(float Value)
{
    Set(FDivisionThickness, std::max(Value, 2.0f));
}

void TXAxis::SetDivisionFont(TFont *Value)
{
    FDivisionFont->Assign(Value);
    Changed();
}

void TXAxis::SetSize(float Value)
{
    Set(FSize, std::max(Value, 30.0f));
}

// --- TYAxis ----------------------------------------------------------------------------------

TYAxis::TYAxis(TScopeBase *Owner)
    : TPersistent(Owner), FOwner(Owner), FFont(new TFont(this)), FSubDivisionFont(new TFont(this)),
      FDivisionFont(new TFont(this))
{
    for (TFont *font : {FSubDivisionFont, FDivisionFont})
        connect(font, &TFont::Changed, this, [this] { Changed(); });
}

void TYAxis::Changed()
{
    if (FOwner)
        FOwner->UpdateControlCanvas();
}

void TYAxis::SetDivisionSize(float Value)
{
    // An upper limit only: 10 becomes 5, while 2 stays 2.
    Set(FDivisionSize, std::min(Value, 5.0f));
}

void TYAxis::SetSubDivisionSize(float Value)
{
    Set(FSubDivisionSize, std::min(Value, 3.0f));
}

void TYAxis::SetDivisionFont(TFont *Value)
{
    // The font object itself stays, so the connection made in the constructor keeps working.
    FDivisionFont->Assign(Value);
    Changed();
}

void TYAxis::SetSubDivisionFont(TFont *Value)
{
    FSubDivisionFont->Assign(Value);
    Changed();
}

void TYAxis::SetDivisionThickness(float Value)
{
    Set(FDivisionThickness, std::max(Value, 2.0f));
}

void TYAxis::SetDivisions(int Value)
{
    // The scope divides the plot height by this number, so it must not reach 0.
    Set(FDivisions, std::max(Value, 1));
}
