#pragma once
// TXTabControl and TXTabItem: pages on a scheme. The control's Value is the index of the active
// page, so value links, references, logic and scripts switch pages (by index, or by a page's
// name); Next, Prior, First and Last step through them. Each page fires OnActive whenever it
// becomes the active one at run time, whatever made it so (a click on its tab, Value, a step).
// Fill and Stroke colour the control's background; a page's Fill colours its tab, which then no
// longer takes the style's hover and active colours. At run time the control shows as
// RunVisible and with RunTabPosition, each page as its own RunVisible, with a hand pointer.
//
// UI thread only; links, logic and scripts reach them there.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "TabControl.h"
#include "XLangEvent.h"

class TBrush;
class TStrokeBrush;

class TXTabItem : public TTabItem, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnActive READ OnActive WRITE SetOnActive STORED false)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
public:
    explicit TXTabItem(TComponent *AOwner = nullptr);
    ~TXTabItem() override;

    TXLangEvent OnActive() const { return FOnActive.Get(); }
    void SetOnActive(const TXLangEvent &Value) { FOnActive.Set(Value); }
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TBrush *Fill() const { return FFill; }
    // Copies the settings of Value.
    void SetFill(TBrush *Value);

    // Fires OnActive.
    Q_INVOKABLE void RunEvent();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterSelect() override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;

protected:
    void ApplyStyle() override;

private:
    // Fill onto the style's "top" and "bottom" parts, whose own state colours stop.
    void ApplyFill();

    TBrush *FFill;
    TXEventField FOnActive;
    bool FRunVisible = true;
    TDesignImplClass *FDsignImplObject;
};

class TXTabControl : public TTabControl, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TabTypes::TTabPosition RunTabPosition READ RunTabPosition WRITE SetRunTabPosition)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TabTypes::TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXTabControl(TComponent *AOwner = nullptr);
    ~TXTabControl() override;

    // The active page's index as an integer; -1 when none is active.
    QVariant Value() const { return TabIndex(); }
    // Not while designing. A numeric text selects the page of that index (when it exists); any
    // other text the first page whose name it is, without regard to case; otherwise nothing.
    void SetValue(const QVariant &Value);
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TTabPosition RunTabPosition() const { return FRunTabPosition; }
    void SetRunTabPosition(TTabPosition Value) { FRunTabPosition = Value; }
    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value);
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value);

    Q_INVOKABLE void Next();
    Q_INVOKABLE void Prior();
    Q_INVOKABLE void First();
    Q_INVOKABLE void Last();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn}; }
    QPointF IDGetContentTop() override { return {0, TabHeight()}; }
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void DoChange() override;
    void ApplyStyle() override;
    void AfterPaint() override;

private:
    // Fill and Stroke onto the style's "background" part.
    void ApplyBackground();

    TBrush *FFill;
    TStrokeBrush *FStroke;
    TTabPosition FRunTabPosition = TTabPosition::Top;
    bool FRunVisible = true;
    TDesignImplClass *FDsignImplObject;
};
