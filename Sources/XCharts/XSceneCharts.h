#pragma once
// The scene charts: line, area, pie, path and bar series as objects of a scheme. A scene chart keeps no
// values in the project: each of its child tags (XChartTags.h) carries one, and at the end of
// loading the chart adds one value per tag, in child order, and binds the tag to it. A line or
// area chart then holds them sorted by X (stably: tags of equal X keep their order).
//
// When a run starts the chart binds itself to a chart panel: the one named in ChartPanel, else
// the panel it was placed in; with neither it draws itself on its own axes. In the designer a
// chart shows a button that adds a tag with a sample value.
//
// UI thread only.
#include "CXBarChart.h"
#include "CXLineChart.h"
#include "CXPathChart.h"
#include "CXPieChart.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "GlyphBase.h"
#include "XChartPanel.h"
#include "GuardedPtr.h"
#include <memory>

Q_MOC_INCLUDE("XChartPanel.h")

// The design answers and run-start steps the scene charts share; each scene chart derives from
// it beside its series class.
class TXSceneChartDesign : public TDesignInterfaceForwarder
{
public:
    TXChartPanel *ChartPanel() const { return FChartPanel; }
    // Stores the reference only.
    void SetChartPanel(TXChartPanel *Value) { FChartPanel = Value; }
    // nullptr in the runner.
    TGlyphBase *WizardButton() const { return FWizardButton; }
    // A new tag under the chart's last value, with a sample value; posts "ROI".
    void WizardButtonClick();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontRotate}; }
    // The named panel going in the designer empties ChartPanel.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    // Arrow cursor, design parts hidden, the panel bound.
    void IRAfterRun() override;

protected:
    // TagClass: the tags the chart binds; WizardHint: the button's hint.
    TXSceneChartDesign(TCXCustomChart *Chart, const QMetaObject *TagClass, const QString &WizardHint,
                       bool HideResource);
    ~TXSceneChartDesign() override;
    TXSceneChartDesign(const TXSceneChartDesign &) = delete;
    TXSceneChartDesign &operator=(const TXSceneChartDesign &) = delete;

    // One value per child tag, in child order, each tag bound to its own.
    void BindTags();
    // The design border over the painted chart.
    void PaintDesign();

private:
    TCXCustomChart *FChart;
    const QMetaObject *FTagClass;
    TGuardedPtr<TXChartPanel> FChartPanel;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    TGuardedPtr<TGlyphBase> FWizardButton;
};

class TXLineChart : public TCXLineChart, public TXSceneChartDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXChartPanel *ChartPanel READ ChartPanel WRITE SetChartPanel)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ValueLabelShow READ ValueLabelShow WRITE SetValueLabelShow)
    Q_PROPERTY(bool CloseLine READ CloseLine WRITE SetCloseLine)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TXLineChart(TComponent *AOwner = nullptr);
    void Loaded() override;

    bool CloseLine() const { return FCloseLine; }
    void SetCloseLine(bool Value);
    // Every value goes; the next one gets ID 0.
    Q_INVOKABLE void Clear() { Values()->ClearAndResetID(); }

protected:
    void Paint() override;
};

class TXAreaChart : public TCXAreaChart, public TXSceneChartDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXChartPanel *ChartPanel READ ChartPanel WRITE SetChartPanel)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ValueLabelShow READ ValueLabelShow WRITE SetValueLabelShow)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
public:
    Q_INVOKABLE explicit TXAreaChart(TComponent *AOwner = nullptr);
    void Loaded() override;

    Q_INVOKABLE void Clear() { Values()->ClearAndResetID(); }

protected:
    void Paint() override;
};

class TXPieChart : public TCXPieChart, public TXSceneChartDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXChartPanel *ChartPanel READ ChartPanel WRITE SetChartPanel)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ValueLabelShow READ ValueLabelShow WRITE SetValueLabelShow)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
public:
    Q_INVOKABLE explicit TXPieChart(TComponent *AOwner = nullptr);
    void Loaded() override;

protected:
    void Paint() override;
};

class TXBarChart : public TCXBarChart, public TXSceneChartDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXChartPanel *ChartPanel READ ChartPanel WRITE SetChartPanel)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ValueLabelShow READ ValueLabelShow WRITE SetValueLabelShow)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(CXChartTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
public:
    Q_INVOKABLE explicit TXBarChart(TComponent *AOwner = nullptr);
    void Loaded() override;

protected:
    void Paint() override;
};

class TXPathChart : public TCXPathChart, public TXSceneChartDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXChartPanel *ChartPanel READ ChartPanel WRITE SetChartPanel)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ValueLabelShow READ ValueLabelShow WRITE SetValueLabelShow)
    Q_PROPERTY(QString ValueLabelFormat READ ValueLabelFormat WRITE SetValueLabelFormat)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(CXTypes::TCXColorScheme ColorScheme READ ColorScheme WRITE SetColorScheme)
    Q_PROPERTY(CXChartTypes::TCXLegendTextStyle ValueLabelStyle READ ValueLabelStyle WRITE SetValueLabelStyle)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(CXChartTypes::THorizontalAxis HorizAxis READ HorizAxis WRITE SetHorizAxis)
    Q_PROPERTY(CXChartTypes::TVerticalAxis VertAxis READ VertAxis WRITE SetVertAxis)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE explicit TXPathChart(TComponent *AOwner = nullptr);
    void Loaded() override;

protected:
    void Paint() override;
};
