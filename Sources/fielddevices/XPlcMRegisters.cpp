/*
 * Fills a designer container with register ranges and flattens the ranges below an object into a
 * pick list. Both ways of adding, the ten ranges of a new list and the single one from the header
 * button, go through NewRange, so each range gets the list's owner, a unique name and the list as
 * its parent. RegisterPicks changes nothing: it takes the entries of a range and then descends
 * into the children.
 */
#include "XPlcMRegisters.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "Position.h"
#include "XPlcMTag.h"
#include <QRandomGenerator>

TXPlcMRegisters::TXPlcMRegisters(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetHitTest(true);
    SetFormatTagClassName(QStringLiteral("TXPlcMRegister"));
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetCornerType(TCornerType::Bevel);
    SetXRadius(8);
    SetYRadius(8);
    // The communicators' fill: WhiteSmoke at the top, a warm gold at the bottom.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFCD9E32, 1, 1, 0, 1, 0, 0);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Size"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXPlcMRegisters::~TXPlcMRegisters()
{
    delete FDsignImplObject;
}

void TXPlcMRegisters::HeaderMade()
{
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewRegister(); };
    FormatButton()->SetVisible(true);
}

void TXPlcMRegisters::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    // The name can be set before the header exists; HeaderMade puts it in the caption later.
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

TPelmarkTypes TXPlcMRegisters::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList,
                        TPelmarkType::dtDontRotate};
    // IDResize takes the current size as the expanded one, so resizing a collapsed list would
    // overwrite it.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXPlcMRegisters::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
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
            // Made at 0, 0 first because its place depends on its own size: with a range 60 wide,
            // column 3 lands at 3 * 60 + 10 = 190.
            TXPlcMRegister *Range = NewRange(this, 0, 0);
            Range->Position()->SetX(Column * Range->Width() + 10);
            Range->Position()->SetY(Row * Range->Height() + 20);
        }
}

void TXPlcMRegisters::AddNewRegister()
{
    // bounded(10) gives 0 to 9, so X and Y fall between 20 and 29 and ranges added in a row seldom
    // coincide.
    NewRange(this, 20 + QRandomGenerator::global()->bounded(10), 20 + QRandomGenerator::global()->bounded(10));
    PostLogMessage(QStringLiteral("ROI"));
}

QList<TRegisterPick> RegisterPicks(TFmxObject *Base)
{
    QList<TRegisterPick> Picks;
    if (!Base)
        return Picks;
    if (auto *Range = qobject_cast<TXPlcMRegister *>(Base))
        for (const TXPlcMRegister::TEntry &Entry : Range->Entries())
            Picks.append({Range, Entry.Name, Entry.Address});
    // Runs for objects of other types too, so ranges nested in plain containers are found.
    for (TFmxObject *Child : Base->ChildList())
        Picks.append(RegisterPicks(Child));
    return Picks;
}
