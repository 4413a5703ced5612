#pragma once
// TXScopeTag: the input of one channel of a scope (XScope.h), placed inside the scope. It holds
// the look of its trace, which the run's prepare phase copies into the channel it makes for the
// tag (changes during a run change the tag, not the channel), and the latest value.
//
// Value takes anything whose text reads as a number ("." always a decimal point); anything else
// is dropped. While the scope samples by itself the tag only keeps the value, which the sampling
// thread reads; otherwise each write appends to the channel at once, on the writer's thread.
// The published Visible is the channel's flag: it never hides the tag itself.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ScopeChannels.h"
#include "XRectBase.h"
#include <atomic>

class TXScope;

class TXScopeTag : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(float LineThickness READ LineThickness WRITE SetLineThickness)
    Q_PROPERTY(XScope::TChanelLineStyle LineStyle READ LineStyle WRITE SetLineStyle)
    Q_PROPERTY(bool Visible READ ChannelVisible WRITE SetChannelVisible)
    Q_PROPERTY(QString ValueFormat READ ValueFormat WRITE SetValueFormat)
    Q_PROPERTY(bool ShowLastValue READ ShowLastValue WRITE SetShowLastValue)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXScopeTag(TComponent *AOwner = nullptr);
    ~TXScopeTag() override;

    // The latest value as a floating-point variant.
    QVariant Value() const { return FValue.load(); }
    // Nothing while designing; see the header.
    void SetValue(const QVariant &AValue);
    double ValueNow() const { return FValue.load(); }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    float LineThickness() const { return FLineThickness; }
    void SetLineThickness(float Value) { FLineThickness = Value; }
    TChanelLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TChanelLineStyle Value) { FLineStyle = Value; }
    bool ChannelVisible() const { return FVisible; }
    void SetChannelVisible(bool Value) { FVisible = Value; }
    QString ValueFormat() const { return FValueFormat; }
    void SetValueFormat(const QString &Value) { FValueFormat = Value; }
    bool ShowLastValue() const { return FShowLastValue; }
    void SetShowLastValue(bool Value) { FShowLastValue = Value; }
    TFont *Font() const { return FFont; }
    void SetFont(TFont *Value) { FFont->Assign(Value); }

    // The channel made for the tag at run start; nullptr before and after a run.
    TScopeChannel *ScopeChannel() const { return FScopeChannel; }
    void SetScopeChannel(TScopeChannel *Channel);

    // Does nothing.
    void AddRandomSeries() {}

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override {}
    void IDDoNotification(QObject *, TXNotificationType, const QString &) override {}
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue.load(); }

protected:
    void AfterPaint() override;

private:
    std::atomic<double> FValue{0};
    TScopeChannel *FScopeChannel = nullptr;
    // The channel's index, for writes that come from other threads.
    std::atomic<int> FChannelIndex{-1};
    TAlphaColor FColor = 0xFF008000;
    float FLineThickness = 1;
    TChanelLineStyle FLineStyle = TChanelLineStyle::gsLine;
    bool FVisible = true;
    QString FValueFormat = QStringLiteral("0");
    bool FShowLastValue = false;
    TFont *FFont;
    TDesignImplClass *FDsignImplObject;
};
