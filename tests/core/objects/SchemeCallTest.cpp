// The scheme call between two project files in a temporary folder: the caller's start-up script
// (a pool thread) calls the sub-project through the dispatcher, hands it a parameter and gets its
// result back early and at the end; the run window goes with the call, and "@" paths mean the
// caller's folder again afterwards.
#include "CoreRegistries.h"
#include "TestSupport.h"
#include "Dispatcher.h"
#include "EventFixtures.h"
#include "Exception.h"
#include "FakeDesignerServices.h"
#include "Form.h"
#include "TestMainForm.h"
#include "TextHelpers.h"
#include "WaitUntil.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XSchemeCall.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

// Records, in order, what the projects tell it: each Run (with the caller's result and whether
// the called window was still open), and each Note.
class TCallProbe : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(TFmxObject *Call READ Call WRITE SetCall)
public:
    explicit TCallProbe(TComponent *AOwner = nullptr) : TRectangle(AOwner) {}
    TFmxObject *Call() const { return m_call; }
    void SetCall(TFmxObject *Value) { m_call = qobject_cast<TXSchemeCall *>(Value); }

    Q_INVOKABLE void Run()
    {
        const bool open = m_call && m_call->TestForm() && m_call->TestForm()->Visible();
        Note(QStringLiteral("%1 result=%2 open=%3")
                 .arg(objectName(), m_call ? m_call->Result().toString() : QString(), open ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    Q_INVOKABLE void Note(const QString &Text)
    {
        QMutexLocker lock(&m_lock);
        m_notes << Text;
    }
    QStringList Notes() const
    {
        QMutexLocker lock(&m_lock);
        return m_notes;
    }

private:
    QPointer<TXSchemeCall> m_call;
    mutable QMutex m_lock;
    QStringList m_notes;
};

namespace {

QString Quoted(const QString &Code)
{
    QString q = Code;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A scheme whose start runs Code in Script1; Refs are the objects the script reaches.
QString StartScriptProject(const QString &Code, const QStringList &Refs, const QString &Body)
{
    QString refs;
    for (const QString &r : Refs)
        refs += ObjectText(r + QStringLiteral("Ref"), QStringLiteral("TXObjectRef"), {QStringLiteral("RefObject = ") + r});
    return SchemeText(Body + ObjectText(QStringLiteral("Script1"), QStringLiteral("TXScript"),
                                        {QStringLiteral("ScriptCode = ") + Quoted(Code)}, refs)
                      + EventCommandText(QStringLiteral("StartCmd"), QStringLiteral("OnStart"), QStringLiteral("Script1"),
                                         QStringLiteral("Run")));
}

void WriteFile(const QString &Path, const QString &Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text.toUtf8());
}

// Call1 calls @Sub/Pump with Param1 5; its OnResult and OnClose run the probes ResultProbe and
// CloseProbe; the start-up script notes when ShowModal returned.
QString CallerProject(const QString &FilePath = QStringLiteral("@Sub"))
{
    const QString call = ObjectText(
        QStringLiteral("Call1"), QStringLiteral("TXSchemeCall"),
        {QStringLiteral("FilePath = ") + Quoted(FilePath), QStringLiteral("FileName = 'Pump'")},
        EventCommandText(QStringLiteral("ResultCmd"), QStringLiteral("OnResult"), QStringLiteral("ResultProbe"),
                         QStringLiteral("Run"))
            + EventCommandText(QStringLiteral("CloseCmd"), QStringLiteral("OnClose"), QStringLiteral("CloseProbe"),
                               QStringLiteral("Run")));
    const QString probes =
        ObjectText(QStringLiteral("ResultProbe"), QStringLiteral("TCallProbe"), {QStringLiteral("Call = Call1")})
        + ObjectText(QStringLiteral("CloseProbe"), QStringLiteral("TCallProbe"), {QStringLiteral("Call = Call1")});
    return StartScriptProject(QStringLiteral("begin Call1.Param1 := 5; Call1.ShowModal; "
                                             "ResultProbe.Note('returned ' + VarToStr(Call1.Result)); end."),
                              {QStringLiteral("Call1"), QStringLiteral("ResultProbe")}, call + probes);
}

class SchemeCall : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterEventFixtures();
        RegisterClass<TCallProbe>();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Root = QDir(Folder.path()).absolutePath();
    }
    void TearDown() override { SetProjectFolder(QString()); }

    // Opens Main.xPrj of the folder in a run window and waits until its connect phase (the
    // start-up script with the whole call) has ended.
    std::unique_ptr<TTestMainForm> RunCaller()
    {
        auto window = std::make_unique<TTestMainForm>();
        window->loadFromFile(Root + QStringLiteral("/Main.xPrj"));
        if (TXScene *scene = window->TestMainProject()->MainScene())
            scene->WaitConnectTask();
        return window;
    }
    template <class T>
    static T *Find(TTestMainForm *Window, const QString &Name)
    {
        TXScheme *scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        return scheme ? qobject_cast<T *>(scheme->FindComponent(Name)) : nullptr;
    }

    QTemporaryDir Folder;
    QString Root;
};

TEST_F(SchemeCall, TheCalledProjectGetsTheParameterAndHandsItsResultBackEarlyAndAtTheEnd)
{
    WriteFile(Root + QStringLiteral("/Main.xPrj"), CallerProject());
    WriteFile(Root + QStringLiteral("/Sub/Pump.xPrj"),
              StartScriptProject(QStringLiteral("begin Main.Result := Main.Param1 * 2; Main.DoOnResult; Main.Close; end."),
                                 {QStringLiteral("Main")}, {}));
    const int formsBefore = TScreen::FormCount();

    auto window = RunCaller();
    auto *call = Find<TXSchemeCall>(window.get(), QStringLiteral("Call1"));
    auto *resultProbe = Find<TCallProbe>(window.get(), QStringLiteral("ResultProbe"));
    auto *closeProbe = Find<TCallProbe>(window.get(), QStringLiteral("CloseProbe"));
    ASSERT_TRUE(call && resultProbe && closeProbe);

    // OnResult ran once while the called window was open, OnClose before ShowModal returned.
    EXPECT_EQ(resultProbe->Notes(), QStringList({QStringLiteral("ResultProbe result=10 open=yes"),
                                                 QStringLiteral("returned 10")}));
    EXPECT_EQ(closeProbe->Notes(), QStringList({QStringLiteral("CloseProbe result=10 open=no")}));
    EXPECT_EQ(call->Result(), QVariant(10));
    EXPECT_EQ(call->TestForm(), nullptr);
    EXPECT_EQ(TScreen::FormCount(), formsBefore + 1) << "the caller's window only: the call's went with it";
    EXPECT_FALSE(call->Visible()) << "hidden while the project runs";

    // The caller's "@" paths mean its own folder again.
    EXPECT_EQ(QDir(ProjectFolder()).absolutePath(), Root);
    EXPECT_EQ(ExpandProjectPath(QStringLiteral("@Log.txt")), Root + QStringLiteral("/Log.txt"));
}

TEST_F(SchemeCall, TheFileNameTakesTheProjectExtensionAndAtMeansTheLoadedProjectsFolder)
{
    SetProjectFolder(Root);
    TXSchemeCall call;
    struct Case
    {
        const char *path, *name, *expected;
    } const cases[] = {
        {"@", "Pump", "/Pump.xPrj"},
        {"@", "Pump.xPrj", "/Pump.xPrj"},
        {"@Sub", "Pump", "/Sub/Pump.xPrj"},
        {"@Sub/", "Pump.txt", "/Sub/Pump.xPrj"},
    };
    for (const Case &c : cases) {
        call.SetFilePath(QLatin1String(c.path));
        call.SetFileName(QLatin1String(c.name));
        EXPECT_EQ(call.CalledFileName(), Root + QLatin1String(c.expected)) << c.path << " " << c.name;
    }
}

TEST_F(SchemeCall, AFileThatIsMissingOrDoesNotLoadRaisesItsFullNameAndOpensNoWindow)
{
    SetProjectFolder(Root + QLatin1Char('/'));
    WriteFile(Root + QStringLiteral("/Good.xPrj"), SchemeText({}));
    WriteFile(Root + QStringLiteral("/Broken.xPrj"), QStringLiteral("object Broken: TXScheme\n  object P: TXNoSuchClass\n  end\nend\n"));
    WriteFile(Root + QStringLiteral("/Half.xPrj"), SchemeText({}).left(12));
    const struct
    {
        const char *Name;
        QString Message;
    } cases[] = {
        {"Nope", Root + QStringLiteral("/Nope.xPrj Not Found.")},
        {"Broken", Root + QStringLiteral("/Broken.xPrj Not Loaded: ")},
        {"Half", Root + QStringLiteral("/Half.xPrj Not Loaded: ")},
    };
    TXSchemeCall call;
    // A result of an earlier call must not pass for the result of a call that failed.
    call.SetFileName(QStringLiteral("Good"));
    call.SetResult(41);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        call.SetFileName(QString::fromLatin1(c.Name));
        const int formsBefore = TScreen::FormCount();
        try {
            call.ShowModal();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(c.Message)) << e.Message().toStdString();
            // A file that is there but does not load tells the reader's reason behind.
            if (c.Message.endsWith(QLatin1Char(' ')))
                EXPECT_GT(e.Message().size(), c.Message.size());
            else
                EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(TScreen::FormCount(), formsBefore);
        EXPECT_EQ(call.TestForm(), nullptr);
        EXPECT_EQ(call.Result().toInt(), 41);
        EXPECT_EQ(ProjectFolder(), Root + QLatin1Char('/'));
    }
}

TEST_F(SchemeCall, ThePropertyButtonPicksTheProjectFileAndCancelChangesNothing)
{
    TFakeDesignerServices services;
    TXSchemeCall call;
    call.SetFileName(QStringLiteral("Old"));
    EXPECT_TRUE(call.IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(call.FileName(), QStringLiteral("Old")) << "cancelled";
    services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return Root + QStringLiteral("/Sub/Pump.xPrj"); };
    EXPECT_TRUE(call.IDClickPropertyButton(QStringLiteral("FileName")));
    // The folder alone is the designer's folder dialog's.
    EXPECT_FALSE(call.IDClickPropertyButton(QStringLiteral("FilePath")));
    ASSERT_EQ(services.OpenFiles.Requests.size(), 2);
    EXPECT_EQ(services.OpenFiles.Requests[0].Filter, QStringLiteral(" Files (*.xPrj)|*.xPrj|All files (*.*)|*.*"));
    EXPECT_EQ(call.FilePath(), Root + QStringLiteral("/Sub/"));
    EXPECT_EQ(call.FileName(), QStringLiteral("Pump.xPrj"));
    EXPECT_FALSE(call.IDClickPropertyButton(QStringLiteral("Param1")));
}

// A called project that stays open: the modal loop runs inside the synchronous call of the
// caller's script, and other workers' synchronous calls are still served until the window is
// closed (here by such a call). The worker calls in from the start: while the caller loads, while
// its connect phase runs the script, and inside the call's modal loop.
TEST_F(SchemeCall, WhileTheCalledWindowIsOpenOtherWorkersCallsAreServed)
{
    WriteFile(Root + QStringLiteral("/Main.xPrj"), CallerProject(QStringLiteral("@")));
    WriteFile(Root + QStringLiteral("/Pump.xPrj"), SchemeText({}));
    std::atomic<int> served{0};
    std::atomic<bool> closed{false};
    // Read and written only on the UI thread, inside the worker's calls.
    QPointer<TXSchemeCall> call;
    QPointer<TTestMainForm> form;
    std::thread worker([&] {
        // The caller's window and its call appear first; then the call's own window.
        bool open = false;
        while (!open) {
            TDispatcher::Synchronize([&] {
                ++served;
                for (int i = 0; i < TScreen::FormCount() && !call; ++i)
                    if (auto *w = qobject_cast<TTestMainForm *>(TScreen::Forms(i)))
                        if (TXScene *scene = w->TestMainProject()->MainScene())
                            if (TXScheme *scheme = scene->ActiveScheme())
                                call = qobject_cast<TXSchemeCall *>(scheme->FindComponent(QStringLiteral("Call1")));
                if (call)
                    form = call->TestForm();
                open = form && form->Visible();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 20; ++i)
            TDispatcher::Synchronize([&] { ++served; });
        TDispatcher::Synchronize([&] {
            form->Close();
            closed = true;
        });
    });
    auto window = RunCaller();
    worker.join();
    EXPECT_TRUE(closed);
    EXPECT_GE(served, 21);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->TestForm(), nullptr);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Find<TCallProbe>(window.get(), QStringLiteral("CloseProbe"))->Notes().size(), 1);
}

// The calling project is closed from a worker while its call's window is open (a script of its
// own, a tag event on a polling thread): the close reaches the UI thread inside the call's modal
// loop, while the caller's start-up script still waits there for ShowModal. The call's window
// goes first, then the caller closes, and its script goes on after ShowModal.
TEST_F(SchemeCall, ClosingTheCallerFromAWorkerWhileTheCalledWindowIsOpenClosesBoth)
{
    const TDeadlockGuard Guard("closing a calling project while its call's window is open");
    WriteFile(Root + QStringLiteral("/Main.xPrj"), CallerProject(QStringLiteral("@")));
    WriteFile(Root + QStringLiteral("/Pump.xPrj"), SchemeText({}));
    auto window = std::make_unique<TTestMainForm>();
    window->Show();
    // Read and written only on the UI thread, before the worker learns of them through Open.
    QPointer<TXSchemeCall> call;
    QPointer<TTestMainForm> form;
    QPointer<TXScheme> caller;
    // What the worker closes, handed over once.
    std::atomic<TXScheme *> closing{nullptr};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!call)
            call = Find<TXSchemeCall>(window.get(), QStringLiteral("Call1"));
        if (call && call->TestForm() && call->TestForm()->Visible()) {
            form = call->TestForm();
            caller = window->TestMainProject()->MainScene()->ActiveScheme();
            watch.stop();
            closing = caller.data();
        }
    });
    watch.start(5);
    std::thread worker([&] {
        if (WaitWithoutServing([&] { return closing.load() != nullptr; }))
            closing.load()->Close();
    });
    window->loadFromFile(Root + QStringLiteral("/Main.xPrj"));
    window->TestMainProject()->MainScene()->WaitConnectTask();
    worker.join();
    ASSERT_TRUE(caller) << "the call's window never showed";
    EXPECT_TRUE(WaitUntil([&] { return !caller->IsRunning() && !window->Visible(); }));
    EXPECT_TRUE(form.isNull()) << "the call's window went with the call";
    ASSERT_TRUE(call);
    EXPECT_EQ(call->TestForm(), nullptr);
    auto *resultProbe = Find<TCallProbe>(window.get(), QStringLiteral("ResultProbe"));
    ASSERT_TRUE(resultProbe);
    EXPECT_TRUE(resultProbe->Notes().contains(QStringLiteral("returned "))) << "the script went on after ShowModal";
    EXPECT_EQ(Find<TCallProbe>(window.get(), QStringLiteral("CloseProbe"))->Notes().size(), 1);
}

} // namespace

#include "SchemeCallTest.moc"
