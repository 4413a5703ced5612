/*
 * Gives report frames their default look and the operations that follow the object tree. A layout
 * request climbs from frame to frame through ReportFrameAbove, while SortOrderPosition rearranges
 * only the direct children. The two position objects live as long as their frame, and the setters
 * assign into them instead of swapping pointers.
 */
#include "ReportBaseFrame.h"
#include "Brush.h"
#include "Position.h"
#include <algorithm>
#include <cmath>

TReportBaseFrame::TReportBaseFrame(TComponent *AOwner)
    : TXRectBase(AOwner), FHomePosition(new TPosition(this)), FSchemePosition(new TPosition(this))
{
    Stroke()->SetColor(0x60000000);
    Stroke()->SetKind(TBrushKind::Solid);
    Fill()->SetKind(TBrushKind::Solid);
    SetTabStop(false);
}

TReportBaseFrame::~TReportBaseFrame() = default;

void TReportBaseFrame::SetHomePosition(TPosition *Value)
{
    FHomePosition->Assign(Value);
}

void TReportBaseFrame::SetSchemePosition(TPosition *Value)
{
    FSchemePosition->Assign(Value);
}

void TReportBaseFrame::RecalcReportContents()
{
    if (TReportBaseFrame *Above = ReportFrameAbove(this))
        Above->RecalcReportContents();
}

void TReportBaseFrame::SortOrderPosition()
{
    QList<int> Slots;
    QList<TReportBaseFrame *> Frames;
    const QList<TFmxObject *> Children = ChildList();
    for (int i = 0; i < Children.size(); ++i)
        if (auto *Frame = qobject_cast<TReportBaseFrame *>(Children[i])) {
            Slots.append(i);
            Frames.append(Frame);
        }
    std::stable_sort(Frames.begin(), Frames.end(), [](const TReportBaseFrame *A, const TReportBaseFrame *B) {
        return A->GetOrderPosition() < B->GetOrderPosition();
    });
    QList<TFmxObject *> Order = Children;
    // With children icon, footer (5), header (0), Slots is 1, 2 and the sorted Frames are header,
    // footer, so Order becomes icon, header, footer.
    for (int i = 0; i < Slots.size(); ++i)
        Order[Slots[i]] = Frames[i];
    if (Order == Children)
        return;
    // Index is read afresh at each step, because an earlier SetIndex may have shifted the later
    // children.
    for (int i = 0; i < Order.size(); ++i)
        if (Order[i]->Index() != i)
            Order[i]->SetIndex(i);
}

float TReportBaseFrame::UnitToPixel(float Value, TXMesaureUnit Unit)
{
    // For example, 1.26 CM is 12.6 mm, rounds to 13 mm and gives about 36.85 points.
    const float Millimetres = Unit == TXMesaureUnit::CM ? Value * 10.0f : Value;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return float(std::nearbyint(double(Millimetres)) * 2.834645669291339);
}

TReportBaseFrame *ReportFrameAbove(TFmxObject *Obj)
{
    for (TFmxObject *P = Obj ? Obj->Parent() : nullptr; P; P = P->Parent())
        if (auto *Frame = qobject_cast<TReportBaseFrame *>(P))
            return Frame;
    return nullptr;
}
