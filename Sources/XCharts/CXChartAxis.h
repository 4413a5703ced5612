#pragma once
// TChartAxis: one side of a chart panel's plot area. It owns the value range of one dimension
// (taken from its charts when automatic, zoomable within it), maps values to pixels and back,
// linearly or on four logarithmic shapes, optionally cut into whole cycles of the base, and
// formats its values. TCXLocalChartAxis belongs to one free-standing chart and maps into that
// chart's own rectangle.
//
// Positions along the axis: for a rectangle R a horizontal axis runs along x from
// R.Left + width x StartPosition / 100 to R.Left + width x EndPosition / 100, a vertical one
// along y; larger values lie further right, or higher on screen, unless axInverted.
//
// A logarithmic axis with LogCycles whose range is not positive maps linearly;
// BuildLogCycles itself raises "Illegal Value entered for log cycles!" for such a range.
//
// UI thread; no locks.
#include "CXAxisGrid.h"
#include "CXChartLabels.h"
#include "CXChartValues.h"

class TCXCustomChartPanel;

// The segments of the cycles along an axis: whole cycles get equal lengths, partial end cycles
// shorter ones. Segments run from the low end of the axis: from its start on a horizontal axis,
// from its end (the bottom) on a vertical one, the other way round when inverted, so that equal
// values meet at the boundaries from both sides.
struct TCycleWalk
{
    TLogCycles Cycles;
    double Sum = 0, Ext = 0, Start = 0, End = 0;
    bool Horizontal = true, FromEnd = false;

    int Count() const { return int(Cycles.size()) - 1; }
    double Length(int i) const { return Ext * Cycles[i].Percent / Sum; }
    // The segment of cycle i after Pos pixels of earlier segments.
    TRectF Segment(const TRectF &R, double Pos, int i) const
    {
        const double a = FromEnd ? End - Pos - Length(i) : Start + Pos;
        const double b = a + Length(i);
        TRectF c = R;
        if (Horizontal) {
            c.setLeft(a);
            c.setRight(b);
        } else {
            c.setTop(a);
            c.setBottom(b);
        }
        return c;
    }
    bool Beyond(double Pixel, double Pos, int i) const
    {
        return FromEnd ? Pixel < End - Pos - Length(i) : Pixel > Start + Pos + Length(i);
    }
};


// The most steps a label or grid walk takes.
inline constexpr int MaxAxisSteps = 10000;

class TChartAxis : public TCXChartGraphicArea
{
    Q_OBJECT
    // The range comes before the options: a stored range read back must not switch the
    // automatic options off.
    Q_PROPERTY(double Minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(double Maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(TAxisOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(CXChartTypes::TAxisLabelStyle LabelStyle READ LabelStyle WRITE SetLabelStyle)
    Q_PROPERTY(double LabelIncrement READ LabelIncrement WRITE SetLabelIncrement)
    Q_PROPERTY(double MinStepIncrement READ MinStepIncrement WRITE SetMinStepIncrement)
    Q_PROPERTY(int MinSeparationPct READ MinSeparationPct WRITE SetMinSeparationPct)
    Q_PROPERTY(bool SnapGrid READ SnapGrid WRITE SetSnapGrid)
    Q_PROPERTY(int StartPosition READ StartPosition WRITE SetStartPosition)
    Q_PROPERTY(int EndPosition READ EndPosition WRITE SetEndPosition)
    Q_PROPERTY(int InwardPosition READ InwardPosition WRITE SetInwardPosition)
    Q_PROPERTY(int LogBase READ LogBase WRITE SetLogBase)
    Q_PROPERTY(bool LogCycles READ LogCycles WRITE SetLogCycles)
    Q_PROPERTY(CXChartTypes::TCXLogarithmicType LogarithmicType READ LogarithmicType WRITE SetLogarithmicType)
    Q_PROPERTY(TCXChartLabel *Title READ Title WRITE SetTitle)
    Q_PROPERTY(int TitleMargin READ TitleMargin WRITE SetTitleMargin)
    Q_PROPERTY(TCXChartLabelMetaData *Labels READ Labels WRITE SetLabels)
    Q_PROPERTY(TCXAxisGrid *Grid READ Grid WRITE SetGrid)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    Q_INVOKABLE explicit TChartAxis(QObject *Owner = nullptr);
    // An axis of a panel (none for a free axis): its title and labels take the panel's font.
    explicit TChartAxis(TCXCustomChartPanel *AOwner);
    ~TChartAxis() override;

    TCXCustomChartPanel *Owner() const { return FOwner; }
    TCXChartList *Charts() const { return FCharts.get(); }
    TChartAxisLocation Location() const { return FLocation; }
    void SetLocation(TChartAxisLocation Value);
    // The dimension of the values this axis shows: 1 for left and right, 0 for bottom and top.
    int Dimension() const { return FDimension; }
    bool IsHorizontal() const { return FLocation == TChartAxisLocation::caBottom || FLocation == TChartAxisLocation::caTop; }
    // The room the axis needs, after a measuring pass.
    float Height() const { return FHeight; }
    float Width() const { return FWidth; }

    TAxisOptions Options() const { return FOptions; }
    void SetOptions(const TAxisOptions &Value);
    double Minimum() const { return FMinimum; }
    void SetMinimum(double Value);
    double Maximum() const { return FMaximum; }
    void SetMaximum(double Value);
    double ZoomMinimum() const { return FZoomMinimum; }
    void SetZoomMinimum(double Value);
    double ZoomMaximum() const { return FZoomMaximum; }
    void SetZoomMaximum(double Value);
    QString Format() const { return FFormat; }
    void SetFormat(const QString &Value);
    QString DateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const QString &Value);
    TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
    void SetLabelStyle(TAxisLabelStyle Value);
    double LabelIncrement() const { return FLabelIncrement; }
    void SetLabelIncrement(double Value);
    double MinStepIncrement() const { return FMinStepIncrement; }
    void SetMinStepIncrement(double Value);
    int MinSeparationPct() const { return FMinSeparationPct; }
    void SetMinSeparationPct(int Value);
    bool SnapGrid() const { return FSnapGrid; }
    void SetSnapGrid(bool Value);
    int StartPosition() const { return FStartPosition; }
    void SetStartPosition(int Value);
    int EndPosition() const { return FEndPosition; }
    void SetEndPosition(int Value);
    int InwardPosition() const { return FInwardPosition; }
    void SetInwardPosition(int Value);
    int LogBase() const { return FLogBase; }
    // Bases below 2 have no useful logarithm: they are stored as 2.
    void SetLogBase(int Value);
    bool LogCycles() const { return FLogCycles; }
    void SetLogCycles(bool Value);
    TCXLogarithmicType LogarithmicType() const { return FLogarithmicType; }
    void SetLogarithmicType(TCXLogarithmicType Value);
    TCXChartLabel *Title() const { return FTitle.get(); }
    void SetTitle(const TCXChartLabel *Value) { FTitle->Assign(Value); }
    int TitleMargin() const { return FTitleMargin; }
    void SetTitleMargin(int Value);
    TCXChartLabelMetaData *Labels() const { return FLabels.get(); }
    void SetLabels(const TCXChartLabelMetaData *Value) { FLabels->Assign(Value); }
    TCXAxisGrid *Grid() const { return FGrid.get(); }
    void SetGrid(const TCXAxisGrid *Value) { FGrid->Assign(Value); }

    double SizeUnzoomed() const { return FMaximum - FMinimum; }
    double SizeZoomed() const { return FZoomMaximum - FZoomMinimum; }
    double ZoomAmount() const;
    bool IsDateTime() const;
    bool IsLogarithmic() const { return FOptions.Contains(TAxisOption::axLogarithmic); }
    QString FormatValue(double Value) const;
    bool NeedAxisUpdate() const { return FNeedAxisUpdate; }

    // Mapping into the rectangle the axis is drawn against (the panel's plot, the chart's own
    // rectangle, or (0, 0, 100, 100) for an axis of neither).
    virtual float AxisToPixel(double Value) const;
    virtual double PixelToAxis(float Value, bool IgnoreZoom) const;
    float AxisToPixel(double Value, const TRectF &R) const;
    double PixelToAxis(float Value, const TRectF &R, bool IgnoreZoom) const;
    virtual TRectF MappingRect() const;

    // Zooms to the values under the pixel rectangle.
    void ZoomPixelArea(const TRectF &ClientRect);
    // Takes the range from the visible charts (with the automatic options), stacking groups.
    virtual void UpdateRange();
    // Tells every chart of the list that the axis changed.
    virtual void NotifyCharts();
    virtual void ChartValuesChanged(TCXCustomChart *Chart);
    virtual void ChartVisibleChanged(TCXCustomChart *Chart);

    // ---- logarithmic scales
    float LogMap(TCXLogarithmicType Kind, double Value, const TRectF &R, double Lo, double Hi) const;
    double InvLogMap(TCXLogarithmicType Kind, float Pixel, const TRectF &R, double Lo, double Hi) const;
    TRectF HalfRect(const TRectF &R, bool LowSide) const;
    TRectF CycleRectOfValue(const TRectF &R, double Value, double &Lo, double &Hi) const;
    TRectF CycleRectOfPixel(const TRectF &R, double Pixel, double &Lo, double &Hi) const;
    // Start and end of the axis along R.
    void AxisExtent(const TRectF &R, double &Start, double &End) const;

    void Assign(const TPersistent *Source) override;

    // ---- layout: a measuring pass (CalculateBounds) fixes Width and Height; Draw paints.
    virtual void CalculateBounds(TCanvas &Canvas, const TRectF &R);
    // The major step for AMin..AMax along R: a nice step whose labels fit.
    double CalcStep(TCanvas &Canvas, const TRectF &R, double AMin, double AMax) const;
    // 2, 5, 10 times a power of ten below 10, 25, 50, 100 times one from 10 on; 0 for a step
    // that is not finite and positive.
    static double NiceStep(double A);
    TAxisLabelStyle EffectiveLabelStyle() const;
    // Where the title went in the last layout.
    TRectF TitleRect() const { return m_titleRect; }

protected:
    virtual void LayoutAxis(TCanvas &Canvas, const TRectF &ARect);
    virtual TRectF DrawAxisLine(TCanvas &Canvas, const TRectF &ARect);
    virtual TRectF DrawGrid(TCanvas &Canvas, const TRectF &R);
    virtual TRectF DrawTitle(TCanvas &Canvas, const TRectF &ARect);
    virtual TRectF DrawLabels(TCanvas &Canvas, const TRectF &ARect);
    double FitStep(TCanvas &Canvas, double Step, double Pix, double Far, double Near, double MinSep) const;
    void DoChange() override;
    void DrawContent(TCanvas &Canvas, const TRectF &R) override;
    virtual void LabelChanged(QObject *Sender);
    virtual void ChartListNotify(TCXChartList *Sender, TCXCustomChart *Chart, TChartListNotification Action);
    // Whether the range is one the logarithmic mapping can use.
    bool UsesLogMapping(double Lo, double Hi) const;
    TCycleWalk CycleWalk(const TRectF &R, double Lo, double Hi) const;
    float LogAxisToPixel(double Value, const TRectF &R, double Lo, double Hi) const;
    double LogPixelToAxis(float Pixel, const TRectF &R, double Lo, double Hi) const;

    TCXCustomChartPanel *FOwner = nullptr;
    std::unique_ptr<TCXChartList> FCharts;
    TChartAxisLocation FLocation = TChartAxisLocation::caLeft;
    int FDimension = 1;
    TAxisOptions FOptions{TAxisOption::axAutomaticMinimum, TAxisOption::axAutomaticMaximum, TAxisOption::axShowLabels,
                          TAxisOption::axShowGrid, TAxisOption::axShowTitle};
    double FMinimum = 0, FMaximum = 0, FZoomMinimum = 0, FZoomMaximum = 0;
    QString FFormat = QStringLiteral("#,##0.###");
    QString FDateTimeFormat;
    TAxisLabelStyle FLabelStyle = TAxisLabelStyle::alsAutomatic;
    double FLabelIncrement = 0;
    double FMinStepIncrement = 0;
    int FMinSeparationPct = 10;
    bool FSnapGrid = true;
    int FStartPosition = 0, FEndPosition = 100, FInwardPosition = 0;
    int FLogBase = 10;
    bool FLogCycles = false;
    TCXLogarithmicType FLogarithmicType = TCXLogarithmicType::ltCompressRight;
    std::unique_ptr<TCXChartLabel> FTitle;
    int FTitleMargin = 3;
    std::unique_ptr<TCXChartLabelMetaData> FLabels;
    std::unique_ptr<TCXAxisGrid> FGrid;
    float FHeight = 0, FWidth = 0;
    bool FNeedAxisUpdate = false;
    bool FIsDrawing = false;
    float FMaxLabelWidth = 0;
    TRectF m_titleRect;
};

// The axis of one free-standing chart.
class TCXLocalChartAxis : public TChartAxis
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXLocalChartAxis(QObject *Owner = nullptr);
    explicit TCXLocalChartAxis(TCXCustomChart *AChart);
    TCXCustomChart *Chart() const { return FChart; }
    // The chart's own rectangle (its local coordinates, where it paints), or the inherited one.
    TRectF MappingRect() const override;

private:
    TCXCustomChart *FChart = nullptr;
};

// The cycles between whole powers of Base that cover AMin..AMax; raises CXSException "Illegal
// Value entered for log cycles!" when either is not positive.
TLogCycles BuildLogCycles(double AMin, double AMax, int Base);
