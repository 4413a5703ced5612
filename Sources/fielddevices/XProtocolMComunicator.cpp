/*
 * Turns the communicator's child tags into Modbus requests and brings the replies back to the
 * tags. At the start of a pass the due tags are chosen, sorted by address and cut into
 * transactions; each polling cycle then sends one queued write or reads the transaction at
 * FGroupTagIndex, and the end of a pass chooses the tags again. The chosen tags and transactions
 * are shared under FGroupLock and the write queue under FQueueLock, while the index belongs to the
 * polling thread. The rest builds new tags for the designer, shows the transactions and answers
 * the design interface.
 */
#include "XProtocolMComunicator.h"
#include "ReadTypeRule.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "EnumText.h"
#include "Exception.h"
#include "GlobalDataModule.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ModbusMaster.h"
#include "NumberFormat.h"
#include "ObjectNaming.h"
#include "ImageList.h"
#include "Position.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XPlcMRegisters.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XPlcMTag.h"
#include "XTreeViewItem.h"
#include <QMetaEnum>
#include <QRandomGenerator>
#include <algorithm>
#include <set>
#include "ReferenceTree.h"

namespace {

bool IsBitFunction(TXModBusRegFunction Function)
{
    return Function == TXModBusRegFunction::fnCoilBit || Function == TXModBusRegFunction::fnInputBit;
}

// Accepts a boolean word or a number, where any number but 0 counts as true: "5" gives true and
// "0" gives false. Text that is neither is left to StrToInt64, whose EConvertError the write path
// handles.
bool TextToBoolean(const QString &Text)
{
    if (IsBooleanText(Text))
        return Text.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    return StrToInt64(Text) != 0;
}

// Where a tag goes among the transactions: by device, then type and function (by their names,
// ignoring case), then address.
struct TTagKey
{
    // The defaulted comparison goes through the members in the order they are declared, so this
    // order is the sort order of the transactions. Moving Address up would tear groups apart.
    int Device = 0;
    int Type = 0;
    int Function = 0;
    int Address = 0;
    auto operator<=>(const TTagKey &) const = default;
    // Address is left out on purpose: the grouping tests it separately, as it has to follow on
    // from the previous tag rather than be equal.
    bool SameGroup(const TTagKey &Other) const
    {
        return Device == Other.Device && Type == Other.Type && Function == Other.Function;
    }
};

// The place of Value's name among its enumeration's names sorted without regard to case.
template <class E>
int NameRank(E Value)
{
    // Built once per enumeration, at the first call, and only read afterwards, so the polling
    // thread and the designer can both use it. Order holds key indexes; after sorting, an index's
    // position is the rank of its value.
    static const QHash<int, int> Ranks = [] {
        const QMetaEnum Enum = QMetaEnum::fromType<E>();
        QList<int> Order;
        for (int i = 0; i < Enum.keyCount(); ++i)
            Order.append(i);
        std::sort(Order.begin(), Order.end(), [&](int A, int B) {
            return QLatin1String(Enum.key(A)).compare(QLatin1String(Enum.key(B)), Qt::CaseInsensitive) < 0;
        });
        QHash<int, int> Result;
        for (int Rank = 0; Rank < Order.size(); ++Rank)
            Result.insert(Enum.value(Order[Rank]), Rank);
        return Result;
    }();
    // A value without a name in the enumeration gets -1 and so sorts ahead of the named ones.
    return Ranks.value(int(Value), -1);
}

// Raises EConvertError on bad text, so that WriteQueuedTag handles a float that does not convert
// just like a bad integer.
double TextToFloat(const QString &Text)
{
    double Number = 0;
    if (!TryTextToFloat(Text, Number))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return Number;
}

} // namespace

// The design object is created in the initializer list because the body already sets its minimum
// size and properties. The communicator owns it and deletes it in the destructor.
TXProtocolMComunicator::TXProtocolMComunicator(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    Margins()->SetTop(22);
    SetCursor(crArrow);
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetXRadius(10);
    SetYRadius(10);
    SetClipChildren(true);
    // WhiteSmoke at the top, a warm gold at the bottom.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFCD9E32, 1, 1, 0, 1, 0, 0);
    SetFormatTagClassName(QStringLiteral("TXPlcMTag"));
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("ComFaults"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ComFaults"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    // Operators never see a communicator.
    if (!IsDesignerProgram())
        SetVisible(false);
}

TXProtocolMComunicator::~TXProtocolMComunicator()
{
    delete FDsignImplObject;
}

// The name may have been set before the header existed, when SetName had no caption to update, so
// the caption is filled from Name here.
void TXProtocolMComunicator::HeaderMade()
{
    CaptionLabel()->SetText(Name());
    CaptionLabel()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    FormatButton()->SetVisible(true);
    // The designer's windows behind the wizard and the transactions view.
    if (IsDesignerProgram()) {
        WizardButton()->SetVisible(true);
        WizardButton()->OnClick = [this](TControl *) { RegisterWizard(); };
        TransactionButton()->SetVisible(true);
        TransactionButton()->OnClick = [this](TControl *) { ShowTransactions(); };
    }
}

TXClassTypes TXProtocolMComunicator::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctProtokol, TXClassType::ctModBus};
}

// A collapsed communicator must not be resized, because IDResize takes whatever size it finds as
// the expanded one.
TPelmarkTypes TXProtocolMComunicator::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXProtocolMComunicator::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXProtocolMComunicator::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

// Drops a link while the linked object still exists, so that no pointer to a deleted alarm or LED
// remains. The tests are independent because one alarm may serve as both AlarmError and AlarmInfo.
void TXProtocolMComunicator::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXProtocolMComunicator::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

// An alarm that is already linked is kept. A Value that is not a TXAlarm casts to null and leaves
// the link empty.
void TXProtocolMComunicator::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXProtocolMComunicator::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXProtocolMComunicator::IRInitialize()
{
    SetVisible(false);
    PrepareFromDeviceTags(false);
}

// Before the header is made there is no caption to change; HeaderMade picks the name up later.
void TXProtocolMComunicator::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name());
}

void TXProtocolMComunicator::DoState(bool Value)
{
    TXBaseTagContiner::DoState(Value);
    FActiveState.store(Value);
}

// Only the upper end is limited: 500 becomes 200. With 1 or less, no tag can join another in
// MakeGroupTagByTypeAddr, so each gets a transaction of its own.
void TXProtocolMComunicator::SetReadTagCount(int value)
{
    FReadTagCount.store(std::min(value, MaxReadTagCount));
}

// Holding registers are read with 3 and written with 6, coils with 1 and 5. The two input
// functions are read-only, and callers must take their 0 for writing as a refusal, not as a code
// to send.
int TXProtocolMComunicator::GetRealMBFunction(TXModBusRW IO, TXModBusRegFunction CurentFunction)
{
    const bool Read = IO == TXModBusRW::iR;
    switch (CurentFunction) {
    case TXModBusRegFunction::fnHoldingReg: return Read ? 3 : 6;
    case TXModBusRegFunction::fnInputReg: return Read ? 4 : 0;
    case TXModBusRegFunction::fnInputBit: return Read ? 2 : 0;
    case TXModBusRegFunction::fnCoilBit: return Read ? 1 : 5;
    }
    return 0;
}

QList<TXPlcMTag *> TXProtocolMComunicator::Tags() const
{
    QList<TXPlcMTag *> Result;
    for (TFmxObject *Child : ChildList())
        if (auto *Tag = qobject_cast<TXPlcMTag *>(Child))
            Result.append(Tag);
    return Result;
}

// Asks ReadTypeTakes about each tag, stores the chosen ones and regroups only if something differs
// from the last grouping. With View it regroups regardless, because the Duplicate flags are set
// only then.
void TXProtocolMComunicator::PrepareFromDeviceTags(bool View)
{
    // Read first: a change made while the transactions are built is seen by the next pass.
    const quint64 Addressing = TXPlcMTag::AddressingGeneration();
    // False until ExecuteCycle has finished its first pass, so the read rule can tell the first
    // choice of tags from the later ones.
    const bool LaterPass = TransactionNo() > 0;
    QList<TXPlcMTag *> Chosen;
    for (TXPlcMTag *Tag : Tags()) {
        const bool Take = ReadTypeTakes(Tag->ReadType(), {.FirstRecive = Tag->FirstRecive(),
                                                          .IsWrite = Tag->IsWrite(),
                                                          .LaterPass = LaterPass,
                                                          .DelayPassed = Tag->ReadDelayPassed()});
        if (Take)
            Chosen.append(Tag);
    }
    // Holds the generation read at the start. If it was 7 and an address changes during the
    // grouping, 7 is still what gets stored, so the next comparison fails and the transactions are
    // built again.
    TGroupedFrom From{Chosen, Addressing, ReadTagCount()};
    {
        std::lock_guard guard(FGroupLock);
        FFromDeviceTagArray = Chosen;
        // The polling thread's usual pass: the same tags as last time, nothing moved.
        if (!View && From == FGroupedFrom)
            return;
    }
    // Must run with FGroupLock released: it takes that lock itself, and the mutex is not
    // recursive.
    MakeGroupTagByTypeAddr(View);
    std::lock_guard guard(FGroupLock);
    FGroupedFrom = std::move(From);
}

// Works in three steps: parse each chosen tag into a key, sort by key, then walk the sorted
// entries once and cut them wherever a tag does not continue the transaction before it. The result
// replaces the old list only at the end.
void TXProtocolMComunicator::MakeGroupTagByTypeAddr(bool View)
{
    struct TEntry
    {
        TTagKey Key;
        TXPlcMTag *Tag;
    };
    const QList<TXPlcMTag *> Chosen = FromDeviceTagArray();
    QList<TEntry> Entries;
    Entries.reserve(Chosen.size());
    std::set<TTagKey> Seen;
    for (TXPlcMTag *Tag : Chosen) {
        const QString Address = Tag->RegAddress();
        // A tag without an address is skipped silently; only text that fails to convert is
        // reported.
        if (Address.isEmpty())
            continue;
        TTagKey Key;
        if (!TryStrToInt(Tag->RegDevice(), Key.Device)) {
            PostLogMessage(Tag->Name() + QStringLiteral(": Reg Device =") + Tag->RegDevice() + QStringLiteral(" Error"));
            continue;
        }
        if (!TryStrToInt(Address, Key.Address)) {
            PostLogMessage(Tag->Name() + QStringLiteral(": Reg Address =") + Address + QStringLiteral(" Error "));
            continue;
        }
        Key.Type = NameRank(Tag->RegType());
        Key.Function = NameRank(Tag->RegFunction());
        // The insert fails when the key is already there, so of several tags with one key the
        // first in child order stays unflagged and the later ones are marked.
        if (View)
            Tag->SetDuplicate(!Seen.insert(Key).second);
        Entries.append({Key, Tag});
    }
    // The stable sort keeps tags with equal keys in child order, so the grouping comes out the
    // same each time for the same tags.
    std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry &A, const TEntry &B) { return A.Key < B.Key; });

    // A transaction is one request: consecutive addresses of one device, type and function, at
    // most ReadTagCount tags and, on register functions, at most 125 registers, so that no tag
    // lies beyond what one reply can carry.
    const int Limit = ReadTagCount();
    QList<TTransaction> Groups;
    const TEntry *Previous = nullptr;
    int Registers = 0;
    for (const TEntry &Entry : Entries) {
        // Within one group the type is the same, so this width is also the previous tag's, and its
        // address plus Width is the first register after it.
        const int Width = RegisterWidth(Entry.Tag->RegType());
        const bool Bits = IsBitFunction(Entry.Tag->RegFunction());
        // With a width of 2, addresses 100, 102 and 104 join, while 105 starts a new transaction.
        // A duplicate does not join either: 10, 10, 11 with width 1 become [10] and [10, 11]. If
        // ReadTagCount allows it, 62 tags of width 2 fill 124 registers, and a 63rd would need 126
        // and is cut off.
        const bool Joins = Previous && Previous->Key.SameGroup(Entry.Key)
            && Entry.Key.Address == Previous->Key.Address + Width && Groups.last().size() < Limit
            && (Bits || Registers + Width <= MaxTransactionRegisters);
        if (Joins) {
            Groups.last().append(Entry.Tag);
            Registers += Width;
        } else {
            Groups.append(TTransaction{Entry.Tag});
            Registers = Width;
        }
        Previous = &Entry;
    }
    // The groups are built in a local list so that the lock is held only for the exchange, and a
    // reader gets either the whole old list or the whole new one.
    std::lock_guard guard(FGroupLock);
    FFromDeviceGroup = Groups;
}

QList<TXProtocolMComunicator::TTransaction> TXProtocolMComunicator::FromDeviceGroup() const
{
    std::lock_guard guard(FGroupLock);
    return FFromDeviceGroup;
}

QList<TXPlcMTag *> TXProtocolMComunicator::FromDeviceTagArray() const
{
    std::lock_guard guard(FGroupLock);
    return FFromDeviceTagArray;
}

void TXProtocolMComunicator::ToDevice(TXPlcMTag *value)
{
    std::lock_guard guard(FQueueLock);
    std::erase(FToDeviceTagArray, value);
    FToDeviceTagArray.push_back(value);
}

QList<TXPlcMTag *> TXProtocolMComunicator::ToDeviceTagArray() const
{
    std::lock_guard guard(FQueueLock);
    return QList<TXPlcMTag *>(FToDeviceTagArray.begin(), FToDeviceTagArray.end());
}

void TXProtocolMComunicator::ClearWriteQueue()
{
    std::lock_guard guard(FQueueLock);
    FToDeviceTagArray.clear();
}

// The two locks are taken one after the other and not nested, so no lock order has to be observed
// between them.
void TXProtocolMComunicator::RemoveTag(TXPlcMTag *Tag)
{
    {
        std::lock_guard guard(FQueueLock);
        std::erase(FToDeviceTagArray, Tag);
    }
    std::lock_guard guard(FGroupLock);
    FFromDeviceTagArray.removeAll(Tag);
    for (TTransaction &Transaction : FFromDeviceGroup)
        Transaction.removeAll(Tag);
    // Transactions must not be empty: ReadTransaction and FillTransactionTree take the first tag
    // without asking.
    FFromDeviceGroup.removeIf([](const TTransaction &Transaction) { return Transaction.isEmpty(); });
}

// If A was cut short while B waits, the queue becomes A, B. If A is already in it again, the queue
// is left as it is, so the tag is not written twice.
void TXProtocolMComunicator::RequeueWriteHead(TXPlcMTag *Tag)
{
    std::lock_guard guard(FQueueLock);
    if (std::find(FToDeviceTagArray.begin(), FToDeviceTagArray.end(), Tag) == FToDeviceTagArray.end())
        FToDeviceTagArray.push_front(Tag);
}

bool TXProtocolMComunicator::TakeWriteHead(TXPlcMTag *&Tag)
{
    // Taken off at once: a tag queued again while its write runs is written again with the
    // newer value.
    std::lock_guard guard(FQueueLock);
    if (FToDeviceTagArray.empty())
        return false;
    Tag = FToDeviceTagArray.front();
    FToDeviceTagArray.pop_front();
    return true;
}

// Takes the last tag child other than CurrentTag as the pattern. Without one, CurrentTag keeps the
// values its caller gave it.
void TXProtocolMComunicator::CalculateNextTag(TXPlcMTag *CurrentTag)
{
    TXPlcMTag *Previous = nullptr;
    // CurrentTag is excluded because AddNewTag has already made it a child, so it could otherwise
    // be its own pattern.
    for (TXPlcMTag *Tag : Tags())
        if (Tag != CurrentTag)
            Previous = Tag;
    if (!Previous)
        return;
    const QString Text = Previous->RegAddress().trimmed();
    qint64 Address = 0;
    if (TryStrToInt64(Text, Address)) {
        // Steps over the registers the previous tag occupies: after "x1000" with a width of 2
        // comes "x1002". An address that is not a number leaves CurrentTag's own address in place.
        Address += RegisterWidth(Previous->RegType());
        // The three hexadecimal prefixes are recognised, but the new address is written with "x"
        // in each case; a decimal one stays decimal.
        const bool Hex = Text.startsWith(QLatin1Char('$')) || Text.startsWith(QLatin1Char('x'))
            || Text.startsWith(QStringLiteral("0x"));
        CurrentTag->SetRegAddress(Hex ? QStringLiteral("x") + IntToHex(Address, 2) : QString::number(Address));
    }
    CurrentTag->SetRegDevice(Previous->RegDevice());
    CurrentTag->SetRegFunction(Previous->RegFunction());
    CurrentTag->SetRegType(Previous->RegType());
    const QString Name = Previous->RegName().trimmed();
    qint64 Number = 0;
    // "D7" becomes "D8". The number is written without padding, so leading zeros are lost, and a
    // name without a number is copied unchanged.
    if (TryStrToInt64(KeepNumericChars(Name), Number))
        CurrentTag->SetRegName(RemoveNumericChars(Name) + QString::number(Number + 1));
    else
        CurrentTag->SetRegName(Previous->RegName());
}

// The tag is owned by the communicator's owner and has no parent yet; the callers set it. The
// offset of 20 to 29 in each direction keeps new tags from all landing on the same spot.
TXPlcMTag *TXProtocolMComunicator::NewTag()
{
    auto *Tag = new TXPlcMTag(Owner());
    if (IsDesigning())
        Tag->SetState(TComponentStateFlag::csDesigning);
    Tag->SetName(MakeUniqueObjectName(Owner(), QStringLiteral("TXPlcMTag")));
    Tag->Position()->SetX(20 + QRandomGenerator::global()->bounded(10));
    Tag->Position()->SetY(20 + QRandomGenerator::global()->bounded(10));
    return Tag;
}

// The values set first are the defaults for an empty communicator; CalculateNextTag overwrites
// them when there is a tag to follow.
TXPlcMTag *TXProtocolMComunicator::AddNewTag()
{
    TXPlcMTag *Tag = NewTag();
    Tag->SetRegDevice(QStringLiteral("1"));
    Tag->SetRegName(QStringLiteral("D0"));
    Tag->SetRegType(TXRegType::tgUint32);
    Tag->SetRegAddress(NewTagAddress());
    Tag->SetParent(this);
    CalculateNextTag(Tag);
    PostLogMessage(QStringLiteral("ROI"));
    return Tag;
}

// Picks without a range are skipped, so the returned list can be shorter than Picks.
QList<TXPlcMTag *> TXProtocolMComunicator::AddTagsFromRegisters(const QList<TRegisterPick> &Picks)
{
    QList<TXPlcMTag *> Added;
    for (const TRegisterPick &Pick : Picks) {
        if (!Pick.Range)
            continue;
        TXPlcMTag *Tag = NewTag();
        Tag->SetRegType(Pick.Range->RegType());
        Tag->SetRegFunction(Pick.Range->RegFunction());
        Tag->SetRegName(Pick.Name);
        Tag->SetReadType(TXReadType::rtAlways);
        // Written in hexadecimal with at least two digits: 5 gives "0x05" and 4096 gives "0x1000".
        Tag->SetRegAddress(QStringLiteral("0x") + IntToHex(Pick.Address, 2));
        Tag->SetRegDevice(QStringLiteral("1"));
        Tag->SetParent(this);
        Added.append(Tag);
    }
    PostLogMessage(QStringLiteral("ROI"));
    return Added;
}

// Without the global data module the rows are still made, only without pictures.
void TXProtocolMComunicator::FillTransactionTree(QTreeWidget *Tree)
{
    // Transactions show the shared list's picture 74, tags their class picture.
    TGlobalDataModule *module = GlobalDataModule();
    const QString TransactionImage = module ? module->xImageList()->DestinationName(74) : QString();
    const auto SetRowImage = [module](QTreeWidgetItem *Row, const QString &Image) {
        if (module && !Image.isEmpty())
            Row->setData(0, Qt::DecorationRole, module->GetImage(Image));
    };
    // Has to come before the groups are copied: it rebuilds them and sets the Duplicate flags that
    // colour the rows below.
    PrepareFromDeviceTags(true);
    Tree->clear();
    Tree->setColumnCount(2);
    const QList<TTransaction> Groups = FromDeviceGroup();
    for (qsizetype i = 0; i < Groups.size(); ++i) {
        TXPlcMTag *First = Groups[i].first();
        auto *Row = new TXTreeViewItem(Tree);
        Row->setText(0, QStringLiteral("T%1 Dev Addr: ").arg(i + 1) + First->RegDevice());
        Row->setText(1, EnumName(First->RegType()) + QStringLiteral("  ") + EnumName(First->RegFunction())
                            + QStringLiteral(" Size : ") + QString::number(RegisterWidth(First->RegType())));
        Row->setForeground(0, QColor::fromRgba(0xFFDEB887));
        SetRowImage(Row, TransactionImage);
        for (TXPlcMTag *Tag : Groups[i]) {
            auto *TagRow = new TXTreeViewItem(Row);
            TagRow->ReferangeObject = Tag;
            SetRowImage(TagRow, QString::fromLatin1(Tag->metaObject()->className()));
            TagRow->setText(0, Tag->Name() + QStringLiteral(" , ") + Tag->RegName());
            // Shows the address as typed and as a decimal number, such as "x1000=4096", so that
            // tags in different notations can be compared.
            TagRow->setText(1, Tag->RegAddress() + QLatin1Char('=') + QString::number(StrToIntDef(Tag->RegAddress(), 0)));
            const TAlphaColor Colour = Tag->Duplicate() ? 0xFFFF0000 : 0xFFFFFFFF;
            TagRow->SetFlagColor(Colour);
            TagRow->SetFlagVisible(true);
            TagRow->setForeground(0, QColor::fromRgba(Colour));
        }
    }
}

// Outside the designer there are no services and nothing happens. Tags are created only after the
// picker has returned rows, so a failed list leaves the communicator unchanged.
void TXProtocolMComunicator::RegisterWizard()
{
    TDesignerServices *services = DesignerServices();
    if (!services)
        return;
    BeforeRegisterWizard();
    TRegistersListRequest request;
    request.BaseFMXObject = qobject_cast<TFmxObject *>(Owner());
    request.MultiSelect = true;
    std::optional<QList<TRegisterRow>> rows;
    try {
        rows = services->RegistersList(request);
    } catch (const Exception &e) {
        PostLogMessageFrom(this, Name() + QStringLiteral(": ") + e.Message(), true);
        return;
    }
    if (!rows)
        return;
    QList<TRegisterPick> picks;
    // Rows whose range is not a TXPlcMRegister are passed over, so the picks hold only ranges with
    // a Modbus type and function.
    for (const TRegisterRow &row : std::as_const(*rows))
        if (auto *range = qobject_cast<TXPlcMRegister *>(row.Range))
            picks.append({range, row.Name, row.Address});
    AddTagsFromRegisters(picks);
}

void TXProtocolMComunicator::ShowTransactions()
{
    if (TDesignerServices *services = DesignerServices())
        services->TagGroupList({Name() + QStringLiteral(" : Transactions"),
                                [this](QTreeWidget *Tree) { FillTransactionTree(Tree); }});
}

// Tags in a transaction had a numeric device when they were grouped, so the fallback to 1 matters
// mainly for queued writes, which do not go through the grouping.
uint8_t TXProtocolMComunicator::DeviceAddress(TXPlcMTag *Tag)
{
    return uint8_t(StrToIntDef(Tag->RegDevice(), 1));
}

// Returns true whenever a tag was taken from the queue, even if its write failed, because the
// cycle is then used up; false means only that the queue was empty.
bool TXProtocolMComunicator::WriteQueuedTag(const std::function<bool()> &Terminated)
{
    TXPlcMTag *Tag = nullptr;
    if (!TakeWriteHead(Tag))
        return false;
    TModbusMaster *MB = Master();
    // Only WriteCoil receives this code. For the register types it merely decides, by being 0 or
    // not, whether anything is sent.
    const int Function = GetRealMBFunction(TXModBusRW::iW, Tag->RegFunction());
    int RegNo = 0;
    bool Done = false;
    // In each case the text is converted before the master is called, so a value that does not
    // convert raises before anything of it is sent. Such a tag is flagged and not queued again, as
    // the same text would fail again.
    try {
        RegNo = StrToInt(Tag->RegAddress());
        const uint8_t Device = DeviceAddress(Tag);
        const QString Text = VarToStr(Tag->ToProtocolValue());
        const uint16_t Reg = uint16_t(RegNo);
        const TXRegsEndian Endian = Tag->RegsEndian();
        switch (Tag->RegType()) {
        case TXRegType::tgBoolean: {
            const bool Flag = TextToBoolean(Text);
            Done = Function != 0 && MB->WriteCoil(Function, Device, Reg, Flag);
            break;
        }
        case TXRegType::tgUint16: {
            const qint64 Number = StrToInt64(Text);
            Done = Function != 0 && MB->WriteRegister(Device, Reg, uint16_t(Number));
            break;
        }
        case TXRegType::tgUint32: {
            // Parsed as 64 bits because the upper half of the unsigned range, such as 4000000000,
            // does not fit a signed 32-bit integer.
            const qint64 Number = StrToInt64(Text);
            Done = Function != 0 && MB->WriteUint32(Device, Reg, uint32_t(Number), Endian);
            break;
        }
        case TXRegType::tgSint16: {
            const int Number = StrToInt(Text);
            Done = Function != 0 && MB->WriteSint16(Device, Reg, int16_t(Number));
            break;
        }
        case TXRegType::tgSint32: {
            const int Number = StrToInt(Text);
            Done = Function != 0 && MB->WriteSint32(Device, Reg, Number, Endian);
            break;
        }
        case TXRegType::tgFloat32: {
            const double Number = TextToFloat(Text);
            Done = Function != 0 && MB->WriteFloat32(Device, Reg, float(Number), Endian);
            break;
        }
        }
    } catch (const EConvertError &E) {
        Tag->SetIsWriteError(true);
        DoError(E.Message());
        return true;
    }
    // Success is tested before Terminated, so a write that went through during a stop is counted
    // and not repeated at the next start.
    if (Done) {
        Tag->SetWriteCount(Tag->WriteCount() + 1);
        // The next choice of tags passes this flag to ReadTypeTakes; a successful read of the tag
        // clears it again.
        Tag->SetIsWrite(true);
        Tag->SetIsWriteError(false);
    } else if (Function != 0 && Terminated()) {
        // A write that a stop cut short has neither succeeded nor failed: it waits at the head of
        // the queue for the next start (unless the tag was queued again meanwhile).
        RequeueWriteHead(Tag);
    } else {
        Tag->SetIsWriteError(true);
        // A read-only function is refused here; sending nothing must not look like success.
        DoOutsideError(QStringLiteral("Write"), QStringLiteral(" Write :")
                + (Function == 0 ? Tag->Name() + QStringLiteral(" Read Only Function.") : MB->MBError()));
    }
    return true;
}

// Sends one request for the whole transaction and hands the values out by position. The first tag
// supplies the device, type, function and start address, which works because the grouping put only
// matching, consecutive tags together.
void TXProtocolMComunicator::ReadTransaction(const TTransaction &Transaction,
                                             const std::function<bool()> &Terminated)
{
    TXPlcMTag *First = Transaction.first();
    // Stamped before the request, so the first tag carries the time of the attempt even when the
    // read fails.
    First->StampReadTime(TXPlcMTag::TReadStamp::Now());
    TModbusMaster *MB = Master();
    const int Function = GetRealMBFunction(TXModBusRW::iR, First->RegFunction());
    // Counts values, not registers: three 32-bit tags at 100, 102 and 104 are read with start 100
    // and count 3, and value i belongs to tag i.
    const uint16_t Count = uint16_t(Transaction.size());
    const uint8_t Device = DeviceAddress(First);
    const TXRegsEndian Endian = First->RegsEndian();
    int RegNo = 0;
    bool Done = TryStrToInt(First->RegAddress(), RegNo);
    const uint16_t Reg = uint16_t(RegNo);

    QList<QVariant> Values;
    Values.reserve(Transaction.size());
    if (Done) {
        switch (First->RegType()) {
        case TXRegType::tgBoolean: {
            std::vector<bool> Data;
            if ((Done = MB->ReadCoils(Function, Device, Reg, Count, Data)))
                for (bool V : Data) Values.append(QVariant(V));
            break;
        }
        case TXRegType::tgUint16: {
            std::vector<uint16_t> Data;
            if ((Done = MB->ReadUints16(Function, Device, Reg, Count, Data)))
                for (uint16_t V : Data) Values.append(QVariant(uint(V)));
            break;
        }
        case TXRegType::tgSint16: {
            std::vector<int16_t> Data;
            if ((Done = MB->ReadSints16(Function, Device, Reg, Count, Data)))
                for (int16_t V : Data) Values.append(QVariant(int(V)));
            break;
        }
        case TXRegType::tgUint32: {
            std::vector<uint32_t> Data;
            if ((Done = MB->ReadUints32(Function, Device, Reg, Count, Data, Endian)))
                for (uint32_t V : Data) Values.append(QVariant(uint(V)));
            break;
        }
        case TXRegType::tgSint32: {
            std::vector<int32_t> Data;
            if ((Done = MB->ReadSints32(Function, Device, Reg, Count, Data, Endian)))
                for (int32_t V : Data) Values.append(QVariant(int(V)));
            break;
        }
        case TXRegType::tgFloat32: {
            std::vector<float> Data;
            if ((Done = MB->ReadFloats32(Function, Device, Reg, Count, Data, Endian)))
                for (float V : Data) Values.append(QVariant(V));
            break;
        }
        }
    }
    // A reply with a different number of values is handled as a failed read, since the loop below
    // indexes Values by the tag's position.
    if (Done && Values.size() == Transaction.size()) {
        const TXPlcMTag::TReadStamp Read = TXPlcMTag::TReadStamp::Now();
        // The stop is checked before each tag: if it comes after two of five, the other three keep
        // their old values and flags, and no error is reported. All delivered tags share one time
        // stamp.
        for (qsizetype i = 0; i < Transaction.size() && !Terminated(); ++i) {
            TXPlcMTag *Tag = Transaction[i];
            Tag->StampReadTime(Read);
            Tag->SetReadCount(Tag->ReadCount() + 1);
            Tag->SetIsWrite(false);
            Tag->SetIsReadError(false);
            Tag->SetValueFrom(Values[i]);
            FComFaults.store(0);
        }
        return;
    }
    // A read that a stop cut short has not failed.
    if (Terminated())
        return;
    for (TXPlcMTag *Tag : Transaction)
        Tag->SetIsReadError(true);
    // One failed request counts as one fault, however many tags it carried.
    FComFaults.fetch_add(1);
    DoOutsideError(QStringLiteral("Read"), ReadErrorPrefix() + MB->MBError());
}

// A queued write goes first and leaves FGroupTagIndex alone, so the read pass resumes where it was
// once the queue is empty.
void TXProtocolMComunicator::ExecuteCycle(const std::function<bool()> &Terminated)
{
    try {
        if (WriteQueuedTag(Terminated))
            return;
        const QList<TTransaction> Groups = FromDeviceGroup();
        // The list may have become shorter since the last cycle, so the index is checked against
        // this copy. It also fails in the idle cycle, which then reads nothing.
        if (FGroupTagIndex < Groups.size())
            ReadTransaction(Groups[FGroupTagIndex], Terminated);
        // Not reached when the read throws, so the next cycle without a queued write tries the
        // same transaction again. A failure that ReadTransaction reports itself does move on.
        ++FGroupTagIndex;
        // With three transactions the pass ends right after the third read, at index 3; with an
        // idle cycle it takes one more round, until index 4. Without any transactions it ends in
        // every such cycle, so tags that become due are soon picked up.
        if (FGroupTagIndex >= Groups.size() + (IdleCycleBetweenPasses() ? 1 : 0)) {
            // Counts finished passes, and must be raised before the tags are chosen so that the
            // choice already counts as a later pass.
            FTransactionNo.fetch_add(1);
            FGroupTagIndex = 0;
            PrepareFromDeviceTags(false);
        }
    } catch (const EThreadStopping &) {
        // Has to stay ahead of the general handler, so that a stop reaches the polling thread
        // instead of ending here as a reported error.
        throw;
    } catch (const Exception &E) {
        // The connection failed under the cycle (the device or the line went away); one that a
        // stop ended by closing the connection under it has not failed.
        if (!Terminated())
            DoOutsideError(QStringLiteral("Cycle"), E.Message());
    }
}
