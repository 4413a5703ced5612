#pragma once
// TXEditS: the operator's text field. Value is the shown text. A value written from outside
// replaces the text and becomes the text that Cancel (Esc) brings back; Enter commits the entry
// (value links, then OnChangeValue). A commit leaves the cancel text as it was.
#include "XEditBase.h"

class TXEditS : public TXEditBase<TCustomEdit>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(bool Password READ Password WRITE SetPassword)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TCaret *Caret READ Caret WRITE SetCaret)
    Q_PROPERTY(EditTypes::TReturnKeyType ReturnKeyType READ ReturnKeyType WRITE SetReturnKeyType)
    Q_PROPERTY(EditTypes::TVirtualKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(EditTypes::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(QString FilterChar READ FilterChar WRITE SetFilterChar)
public:
    explicit TXEditS(TComponent *AOwner = nullptr);

    QVariant Value() override;
    void SetValue(const QVariant &AValue) override;
    Q_INVOKABLE void Cancel() override;
    Q_INVOKABLE void Enter() { TXEditBase::Enter(); }

    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut}; }

protected:
    TKeyRoute KeyRoute(int Key, QChar KeyChar) const override;
    QVariant NewObjectValue() const override { return QString(); }

private:
    QVariant FOldValue;
};
