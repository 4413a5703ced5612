/*
 * Keeps a text to fall back on beside the one being typed: SetValue stores it, Cancel restores it,
 * and KeyRoute sorts keys into editing, committing and cancelling.
 */
#include "XEditS.h"
#include "KeyCodes.h"
#include "Strings.h"
#include "Variants.h"

TXEditS::TXEditS(TComponent *AOwner) : TXEditBase(AOwner)
{
    Caret()->SetColor(0xFF808080);
    Caret()->SetWidth(3);
    FCommitKeysToEdit = true;
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

QVariant TXEditS::Value()
{
    return Text();
}

void TXEditS::SetValue(const QVariant &AValue)
{
    SetShowEnter(false);
    const QString text = VarToStr(AValue);
    // A write of the text already shown stops here and leaves the caret where it is.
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

TXEditS::TKeyRoute TXEditS::KeyRoute(int Key, QChar) const
{
    // Keys that just move the caret or focus pass unmarked; any key not listed counts as an edit.
    switch (Key) {
    case vkRight:
    case vkLeft:
    case vkHome:
    case vkEnd:
    case vkTab: return TKeyRoute::Pass;
    case vkEscape: return TKeyRoute::Cancel;
    case vkReturn: return TKeyRoute::Commit;
    default: return TKeyRoute::PassAndMark;
    }
}
