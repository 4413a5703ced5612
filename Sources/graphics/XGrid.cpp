/*
 * Paints a rectangle and rules grid lines over it. ForEachLine works out positions and major lines
 * for one direction, and Paint calls it once for the width and once for the height.
 */
#include "XGrid.h"
#include <cmath>

TXGrid::TXGrid(TComponent *AOwner) : TRectangle(AOwner)
{
    SetSize(300, 200);
    SetTabStop(false);
    Stroke()->SetThickness(2);
    Fill()->SetLinearGradient(0xFFFFFFFF, 0xFFFFFAFA, 1, 1, 0, 1, 0, 0);
    InitDesign(this, {});
}

void TXGrid::SetGridMarks(float Value)
{
    FMarks = Value;
    Repaint();
}

void TXGrid::SetGridFrequency(float Value)
{
    FFrequency = Value;
    Repaint();
}

template <typename F>
void TXGrid::ForEachLine(double Extent, F &&Draw) const
{
    const double step = FFrequency;
    // The negated comparison also rejects NaN. The line limit bounds the loop below: 300 / 10
    // gives 30 lines, at 0 to 290.
    if (!(step > 0) || !std::isfinite(step) || Extent / step > MaxGridLines)
        return;
    for (int i = 0; i * step < Extent; ++i) {
        const double at = i * step;
        // Major: a whole position and a whole number of mark intervals from the start.
        const double marks = FMarks > 0 ? i / double(FMarks) : 0.5;
        const bool major = at == std::floor(at) && marks == std::floor(marks);
        Draw(at, major);
    }
}

void TXGrid::Paint()
{
    TRectangle::Paint();
    TCanvas *c = Canvas();
    const auto saved = c->SaveState();
    TStrokeBrush *stroke = c->Stroke();
    const double opacity = AbsoluteOpacity();
    // Sets the canvas stroke for a line; returns its thickness.
    const auto style = [stroke](bool major) {
        stroke->SetThickness(major ? 0.8 : 0.6);
        stroke->SetColor(major ? 0xFF000000 : SetColorAlpha(0xFF808080, 0.5));
        return stroke->Thickness();
    };
    ForEachLine(Width(), [&](double x, bool major) {
        // Shifting by half the thickness puts the line's edge, not its middle, on the position.
        const double t = style(major);
        c->DrawLine({x + t / 2, 0}, {x + t / 2, Height()}, opacity);
    });
    ForEachLine(Height(), [&](double y, bool major) {
        const double t = style(major);
        c->DrawLine({0, y + t / 2}, {Width(), y + t / 2}, opacity);
    });
    stroke->SetThickness(0.1);
    c->DrawRect(LocalRect(), 0, 60, AllCorners, 1);
    c->RestoreState(*saved);
}
