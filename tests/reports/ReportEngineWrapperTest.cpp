// The report-engine wrapper over a recording engine and over the null engine.
#include "TestSupport.h"
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Exception.h"
#include "LogChannel.h"
#include "ReportEngine.h"
#include "ScriptEngine.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"
#include "XfReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records the calls it gets; its script prepares unless told otherwise.
class TRecordingEngine : public TNullReportEngine
{
public:
    // The log and the connection belong to the fixture, so the tests read them there and the
    // engine merely writes through these pointers.
    QStringList *Calls;
    std::shared_ptr<TDbConnection> *Connection;
    bool ScriptOk = true;
    bool ExportThrows = false;

    TRecordingEngine(QStringList *C, std::shared_ptr<TDbConnection> *Db) : Calls(C), Connection(Db) {}
    bool LoadFromFile(const QString &FileName) override
    {
        *Calls << QStringLiteral("load ") + FileName;
        return TNullReportEngine::LoadFromFile(FileName);
    }
    void SaveToFile(const QString &FileName) override
    {
        *Calls << QStringLiteral("save");
        TNullReportEngine::SaveToFile(FileName);
    }
    bool PrepareScript() override
    {
        *Calls << QStringLiteral("prepare script");
        return ScriptOk;
    }
    QString ScriptErrorMessage() const override { return QStringLiteral("line 3: unknown identifier"); }
    void SetDefaultDatabase(std::shared_ptr<TDbConnection> C) override
    {
        *Calls << QStringLiteral("database");
        *Connection = C;
    }
    bool PrepareReport(bool) override
    {
        *Calls << QStringLiteral("prepare silent=%1").arg(Silent());
        return true;
    }
    void Print() override { *Calls << QStringLiteral("print"); }
    void DesignReport() override { *Calls << QStringLiteral("design"); }
    void ExportPDF(const QString &FileName) override
    {
        *Calls << QStringLiteral("export %1 silent=%2").arg(FileName).arg(Silent());
        if (ExportThrows)
            throw Exception(QStringLiteral("disk full"));
    }
    void AddScriptObject(const QString &Name, QObject *) override { *Calls << QStringLiteral("object ") + Name; }

private:
    bool Silent() const { return *Connection && (*Connection)->Silent(); }
};

// Puts a report over a recording engine: the factory hands out a new engine on each call, the
// tests drive the report and then read calls, errors and info.
struct Wrapper : ::testing::Test
{
    QTemporaryDir project;
    TXScheme scheme;
    TXAlarm *errors = new TXAlarm(&scheme);
    TXAlarm *info = new TXAlarm(&scheme);
    QStringList calls;
    std::shared_ptr<TDbConnection> connection;
    TRecordingEngine *engine = nullptr;
    TXfReport *report = nullptr;

    Wrapper()
    {
        SetProjectFolder(project.path());
        SetReportEngineFactory([this] {
            auto e = std::make_unique<TRecordingEngine>(&calls, &connection);
            // The raw pointer is noted before ownership moves out with the unique_ptr; a further
            // call of the factory makes engine point to the newest one.
            engine = e.get();
            return std::unique_ptr<IReportEngine>(std::move(e));
        });
        report = new TXfReport(&scheme);
        report->SetName(QStringLiteral("fReport1"));
        report->SetParent(&scheme);
        report->SetAlarmError(errors);
        report->SetAlarmInfo(info);
        report->SetFilePath(QStringLiteral("@reports"));
        report->SetFileName(QStringLiteral("stock.fr3"));
        // Just the folder is made; the report file is missing until WriteReportFile runs, which
        // the first test relies on.
        QDir(project.path()).mkpath(QStringLiteral("reports"));
    }
    ~Wrapper() override
    {
        // The factory captures this fixture, so it has to be taken out before the fixture is gone.
        SetReportEngineFactory(nullptr);
        SetProjectFolder(QString());
    }
    QString ReportFile() const { return project.filePath(QStringLiteral("reports/stock.fr3")); }
    void WriteReportFile(const QByteArray &Content)
    {
        QFile f(ReportFile());
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Content);
    }
};

TEST_F(Wrapper, LoadReportsThePathOrItsAbsence)
{
    report->Load();
    EXPECT_TRUE(errors->Text().isEmpty()) << "nothing reported without IOInfo";
    report->SetIOInfo(true);
    report->Load();
    EXPECT_EQ(errors->Text(), QStringLiteral("fReport1:") + ReportFile() + QStringLiteral(" Not Exists"));
    EXPECT_FALSE(report->LoadedOnTime());
    WriteReportFile("<report/>");
    report->Load();
    EXPECT_EQ(info->Text(), QStringLiteral("fReport1:Load:") + ReportFile());
    EXPECT_TRUE(report->LoadedOnTime());
    EXPECT_EQ(report->Result(), QString());
}

TEST_F(Wrapper, ExportPdfRunsSilentlyAndRestoresTheCursorMode)
{
    WriteReportFile("<report/>");
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&scheme);
    report->SetDatabase(database);
    report->SetExportDialog(true);
    // The PDF goes next to the report and takes its name with the extension changed: stock.fr3
    // gives stock.pdf.
    const QString pdf = project.filePath(QStringLiteral("reports/stock.pdf"));
    report->ExportPDF();
    // The joined log fixes the order as well as the calls. Both the report's preparation and its
    // export log silent=1, so the connection has to be made silent before the preparation and stay
    // so through the export.
    EXPECT_EQ(calls.join(QLatin1Char('|')),
              QStringList({QStringLiteral("load ") + ReportFile(), QStringLiteral("database"),
                           QStringLiteral("prepare script"), QStringLiteral("prepare silent=1"),
                           QStringLiteral("export ") + pdf + QStringLiteral(" silent=1")})
                  .join(QLatin1Char('|')));
    EXPECT_EQ(connection, database->Connection());
    EXPECT_FALSE(database->Connection()->Silent()) << "the cursor mode comes back";

    calls.clear();
    engine->ExportThrows = true;
    // The exception reaches the caller, so the cursor mode checked next has to be restored on the
    // way out as well.
    EXPECT_THROW(report->ExportPDF(), Exception);
    EXPECT_FALSE(database->Connection()->Silent()) << "also when the export fails";

    calls.clear();
    // ExportThrows is still set, but the export isn't reached: a script that fails to prepare ends
    // the run with its message in the error alarm.
    engine->ScriptOk = false;
    report->ExportPDF();
    EXPECT_EQ(calls.last(), QStringLiteral("prepare script"));
    EXPECT_EQ(errors->Text(), QStringLiteral("fReport1:line 3: unknown identifier"));
}

TEST_F(Wrapper, RenamedObjectsAreRewrittenInTheScriptWithAutoRename)
{
    WriteReportFile("<report/>");
    auto *tag = new TXValue(&scheme);
    tag->SetName(QStringLiteral("Tag1"));
    tag->SetParent(&scheme);
    auto *ref = new TXObjectRef(&scheme);
    ref->SetName(QStringLiteral("ObjectRef1"));
    // The reference sits under the report and points at the tag; such references decide whether a
    // rename concerns the report's script.
    ref->SetParent(report);
    ref->SetRefObject(tag);
    report->Load();
    engine->SetScriptText(QStringLiteral("Tag1.Value := Tag10.Value; MyTag1.X; tag1.Y"));

    // Off: nothing changes.
    tag->SetName(QStringLiteral("Level"));
    report->IDDoNotification(tag, TXNotificationType::ntAfterRename, QStringLiteral("Tag1"));
    EXPECT_EQ(engine->ScriptText(), QStringLiteral("Tag1.Value := Tag10.Value; MyTag1.X; tag1.Y"));
    EXPECT_FALSE(calls.contains(QStringLiteral("save")));

    report->SetAutoRename(true);
    report->IDDoNotification(tag, TXNotificationType::ntAfterRename, QStringLiteral("Tag1"));
    // Tag1 becomes Level. Tag10 stays, because a digit follows the match. MyTag1 becomes MyLevel,
    // because what stands before the match does not prevent it. tag1 stays, because case counts.
    EXPECT_EQ(engine->ScriptText(), QStringLiteral("Level.Value := Tag10.Value; MyLevel.X; tag1.Y"));
    EXPECT_TRUE(calls.contains(QStringLiteral("save")));

    // An object no reference names changes nothing.
    calls.clear();
    auto *other = new TXValue(&scheme);
    other->SetName(QStringLiteral("Other"));
    // Level does occur in the script, and yet the engine gets no call, as no reference under the
    // report points to other.
    report->IDDoNotification(other, TXNotificationType::ntAfterRename, QStringLiteral("Level"));
    EXPECT_TRUE(calls.isEmpty());

    // Run start hands the referenced objects to the script.
    report->IRAfterRun();
    EXPECT_TRUE(calls.contains(QStringLiteral("object Level")));
    EXPECT_FALSE(report->Visible());
}

TEST_F(Wrapper, AddButtonPlacesAReferenceAndPostsRoi)
{
    QStringList posted;
    TLogSubscription log([&](QObject *, const QString &text) { posted << text; });
    report->AddReference();
    ASSERT_EQ(report->ChildrenCount() > 0, true);
    TXObjectRef *ref = nullptr;
    for (TFmxObject *child : report->ChildList())
        if (auto *r = qobject_cast<TXObjectRef *>(child))
            ref = r;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->Owner(), &scheme);
    // Both coordinates may fall anywhere from 20 to 29, so the test checks a range rather than a
    // spot.
    EXPECT_GE(ref->Position()->X(), 20);
    EXPECT_LE(ref->Position()->X(), 29);
    EXPECT_GE(ref->Position()->Y(), 20);
    EXPECT_LE(ref->Position()->Y(), 29);
    EXPECT_TRUE(posted.contains(QStringLiteral("ROI")));
}

TEST_F(Wrapper, NullEngineLogsThatNoEngineIsThere)
{
    SetReportEngineFactory(nullptr);
    auto *plain = new TXfReport(&scheme);
    plain->SetName(QStringLiteral("fReport2"));
    plain->SetAlarmError(errors);
    plain->SetFilePath(QStringLiteral("@reports"));
    plain->SetFileName(QStringLiteral("stock.fr3"));
    WriteReportFile("<report/>");
    plain->ExportPDF();
    EXPECT_EQ(errors->Text(), QStringLiteral("fReport2:Report engine not available."));
    EXPECT_FALSE(QFile::exists(project.filePath(QStringLiteral("reports/stock.pdf"))));
    plain->Load();
    // Loading succeeds on the null engine because the file is there; the missing engine shows in
    // the export alone.
    EXPECT_TRUE(plain->LoadedOnTime());
}

} // namespace

namespace {

TEST_F(Wrapper, ScriptsCallTheCommandsButNotTheDesigner)
{
    WriteReportFile("<report/>");
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Script1"));
    script->SetParent(&scheme);
    script->SetAlarmError(errors);
    auto *ref = new TXObjectRef(&scheme);
    // The reference under the script is what lets its code use the name fReport1.
    ref->SetRefObject(report);
    ref->SetParent(script);
    script->SetScriptCode(QStringLiteral("begin\n  fReport1.Print;\nend."));
    // IRAfterRun compiles the code, so CompileError is read after it, and it is called again below
    // once the code has changed.
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError()) << errors->Text().toStdString();
    script->Run();
    EXPECT_TRUE(calls.contains(QStringLiteral("print"))) << calls.join(QLatin1Char('|')).toStdString();

    calls.clear();
    script->SetScriptCode(QStringLiteral("begin\n  fReport1.Design;\nend."));
    script->IRAfterRun();
    // The refusal may come when compiling or when running; the test accepts both, provided the
    // engine gets no design call.
    if (!script->CompileError()) {
        EXPECT_THROW(script->Run(), Exception);
    }
    EXPECT_FALSE(calls.contains(QStringLiteral("design")));
}

} // namespace
