#pragma once
// TXEditS: the operator's text field. Value is the shown text. A value written from outside
// replaces the text and becomes the text that Cancel (Esc) brings back; Enter commits the entry
// (value links, then OnChangeValue). A commit leaves the cancel text as it was.
#include "XEditBase.h"

class TXEditS : public TXEditBase<TCustomEdit>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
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
