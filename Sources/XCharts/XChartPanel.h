#pragma once
// TXChartPanel: the chart panel as an object of a scheme. The scene charts (XSceneCharts.h)
// placed in it, or naming it in their ChartPanel, bind to it when a run starts and are drawn in
// its chart area with its axes and legend; the panel holds no values itself.
//
// While designed, mouse presses and moves belong to the designer (no OnMouseDown/OnMouseMove);
// in a run they reach the panel. A panel made from the palette gets a goldenrod-to-white-smoke
// fill; one read from a project keeps what it stored.
//
// UI thread only.
#include "CXChartPanel.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include <memory>

class TXChartPanel : public TCXChartPanel, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TCXChartLegend *Legend READ Legend WRITE SetLegend)
    Q_PROPERTY(TCXChartHeader *Footer READ Footer WRITE SetFooter)
    Q_PROPERTY(TCXChartHeader *Header READ Header WRITE SetHeader)
    Q_PROPERTY(TCXChartShadow *ChartShadow READ ChartShadow WRITE SetChartShadow)
    Q_PROPERTY(TChartAxis *LeftAxis READ LeftAxis WRITE SetLeftAxis)
    Q_PROPERTY(TChartAxis *BottomAxis READ BottomAxis WRITE SetBottomAxis)
    Q_PROPERTY(TChartAxis *RightAxis READ RightAxis WRITE SetRightAxis)
    Q_PROPERTY(TChartAxis *TopAxis READ TopAxis WRITE SetTopAxis)
public:
    Q_INVOKABLE explicit TXChartPanel(TComponent *AOwner = nullptr);
    ~TXChartPanel() override;

    void SetFill(const TBrush *Value) { Fill()->Assign(Value); }
    void SetStroke(const TStrokeBrush *Value) { Stroke()->Assign(Value); }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {}; }
    // The five chart classes the panel may hold.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;

private:
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
