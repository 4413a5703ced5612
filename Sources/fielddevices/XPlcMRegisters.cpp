#include "XPlcMRegisters.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "Position.h"
#include "XPlcMTag.h"
#include <QRandomGenerator>

TXPlcMRegisters::TXPlcMRegisters(TComponent *AOwner)
    : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetHitTest(true);
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetCornerType(TCornerType::Bevel);
    SetXRadius(8);
    SetYRadius(8);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Size"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXPlcMRegisters::~TXPlcMRegisters()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXPlcMRegisters::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate};
}

namespace {

TXPlcMRegister *NewRange(TXPlcMRegisters *List, double X, double Y)
{
    auto *Range = new TXPlcMRegister(List->Owner());
    if (List->IsDesigning())
        Range->SetState(TComponentStateFlag::csDesigning);
    Range->SetName(MakeUniqueObjectName(List->Owner(), QStringLiteral("TXPlcMRegister")));
    Range->Position()->SetX(X);
    Range->Position()->SetY(Y);
    Range->SetParent(List);
    return Range;
}

} // namespace

void TXPlcMRegisters::IDDoAfterNew()
{
    for (int Row = 0; Row < 2; ++Row)
        for (int Column = 0; Column < 5; ++Column) {
            TXPlcMRegister *Range = NewRange(this, 0, 0);
            Range->Position()->SetX(Column * Range->Width() + 10);
            Range->Position()->SetY(Row * Range->Height() + 20);
        }
}

void TXPlcMRegisters::AddNewRegister()
{
    NewRange(this, 20 + QRandomGenerator::global()->bounded(10), 20 + QRandomGenerator::global()->bounded(10));
    PostLogMessage(QStringLiteral("ROI"));
}
