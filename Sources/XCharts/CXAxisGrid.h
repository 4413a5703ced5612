#pragma once
// TCXAxisGrid: the grid lines, tick marks and origin line of one axis. The axis leaves its major
// step and the top major value in the grid while it lays out its labels; the grid walks the
// values from there downward and draws at the pixels the axis gives it. Its visibility and the
// axis's axShowGrid option follow each other.
//
// UI thread; no locks.
#include "CXChartGraphic.h"

class TCXAxisGrid : public TCXChartGraphic
{
    Q_OBJECT
    Q_PROPERTY(TAxisDrawGridOptions DrawOptions READ DrawOptions WRITE SetDrawOptions)
    Q_PROPERTY(int MinorTickCount READ MinorTickCount WRITE SetMinorTickCount)
    Q_PROPERTY(int TickLength READ TickLength WRITE SetTickLength)
    Q_PROPERTY(int InnerLength READ InnerLength WRITE SetInnerLength)
    Q_PROPERTY(int MinorTickLength READ MinorTickLength WRITE SetMinorTickLength)
    Q_PROPERTY(TStrokeBrush *GridPen READ GridPen WRITE SetGridPen)
    Q_PROPERTY(TStrokeBrush *MinorGridPen READ MinorGridPen WRITE SetMinorGridPen)
    Q_PROPERTY(TStrokeBrush *TicksPen READ TicksPen WRITE SetTicksPen)
    Q_PROPERTY(double Origin READ Origin WRITE SetOrigin)
    Q_PROPERTY(TStrokeBrush *OriginPen READ OriginPen WRITE SetOriginPen)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    Q_INVOKABLE explicit TCXAxisGrid(QObject *Owner = nullptr);
    explicit TCXAxisGrid(TChartAxis *AOwner);
    ~TCXAxisGrid() override;

    TChartAxis *Axis() const { return FAxis; }

    TAxisDrawGridOptions DrawOptions() const { return FDrawOptions; }
    void SetDrawOptions(const TAxisDrawGridOptions &Value);
    int MinorTickCount() const { return FMinorTickCount; }
    void SetMinorTickCount(int Value);
    int TickLength() const { return FTickLength; }
    void SetTickLength(int Value);
    int InnerLength() const { return FInnerLength; }
    void SetInnerLength(int Value);
    int MinorTickLength() const { return FMinorTickLength; }
    void SetMinorTickLength(int Value);
    TStrokeBrush *GridPen() const { return FGridPen.get(); }
    void SetGridPen(const TStrokeBrush *Value) { FGridPen->Assign(Value); }
    TStrokeBrush *MinorGridPen() const { return FMinorGridPen.get(); }
    void SetMinorGridPen(const TStrokeBrush *Value) { FMinorGridPen->Assign(Value); }
    TStrokeBrush *TicksPen() const { return FTicksPen.get(); }
    void SetTicksPen(const TStrokeBrush *Value) { FTicksPen->Assign(Value); }
    double Origin() const { return FOrigin; }
    void SetOrigin(double Value);
    TStrokeBrush *OriginPen() const { return FOriginPen.get(); }
    void SetOriginPen(const TStrokeBrush *Value) { FOriginPen->Assign(Value); }

    bool HasMajorTicks() const;
    bool HasMinorTicks() const;
    virtual bool IsOriginVisible() const;

    void Assign(const TPersistent *Source) override;

    // Written by the axis while it lays out: the major step, the top major value, and the room
    // outside the axis line.
    double FMajorGridInterval = 0;
    double FMajorGridStart = 0;
    int FAxisLine = 0;

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;
    void VisibleChanged() override;
    // The lines and ticks of one run of values from V down to Lo.
    virtual void DrawGridLines(TCanvas &Canvas, const TRectF &R, double Lo, double Hi, double V);

private:
    struct TTickOffsets
    {
        TPointF P0, Tick, Inner, MinorFrom, MinorTo, Grid;
        double MinorStep = 0;
    };
    TTickOffsets PrepareTickOffsets(const TRectF &R, int AL) const;
    TTickOffsets m_offsets;

    TChartAxis *FAxis = nullptr;
    TAxisDrawGridOptions FDrawOptions{TAxisDrawGridOption::goDrawMajorGrid, TAxisDrawGridOption::goDrawTickMarks,
                                      TAxisDrawGridOption::goDrawOrigin};
    int FMinorTickCount = 3;
    int FTickLength = 4;
    int FInnerLength = 0;
    int FMinorTickLength = 2;
    std::unique_ptr<TStrokeBrush> FGridPen, FMinorGridPen, FTicksPen, FOriginPen;
    double FOrigin = 0;
};
