// End to end, with input events only: an engineer builds a small plant in an empty designer (a
// Modbus TCP client with one tag, a gauge and a text logger fed by the tag's links), saves it, and
// the runner copied beside the file runs it against a real Modbus server.
#include "ClassRegistry.h"
#include "DesignDataModule.h"
#include "Expander.h"
#include "FakeDesignerServices.h"
#include "GlyphBase.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "MainFormDriver.h"
#include "ModbusTestServer.h"
#include "ObjectInspector.h"
#include "ObjectLookup.h"
#include "PropertyInspector.h"
#include "ShowMessage.h"
#include "WaitUntil.h"
#include "XBaseTagContiner.h"
#include "XAlarm.h"
#include "XAlarmMenager.h"
#include "XGaugeC.h"
#include "XScheme.h"
#include "XModBusTCPClient.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XTextLogger.h"
#include "XTreeViewItem.h"
#include "XValue.h"
#include <QFile>
#include <QGraphicsView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString ReadText(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

// The objects of class T shown below Base (the scheme owns them all).
template <class T>
QList<T *> Below(TFmxObject *Base)
{
    QList<TFmxObject *> All;
    GetEnumObjectListFromBase(Base, All, false);
    QList<T *> Found;
    for (TFmxObject *Obj : std::as_const(All))
        if (auto *O = qobject_cast<T *>(Obj))
            Found << O;
    return Found;
}

struct DesignerToRunner : MainFormDriver::TMainFormTest
{
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Form->resize(1500, 1000);
        ASSERT_TRUE(WaitUntil([&] { return Form->DesignForm()->View()->width() > 800; }));
    }

    QWidget *Viewport() const { return Form->DesignForm()->View()->viewport(); }

    void ClickAt(const TPointF &Window)
    {
        QTest::mouseMove(Viewport(), Window.toPoint());
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Window.toPoint());
    }
    void ClickIn(const TControl *Control)
    {
        ClickAt(Control->LocalToAbsolute(Control->LocalRect().center()));
    }
    void ClickPalette(const char *Expander, const char *ListBox, const QString &Caption)
    {
        auto *E = Form->findChild<TExpander *>(QString::fromLatin1(Expander));
        ASSERT_NE(E, nullptr);
        if (!E->IsExpanded())
            QTest::mouseClick(E->Header(), Qt::LeftButton);
        auto *List = Form->findChild<QListWidget *>(QString::fromLatin1(ListBox));
        const auto Items = List->findItems(Caption, Qt::MatchExactly);
        ASSERT_EQ(Items.size(), 1);
        List->scrollToItem(Items.first());
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Items.first()).center());
    }
    // Places the palette class at a point of the scheme; the object made there.
    template <class T>
    T *Place(const char *Expander, const char *ListBox, const QString &Caption, const TPointF &Local)
    {
        const int Before = Scheme()->ComponentCount();
        ClickPalette(Expander, ListBox, Caption);
        ClickAt(Scheme()->LocalToAbsolute(Local));
        for (int i = Before; i < Scheme()->ComponentCount(); ++i)
            if (auto *Made = qobject_cast<T *>(Scheme()->Components(i)))
                return Made;
        return nullptr;
    }
    void ClickRow(QObject *Obj)
    {
        TZObjectInspector *Tree = Form->ObjectInspector();
        QTreeWidgetItem *Row = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (Row = Tree->FindRow(Obj)) != nullptr; }));
        Tree->scrollToItem(Row);
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Row).center());
    }
    TPropTreeItem *GridRow(const QString &Name)
    {
        TPropTreeItem *Item = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (Item = Form->PropertyInspector()->FindRow(Name)) != nullptr; })) << Name.toStdString();
        return Item;
    }
    void TypeInGrid(const QString &Name, const QString &Text)
    {
        TPropTreeItem *Row = GridRow(Name);
        ASSERT_NE(Row, nullptr);
        auto *Edit = qobject_cast<TPropertyEdit *>(Row->EditObject);
        ASSERT_NE(Edit, nullptr);
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
        QTest::keyClick(Edit, Qt::Key_Return);
    }
    void ClickGridButton(const QString &Name)
    {
        TPropTreeItem *Row = GridRow(Name);
        ASSERT_NE(Row, nullptr);
        auto *Button = qobject_cast<QPushButton *>(Row->EditObject);
        ASSERT_NE(Button, nullptr) << Name.toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }
};

} // namespace

TEST_F(DesignerToRunner, APlantPlacedAndWiredInTheDesignerRunsInTheRunner)
{
#ifndef XS_RUNNER_BINARY
    GTEST_SKIP() << "built without the runner program";
#else
    // A new tag reads an unsigned 32-bit value from the two holding registers after 0x1000; the
    // same word twice reads the same in either word order.
    ModbusTestServer Server(0x2000);
    Server.Start();
    Server.SetHoldingRegister(0x1001, 42);
    Server.SetHoldingRegister(0x1002, 42);
    const QString Expected = QString::number(42 * 65536 + 42);
    TFakeDesignerServices Services;

    // A Modbus TCP client with a tag added by its own button.
    auto *Client = Place<TXModBusTCPClient>("ComunicattionsExpander", "ComunicattionsListBox", QStringLiteral("ModBus TCP Client"), {40, 40});
    ASSERT_NE(Client, nullptr);
    ClickIn(Client);
    ASSERT_EQ(Scene()->SelectedObject(), Client);
    ASSERT_TRUE(Client->AddTagButton()->Visible());
    ClickIn(Client->AddTagButton());
    TXPlcMTag *Tag = Below<TXPlcMTag>(Client).value(0);
    ASSERT_NE(Tag, nullptr);
    ClickRow(Client);
    ASSERT_EQ(Scene()->SelectedObject(), Client);
    TypeInGrid(QStringLiteral("DeviceIp"), QStringLiteral("127.0.0.1"));
    TypeInGrid(QStringLiteral("DevicePort"), QString::number(Server.Port()));
    EXPECT_EQ(Client->DeviceIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Client->DevicePort(), Server.Port());

    // A gauge and a text logger.
    auto *Gauge = Place<TXGaugeC>("InstrumentsExpander", "InstrumentsListBox", QStringLiteral("Gauge Circular"), {400, 40});
    auto *Logger = Place<TXTextLogger>("ToolsExpander", "ToolsListBox", QStringLiteral("Text Logger"), {400, 400});
    ASSERT_NE(Gauge, nullptr);
    ASSERT_NE(Logger, nullptr);

    // An alarm for the scheme's progress lines, chosen with the picker of the scheme's AlarmInfo.
    // (An alarm lives in an alarm manager.)
    auto *Manager = Place<TXAlarmMenager>("ToolsExpander", "ToolsListBox", QStringLiteral("Alarm Menager"), {600, 250});
    ASSERT_NE(Manager, nullptr);
    ClickPalette("ToolsExpander", "ToolsListBox", QStringLiteral("Alarm"));
    ClickIn(Manager);
    TXAlarm *Alarm = Below<TXAlarm>(Manager).value(0);
    ASSERT_NE(Alarm, nullptr);
    ClickRow(Scheme());
    ASSERT_EQ(Scene()->SelectedObject(), Scheme());
    QList<TFmxObject *> Targets{Alarm, Gauge, Logger};
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{Targets.takeFirst()}}; };
    ClickGridButton(QStringLiteral("AlarmInfo"));
    EXPECT_EQ(Scheme()->AlarmInfo(), Alarm);

    // Two links in the tag: the class armed, then a click on the tag's row each.
    for (int i = 0; i < 2; ++i) {
        ClickPalette("InlineExpander", "InlineListBox", QStringLiteral("Link To Value"));
        ClickRow(Tag);
    }
    const QList<TXLinkToValue *> Links = Below<TXLinkToValue>(Tag);
    ASSERT_EQ(Links.size(), 2);

    // A click beside the scheme clears the armed class; then each link's target from the object
    // picker.
    ClickAt(Scheme()->LocalToAbsolute({-5, 100}));
    EXPECT_TRUE(Scene()->OldComponentClassName().isEmpty());
    for (TXLinkToValue *Link : Links) {
        ClickRow(Link);
        ASSERT_EQ(Scene()->SelectedObject(), Link);
        ClickGridButton(QStringLiteral("ToObject"));
    }
    EXPECT_EQ(Links[0]->ToObject(), Gauge);
    EXPECT_EQ(Links[1]->ToObject(), Logger);

    // Schemes are numbered across the process: the name is whatever this designer gave its scheme.
    const QString SchemeName = QRegularExpression::escape(Scheme()->Name());
    // Saved beside a copy of the runner.
    SaveAnswer = Folder.filePath(QStringLiteral("Plant.xPrj"));
    auto *Entries = Form->findChild<QListWidget *>(QStringLiteral("ProjectListBox"));
    QListWidgetItem *Save = Entries->findItems(QStringLiteral("Prj. Save"), Qt::MatchExactly).value(0);
    ASSERT_NE(Save, nullptr);
    QTest::mouseClick(Entries->viewport(), Qt::LeftButton, {}, Entries->visualItemRect(Save).center());
    const QString Text = ReadText(SaveAnswer);
    EXPECT_TRUE(Text.contains(QStringLiteral("ToObject = GaugeC1"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("ToObject = TextLogger1"))) << Text.toStdString();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();

    const QString Runner = Folder.filePath(QStringLiteral("QuilloTorvik8"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(XS_RUNNER_BINARY), Runner));
    ASSERT_TRUE(QFile::setPermissions(Runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir Output;
    const QString Trace = Output.filePath(QStringLiteral("trace.txt"));
    QProcess Process;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("QUILLO_TRACE"), Trace);
    Process.setProcessEnvironment(Env);
    Process.setWorkingDirectory(Output.path());
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Runner, {});
    ASSERT_TRUE(Process.waitForStarted(30000));
    const QString LogFile = Folder.filePath(QStringLiteral("TextLogger.txt"));
    // The runner counts ten seconds down before it opens the project.
    const bool Logged = WaitUntil([&] { return ReadText(LogFile).contains(Expected); }, std::chrono::seconds(90));
    const QStringList Lines = ReadText(Trace).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Process.kill();
    Process.waitForFinished(30000);
    const std::vector<ModbusTestServer::Request> Requests = Server.Requests();
    const QString Reads = Requests.empty() ? QStringLiteral("none")
                                           : QStringLiteral("%1 requests, the first %2 at %3")
                                                 .arg(Requests.size())
                                                 .arg(Requests[0].Function)
                                                 .arg(Requests[0].Address);
    EXPECT_TRUE(Logged) << ReadText(LogFile).toStdString() << "\n" << Lines.join(QLatin1Char('\n')).toStdString()
                        << "\n" << Process.readAll().toStdString() << "\n" << Reads.toStdString();
    qsizetype At = -1;
    for (const char *Phase : {"<1> Prepare.", "<2> Initialize Devices.", "<3> Run Devices.", "<4> Connect.", "<5> Connect Devices."}) {
        const qsizetype Next = Lines.indexOf(QRegularExpression(QStringLiteral("^alarm Alarm1 \\S+ ") + SchemeName + u':' +
                                                                 QRegularExpression::escape(QLatin1String(Phase)) + u'$'),
                                              At + 1);
        EXPECT_GT(Next, At) << Phase << "\n" << Lines.join(QLatin1Char('\n')).toStdString();
        At = std::max(At, Next);
    }
#endif
}
