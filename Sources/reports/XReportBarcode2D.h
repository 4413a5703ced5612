#pragma once
// TXReportBarcode2D: shows its value as a QR code (error correction level L, automatic mode
// choice) with a white quiet zone of QuietZone modules. The picture holds one pixel per module
// and is painted scaled to the object's square with nearest-neighbour scaling. A value the
// encoder refuses (the empty text, too long a text) gives an all-white picture of twice the quiet
// zone. The object stays square: its width follows its height.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include <QVariant>
#include <memory>

class TBitmap;
Q_MOC_INCLUDE("Position.h")

class TXReportBarcode2D : public TRectangle, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(TXLangEvent OnBeforePrint READ OnBeforePrint WRITE SetOnBeforePrint STORED false)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(int QuietZone READ QuietZone WRITE SetQuietZone)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
public:
    explicit TXReportBarcode2D(TComponent *AOwner = nullptr);
    ~TXReportBarcode2D() override;

    TXLangEvent OnBeforePrint() const { return FOnBeforePrint.Get(); }
    void SetOnBeforePrint(const TXLangEvent &Value) { FOnBeforePrint.Set(Value); }
    QVariant Value() const { return FValue; }
    // A null value is kept as the empty text; the picture is rebuilt.
    void SetValue(const QVariant &Value);
    int QuietZone() const { return FQuietZone; }
    void SetQuietZone(int Value);
    // One pixel per module, black on white.
    const TBitmap *QRCodeBitmap() const { return FQRCodeBitmap.get(); }

    quint8 GetReportFlags() override { return 0; }
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontRotate, TPelmarkType::dtProportional}; }
    void IDDoAfterNew() override;
    void IRInitialize() override {}
    void IRAfterRun() override { SetCursor(crArrow); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void Paint() override;
    void AfterPaint() override;
    void Resize() override;

private:
    void UpdateQRCode();

    TXEventField FOnBeforePrint;
    QVariant FValue;
    int FQuietZone = 1;
    std::unique_ptr<TBitmap> FQRCodeBitmap;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
