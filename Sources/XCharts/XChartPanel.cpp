/*
 * Prepares a chart panel for the designer and for a run, and decides which mouse events reach the
 * chart code. The constructor sets the size and limits, IDDoAfterNew gives a new panel its look,
 * and IRAfterRun adjusts it once a run begins.
 */
#include "XChartPanel.h"
#include "Image.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"

TXChartPanel::TXChartPanel(TComponent *AOwner)
    : TCXChartPanel(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    SetWidth(500);
    SetHeight(400);
    SetTabStop(false);
    // The design object already exists here because the initializer list builds it.
    FDsignImplObject->SetMinSize({100, 50});
    if (IsDesignerProgram())
        FDsignImplObject->IRSetIcon(this);
}

TXChartPanel::~TXChartPanel() = default;

void TXChartPanel::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXChartPanel::IDDoAfterNew()
{
    Stroke()->SetColor(0x60000000);
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFDAA520, 1, 1, 0, 1, 0, 0);
}

void TXChartPanel::IRAfterRun()
{
    SetCursor(crArrow);
    if (!IsDesignerProgram())
        return;
    // The icon may be absent, hence the test.
    if (TImage *icon = FDsignImplObject->IRGetIcon())
        icon->SetVisible(false);
}

void TXChartPanel::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    if (!IsDesigning())
        TCXChartPanel::MouseDown(Button, Shift, X, Y);
}

void TXChartPanel::MouseMove(TShiftState Shift, double X, double Y)
{
    if (!IsDesigning())
        TCXChartPanel::MouseMove(Shift, X, Y);
}
