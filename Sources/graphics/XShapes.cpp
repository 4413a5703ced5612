/*
 * Sets up seven scheme shapes on top of their framework classes. Each constructor gives the
 * starting values and registers the shape with the design layer through InitDesign; IDDoAfterNew
 * later styles a newly placed object, and IRAfterRun prepares it for running. Only the circle adds
 * geometry: its size overrides and MakeSquare work together to keep both sides equal.
 */
#include "XShapes.h"
#include "ShapeDesign.h"
#include <algorithm>

namespace {

const QStringList kQuick{QStringLiteral("Size"), QStringLiteral("Position"), QStringLiteral("RotationAngle")};
// Built from kQuick, so it must stay below it: constants in one file are initialised in the order
// they are written.
const QStringList kQuickAngles = kQuick + QStringList{QStringLiteral("StartAngle"), QStringLiteral("EndAngle")};
// Hidden though none of these classes has it: hiding a name that is not there changes nothing.
const QStringList kHideResource{QStringLiteral("Resource")};

} // namespace

// --- TXRectangle ---------------------------------------------------------------------------------

TXRectangle::TXRectangle(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(100, 30);
    SetTabStop(false);
    InitDesign(this, kQuick);
}

void TXRectangle::IDDoAfterNew()
{
    ApplyNewShapeLook(this);
}

void TXRectangle::IRAfterRun()
{
    SetCursor(crArrow);
}

// --- TXCircle ------------------------------------------------------------------------------------

TXCircle::TXCircle(TComponent *AOwner) : TCircle(AOwner)
{
    SetSize(40, 40);
    SetTabStop(false);
    InitDesign(this, kQuick, kHideResource);
}

void TXCircle::SetBoundsRect(const TRectF &Value)
{
    TRectF r = Value;
    if (!IsLoading()) {
        const double side = std::min(r.width(), r.height());
        // Changes width and height but keeps the top-left corner: 60 by 40 becomes 40 by 40 in the
        // same place. The base class thus receives a rectangle that is already square.
        r.setSize({side, side});
    }
    TCircle::SetBoundsRect(r);
}

void TXCircle::Resize()
{
    TCircle::Resize();
    // Covers size changes that do not arrive through SetBoundsRect. During loading the sides may
    // differ for a while, as they are left as read.
    if (!IsLoading())
        MakeSquare();
}

void TXCircle::Loaded()
{
    TCircle::Loaded();
    // Called without the loading test used in Resize, since this is where the postponed rule is
    // applied.
    MakeSquare();
}

void TXCircle::MakeSquare()
{
    // Setting the size comes back here once more, square by then.
    if (Width() != Height()) {
        // A circle read as 100 by 60 becomes 60 by 60, so it never grows beyond its stored box.
        const double side = std::min(Width(), Height());
        SetSize(side, side);
    }
}

void TXCircle::IDDoAfterNew()
{
    SetHitTest(true);
    ApplyNewShapeLook(this);
}

void TXCircle::IRAfterRun()
{
    SetCursor(crArrow);
}

// --- TXLine --------------------------------------------------------------------------------------

TXLine::TXLine(TComponent *AOwner) : TLine(AOwner)
{
    // No size is set here, unlike in the other constructors, so the framework's default for a line
    // stays.
    SetTabStop(false);
    InitDesign(this, kQuick, kHideResource);
}

void TXLine::IDDoAfterNew()
{
    // A line has no area to fill, so only the stroke part of the new look is applied; the arc does
    // the same.
    ApplyNewShapeStroke(this);
}

void TXLine::IRAfterRun()
{
    SetCursor(crArrow);
}

// --- TXEllipse -----------------------------------------------------------------------------------

TXEllipse::TXEllipse(TComponent *AOwner) : TEllipse(AOwner)
{
    SetSize(40, 30);
    SetTabStop(false);
    InitDesign(this, kQuick);
}

void TXEllipse::IDDoAfterNew()
{
    ApplyNewShapeLook(this);
}

void TXEllipse::IRAfterRun()
{
    SetCursor(crArrow);
}

// --- TXPie ---------------------------------------------------------------------------------------

TXPie::TXPie(TComponent *AOwner) : TPie(AOwner)
{
    SetSize(40, 30);
    SetTabStop(false);
    // The longer list adds the start and end angle to the quick properties, as for the arc.
    InitDesign(this, kQuickAngles);
}

void TXPie::IDDoAfterNew()
{
    ApplyNewShapeLook(this);
}

void TXPie::IRAfterRun()
{
    SetCursor(crArrow);
}

// --- TXArc ---------------------------------------------------------------------------------------

TXArc::TXArc(TComponent *AOwner) : TArc(AOwner)
{
    SetSize(100, 30);
    SetTabStop(false);
    InitDesign(this, kQuickAngles, kHideResource);
}

void TXArc::IDDoAfterNew()
{
    ApplyNewShapeStroke(this);
}

// --- TXCalloutRect -------------------------------------------------------------------------------

TXCalloutRect::TXCalloutRect(TComponent *AOwner) : TCalloutRectangle(AOwner)
{
    SetSize(100, 70);
    SetTabStop(false);
    SetXRadius(10);
    SetYRadius(10);
    SetCalloutLength(30);
    SetCalloutWidth(4);
    InitDesign(this, kQuick);
}

void TXCalloutRect::IDDoAfterNew()
{
    ApplyNewShapeLook(this);
}

void TXCalloutRect::IRAfterRun()
{
    SetCursor(crArrow);
    // From run start RunVisible decides, replacing whatever Visible was set to in the designer.
    SetVisible(FRunVisible);
}
