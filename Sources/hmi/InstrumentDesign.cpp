#include "InstrumentDesign.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "XAlarm.h"

void ShowChildClassesPopUp(TFmxObject *Sender, float PosX, float PosY)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(Sender, PosX, PosY, [](TPopUpMenuForm *Menu) {
        Menu->AddPopUpsFromChilds();
        Menu->FormShow();
    });
}

void ShowClassesPopUp(TFmxObject *Sender, float PosX, float PosY, const QStringList &ClassNames)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(Sender, PosX, PosY, [ClassNames](TPopUpMenuForm *Menu) {
        for (const QString &name : ClassNames)
            Menu->AddPopUp(name);
        Menu->FormShow();
    });
}

void AssignErrorAlarm(TComponent *Control, TXAlarm *&Field, TXAlarm *Value)
{
    Field = Value;
    if (Value)
        Value->FreeNotification(Control);
}

void ForgetDeletedAlarm(TXAlarm *&Field, QObject *Deleted, TXNotificationType NType)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && Deleted && Deleted == Field)
        Field = nullptr;
}
