/*
 * Runs a group of rungs nested in a block, on the thread that calls it, and keeps its place and
 * look in the designer. FRunActive is held from the start of Run until the base class's loop
 * returns or raises, so a call made meanwhile has no effect.
 */
#include "LangRungSubBlock.h"

#include "LangRungs.h"

TXLangRungSubBlock::TXLangRungSubBlock(TComponent *AOwner) : TXLangBlockBase(AOwner)
{
    Margins()->SetTop(4);
    Margins()->SetBottom(4);
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({180, 50});
}

TXLangRungSubBlock::~TXLangRungSubBlock()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXLangRungSubBlock::Run()
{
    bool idle = false;
    if (!FRunActive.compare_exchange_strong(idle, true))
        return;
    // Clears the flag on a raise too; otherwise one failing rung would keep the group from ever
    // running again.
    struct TClearActive
    {
        std::atomic<bool> &Flag;
        ~TClearActive() { Flag = false; }
    } clear{FRunActive};
    TXLangBlockBase::Run();
}

void TXLangRungSubBlock::ResetPassCounter() { TXLangBlockBase::ResetPassCounter(); }

QString TXLangRungSubBlock::CaptionText() const { return CaptionOrSmall(Name(), QString()); }

TPelmarkTypes TXLangRungSubBlock::IDGetDesignType()
{
    return {TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList,
            TPelmarkType::dtObjecInspectorDontMove};
}

void TXLangRungSubBlock::IDSetPopUp(float PosX, float PosY) { ShowChildClassesPopUp(this, PosX, PosY); }

void TXLangRungSubBlock::IDAfterChangeParent()
{
    ChildIsChangePos();
    CalculateNewRungPosition();
}

void TXLangRungSubBlock::IDDoAfterNew()
{
    ChildIsChangePos();
    CalculateNewRungPosition();
    // Only a new group gets this call; pasting goes through IDAfterChangeParent, which does
    // without it.
    SetRungCreationFill(this);
}

void TXLangRungSubBlock::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntAfterRename && CurrObject == this)
        Repaint();
}
