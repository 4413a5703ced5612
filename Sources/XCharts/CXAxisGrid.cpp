#include "CXAxisGrid.h"
#include "CXChartAxis.h"

namespace {

std::unique_ptr<TStrokeBrush> MakePen(TAlphaColor Color)
{
    auto pen = std::make_unique<TStrokeBrush>(TBrushKind::Solid, Color);
    pen->SetThickness(1);
    return pen;
}

} // namespace

TCXAxisGrid::TCXAxisGrid(QObject *Owner)
    : TCXChartGraphic(Owner), FGridPen(MakePen(0xFFA9A9A9)), FMinorGridPen(MakePen(0x0000000B)),
      FTicksPen(MakePen(0xFFA9A9A9)), FOriginPen(MakePen(0xFFA9A9A9))
{
    FGridPen->SetDash(TStrokeDash::Dash);
    for (TStrokeBrush *pen : {FGridPen.get(), FMinorGridPen.get(), FTicksPen.get(), FOriginPen.get()})
        HookObject(pen);
}

TCXAxisGrid::TCXAxisGrid(TChartAxis *AOwner) : TCXAxisGrid(static_cast<QObject *>(nullptr))
{
    FAxis = AOwner;
}

TCXAxisGrid::~TCXAxisGrid()
{
    for (TStrokeBrush *pen : {FGridPen.get(), FMinorGridPen.get(), FTicksPen.get(), FOriginPen.get()})
        pen->SetOnChanged({});
}

void TCXAxisGrid::SetDrawOptions(const TAxisDrawGridOptions &Value)
{
    if (Value == FDrawOptions)
        return;
    FDrawOptions = Value;
    DoChange();
}

#define XS_GRID_LENGTH(Setter, Field)                                                                                  \
    void TCXAxisGrid::Setter(int Value)                                                                                \
    {                                                                                                                  \
        const int v = std::max(Value, 0);                                                                              \
        if (v == Field)                                                                                                \
            return;                                                                                                    \
        Field = v;                                                                                                     \
        DoChange();                                                                                                    \
    }
XS_GRID_LENGTH(SetMinorTickCount, FMinorTickCount)
XS_GRID_LENGTH(SetTickLength, FTickLength)
XS_GRID_LENGTH(SetInnerLength, FInnerLength)
XS_GRID_LENGTH(SetMinorTickLength, FMinorTickLength)
#undef XS_GRID_LENGTH

void TCXAxisGrid::SetOrigin(double Value)
{
    if (Value == FOrigin)
        return;
    FOrigin = Value;
    DoChange();
}

bool TCXAxisGrid::HasMajorTicks() const
{
    return FVisible && FDrawOptions.Contains(TAxisDrawGridOption::goDrawTickMarks) &&
           (FTickLength > 0 || FInnerLength > 0);
}

bool TCXAxisGrid::HasMinorTicks() const
{
    return FVisible && FDrawOptions.Contains(TAxisDrawGridOption::goDrawTickMarks) && FMinorTickLength > 0 &&
           FMinorTickCount > 0;
}

bool TCXAxisGrid::IsOriginVisible() const
{
    return FDrawOptions.Contains(TAxisDrawGridOption::goDrawOrigin) && FAxis && FAxis->ZoomMinimum() < FOrigin &&
           FOrigin < FAxis->ZoomMaximum();
}

void TCXAxisGrid::VisibleChanged()
{
    DoChange();
    if (FAxis) {
        TAxisOptions o = FAxis->Options();
        if (FVisible)
            o.Include(TAxisOption::axShowGrid);
        else
            o.Exclude(TAxisOption::axShowGrid);
        FAxis->SetOptions(o);
    }
}

void TCXAxisGrid::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXAxisGrid *>(Source)) {
        FMinorTickCount = src->FMinorTickCount;
        FDrawOptions = src->FDrawOptions;
        FInnerLength = src->FInnerLength;
        FTickLength = src->FTickLength;
        FMinorTickLength = src->FMinorTickLength;
        FMinorGridPen->Assign(src->FMinorGridPen.get());
        FGridPen->Assign(src->FGridPen.get());
        FTicksPen->Assign(src->FTicksPen.get());
    }
    TCXChartGraphic::Assign(Source);
}

void TCXAxisGrid::DrawContent(TCanvas &, const TRectF &) {}

void TCXAxisGrid::DrawGridLines(TCanvas &, const TRectF &, double, double, double) {}
