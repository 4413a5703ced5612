#pragma once
// TXDotText: the dot-matrix text display on a scheme. Value is its text: links, tags, logic and
// scripts write any value and it is shown as text, with no conversion and no report. With
// AutoScroll the text scrolls while the scheme runs; it never scrolls in the designer. UI thread
// only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DotTextBase.h"
#include <QVariant>

class TXDotText : public TDotTextBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Value is Text by another road; the text is stored once, as Text.
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(XDotText::TMatrixTextStyle TextStyle READ TextStyle WRITE SetTextStyle)
    Q_PROPERTY(XDotText::TVrOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(int DigitCount READ DigitCount WRITE SetDigitCount)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(TLedPalette *Palette READ Palette WRITE SetPalette)
    Q_PROPERTY(XDotText::TMatrixLedStyle LedStyle READ LedStyle WRITE SetLedStyle)
    Q_PROPERTY(bool LowLedsVisible READ LowLedsVisible WRITE SetLowLedsVisible)
    Q_PROPERTY(XDotText::TTextAlign TextAlign READ TextAlign WRITE SetTextAlign)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(XDotText::TMatrixScrollDirection ScrollDirection READ ScrollDirection WRITE SetScrollDirection)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
public:
    explicit TXDotText(TComponent *AOwner = nullptr);
    ~TXDotText() override;

    QVariant Value() const { return Text(); }
    void SetValue(const QVariant &AValue);
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtValueIn}; }
    void IRAfterRun() override { SetScroll(FAutoScroll); }
    void IRClose() override { SetScroll(false); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    bool FAutoScroll = false;
    TDesignImplClass *FDsignImplObject;
};

// Registers the display's classes and stored defaults (called by RegisterHmiClasses).
void RegisterDotTextClasses();
