#pragma once
// TXReportCell: the text box of a report, a rectangle with a fill, an outline, chosen sides and one
// value shown as text. The value is typed, set by a value link, or taken from a database tag each
// time the report is prepared. A cell whose value is empty when it gets a name shows its name; a
// null value is kept as the empty text.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportBaseFrame.h"
#include "GuardedPtr.h"
#include <QVariant>
#include <memory>

class TFont;
class TXDbTag;
Q_MOC_INCLUDE("Font.h")
Q_MOC_INCLUDE("Brush.h")
Q_MOC_INCLUDE("Position.h")
Q_MOC_INCLUDE("XDbComunicator.h")

class TXReportCell : public TReportBaseFrame, public TDesignInterfaceForwarder, public IReportInterface
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IReportInterface)
    Q_PROPERTY(TXDbTag *DbTag READ DbTag WRITE SetDbTag)
    Q_PROPERTY(UiTypes::TTextAlign ValueAlignH READ ValueAlignH WRITE SetValueAlignH)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(float GapX READ GapX WRITE SetGapX)
    Q_PROPERTY(float GapY READ GapY WRITE SetGapY)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TSides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
public:
    explicit TXReportCell(TComponent *AOwner = nullptr);
    ~TXReportCell() override;

    TXDbTag *DbTag() const;
    void SetDbTag(TXDbTag *Value);
    TTextAlign ValueAlignH() const { return FValueAlignH; }
    void SetValueAlignH(TTextAlign Value);
    quint32 FontColor() const { return FFontColor; }
    void SetFontColor(quint32 Value);
    QVariant Value() const { return FValue; }
    // A null value is kept as the empty text.
    void SetValue(const QVariant &Value);
    TFont *Font() const { return FFont; }
    // Copies the settings; the cell keeps its own font.
    void SetFont(TFont *Value);
    float GapX() const { return FGapX; }
    void SetGapX(float Value) { FGapX = Value; Repaint(); }
    float GapY() const { return FGapY; }
    void SetGapY(float Value) { FGapY = Value; Repaint(); }
    bool WordWrap() const { return FWordWrap; }
    // The value as the cell shows it.
    QString Text() const;

    // A cell with an empty value takes its new name as value.
    void SetName(const QString &NewName) override;

    quint8 GetReportFlags() override { return 0; }
    // With a database tag: the tag's value (the current row's field).
    void PrepareToPreview() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::crReport}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn}; }
    // '<~' tag parent '.' tag '."' field '"'; empty without a tag.
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override {}
    void IDDoAfterNew() override;
    void IRInitialize() override {}
    void IRAfterRun() override { SetCursor(crArrow); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void Paint() override;
    void AfterPaint() override;

private:
    TGuardedPtr<TXDbTag> FDbTag;
    quint32 FFontColor = 0xFF000000;
    QVariant FValue;
    TFont *FFont;
    bool FWordWrap = true;
    TTextAlign FValueAlignH = TTextAlign::Center;
    float FGapX = 0;
    float FGapY = 0;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
