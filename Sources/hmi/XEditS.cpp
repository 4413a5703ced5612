#include "XEditS.h"
#include "KeyCodes.h"
#include "Strings.h"
#include "Variants.h"

TXEditS::TXEditS(TComponent *AOwner) : TXEditBase(AOwner)
{
    Caret()->SetColor(0xFF808080);
    Caret()->SetWidth(3);
    if (TStringList *fast = FDsignImplObject->IDGetFastPropertyes())
        fast->Add(QStringLiteral("Value"));
}

QVariant TXEditS::Value()
{
    return Text();
}

void TXEditS::SetValue(const QVariant &AValue)
{
    SetShowEnter(false);
    const QString text = VarToStr(AValue);
    if (text == Text())
        return;
    SetText(text);
    FOldValue = text;
    GoToTextEnd();
}

void TXEditS::Cancel()
{
    SetShowEnter(false);
    SetText(VarToStr(FOldValue));
    GoToTextEnd();
}

void TXEditS::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (SwallowWhileDesigning(Key, KeyChar))
        return;
    const int key = Key;
    TXEditBase::KeyDown(Key, KeyChar, Shift);
    switch (key) {
    case vkRight:
    case vkLeft:
    case vkHome:
    case vkEnd:
    case vkTab:
        return;
    case vkEscape:
        Cancel();
        return;
    case vkReturn:
        Enter();
        return;
    default:
        SetShowEnter(true);
    }
}
