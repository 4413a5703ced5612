// Modbus tags and the communicator's grouping and write queue, without a device.
#include "CoreRegistration.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "FieldDeviceRegistration.h"
#include "ProgramMode.h"
#include "XModBusTCPClient.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"
#include "XScheme.h"
#include "XTreeViewItem.h"
#include "Exception.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TTagSpec
{
    QString Device;
    TXRegType Type;
    TXModBusRegFunction Function;
    int Address;
};

class CommFixture : public ::testing::Test
{
protected:
    TXModBusTCPClient Comm;
    // The returned list keeps the order of Specs, so Tags[i] belongs to the i-th case of a test,
    // whatever order the communicator's grouping gives.
    QList<TXPlcMTag *> Add(const QList<TTagSpec> &Specs)
    {
        QList<TXPlcMTag *> Tags;
        for (const TTagSpec &Spec : Specs) {
            auto *Tag = new TXPlcMTag(&Comm);
            Tag->SetRegDevice(Spec.Device);
            Tag->SetRegType(Spec.Type);
            Tag->SetRegFunction(Spec.Function);
            Tag->SetRegAddress(QString::number(Spec.Address));
            Tag->SetParent(&Comm);
            Tags.append(Tag);
        }
        return Tags;
    }
    // The transactions as lists of addresses.
    QList<QList<int>> Groups()
    {
        // toInt() reads decimal text only, which fits the addresses written by Add. A tag given an
        // address such as x1FE would show up here as 0.
        QList<QList<int>> Result;
        for (const auto &Transaction : Comm.FromDeviceGroup()) {
            QList<int> Addresses;
            for (TXPlcMTag *Tag : Transaction)
                Addresses.append(Tag->RegAddress().toInt());
            Result.append(Addresses);
        }
        return Result;
    }
};

constexpr auto U16 = TXRegType::tgUint16;
constexpr auto U32 = TXRegType::tgUint32;
constexpr auto F32 = TXRegType::tgFloat32;
constexpr auto Hold = TXModBusRegFunction::fnHoldingReg;
constexpr auto Input = TXModBusRegFunction::fnInputReg;

} // namespace

TEST(PlcMTag, AddressAndDeviceTakeOnlyIntegers)
{
    TXPlcMTag Tag;
    EXPECT_EQ(Tag.RegAddress(), "x1000");
    // A refused text leaves the old address in place, while an accepted one is kept exactly as
    // typed, prefix included. The device number follows the same rule below, but a delay that is
    // too short is raised to 10 instead of being refused.
    Tag.SetRegAddress("D100");
    EXPECT_EQ(Tag.RegAddress(), "x1000");
    for (const char *Text : {"0x10", "$10", "x10", "16"}) {
        Tag.SetRegAddress(QString::fromLatin1(Text));
        EXPECT_EQ(Tag.RegAddress(), Text);
    }
    Tag.SetRegDevice("two");
    EXPECT_EQ(Tag.RegDevice(), "1");
    Tag.SetDelay(5);
    EXPECT_EQ(Tag.Delay(), 10);
}

TEST(PlcMTag, TestValueChecksUserValuesOnly)
{
    TXPlcMTag Tag;
    Tag.SetRegType(U16);
    EXPECT_FALSE(Tag.TestValue("12a"));
    EXPECT_TRUE(Tag.TestValue("12"));
    // SetValue applies the same check as TestValue: the refused text never becomes the value,
    // which stays invalid as in a new tag.
    Tag.SetValue("12a");
    EXPECT_FALSE(Tag.Value().isValid());
    Tag.SetRegType(TXRegType::tgBoolean);
    EXPECT_TRUE(Tag.TestValue("true"));

    // A received float with an exponent in its text still arrives.
    Tag.SetRegType(F32);
    Tag.SetValueFrom(QVariant(1e-5f));
    EXPECT_FLOAT_EQ(Tag.Value().toFloat(), 1e-5f);
}

TEST(PlcMTag, EventsFireOnChangedValues)
{
    TXPlcMTag Tag;
    int Reads = 0, Changes = 0;
    Tag.SetOnReadValue(TXLangEvent(&Tag, [&] { ++Reads; }));
    Tag.SetOnChangeValue(TXLangEvent(&Tag, [&] { ++Changes; }));
    // The first value counts as a read but not as a change, as there is nothing to compare it
    // with. The 2 that follows raises both counters, and the repeated 2 raises neither, so
    // OnReadValue is no count of the polls.
    Tag.SetValueFrom(QVariant(1));
    EXPECT_EQ(Reads, 1);
    EXPECT_EQ(Changes, 0);
    Tag.SetValueFrom(QVariant(2));
    EXPECT_EQ(Reads, 2);
    EXPECT_EQ(Changes, 1);
    Tag.SetValueFrom(QVariant(2));
    EXPECT_EQ(Reads, 2);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Tag.FirstRecive());
}

TEST(PlcMTag, DesignerCouplesTypeAndFunction)
{
    TXPlcMTag Tag;
    // In the designer the property set last wins and the other one follows. Choosing a coil
    // function turns Float32 into Boolean, and choosing Sint16 while a bit function is set moves
    // the function back to holding registers.
    Tag.SetState(TComponentStateFlag::csDesigning);
    Tag.SetRegType(F32);
    Tag.SetRegFunction(TXModBusRegFunction::fnCoilBit);
    EXPECT_EQ(Tag.RegType(), TXRegType::tgBoolean);
    Tag.SetRegFunction(TXModBusRegFunction::fnInputBit);
    Tag.SetRegType(TXRegType::tgSint16);
    EXPECT_EQ(Tag.RegFunction(), Hold);

    // Loading and the run store the value alone.
    TXPlcMTag Plain;
    Plain.SetRegType(F32);
    Plain.SetRegFunction(TXModBusRegFunction::fnCoilBit);
    EXPECT_EQ(Plain.RegType(), F32);
}

TEST(PlcMTag, RegisterRangeListsItsEntries)
{
    TXPlcMRegister Range;
    // The range runs from its default start 1 to 10 and steps by the width of its type. A Uint32
    // takes two registers, so the entries start at 1, 3, 5, 7 and 9, the last covering 9 and 10.
    // Names count entries, not addresses.
    Range.SetRegEndAddr("10");
    Range.SetRegType(U32);
    QList<int> Addresses;
    QStringList Names;
    for (const auto &Entry : Range.Entries()) {
        Addresses.append(Entry.Address);
        Names.append(Entry.Name);
    }
    EXPECT_EQ(Addresses, (QList<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(Names, (QStringList{"X0", "X1", "X2", "X3", "X4"}));
    EXPECT_EQ(Range.IDGetShortInfo(), "[1..10] 0:Uint32:HoldingRegister");
}

TEST(PlcMRegisters, NewListGetsTenRangesAndHidesAtRun)
{
    TComponent Scheme;
    auto *List = new TXPlcMRegisters(&Scheme);
    List->IDDoAfterNew();
    int Ranges = 0;
    // Equal positions would merge in the set, so ten places prove that no range lies exactly on
    // top of another.
    QSet<QPair<double, double>> Places;
    for (TFmxObject *Child : List->ChildList()) {
        auto *Range = qobject_cast<TXPlcMRegister *>(Child);
        if (!Range)
            continue; // the design icon
        // The ranges are children of the list but owned by the list's owner, here Scheme.
        EXPECT_EQ(Range->Owner(), &Scheme);
        ++Ranges;
        Places.insert({Range->Position()->X(), Range->Position()->Y()});
    }
    EXPECT_EQ(Ranges, 10);
    EXPECT_EQ(Places.size(), 10);
    List->IRAfterRun();
    EXPECT_FALSE(List->Visible());
}

TEST_F(CommFixture, TransactionsFollowDeviceTypeFunctionAndAddresses)
{
    struct Case
    {
        QList<TTagSpec> Tags;
        int ReadTagCount;
        QList<QList<int>> Expected;
    };
    // Addresses must adjoin by register width: a Float32 at 10 fills 10 and 11, so 12 continues
    // the transaction and 11 does not. ReadTagCount limits tags, so 2 cuts five neighbours into 2,
    // 2 and 1. In the last case tgFloat32 sorts before tgUint16 and tgUint32, fnHoldingReg before
    // fnInputReg, and device 2 before 10, which a text comparison would reverse.
    const QList<Case> Cases = {
        {{{"1", U16, Hold, 10}, {"1", U16, Hold, 11}, {"1", U16, Hold, 13}}, 100, {{10, 11}, {13}}},
        {{{"1", F32, Hold, 10}, {"1", F32, Hold, 12}}, 100, {{10, 12}}},
        {{{"1", F32, Hold, 10}, {"1", F32, Hold, 11}}, 100, {{10}, {11}}},
        {{{"1", U16, Hold, 10}, {"2", U16, Hold, 11}}, 100, {{10}, {11}}},
        {{{"1", U16, Hold, 10}, {"1", U16, Input, 11}}, 100, {{10}, {11}}},
        {{{"1", U16, Hold, 1}, {"1", U16, Hold, 2}, {"1", U16, Hold, 3}, {"1", U16, Hold, 4}, {"1", U16, Hold, 5}},
         2, {{1, 2}, {3, 4}, {5}}},
        // Devices by number, then types and functions by their names, then addresses.
        {{{"10", U16, Hold, 2}, {"2", U16, Hold, 1}, {"1", U32, Hold, 5}, {"1", F32, Hold, 9}, {"1", U16, Input, 3},
          {"1", U16, Hold, 7}},
         100, {{9}, {7}, {3}, {5}, {1}, {2}}},
    };
    for (const Case &C : Cases) {
        // The cases share one communicator, so the tags of the previous case are deleted before
        // the next ones are added.
        qDeleteAll(Comm.Tags());
        Add(C.Tags);
        Comm.SetReadTagCount(C.ReadTagCount);
        Comm.PrepareFromDeviceTags(true);
        EXPECT_EQ(Groups(), C.Expected);
    }
}

TEST_F(CommFixture, NoTransactionExceeds125Registers)
{
    // The tag limit is capped at 200, which is above 125. The splits below therefore come from the
    // register limit and not from the number of tags.
    Comm.SetReadTagCount(500);
    EXPECT_EQ(Comm.ReadTagCount(), 200);
    QList<TTagSpec> Specs;
    for (int i = 0; i < 200; ++i)
        Specs.append({"1", U16, Hold, i});
    for (int i = 0; i < 150; ++i)
        Specs.append({"1", U32, Hold, 1000 + 2 * i});
    Add(Specs);
    Comm.PrepareFromDeviceTags(false);
    int Tags = 0;
    for (const auto &Transaction : Comm.FromDeviceGroup()) {
        // A transaction holds one register type only, so the width of its first tag applies to all
        // of them.
        EXPECT_LE(Transaction.size() * RegisterWidth(Transaction.first()->RegType()), 125);
        Tags += Transaction.size();
    }
    EXPECT_EQ(Tags, 350);
    // The 200 single registers split into 125 and 75. A Uint32 takes two, so 62 tags (124
    // registers) fit and a 63rd would make 126: the 150 tags split into 62, 62 and 26.
    EXPECT_EQ(Comm.FromDeviceGroup().size(), 2 + 3);
}

TEST_F(CommFixture, ReadTypesChooseTheTagsOfAPass)
{
    // FirstRecive says that a value has already arrived, which ends the reading of an rtOnTime
    // tag. IsWrite says that the tag was written, which is what the after-write types wait for.
    struct Case
    {
        TXReadType ReadType;
        bool FirstRecive;
        bool IsWrite;
        bool Taken;
    };
    // Just read (no delay has passed) and in the first pass.
    const QList<Case> Cases = {
        {TXReadType::rtAlways, true, false, true},
        {TXReadType::rtOnTime, false, false, true},
        {TXReadType::rtOnTime, true, false, false},
        {TXReadType::rtOnTimeOrAfterWrite, true, true, true},
        {TXReadType::rtOnTimeOrAfterWrite, true, false, false},
        {TXReadType::rtAfterWrite, false, true, true},
        {TXReadType::rtAfterWrite, false, false, false},
        {TXReadType::rtAfterWriteOrReadDelay, true, true, true},
        {TXReadType::rtAfterWriteOrReadDelay, true, false, false},
        {TXReadType::rtReadDelay, true, false, false},
        {TXReadType::rtDelayRead, true, false, false},
        {TXReadType::rtNone, false, true, false},
    };
    QList<TTagSpec> Specs;
    for (int i = 0; i < Cases.size(); ++i)
        Specs.append({"1", U16, Hold, i});
    auto Tags = Add(Specs);
    for (int i = 0; i < Cases.size(); ++i) {
        // A long delay, stamped just now, cannot run out during the test. The types with a delay
        // can then be taken only because of a write.
        Tags[i]->SetDelay(60000);
        Tags[i]->StampReadTime();
        Tags[i]->SetReadType(Cases[i].ReadType);
        Tags[i]->SetFirstRecive(Cases[i].FirstRecive);
        Tags[i]->SetIsWrite(Cases[i].IsWrite);
    }
    Comm.PrepareFromDeviceTags(false);
    const QList<TXPlcMTag *> Chosen = Comm.FromDeviceTagArray();
    for (int i = 0; i < Cases.size(); ++i)
        EXPECT_EQ(Chosen.contains(Tags[i]), Cases[i].Taken) << i;
}

TEST_F(CommFixture, ATagNeverReadIsDueAtOnceForTheDelayedReadTypes)
{
    struct Case
    {
        TXReadType ReadType;
        bool Taken; // in the first pass
    };
    // Delayed reads wait for a later pass only where the type says so.
    const QList<Case> Cases = {
        {TXReadType::rtReadDelay, true},
        {TXReadType::rtAfterWriteOrReadDelay, true},
        {TXReadType::rtDelayRead, false},
        {TXReadType::rtAfterWriteOrDelayRead, false},
    };
    QList<TTagSpec> Specs;
    for (int i = 0; i < Cases.size(); ++i)
        Specs.append({"1", U16, Hold, i});
    auto Tags = Add(Specs);
    for (int i = 0; i < Cases.size(); ++i) {
        // A tag never read reports 0xFFFF ms as passed. That equals the longest delay, so 65535 -
        // 65535 leaves 0 and the tag is due whatever its delay.
        Tags[i]->SetDelay(65535); // even the longest delay
        Tags[i]->SetReadType(Cases[i].ReadType);
        EXPECT_EQ(Tags[i]->CurrentDelayMs(), 0xFFFF);
        EXPECT_EQ(Tags[i]->RemainingMs(), 0);
    }
    Comm.PrepareFromDeviceTags(false);
    for (int i = 0; i < Cases.size(); ++i)
        EXPECT_EQ(Comm.FromDeviceTagArray().contains(Tags[i]), Cases[i].Taken) << i;

    // Once read, the delay counts from that read.
    for (TXPlcMTag *Tag : Tags)
        Tag->StampReadTime();
    // This is no longer the first pass, so the two types that had to wait are now held back by
    // their delay alone. The same stamp keeps the other two out as well.
    Comm.PrepareFromDeviceTags(false);
    EXPECT_TRUE(Comm.FromDeviceTagArray().isEmpty());
    EXPECT_LT(Tags[0]->CurrentDelayMs(), 60000);
}

TEST(ModBusTCPClient, InvisibleInTheRunnerOnly)
{
    // The mode is global to the program, so it is saved and put back for the tests that run later.
    // Each check builds a new client after the mode has been set.
    const TProgramMode Saved = ProgramMode();
    SetProgramMode(TProgramMode::pmRunner);
    EXPECT_FALSE(TXModBusTCPClient().Visible());
    SetProgramMode(TProgramMode::pmDesigner);
    EXPECT_TRUE(TXModBusTCPClient().Visible());
    SetProgramMode(Saved);
}

TEST_F(CommFixture, LaterDuplicateIsFlagged)
{
    auto Tags = Add({{"1", U16, Hold, 7}, {"1", U16, Hold, 7}});
    Comm.PrepareFromDeviceTags(true);
    EXPECT_FALSE(Tags[0]->Duplicate());
    EXPECT_TRUE(Tags[1]->Duplicate());
}

TEST_F(CommFixture, WriteQueueHoldsEachTagOnce)
{
    auto Tags = Add({{"1", U16, Hold, 1}, {"1", U16, Hold, 2}});
    // Writing a queued tag again moves it to the end instead of adding a second entry. The queue
    // goes from 0, 1 to 1, 0, and only the newer value 3 is sent for the first tag.
    Tags[0]->SetValue(1);
    Tags[1]->SetValue(2);
    Tags[0]->SetValue(3);
    EXPECT_EQ(Comm.ToDeviceTagArray(), (QList<TXPlcMTag *>{Tags[1], Tags[0]}));
    EXPECT_EQ(Tags[0]->ToProtocolValue().toInt(), 3);
    // Deleting a tag must also take it out of the queue, which holds plain pointers and would
    // otherwise keep a dangling one.
    delete Tags[0];
    EXPECT_EQ(Comm.ToDeviceTagArray(), (QList<TXPlcMTag *>{Tags[1]}));
}

TEST_F(CommFixture, AddNewTagContinuesFromTheLastTag)
{
    auto Tags = Add({{"1", U32, Hold, 0}});
    // The next address is the last one plus the width of its type, written in the same notation:
    // x1FE is 510, a Uint32 takes two registers, and 512 is x200. The number at the end of the
    // name goes up by one, whatever the width.
    Tags[0]->SetRegAddress("x1FE");
    Tags[0]->SetRegName("D7");
    TXPlcMTag *Next = Comm.AddNewTag();
    EXPECT_EQ(Next->RegAddress(), "x200");
    EXPECT_EQ(Next->RegName(), "D8");
    Tags[0]->SetRegAddress("254");
    // The calculation starts from the tag before Next, not from Next's own address: 254 + 2 gives
    // 256, and the decimal notation of that neighbour replaces the hexadecimal one.
    Comm.CalculateNextTag(Next);
    EXPECT_EQ(Next->RegAddress(), "256");
}

TEST_F(CommFixture, SettingsAreClampedAndStreamed)
{
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    Comm.SetName("TCP1");
    // Values below the minimum are raised without an error: 300 becomes 500, 1000 becomes 2000 and
    // -5 becomes 0.
    Comm.SetTimeOut(300);
    Comm.SetReconnectDelay(1000);
    Comm.SetDelay(-5);
    EXPECT_EQ(Comm.TimeOut(), 500u);
    EXPECT_EQ(Comm.ReconnectDelay(), 2000);
    EXPECT_EQ(Comm.Delay(), 0);
    auto Tags = Add({{"1", F32, Input, 12}});
    Tags[0]->SetName("Tag1");
    Tags[0]->SetRegsEndian(TXRegsEndian::BigEndian);
    Tags[0]->SetReadType(TXReadType::rtOnTime);
    const QString Text = ComponentToText(&Comm);
    EXPECT_TRUE(Text.contains("RegsEndian = BigEndian")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("RegType = tgFloat32"));
    EXPECT_TRUE(Text.contains("ReadType = rtOnTime"));
    EXPECT_TRUE(Text.contains("DeviceIp = 'LocalHost'"));

    // Copy owns the component read back, and Back is only a typed view of it, so nothing may use
    // Back or its tags once Copy is gone.
    std::unique_ptr<TComponent> Copy(ComponentFromText(Text));
    auto *Back = qobject_cast<TXModBusTCPClient *>(Copy.get());
    ASSERT_TRUE(Back);
    ASSERT_EQ(Back->Tags().size(), 1);
    EXPECT_EQ(Back->Tags()[0]->RegsEndian(), TXRegsEndian::BigEndian);
    EXPECT_EQ(Back->Tags()[0]->RegFunction(), Input);
    EXPECT_EQ(Back->Tags()[0]->RegAddress(), "12");
}

TEST_F(CommFixture, WizardMakesOneTagPerPickedRegister)
{
    TXScheme Scheme;
    auto *List = new TXPlcMRegisters(&Scheme);
    auto *Words = new TXPlcMRegister(&Scheme);
    Words->SetParent(List);
    Words->SetRegEndAddr("10");
    Words->SetRegType(U32);
    auto *Coils = new TXPlcMRegister(&Scheme);
    Coils->SetParent(List);
    Coils->SetRegName("C");
    // The bounds are hexadecimal and both included: x1FF is 511 and x200 is 512. A coil takes one
    // address, so this range gives two entries.
    Coils->SetRegBeginAddr("x1FF");
    Coils->SetRegEndAddr("x200");
    Coils->SetRegType(TXRegType::tgBoolean);
    Coils->SetRegFunction(TXModBusRegFunction::fnCoilBit);

    const QList<TRegisterPick> Picks = RegisterPicks(List);
    QStringList Listed;
    for (const TRegisterPick &Pick : Picks)
        Listed << QStringLiteral("%1@%2").arg(Pick.Name).arg(Pick.Address);
    EXPECT_EQ(Listed, (QStringList{"X0@1", "X1@3", "X2@5", "X3@7", "X4@9", "C0@511", "C1@512"}));

    // This Comm hides the fixture's. It is owned by Scheme, and the new tags get that same owner
    // rather than the communicator itself.
    auto *Comm = new TXModBusTCPClient(&Scheme);
    // The picks are X1 at 3 and C1 at 512, one from each range, so type and function must come
    // from the range of each pick. Addresses are written in hexadecimal with at least two digits,
    // as 0x03 and 0x200.
    const QList<TXPlcMTag *> Tags = Comm->AddTagsFromRegisters({Picks[1], Picks[6]});
    ASSERT_EQ(Tags.size(), 2);
    EXPECT_EQ(Comm->Tags(), Tags);
    EXPECT_NE(Tags[0]->Name(), Tags[1]->Name());
    EXPECT_EQ(Tags[0]->Owner(), &Scheme);
    EXPECT_EQ(Tags[0]->RegName(), "X1");
    EXPECT_EQ(Tags[0]->RegAddress(), "0x03");
    EXPECT_EQ(Tags[0]->RegType(), U32);
    EXPECT_EQ(Tags[0]->RegFunction(), Hold);
    EXPECT_EQ(Tags[1]->RegName(), "C1");
    EXPECT_EQ(Tags[1]->RegAddress(), "0x200");
    EXPECT_EQ(Tags[1]->RegType(), TXRegType::tgBoolean);
    EXPECT_EQ(Tags[1]->RegFunction(), TXModBusRegFunction::fnCoilBit);
    EXPECT_EQ(Tags[1]->ReadType(), TXReadType::rtAlways);

    // A range whose addresses are not numbers cannot be listed.
    Coils->SetRegEndAddr("end");
    EXPECT_THROW(RegisterPicks(List), EConvertError);
}

TEST_F(CommFixture, TransactionsViewShowsGroupsTagsAndDuplicates)
{
    auto Tags = Add({{"1", U16, Hold, 10}, {"1", U16, Hold, 11}, {"1", U16, Hold, 11}, {"2", F32, Input, 20}});
    for (int i = 0; i < Tags.size(); ++i)
        Tags[i]->SetName(QStringLiteral("Tag%1").arg(i));
    QTreeWidget Tree;
    // The view is filled with no PrepareFromDeviceTags call before it. Tag2 repeats address 11 and
    // so cannot continue the run 10, 11, which is why it opens a transaction of its own.
    Comm.FillTransactionTree(&Tree);
    struct Row
    {
        QString Text, Details;
        QStringList Children;
    };
    // Size is the register width of one tag, not the length of the transaction: T1 holds two tags
    // and still shows 1, and the Float32 shows 2.
    const QList<Row> Expected = {
        {"T1 Dev Addr: 1", "tgUint16  fnHoldingReg Size : 1", {"Tag0 , D0|10=10", "Tag1 , D0|11=11"}},
        {"T2 Dev Addr: 1", "tgUint16  fnHoldingReg Size : 1", {"Tag2 , D0|11=11"}},
        {"T3 Dev Addr: 2", "tgFloat32  fnInputReg Size : 2", {"Tag3 , D0|20=20"}},
    };
    ASSERT_EQ(Tree.topLevelItemCount(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i) {
        QTreeWidgetItem *Item = Tree.topLevelItem(i);
        EXPECT_EQ(Item->text(0), Expected[i].Text);
        EXPECT_EQ(Item->text(1), Expected[i].Details);
        QStringList Children;
        for (int c = 0; c < Item->childCount(); ++c)
            Children << Item->child(c)->text(0) + "|" + Item->child(c)->text(1);
        EXPECT_EQ(Children, Expected[i].Children);
    }
    // The cast is unchecked, so it relies on the tree being filled with TXTreeViewItem rows, child
    // rows included. The row points back to its tag through ReferangeObject.
    auto *Duplicate = static_cast<TXTreeViewItem *>(Tree.topLevelItem(1)->child(0));
    EXPECT_EQ(Duplicate->ReferangeObject, Tags[2]);
    EXPECT_EQ(Duplicate->FlagColor(), 0xFFFF0000u);
    EXPECT_EQ(static_cast<TXTreeViewItem *>(Tree.topLevelItem(0)->child(0))->FlagColor(), 0xFFFFFFFFu);
}
