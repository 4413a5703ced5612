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
