#pragma once
// TCXCustomChart: the base of every chart series. A control that owns its values, a brush, a pen,
// a font and a font fill, is bound to one horizontal and one vertical axis, and paints its values
// into a rectangle. Without a panel it uses two invisible axes of its own, maps into its own
// rectangle and paints itself; TCXChart is its published face.
//
// Changes run one way: value -> collection -> chart -> listeners (and the panel) -> axes; the
// chart repaints itself when it has no panel. Nothing is reported while the chart is destroyed.
// Series types derive from TCXChart, install their own value collection in their constructor
// (UseValues) and paint in PrepareCanvas.
//
// UI thread; no locks.
#include "CXChartAxis.h"
#include "CXChartGraphic.h"
#include "CXChartValues.h"
#include "Control.h"
#include <functional>
#include <memory>

class TCXCustomChartPanel;
Q_MOC_INCLUDE("CXChartPanel.h")

class TCXCustomChart : public TControl
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    Q_INVOKABLE explicit TCXCustomChart(TComponent *AOwner = nullptr);
    ~TCXCustomChart() override;

    // The kind of chart of this class; a class answers it without an instance through its
    // registry descriptor.
    static TCXChartType ClassChartType() { return TCXChartType::ctCustom; }
    virtual TCXChartType GetChartType() const { return ClassChartType(); }

    // A new chart of the same class with the same owner, assigned from this one.
    TCXCustomChart *Clone() const;
    void Assign(const TPersistent *Source) override;
    void Loaded() override;

    // ---- published state
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value) { FParentFont = Value; }
    virtual TAlphaColor GetColor() const { return FBrush->Color(); }
    virtual void SetColor(TAlphaColor Value);
    TAlphaColor Color() const { return GetColor(); }
    TCXColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TCXColorScheme Value);
    const TColorList &ColorList() const { return FColorList; }
    void SetColorList(const TColorList &Value);
    bool PanelColorScheme() const { return FPanelColorScheme; }
    void SetPanelColorScheme(bool Value) { FPanelColorScheme = Value; }
    int Group() const { return FGroup; }
    void SetGroup(int Value);
    TCXGroupStyle GroupStyle() const { return FGroupStyle; }
    void SetGroupStyle(TCXGroupStyle Value);
    QString ValueLabelFormat() const { return FValueLabelFormat; }
    void SetValueLabelFormat(const QString &Value);
    TCXLegendTextStyle ValueLabelStyle() const { return FValueLabelStyle; }
    void SetValueLabelStyle(TCXLegendTextStyle Value);
    THorizontalAxis HorizAxis() const { return FHorizAxis; }
    void SetHorizAxis(THorizontalAxis Value);
    TVerticalAxis VertAxis() const { return FVertAxis; }
    void SetVertAxis(TVerticalAxis Value);
    TChartAxis *HorizontalAxis() const { return FHorizontalAxis; }
    void SetHorizontalAxis(TChartAxis *Value);
    TChartAxis *VerticalAxis() const { return FVerticalAxis; }
    void SetVerticalAxis(TChartAxis *Value);
    TChartOptions Options() const { return FOptions; }
    virtual void SetOptions(const TChartOptions &Value);
    double OffsetVertical() const { return FOffsetVertical; }
    void SetOffsetVertical(double Value);
    TCXChartValues *Values() const { return FValues.get(); }
    void SetValues(const TCXChartValues *Value) { FValues->Assign(Value); }
    bool ParentSelectionColor() const { return FParentSelectionColor; }
    void SetParentSelectionColor(bool Value) { FParentSelectionColor = Value; }
    // Hides the control's own setter: a chart reports its visibility.
    void SetVisible(bool Value);

    TCXCustomChartPanel *Panel() const { return FPanel; }
    // Joins a panel (leaving the one before) or, with none, stands free on its own axes.
    void SetPanel(TCXCustomChartPanel *Value);
    TBrush *FontFill() const { return FFontFill.get(); }
    void SetFontFill(const TBrush *Value) { FFontFill->Assign(Value); }
    TAlphaColor FontColor() const { return FFontFill->Color(); }
    void SetFontColor(TAlphaColor Value) { FFontFill->SetColor(Value); }
    bool ValueLabelShow() const { return FValueLabelShow; }
    void SetValueLabelShow(bool Value) { FValueLabelShow = Value; }
    TAxisHints AxesHints() const { return FAxesHints; }
    void SetAxesHints(const TAxisHints &Value) { FAxesHints = Value; }
    int GroupIndex() const;
    void SetGroupIndex(int Value);
    int FirstIndex() const { return FFirstIndex; }
    int LastIndex() const { return FLastIndex; }
    int VisibleCount() const { return FVisibleCount; }
    TChartPanelListeners *Listeners() const { return FListeners.get(); }
    TCXChartState State() const { return FState; }
    TCXLocalChartAxis *LocalHorizontalAxis() const { return FLocalHorizontalAxis.get(); }
    TCXLocalChartAxis *LocalVerticalAxis() const { return FLocalVerticalAxis.get(); }

    // ---- operations of the series
    virtual void PrepareCanvas(TCanvas &Canvas, const TRectF &R);
    virtual bool UsesCaptionAxis(const TChartAxis *Axis) const;
    virtual void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value);
    virtual int CalcVisibleRange(const TChartAxis *Axis);
    virtual void AxisChanged(TChartAxis *Axis);
    virtual void RebuildValues();
    virtual void Invalidate();
    virtual void CreatePreviewValues() {}
    virtual void Draw(TCanvas &Canvas, const TRectF &R);
    // Draws against other axes (drawn first when either is visible), then binds its own again.
    virtual void Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis, bool UpdateAxis,
                      bool SuppressEvents);
    // Draws the visible axes around R and returns the plot left inside them.
    virtual TRectF DrawAxes(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis);
    virtual void DrawGlyph(TCanvas &Canvas, const TRectF &R);
    virtual void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R);
    virtual void DrawLabel(TCanvas &Canvas, const QString &Caption, double X, double Y, double Opacity);
    virtual void DrawLabel(TCanvas &Canvas, const QString &Caption, const TRectF &R, double Opacity);
    virtual void DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, double X, double Y);
    virtual void DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R);
    virtual QString FormatValue(const TCXChartValue *Value, TCXLegendTextStyle TextStyle) const;
    virtual TAlphaColor GetColor(const TCXChartValue *Value) const;
    virtual QString GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const;
    virtual double GetAdjOffsetVertical() const;
    virtual bool IsVisible() const;
    // The dimension this chart contributes to a value axis.
    virtual int GetDimensionCount() const { return 1; }
    // The empty hook the panel calls when its selection colour changes.
    virtual void DoCustomNotify() {}

    // Stacking sums over the chart's group in its panel.
    double GetCumulativeValue(int Index, int ValIndex, const QMetaObject *ChartClass) const;
    double GetCumulativeTotal(int Index, int ValIndex, const QMetaObject *ChartClass) const;

    // The colour a newly added value receives.
    TAlphaColor GetValueColor();
    void ApplyCanvasAttributes(TCanvas &Canvas, const TBrush *Brush, const TStrokeBrush *Pen, const TFont *Font) const;

    // The texts the legend shows for a chart.
    static bool IsLegendShowingChartNames(const TCXCustomChartPanel *Panel, TCXLegendStyle Style);
    static QString GetChartLegendText(const TCXCustomChart *Chart, const TCXChartValue *Value, TCXLegendStyle Style,
                                      TCXLegendTextStyle TextStyle);
    // The caption, or the name, or the class name.
    QString DisplayCaption() const;

    // ---- notices from the values and axes
    virtual void DoValueChanged(TCXChartValue *Value);
    virtual void DoValueVisibleChanged(TCXChartValue *Value);
    virtual void DoChanged();
    virtual void DoVisibleChanged();
    virtual void DoAxisChanged(TChartAxis *Axis);
    virtual void DoPanelChanged();
    // An axis this chart is bound to is going.
    void AxisGone(TChartAxis *Axis);

    TNotifyEvent OnChange;
    TNotifyEvent OnVisibleChange;

protected:
    void Paint() override;
    void AfterPaint() override;
    void UpdatesEnded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // Placing the chart (its layout) is no change of the chart.
    void SetBoundsRect(const TRectF &Value) override;

    virtual std::unique_ptr<TBrush> CreateBrush() const;
    virtual std::unique_ptr<TFont> CreateFont() const;
    virtual std::unique_ptr<TStrokeBrush> CreatePen() const;
    virtual bool IsValidDrawRect(const TCanvas &Canvas, const TRectF &R) const;
    // Installs the series' own value collection (constructors of series types).
    void UseValues(std::unique_ptr<TCXChartValues> Values);
    void HookChangeEvents();
    // Moves the chart from the axis in Slot to Value; false when it is there already.
    bool MoveToAxis(TChartAxis *&Slot, TChartAxis *Value);
    void DoChange(QObject *Sender);

    bool FParentFont = true;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TStrokeBrush> FPen;
    std::unique_ptr<TCXChartValues> FValues;
    THorizontalAxis FHorizAxis = THorizontalAxis::haBottomAxis;
    TChartAxis *FVerticalAxis = nullptr;
    TChartAxis *FHorizontalAxis = nullptr;
    TVerticalAxis FVertAxis = TVerticalAxis::vaLeftAxis;
    QString FCaption;
    TAxisHints FAxesHints;
    int FGroup = 0;
    TCXGroupStyle FGroupStyle = TCXGroupStyle::gsNone;
    double FOffsetVertical = 0;
    TCXChartState FState = TCXChartState::csNone;
    bool FParentSelectionColor = true;
    TCXLegendTextStyle FValueLabelStyle = TCXLegendTextStyle::ltsCaption;
    QString FValueLabelFormat = QStringLiteral("#,##0.###");
    TCXCustomChartPanel *FPanel = nullptr;
    std::unique_ptr<TChartPanelListeners> FListeners;
    std::unique_ptr<TCXLocalChartAxis> FLocalVerticalAxis, FLocalHorizontalAxis;
    TColorList FColorList;
    TCXColorScheme FColorScheme = TCXColorScheme::csDefaultColors;
    bool FPanelColorScheme = true;
    std::unique_ptr<TBrush> FFontFill;
    bool FValueLabelShow = true;
    int FLastIndex = -1, FFirstIndex = 0, FVisibleCount = 0;
    int FUpdating = 0;
    bool FSuppressAxesChange = false;
    bool m_painting = false;
    bool m_settingBounds = false;
    TChartOptions FOptions{TChartOption::coColorEachPoint, TChartOption::coShowInLegend,
                           TChartOption::coAllowSingleValue, TChartOption::coLabelEachPoint};
};

class TCXChart : public TCXCustomChart
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(int Group READ Group WRITE SetGroup)
    Q_PROPERTY(CXChartTypes::TCXGroupStyle GroupStyle READ GroupStyle WRITE SetGroupStyle)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(TChartAxis *HorizontalAxis READ HorizontalAxis WRITE SetHorizontalAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(TChartAxis *VerticalAxis READ VerticalAxis WRITE SetVerticalAxis)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(double OffsetVertical READ OffsetVertical WRITE SetOffsetVertical)
    Q_PROPERTY(TCXCustomChartPanel *Panel READ Panel WRITE SetPanel)
    Q_PROPERTY(TCXChartValues *Values READ Values WRITE SetValues STORED false)
    Q_PROPERTY(bool ParentSelectionColor READ ParentSelectionColor WRITE SetParentSelectionColor)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
public:
    Q_INVOKABLE explicit TCXChart(TComponent *AOwner = nullptr) : TCXCustomChart(AOwner) {}
};
