#pragma once
// The parts of an alarm strip: TAlarmLabel draws a text on a rectangle and carries a small icon
// that shows once a history exists; TXAlarmLabel is its design-object form inside a TXAlarm (the
// one aligned right is the counter, the one aligned to the bottom the message), whose click
// opens the alarm's history; TXAlarmGliph is the strip's path glyph. UI thread only.
#include "DesignImplClass.h"
#include "PathShape.h"
#include "Shapes.h"
#include <QVariant>

class TFont;
class TImage;
class TXAlarm;

class TAlarmLabel : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(UiTypes::TTextAlign TextAlignH READ TextAlignH WRITE SetTextAlignH)
    Q_PROPERTY(UiTypes::TTextAlign TextAlignV READ TextAlignV WRITE SetTextAlignV)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TAlarmLabel(TComponent *AOwner = nullptr);

    QVariant Value() const { return FValue; }
    // Stores and repaints only when the text differs from the one shown.
    void SetValue(const QVariant &Value);
    TFont *Font() const { return FFont; }
    // Copies the settings of Value; the label keeps its own font.
    void SetFont(TFont *Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    TTextAlign TextAlignH() const { return FTextAlignH; }
    void SetTextAlignH(TTextAlign Value);
    TTextAlign TextAlignV() const { return FTextAlignV; }
    void SetTextAlignV(TTextAlign Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TImage *IconImage() const { return FIconImage; }

protected:
    void Paint() override;

private:
    QVariant FValue;
    TFont *FFont;
    TAlphaColor FFontColor = 0xFF000000;
    TTextAlign FTextAlignH = TTextAlign::Center;
    TTextAlign FTextAlignV = TTextAlign::Center;
    bool FWordWrap = false;
    TImage *FIconImage;
};

class TXAlarmLabel : public TAlarmLabel, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXAlarmLabel(TComponent *AOwner = nullptr);
    ~TXAlarmLabel() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    // At run time a click opens the history of the alarm the label sits in.
    void Click() override;

private:
    TDesignImplClass *FDsignImplObject;
};

class TXAlarmGliph : public TPath, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXAlarmGliph(TComponent *AOwner = nullptr);
    ~TXAlarmGliph() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    // Clicks on the glyph reach the alarm (they acknowledge it).
    void IRAfterRun() override { SetHitTest(false); }

private:
    TDesignImplClass *FDsignImplObject;
};
