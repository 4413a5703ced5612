/*
 * Sets what the designer permits for the then and the else block and how each shows itself once
 * the run begins. Their shared base owns the design helper object from construction to
 * destruction. Running, stacking and painting are left to the block base, so only placement and
 * visibility differ here.
 */
#include "LangBranchBlocks.h"

#include "LangRungs.h"

TXLangBranchBlock::TXLangBranchBlock(TComponent *AOwner) : TXLangBlockBase(AOwner)
{
    FDsignImplObject = new TDesignImplClass(this);
}

TXLangBranchBlock::~TXLangBranchBlock()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXLangBranchBlock::IDSetPopUp(float PosX, float PosY) { ShowChildClassesPopUp(this, PosX, PosY); }

TPelmarkTypes TXLangThenBlock::IDGetDesignType()
{
    return {TPelmarkType::dtDontMove,      TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList, TPelmarkType::dtDontCopy,              TPelmarkType::dtDontDelete,
            TPelmarkType::dtDontSelectForChange, TPelmarkType::dtObjecInspectorDontMove};
}

void TXLangThenBlock::IRAfterRun()
{
    SetShowHint(true);
    // RunVisible alone decides, so a then block that was hidden before becomes visible when
    // RunVisible is true.
    SetVisible(RunVisible());
}

TPelmarkTypes TXLangElseBlock::IDGetDesignType()
{
    return {TPelmarkType::dtDontMove,      TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList, TPelmarkType::dtDontCopy,              TPelmarkType::dtDontSelectForChange,
            TPelmarkType::dtObjecInspectorDontMove};
}

void TXLangElseBlock::IDDoAfterNew()
{
    // The alignment is set before the positions are worked out, so that they are computed for a
    // block that already aligns to the top.
    SetAlign(TAlignLayout::Top);
    ChildIsChangePos();
    CalculateNewRungPosition();
    SetRungCreationFill(this);
}

void TXLangElseBlock::IRAfterRun()
{
    SetShowHint(true);
    SetVisible(RunVisible() && Visible());
}
