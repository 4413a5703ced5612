// The designer's roads, driven on the real main window as a user drives them: palette entries and
// clicks in the scheme, design popups, rows of the object tree, the tool bar, the property grid,
// the "File" entries and a test run against a Modbus device on loopback. After every command that
// rebuilds the object tree, the selected object's row is the current one and shown where a click
// reaches it.
#include "MainFormDriver.h"
#include "ModalDriver.h"
#include "ModbusTestServer.h"
#include "ObjectListForm.h"
#include "XGaugeC.h"
#include "XLabel.h"
#include "XModBusTCPClient.h"
#include "XPlcMTag.h"
#include "XValue.h"
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace MainFormDriver;

namespace {

void WriteText(const QString &Path, const QString &Text)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
    F.write(Text.toUtf8());
}

struct DesignerRoads : TMainFormTest
{
    void SetUp() override
    {
        TMainFormTest::SetUp();
        MakeRoomForTheScheme(*Form);
    }

    TZObjectInspector *Tree() const { return Form->ObjectInspector(); }
    template <class T>
    T *Named(const QString &Name) const
    {
        return qobject_cast<T *>(Scheme()->FindComponent(Name));
    }

    // Runs Action, which rebuilds the object tree, and waits until the rebuild ran (a rebuild
    // marks the scheme with the scheme).
    void Rebuilding(const std::function<void()> &Action)
    {
        Scheme()->SetTagObject(nullptr);
        Action();
        ASSERT_TRUE(WaitUntil([&] { return Scheme()->TagObject() == Scheme(); })) << "no rebuild";
    }

    // The tree after a rebuild, as a fresh one shows it: the selected object's row is current and
    // shown, the rows it sits in are open and no other row is; a click there hits it and keeps the
    // object selected in the scene.
    void ExpectSelectedRowShown(const TFmxObject *Expected)
    {
        ASSERT_EQ(Scene()->SelectedObject(), Expected);
        QTreeWidgetItem *Row = Tree()->FindRow(Expected);
        ASSERT_NE(Row, nullptr) << Expected->Name().toStdString();
        EXPECT_EQ(Tree()->currentItem(), Row);
        const QRect Rect = ShownRowRect(Tree(), Expected);
        ASSERT_FALSE(Rect.isEmpty()) << "the row of " << Expected->Name().toStdString() << " is not shown";
        EXPECT_EQ(Tree()->itemAt(Rect.center()), Row);
        QSet<QTreeWidgetItem *> Ancestors;
        for (QTreeWidgetItem *Up = Row->parent(); Up; Up = Up->parent())
            Ancestors.insert(Up);
        for (QTreeWidgetItem *Item : Tree()->AllItems())
            EXPECT_EQ(Item->isExpanded(), Ancestors.contains(Item)) << Item->text(0).toStdString();
        ClickShownRow(Tree(), Expected);
        EXPECT_EQ(Scene()->SelectedObject(), Expected);
        EXPECT_EQ(Tree()->currentItem(), Row);
    }

    // As a user reaches a row: opens the rows Child sits in by their arrows, from the top, each
    // scrolled to (its own rows already open), then clicks Child's row: Child is selected.
    void SelectByRow(const TFmxObject *Child)
    {
        QList<QTreeWidgetItem *> Chain;
        QTreeWidgetItem *Row = Tree()->FindRow(Child);
        ASSERT_NE(Row, nullptr) << Child->Name().toStdString();
        for (QTreeWidgetItem *Up = Row->parent(); Up; Up = Up->parent())
            Chain.prepend(Up);
        for (QTreeWidgetItem *Up : std::as_const(Chain))
            if (!Up->isExpanded()) {
                Tree()->scrollToItem(Up);
                ClickRowArrow(Tree(), qobject_cast<TFmxObject *>(TZObjectInspector::RowObject(Up)));
            }
        Tree()->scrollToItem(Row);
        ClickShownRow(Tree(), Child);
        ASSERT_EQ(Scene()->SelectedObject(), Child);
    }

    // The "..." of a link's ToObject, answered in the object picker with the row of Target.
    void PickTarget(TXLinkToValue *Link, const QString &Target)
    {
        bool Listed = false;
        OnNextModal<TObjectListForm>([&](TObjectListForm *F) {
            for (QTreeWidgetItem *Row : F->Tree()->AllItems())
                if (Row->text(0) == Target && !Row->isHidden()) {
                    Listed = true;
                    F->Tree()->scrollToItem(Row);
                    QTest::mouseClick(F->Tree()->viewport(), Qt::LeftButton, {}, F->Tree()->visualItemRect(Row).center());
                }
            QTest::mouseClick(Listed ? F->OkButton() : F->CancelButton(), Qt::LeftButton);
        });
        PressGridButton(*Form, Link, QStringLiteral("ToObject"));
        EXPECT_TRUE(Listed) << Target.toStdString() << " is not offered";
    }

    QList<TXLinkToValue *> LinksOf(const TFmxObject *Tag) const
    {
        QList<TXLinkToValue *> Links;
        for (TFmxObject *Child : Tag->ChildList())
            if (auto *Link = qobject_cast<TXLinkToValue *>(Child))
                Links << Link;
        return Links;
    }
};

// The main road of a new user: a Modbus client, a tag in it, a gauge and a label from the
// palettes; the tag's row selected, two links placed into the tag by its popup, their targets
// picked in the grid; saved, opened again in a new project, and run against the device.
TEST_F(DesignerRoads, ANewUsersPlantKeepsItsLinksThroughSaveAndOpenAndShowsTheDevicesValue)
{
    ModbusTestServer Device;
    Device.Start();
    Device.SetHoldingRegister(7, 42);

    ClickPalette(*Form, "ComunicattionsExpander", "ComunicattionsListBox", QStringLiteral("ModBus TCP Client"));
    Rebuilding([&] { ClickScheme(*Form, {60, 60}); });
    auto *Client = Named<TXModBusTCPClient>(QStringLiteral("ModBusTCPClient1"));
    ASSERT_NE(Client, nullptr);
    ExpectSelectedRowShown(Scheme());

    ClickObject(*Form, Client);
    ChooseFromPopUp(*Form, Client, QStringLiteral("TXPlcMTag"));
    Rebuilding([&] { ClickObject(*Form, Client); });
    auto *Tag = Named<TXPlcMTag>(QStringLiteral("PlcMTag1"));
    ASSERT_NE(Tag, nullptr);
    EXPECT_EQ(Tag->Parent(), Client);
    ExpectSelectedRowShown(Client);

    const std::pair<const char *, TPointF> Instruments[] = {{"Gauge Circular", {500, 60}}, {"Label", {500, 320}}};
    for (const auto &[Caption, At] : Instruments) {
        ClickPalette(*Form, "InstrumentsExpander", "InstrumentsListBox", QString::fromLatin1(Caption));
        Rebuilding([&] { ClickScheme(*Form, At); });
        ExpectSelectedRowShown(Scheme());
    }
    auto *Gauge = Named<TXGaugeC>(QStringLiteral("GaugeC1"));
    auto *Label = Named<TXLabel>(QStringLiteral("Label1"));
    ASSERT_NE(Gauge, nullptr);
    ASSERT_NE(Label, nullptr);

    // The tag by its row, then two links into it by its popup, each placed with a click on it.
    SelectByRow(Tag);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        ChooseFromPopUp(*Form, Tag, QStringLiteral("TXLinkToValue"));
        Rebuilding([&] { ClickObject(*Form, Tag); });
        ASSERT_EQ(LinksOf(Tag).size(), i);
        ExpectSelectedRowShown(Tag);
    }
    const QList<TXLinkToValue *> Links = LinksOf(Tag);
    // Their targets, each link reached by its row.
    const QStringList Targets{QStringLiteral("GaugeC1"), QStringLiteral("Label1")};
    for (int i = 0; i < 2; ++i) {
        SelectByRow(Links[i]);
        PickTarget(Links[i], Targets[i]);
        ASSERT_NE(Links[i]->ToObject(), nullptr) << i;
        EXPECT_EQ(Links[i]->ToObject()->Name(), Targets[i]);
    }
    // The device.
    ClickObject(*Form, Client);
    TypeInGrid(*Form, Client, QStringLiteral("DeviceIp"), QStringLiteral("127.0.0.1"));
    TypeInGrid(*Form, Client, QStringLiteral("DevicePort"), QString::number(Device.Port()));
    SelectByRow(Tag);
    TypeInGrid(*Form, Tag, QStringLiteral("RegAddress"), QStringLiteral("7"));
    ChooseInGrid(*Form, Tag, QStringLiteral("RegType"), QStringLiteral("tgUint16"));
    EXPECT_TRUE(Scene()->NeedSave());

    // Saved, a new project, the file opened again.
    const QString File = Folder.filePath(QStringLiteral("Plant.xPrj"));
    SaveAnswer = File;
    ClickEntry(*Form, QStringLiteral("Prj. Save"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Plant.xPrj"));
    EXPECT_FALSE(Scene()->NeedSave());
    ClickEntry(*Form, QStringLiteral("Prj. New"));
    EXPECT_EQ(Named<TXPlcMTag>(QStringLiteral("PlcMTag1")), nullptr);
    OpenAnswer = File;
    Rebuilding([&] { ClickEntry(*Form, QStringLiteral("Prj.  Open")); });
    ASSERT_EQ(Form->windowTitle(), QStringLiteral("Plant.xPrj"));
    ExpectSelectedRowShown(Scheme());
    auto *Opened = Named<TXPlcMTag>(QStringLiteral("PlcMTag1"));
    ASSERT_NE(Opened, nullptr);
    const QList<TXLinkToValue *> Reopened = LinksOf(Opened);
    ASSERT_EQ(Reopened.size(), 2);
    QStringList Bound;
    for (TXLinkToValue *Link : Reopened)
        Bound << (Link->ToObject() ? Link->ToObject()->Name() : QStringLiteral("<none>"));
    Bound.sort();
    EXPECT_EQ(Bound, Targets);

    // The test run shows the device's value on both targets.
    RunTest(*Form, [&](TTestMainForm *Window) {
        TXScheme *Run = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_NE(Run, nullptr);
        auto *RunGauge = qobject_cast<TXGaugeC *>(Run->FindComponent(QStringLiteral("GaugeC1")));
        auto *RunLabel = qobject_cast<TXLabel *>(Run->FindComponent(QStringLiteral("Label1")));
        ASSERT_TRUE(RunGauge && RunLabel);
        EXPECT_TRUE(WaitUntil([&] { return RunGauge->Value().toInt() == 42 && RunLabel->Value().toString() == QStringLiteral("42"); }))
            << RunGauge->Value().toString().toStdString() << " " << RunLabel->Value().toString().toStdString();
    });
    EXPECT_FALSE(Scene()->NeedSave());
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

// Every command that changes what an object holds, on a scheme whose tree is longer than the
// pane: the object that stays selected has its row shown after the rebuild, scrolled to and with
// the rows it sits in open, and a click on the row reaches it.
TEST_F(DesignerRoads, AfterEveryCommandThatRebuildsTheTreeTheSelectedRowIsShown)
{
    // 60 labels, whose rows come before the client's.
    QString Text = QStringLiteral("object Scheme1: TXScheme\n");
    for (int i = 1; i <= 60; ++i)
        Text += QStringLiteral("  object Label%1: TXLabel\n    Position.X = 900.0\n    Position.Y = 600.0\n  end\n").arg(i);
    Text += QStringLiteral("end\n");
    const QString Start = Folder.filePath(QStringLiteral("Labels.xPrj"));
    WriteText(Start, Text);
    OpenAnswer = Start;
    ClickEntry(*Form, QStringLiteral("Prj.  Open"));
    ASSERT_NE(Named<TXLabel>(QStringLiteral("Label60")), nullptr);

    // A client with two tags, placed by the palette and the client's popup.
    ClickPalette(*Form, "ComunicattionsExpander", "ComunicattionsListBox", QStringLiteral("ModBus TCP Client"));
    Rebuilding([&] { ClickScheme(*Form, {60, 60}); });
    auto *Client = Named<TXModBusTCPClient>(QStringLiteral("ModBusTCPClient1"));
    ASSERT_NE(Client, nullptr);
    for (int i = 0; i < 2; ++i) {
        ChooseFromPopUp(*Form, Client, QStringLiteral("TXPlcMTag"));
        Rebuilding([&] { ClickObject(*Form, Client); });
    }
    auto *Tag1 = Named<TXPlcMTag>(QStringLiteral("PlcMTag1"));
    auto *Tag2 = Named<TXPlcMTag>(QStringLiteral("PlcMTag2"));
    ASSERT_TRUE(Tag1 && Tag2);
    ASSERT_GT(Tree()->AllItems().size() * 16, Tree()->viewport()->height()) << "the tree fits its pane";

    const QString ObjectFile = Folder.filePath(QStringLiteral("Link.xObj"));
    const auto FirstLink = [&](TXPlcMTag *Tag) -> TFmxObject * {
        const QList<TXLinkToValue *> Links = LinksOf(Tag);
        return Links.isEmpty() ? nullptr : Links.first();
    };
    struct TRoad
    {
        const char *What;
        std::function<void()> Before; // the selection and marks the command works on
        std::function<void()> Command; // rebuilds the tree
        TFmxObject *Selected;          // stays selected
        TXPlcMTag *Holder;
        int Links;                     // the holder's links after the command
    };
    const TRoad Roads[] = {
        {"placed by the palette with a click in the scheme",
         [&] { ClickPalette(*Form, "InstrumentsExpander", "InstrumentsListBox", QStringLiteral("Gauge Circular")); },
         [&] { ClickScheme(*Form, {500, 60}); }, Scheme(), nullptr, 0},
        {"placed into the selected object by its popup entry",
         [&] {
             ClickObject(*Form, Tag1);
             ChooseFromPopUp(*Form, Tag1, QStringLiteral("TXLinkToValue"));
         },
         [&] { ClickObject(*Form, Tag1); }, Tag1, Tag1, 1},
        {"pasted into it",
         [&] {
             SelectByRow(FirstLink(Tag1));
             ClickToolButton(*Form, "barObjectCopy");
             ClickObject(*Form, Tag1);
         },
         [&] { ClickToolButton(*Form, "barObjectPaste"); }, Tag1, Tag1, 2},
        {"imported into it by Obj. Import",
         [&] {
             SelectByRow(FirstLink(Tag1));
             SaveAnswer = ObjectFile;
             ClickEntry(*Form, QStringLiteral("Obj. Export As"));
             ClickObject(*Form, Tag1);
             OpenAnswer = ObjectFile;
         },
         // The import ends with the preparations reset: the scheme is selected.
         [&] { ClickEntry(*Form, QStringLiteral("Obj. Import")); }, Scheme(), Tag1, 3},
        {"a marked object moved into it",
         [&] {
             SelectByRow(FirstLink(Tag1));
             ClickToolButton(*Form, "barSelectObjectToChangeParent");
             ClickObject(*Form, Tag2);
         },
         [&] { ClickToolButton(*Form, "barChangeSelectedObjectParent"); }, Tag2, Tag2, 1},
        {"a child deleted", [&] { SelectByRow(FirstLink(Tag2)); }, [&] { ClickToolButton(*Form, "barObjectDelete"); },
         Tag2, Tag2, 0},
    };
    for (const TRoad &Road : Roads) {
        SCOPED_TRACE(Road.What);
        Road.Before();
        if (HasFatalFailure())
            return;
        Rebuilding(Road.Command);
        if (Road.Holder)
            EXPECT_EQ(LinksOf(Road.Holder).size(), Road.Links);
        ExpectSelectedRowShown(Road.Selected);
    }
    EXPECT_TRUE(QFile::exists(ObjectFile));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

} // namespace
