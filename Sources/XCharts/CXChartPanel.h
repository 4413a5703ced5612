#pragma once
// TCXCustomChartPanel: the container in which charts share axes. It owns four axes, three layers
// (background, chart background, foreground), a header, a footer, a legend, a chart shadow,
// margins, a fill, a stroke and a font; lists its charts (never owning them); lays everything out
// on every paint in two passes (measure, then draw); and tells its listeners of every change of a
// chart or value. TCXChartPanel is its published face.
//
// The chart class registry maps each chart kind to its class; it is filled at start-up, before
// any worker thread, and locked for every look-up.
//
// At run time the charts are children of the panel's chart layout, which the panel places over
// the plot area; they are painted once per paint, by DrawCharts. At design time they are children
// of the panel itself and paint themselves where they stand.
//
// UI thread, except the registry.
#include "CXChart.h"
#include "CXChartLegend.h"
#include "CXChartParts.h"
#include "CXHintWindow.h"
#include "ClassRegistry.h"
#include "Layout.h"
#include "Panel.h"
#include "Shapes.h"
#include <functional>

class TCXCustomChartPanel : public TPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomChartPanel(TComponent *AOwner = nullptr);
    ~TCXCustomChartPanel() override;

    TCXChartList *Charts() const { return FCharts.get(); }
    TRectF ChartRect() const { return FChartRect; }
    TChartAxis *BottomAxis() const { return FBottomAxis.get(); }
    void SetBottomAxis(const TChartAxis *Value) { FBottomAxis->Assign(Value); }
    TChartAxis *TopAxis() const { return FTopAxis.get(); }
    void SetTopAxis(const TChartAxis *Value) { FTopAxis->Assign(Value); }
    TChartAxis *LeftAxis() const { return FLeftAxis.get(); }
    void SetLeftAxis(const TChartAxis *Value) { FLeftAxis->Assign(Value); }
    TChartAxis *RightAxis() const { return FRightAxis.get(); }
    void SetRightAxis(const TChartAxis *Value) { FRightAxis->Assign(Value); }
    TCXChartLayer *Background() const { return FBackground.get(); }
    void SetBackground(const TCXChartLayer *Value) { FBackground->Assign(Value); }
    TCXChartLayer *ChartBackground() const { return FChartBackground.get(); }
    void SetChartBackground(const TCXChartLayer *Value) { FChartBackground->Assign(Value); }
    TCXChartLayer *Foreground() const { return FForeground.get(); }
    void SetForeground(const TCXChartLayer *Value) { FForeground->Assign(Value); }
    TCXChartHeader *Header() const { return FHeader.get(); }
    void SetHeader(const TCXChartHeader *Value) { FHeader->Assign(Value); }
    TCXChartHeader *Footer() const { return FFooter.get(); }
    void SetFooter(const TCXChartHeader *Value) { FFooter->Assign(Value); }
    TCXRectangle *ChartMargins() const { return FMargins.get(); }
    void SetChartMargins(const TCXRectangle *Value) { FMargins->Assign(Value); }
    TCXChartLegend *Legend() const { return FLegend.get(); }
    void SetLegend(const TCXChartLegend *Value) { FLegend->Assign(Value); }
    TCXChartShadow *ChartShadow() const { return FChartShadow.get(); }
    void SetChartShadow(const TCXChartShadow *Value) { FChartShadow->Assign(Value); }
    TAlphaColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TAlphaColor Value);
    TCXColorScheme ChartColorScheme() const { return FChartColorScheme; }
    void SetChartColorScheme(TCXColorScheme Value);
    const TColorList &ChartColorList() const { return FChartColorList; }
    void SetChartColorList(const TColorList &Value);
    TChartPanelListeners *Listeners() const { return FListeners.get(); }
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    TBrush *Fill() const { return FFill.get(); }
    TStrokeBrush *Stroke() const { return FStroke.get(); }
    TLayout *ChartLayout() const { return FGUIChartLayout; }
    TCXHintWindow *HintWindow() const { return FHintWindow; }
    TRectangle *SelectionRect() const { return FGUISelectionRect; }
    TLine *MouseHorizLine() const { return FGUIMouseHorizLine; }
    TLine *MouseVertLine() const { return FGUIMouseVertLine; }
    TChartPanelAreas DrawAreas() const { return FDrawAreas; }

    virtual void ShowMouseTracking(const TPointF &Point);
    virtual void DrawPanel(TCanvas &Canvas, const TRectF &R);
    virtual void DrawCharts(TCanvas &Canvas, const TRectF &R);
    virtual bool LegendNeedsUpdate(TCXCustomChart *Chart, QObject *Item);
    virtual void ApplyChartColors();
    virtual void Invalidate();
    virtual void Draw(TCanvas &Canvas, const TRectF &R);
    virtual void Draw(TCanvas &Canvas, const TRectF &R, const TChartPanelAreas &DrawPanelAreas);
    virtual void ZoomPixelArea(const TRectF &ClientRect, bool UseBottomAxis, bool UseLeftAxis);

    // The colour for the next chart or value, from the panel's list and the shared index.
    TAlphaColor GetChartColor();
    TChartAxis *GetHorizAxis(THorizontalAxis Value) const;
    TChartAxis *GetVertAxis(TVerticalAxis Value) const;
    TPointF AxesPointToPoint(const TPointF &Pt, const TChartAxis *XAxis, const TChartAxis *YAxis) const;
    TRectF AxesRectToRect(const TRectF &R, const TChartAxis *XAxis, const TChartAxis *YAxis) const;
    TPointF PointToAxesPoint(const TPointF &Pt, const TChartAxis *XAxis, const TChartAxis *YAxis) const;
    TRectF RectToAxesRect(const TRectF &R, const TChartAxis *XAxis, const TChartAxis *YAxis) const;
    TPointF ScreenToChart(const TPointF &Pt) const { return AbsoluteToLocal(Pt); }
    static TRectF ApplyMargins(const TRectF &R, const TCXRectangle *Margins);

    // Notices from the charts and the chart list.
    virtual void DoChartAdded(TCXCustomChart *Chart);
    virtual void DoChartDeleted(TCXCustomChart *Chart);
    virtual void DoChartChanged(TCXCustomChart *Chart);
    virtual void DoValueChanged(TCXCustomChart *Chart, TCXChartValue *Value);
    virtual void DoValueVisibleChanged(TCXCustomChart *Chart, TCXChartValue *Value);
    virtual void DoChartVisibleChanged(TCXCustomChart *Chart);
    virtual void DoSelectionChanged(TCXCustomChart *Chart, QObject *Sender);

protected:
    void Paint() override;
    void AfterPaint() override;
    void Resize() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void DoMouseLeave() override;

    virtual bool IsValidDrawRect(const TCanvas &Canvas, const TRectF &R) const;
    virtual void ChartListNotify(TCXChartList *Sender, TCXCustomChart *Chart, TChartListNotification Action);
    virtual std::unique_ptr<TChartAxis> CreateAxis(TChartAxisLocation Location);
    virtual std::unique_ptr<TCXChartHeader> CreateHeader(const QString &Text, bool IsHeader);
    virtual std::unique_ptr<TCXChartLegend> CreateLegend();
    virtual std::unique_ptr<TCXChartShadow> CreateShadow();
    virtual std::unique_ptr<TCXChartLayer> CreateLayer(bool Transparent);
    virtual void PartChanged(QObject *Sender);
    virtual void SelectionColorChanged();

    std::unique_ptr<TCXChartList> FCharts;
    std::unique_ptr<TChartAxis> FRightAxis, FTopAxis, FLeftAxis, FBottomAxis;
    std::unique_ptr<TCXChartLayer> FBackground, FForeground;
    std::unique_ptr<TCXChartHeader> FHeader, FFooter;
    std::unique_ptr<TCXRectangle> FMargins;
    std::unique_ptr<TCXChartLegend> FLegend;
    TRectF FChartRect;
    std::unique_ptr<TCXChartShadow> FChartShadow;
    TAlphaColor FSelectionColor = 0xFFD3D3D3;
    std::unique_ptr<TCXChartLayer> FChartBackground;
    TCXColorScheme FChartColorScheme = TCXColorScheme::csDefaultColors;
    TColorList FChartColorList;
    std::unique_ptr<TChartPanelListeners> FListeners;
    TCXHintWindow *FHintWindow = nullptr;
    TChartPanelAreas FDrawAreas;
    std::unique_ptr<TBrush> FFill;
    std::unique_ptr<TStrokeBrush> FStroke;
    std::unique_ptr<TFont> FFont;
    TLayout *FGUIChartLayout = nullptr;
    TRectangle *FGUISelectionRect = nullptr;
    TLine *FGUIMouseHorizLine = nullptr;
    TLine *FGUIMouseVertLine = nullptr;
    bool m_painting = false;
};

class TCXChartPanel : public TCXCustomChartPanel
{
    Q_OBJECT
    Q_PROPERTY(CXTypes::TCXColorScheme ChartColorScheme READ ChartColorScheme WRITE SetChartColorScheme)
    Q_PROPERTY(TCXChartShadow *ChartShadow READ ChartShadow WRITE SetChartShadow)
    Q_PROPERTY(TCXChartLayer *Background READ Background WRITE SetBackground)
    Q_PROPERTY(TCXChartLayer *ChartBackground READ ChartBackground WRITE SetChartBackground)
    Q_PROPERTY(TCXChartLayer *Foreground READ Foreground WRITE SetForeground)
    Q_PROPERTY(TChartAxis *BottomAxis READ BottomAxis WRITE SetBottomAxis)
    Q_PROPERTY(TChartAxis *TopAxis READ TopAxis WRITE SetTopAxis)
    Q_PROPERTY(TChartAxis *LeftAxis READ LeftAxis WRITE SetLeftAxis)
    Q_PROPERTY(TChartAxis *RightAxis READ RightAxis WRITE SetRightAxis)
    Q_PROPERTY(TCXRectangle *Margins READ ChartMargins WRITE SetChartMargins)
    Q_PROPERTY(TCXChartHeader *Footer READ Footer WRITE SetFooter)
    Q_PROPERTY(TCXChartHeader *Header READ Header WRITE SetHeader)
    Q_PROPERTY(TCXChartLegend *Legend READ Legend WRITE SetLegend)
    Q_PROPERTY(quint32 SelectionColor READ SelectionColor WRITE SetSelectionColor)
public:
    Q_INVOKABLE explicit TCXChartPanel(TComponent *AOwner = nullptr) : TCXCustomChartPanel(AOwner) {}
};

// ---- the chart class registry ----

struct TChartClassDescriptor
{
    const QMetaObject *Class = nullptr;
    TCXChartType ChartType = TCXChartType::ctCustom;
    TCXCustomChart *(*Create)(TComponent *Owner) = nullptr;
    // How the class registry makes one by name.
    TClassFactory StreamFactory = nullptr;
};

// Adds the class unless listed and registers it for streaming.
void RegisterChartClass(const TChartClassDescriptor &Descriptor);
template <class T>
void RegisterChartClass()
{
    RegisterChartClass({&T::staticMetaObject, T::ClassChartType(),
                        [](TComponent *Owner) -> TCXCustomChart * { return new T(Owner); },
                        [](TComponent *Owner) -> TPersistent * { return new T(Owner); }});
}
// The first listed class of that kind; an empty descriptor (no class) when none.
TChartClassDescriptor FindChartClass(TCXChartType ChartType);
TCXChartType GetChartTypeOf(const TCXCustomChart *Chart);
