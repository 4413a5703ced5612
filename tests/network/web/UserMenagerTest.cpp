// Users, groups and access rights: a users table in SQLite beside a project that runs a web
// server with the user manager, asked by curl; the operator's log-in from a pool thread; the
// file masks; the walks' rules.
#include "ComponentReader.h"
#include "CurlClient.h"
#include "DbConnection.h"
#include "FakeDesignerServices.h"
#include "LabelBase.h"
#include "ObjectText.h"
#include "Dispatcher.h"
#include "PasswordCheck.h"
#include "PeerProcess.h"
#include "ProjectPassword.h"
#include "TcpProjectFixture.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "XDatabase.h"
#include "XHTTPServer.h"
#include "XScript.h"
#include "XUserMenager.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <mutex>

namespace {

// A governed object that records the threads its Enabled changed on.
class TEnableProbe : public TXValue
{
public:
    using TXValue::TXValue;
    // Returns a copy taken under the lock, so the caller can compare it at leisure while another
    // thread may still append.
    QList<QThread *> Threads() const
    {
        std::lock_guard Lock(Mutex);
        return ChangedOn;
    }

protected:
    // Adds one entry for each change, so the list tells how many changes there were and in which
    // order, besides the threads they ran on.
    void EnabledChanged() override
    {
        std::lock_guard Lock(Mutex);
        ChangedOn << QThread::currentThread();
    }

private:
    // Mutable because Threads is const and still has to lock it.
    mutable std::mutex Mutex;
    QList<QThread *> ChangedOn;
};

// Has openssl make a SHA-512 crypt hash, so that the password check is tried against a hash this
// program did not make. The output ends with a line break, which would spoil the stored value,
// hence the trimming. If openssl does not run, the text lacks the "$6$" prefix and SetUp stops at
// its check.
QString CryptHash(const QString &Password)
{
    PeerProcess OpenSsl(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), Password}, {}, true);
    OpenSsl.WaitForFinished(30000);
    return QString::fromLatin1(OpenSsl.ReadStdout().trimmed());
}

// Builds the text of one web method whose script answers with its own name and the user's. For
// Status and "status", a request by anna gives the body "status:anna", which lets a test see both
// which method ran and for whom. The TXObjectRef child refers to the method that the script names,
// and the command object runs the script. The doubled quotes stand for single ones inside the
// quoted property.
QString Method(const char *Name, const char *Api)
{
    return QStringLiteral("    object %1: TXHTTPApiMethod\n"
                          "      APIMethod = '%2'\n"
                          "      object %1Script: TXScript\n"
                          "        ScriptCode = 'begin %1.Value := ''%2:'' + %1.ReqUserName; end.'\n"
                          "        object %1Ref: TXObjectRef\n"
                          "          RefObject = %1\n"
                          "        end\n"
                          "      end\n"
                          "      object %1Command: TXEventCommad\n"
                          "        RefObject = %1Script\n"
                          "        RefCommand = 'Run'\n"
                          "      end\n"
                          "    end\n")
        .arg(QLatin1String(Name), QLatin1String(Api));
}

// SetUp makes the folder and the table for each test, but no project: the test body calls Start
// itself, because the groups differ from test to test. Get, Status, LogIn, Enabled and Shown need
// a started project.
class UserRights : public TcpProjectTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Root = QDir(Dir.path());
        Root.mkpath(QStringLiteral("Html"));
        // Each file holds its own name as its content. The set covers pages (.html and .htm) and
        // other types, which the manager treats differently.
        for (const char *Page : {"index.html", "index2.html", "secret.html", "secret.htm", "style.css", "data.json", "small.txt"}) {
            QFile F(Root.filePath(QStringLiteral("Html/") + QLatin1String(Page)));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.write(Page);
        }
        TDbConnection C;
        C.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Root.filePath(QStringLiteral("users.sdb"))});
        C.Open();
        C.Execute(QStringLiteral("CREATE TABLE USERS (NAME TEXT, PASS TEXT, GRP TEXT)"));
        BobHash = CryptHash(QStringLiteral("bobpw"));
        ASSERT_TRUE(BobHash.startsWith(QStringLiteral("$6$")));
        // Each row stands for one case: a hash of the program's own, a hash by openssl, a plain
        // password with blanks around the group, blanks after the name, markup in the name with a
        // group that the standard groups lack, and a user of the group guests. The order counts
        // too: the test of the derivations relies on anna's row being the first one that needs a
        // derivation.
        const QStringList Rows[] = {{QStringLiteral("anna"), HashPassword(QStringLiteral("annapw")), QStringLiteral("ops")},
                                    {QStringLiteral("bob"), BobHash, QStringLiteral("admin")},
                                    {QStringLiteral("carl"), QStringLiteral("carlpw"), QStringLiteral(" ops ")},
                                    {QStringLiteral("dave  "), QStringLiteral("davepw"), QStringLiteral("ops")},
                                    {QStringLiteral("e<v>e"), QStringLiteral("evepw"), QStringLiteral("nobody")},
                                    {QStringLiteral("zoe"), QStringLiteral("zoepw"), QStringLiteral("guests")}};
        for (const QStringList &Row : Rows)
            C.ExecutePositional(QStringLiteral("INSERT INTO USERS VALUES (?, ?, ?)"), {Row[0], Row[1], Row[2]});
    }
    void TearDown() override
    {
        TcpProjectTest::TearDown();
        // The remembered matches belong to no single project, so they are dropped after each test.
        // Otherwise a later test that counts derivations could start with matches already known.
        ForgetPasswordMatches();
    }
    // The project: the table's query with its tags, governed values, the manager with its groups
    // (Groups replaces the standard ones), a web server with the methods status and write.
    void Start(const QString &Groups = {}, const QString &ManagerProperties = {})
    {
        // Chosen before the text is built, because the same number goes into ServerPort and into
        // the addresses that Get asks for.
        Port = FreePort();
        // The text names objects that come later in it, such as ErrAlarm near the top and Status
        // in the groups, so the loader has to settle references after reading past them. A null
        // ManagerProperties gives the three usual tags, while an empty but non-null one gives
        // none; for Groups, empty is enough to get the standard ones. The arg call binds to the
        // web server's literal alone, so a percent sign in Groups stays as it is.
        const QString Text =
            QStringLiteral("object Main: TXScheme\n"
                           "  AlarmError = ErrAlarm\n"
                           "  AlarmInfo = InfoAlarm\n"
                           "  object InfoAlarm: TXAlarm\n  end\n"
                           "  object ErrAlarm: TXAlarm\n  end\n"
                           "  object Led1: TXLedP\n  end\n"
                           "  object Button1: TXValue\n  end\n"
                           "  object Gauge1: TXValue\n  end\n"
                           "  object Admin1: TXValue\n  end\n"
                           "  object Database1: TXDatabase\n"
                           "    ConnectionParams = (\n      'DriverID=SQLite'\n      'Database=@users.sdb')\n"
                           "    AutoConnect = True\n"
                           "    object Query1: TXQuery\n"
                           "      SQL = 'SELECT NAME, PASS, GRP FROM USERS'\n"
                           "      Database = Database1\n"
                           "      AutoOpen = True\n"
                           "      object TagUser: TXDbTag\n        FieldName = 'NAME'\n      end\n"
                           "      object TagPass: TXDbTag\n        FieldName = 'PASS'\n      end\n"
                           "      object TagGroup: TXDbTag\n        FieldName = 'GRP'\n      end\n"
                           "    end\n"
                           "  end\n"
                           "  object UserMenager1: TXUserMenager\n")
            + (ManagerProperties.isNull() ? QStringLiteral("    DBTagUser = TagUser\n"
                                                           "    DBTagPassword = TagPass\n"
                                                           "    DBTagGroup = TagGroup\n")
                                          : ManagerProperties)
            + QStringLiteral("    ActiveLed = Led1\n")
            + (Groups.isEmpty() ? StandardGroups() : Groups)
            + QStringLiteral("  end\n"
                             "  object HTTPServer1: TXHTTPServer\n"
                             "    ServerPort = %1\n"
                             "    HTMLFolder = 'Html'\n"
                             "    AutorizationType = atUserMenager\n"
                             "    UserMenager = UserMenager1\n")
                  .arg(Port)
            + Method("Status", "status") + Method("Write", "write")
            + QStringLiteral("  end\n"
                             "end\n");
        // Written into Root, beside the Html folder and users.sdb, which the project's text names
        // without a full path.
        QFile F(Root.filePath(QStringLiteral("Users.xPrj")));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text.toUtf8());
        F.close();
        Window = std::make_unique<TTestMainForm>();
        Window->loadFromFile(F.fileName());
        // The run's connect phase walks the scheme on a pool thread: tests add objects after it.
        Window->TestMainProject()->MainScene()->WaitConnectTask();
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_TRUE(Scheme);
        Info = Find<TXAlarm>("InfoAlarm");
        Errors = Find<TXAlarm>("ErrAlarm");
        Led = Find<TXLedP>("Led1");
        Manager = Find<TXUserMenager>("UserMenager1");
        Server = Find<TXHTTPServer>("HTTPServer1");
        ASSERT_TRUE(Manager && Server);
        // The server becomes active some time after loading, and a request sent earlier would find
        // nobody listening. If it never does, the error alarm's history is printed as the reason.
        ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
        EXPECT_TRUE(Reported(Info, QStringLiteral("HTTPServer1:HTTPServer1: UserMenager is :UserMenager1")));
    }
    // What the other tests build on: ops may read index pages and the status method, enables
    // Button1 and shows Gauge1 (arVisible governs the visibility instead of the enabling). The
    // group admin may write and enables Admin1, and holds a nested group that adds the status
    // method. The groups nobody and guests are not defined here, so their users have a valid
    // password and no rights.
    static QString StandardGroups()
    {
        return QStringLiteral("    object GroupOps: TXUserGroup\n"
                              "      GroupName = 'ops'\n"
                              "      object Pages: TXUserHtmlAccess\n        HtmlName = 'index*.html'\n      end\n"
                              "      object OpsStatus: TXHttpApiAccess\n        RefObject = Status\n      end\n"
                              "      object OpsButton: TXUserAccess\n        RefObject = Button1\n      end\n"
                              "      object OpsGauge: TXUserAccess\n        RefObject = Gauge1\n"
                              "        AccessResult = arVisible\n      end\n"
                              "    end\n"
                              "    object GroupAdmin: TXUserGroup\n"
                              "      GroupName = 'admin'\n"
                              "      object AdminWrite: TXHttpApiAccess\n        RefObject = Write\n      end\n"
                              "      object AdminValue: TXUserAccess\n        RefObject = Admin1\n      end\n"
                              "      object GroupReports: TXUserGroup\n"
                              "        GroupName = 'reports'\n"
                              "        object ReportsStatus: TXHttpApiAccess\n          RefObject = Status\n        end\n"
                              "      end\n"
                              "    end\n");
    }
    CurlRun Get(const QString &Path, const QString &User = {})
    {
        // With -i the headers come in the output too, where CurlStatus and CurlHeader look for
        // them. An empty User sends no credentials at all, which is not the same as a wrong
        // password.
        QStringList Args{QStringLiteral("-i")};
        if (!User.isEmpty())
            Args << QStringLiteral("-u") << User;
        return RunCurl(Args << QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(Path));
    }
    int Status(const QString &Path, const QString &User = {}) { return CurlStatus(Get(Path, User).Output); }
    // TestAccess on a pool thread, as a script's or a block's task would call it.
    bool LogIn(const QString &User, const QString &Password)
    {
        // The manager takes the credentials from its properties, so both are set before the task
        // starts.
        Manager->SetUserName(User);
        Manager->SetUserPassword(Password);
        // Holds -1 while the task runs, then 0 for a refusal or 1 for an admission, so the wait
        // below can tell "not yet" from "no". It is atomic because the pool thread stores it while
        // this thread polls.
        std::atomic<int> Result{-1};
        TThreadPool::Default().Run([&] { Result.store(Manager->TestAccess() ? 1 : 0); });
        EXPECT_TRUE(WaitUntil([&] { return Result.load() >= 0; }));
        return Result.load() == 1;
    }
    bool Enabled(const char *Name) const { return Find<TXValue>(Name)->Enabled(); }
    bool Shown(const char *Name) const { return Find<TXValue>(Name)->Visible(); }

    QTemporaryDir Dir;
    QDir Root;
    QString BobHash;
    uint16_t Port = 0;
    // Null until Start has found the objects in the loaded project.
    TXUserMenager *Manager = nullptr;
    TXHTTPServer *Server = nullptr;
};

} // namespace

TEST_F(UserRights, TheWebServerAdmitsPagesAndMethodsGroupByGroup)
{
    Start();
    EXPECT_EQ(Status(QStringLiteral("/index.html"), QStringLiteral("anna:annapw")), 200);
    CurlRun Run = Get(QStringLiteral("/status/now"), QStringLiteral("anna:annapw"));
    EXPECT_EQ(CurlBody(Run.Output), "status:anna");
    // The password is right but ops lacks the method, so the 401 comes without a WWW-Authenticate
    // header and CurlHeader gives an empty text. A browser would therefore show the message rather
    // than ask for the password again. The challenge is kept for failed log-ins, tested further
    // down.
    Run = Get(QStringLiteral("/write/x"), QStringLiteral("anna:annapw"));
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    EXPECT_EQ(CurlHeader(Run.Output, "WWW-Authenticate"), "");
    EXPECT_EQ(CurlBody(Run.Output), "<b> User: anna </b> Need Access to  API: \"<del> write Method.");
    Run = Get(QStringLiteral("/secret.html"), QStringLiteral("anna:annapw"));
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    EXPECT_EQ(CurlBody(Run.Output), "<b> User: anna</b> Need Access To:   \"<del>secret.html</del>\"");
    // ".htm" pages are tested too; styles, scripts and pictures are open to every user who logs in
    EXPECT_EQ(Status(QStringLiteral("/secret.htm"), QStringLiteral("anna:annapw")), 401);
    EXPECT_EQ(Status(QStringLiteral("/style.css"), QStringLiteral("anna:annapw")), 200);
    // Open to every user still means a user: without credentials even the style sheet is refused.
    EXPECT_EQ(Status(QStringLiteral("/style.css")), 401);

    // bob's hash comes from openssl; his own group writes, the nested one reads the status.
    EXPECT_EQ(CurlBody(Get(QStringLiteral("/write/x"), QStringLiteral("bob:bobpw")).Output), "write:bob");
    // The group admin itself has no item for Status. The right comes from GroupReports nested in
    // it, so the search has to go down into inner groups.
    EXPECT_EQ(CurlBody(Get(QStringLiteral("/status/x"), QStringLiteral("bob:bobpw")).Output), "status:bob");
    // No page mask exists in bob's group or in its nested one, so even the index is refused. Being
    // in admin gives nothing that is not listed.
    EXPECT_EQ(Status(QStringLiteral("/index.html"), QStringLiteral("bob:bobpw")), 401);
    // carl's password is stored as it stands; dave's name has blanks the web tests trim.
    EXPECT_EQ(Status(QStringLiteral("/index2.html"), QStringLiteral("carl:carlpw")), 200);
    // This passes only because the stored "dave  " is trimmed before it is compared with "dave".
    // The operator's log-in does not trim and refuses the same user, as a later test shows.
    EXPECT_EQ(Status(QStringLiteral("/index.html"), QStringLiteral("dave:davepw")), 200);
    // A wrong password, no credentials, or an unknown user: the challenge.
    for (const QString &User : {QStringLiteral("anna:wrong"), QString(), QStringLiteral("zed:x")}) {
        Run = Get(QStringLiteral("/index.html"), User);
        EXPECT_EQ(CurlStatus(Run.Output), 401) << User.toStdString();
        EXPECT_EQ(CurlHeader(Run.Output, "WWW-Authenticate"), "Basic realm=\"Dranvel\"") << User.toStdString();
    }
    // A name with markup comes back escaped.
    Run = Get(QStringLiteral("/index.html"), QStringLiteral("e<v>e:evepw"));
    // The name goes into an HTML answer, so its angle brackets have to arrive as entities. The
    // password matched, since the message is the one about access; the standard groups have none
    // called nobody, hence the refusal.
    EXPECT_EQ(CurlBody(Run.Output), "<b> User: e&lt;v&gt;e</b> Need Access To:   \"<del>index.html</del>\"");
    // No password shows in any report.
    const QString All = History(Info) + History(Errors);
    for (const char *Secret : {"annapw", "bobpw", "carlpw"})
        EXPECT_FALSE(All.contains(QLatin1String(Secret))) << Secret;
    // Refusals are ordinary answers and leave nothing in the error alarm.
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

// Every page is tested, "/" as the index; another file is open to every user who logged in
// unless a page mask names its type, and then only to the groups whose masks match it. The
// users come from the rows the query read: a new row counts once the query is opened again.
TEST_F(UserRights, PagesAndFilesOfAGovernedTypeGoOnlyToTheirGroups)
{
    // The mask "*.json" makes .json a governed type, while no mask names .css or .txt. The mask
    // "*" matches every file but names no type: if it governed them all, anna could not read
    // small.txt. The group guests has no items, to show what a log-in alone allows.
    Start(QStringLiteral("    object GroupOps: TXUserGroup\n"
                         "      GroupName = 'ops'\n"
                         "      object Pages: TXUserHtmlAccess\n        HtmlName = 'index*.html'\n      end\n"
                         "    end\n"
                         "    object GroupAdmin: TXUserGroup\n"
                         "      GroupName = 'admin'\n"
                         "      object Everything: TXUserHtmlAccess\n        HtmlName = '*'\n      end\n"
                         "    end\n"
                         "    object GroupData: TXUserGroup\n"
                         "      GroupName = 'nobody'\n"
                         "      object Json: TXUserHtmlAccess\n        HtmlName = '*.json'\n      end\n"
                         "    end\n"
                         "    object GroupGuests: TXUserGroup\n"
                         "      GroupName = 'guests'\n"
                         "    end\n"));
    struct Case
    {
        const char *User;
        const char *Path;
        int Status;
    };
    // Following data.json through the groups: the type is governed, anna's "index*.html" does not
    // match it and gives 401, bob's "*" and the "*.json" of the group nobody match and give 200,
    // and zoe has no mask and gets 401. For small.txt the masks do not matter, so only the request
    // without credentials fails.
    const Case Cases[] = {
        {"anna:annapw", "/", 200},          {"anna:annapw", "/index.html", 200}, {"anna:annapw", "/secret.html", 401},
        {"anna:annapw", "/style.css", 200}, {"anna:annapw", "/small.txt", 200},  {"anna:annapw", "/data.json", 401},
        {"bob:bobpw", "/", 200},            {"bob:bobpw", "/secret.html", 200},  {"bob:bobpw", "/data.json", 200},
        {"e<v>e:evepw", "/", 401},          {"e<v>e:evepw", "/data.json", 200},  {"e<v>e:evepw", "/small.txt", 200},
        {"zoe:zoepw", "/", 401},            {"zoe:zoepw", "/index.html", 401},   {"zoe:zoepw", "/data.json", 401},
        {"zoe:zoepw", "/small.txt", 200},   {"zoe:zoepw", "/style.css", 200},    {"", "/small.txt", 401},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(Status(QLatin1String(C.Path), QLatin1String(C.User)), C.Status) << C.User << " " << C.Path;
    const CurlRun Run = Get(QStringLiteral("/"), QStringLiteral("zoe:zoepw"));
    // The request was for "/", yet the message names index.html: the path is turned into the page
    // before the masks are tried.
    EXPECT_EQ(CurlBody(Run.Output), "<b> User: zoe</b> Need Access To:   \"<del>index.html</del>\"");

    // A row added to the table counts once the query is opened again.
    TDbConnection C;
    // A second connection of the test's own writes to the same database file, so the project's
    // query knows nothing of the new row.
    C.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Root.filePath(QStringLiteral("users.sdb"))});
    C.Open();
    C.ExecutePositional(QStringLiteral("INSERT INTO USERS VALUES (?, ?, ?)"),
                        {QStringLiteral("fred"), QStringLiteral("fredpw"), QStringLiteral("ops")});
    // The row is in the table by now, but the users are still those that Query1 read when it
    // opened.
    EXPECT_EQ(Status(QStringLiteral("/"), QStringLiteral("fred:fredpw")), 401);
    auto *Query = Find<TXQuery>("Query1");
    ASSERT_TRUE(Query);
    EXPECT_EQ(Query->Open().toString(), QStringLiteral("OK"));
    EXPECT_EQ(Status(QStringLiteral("/"), QStringLiteral("fred:fredpw")), 200);
}

TEST_F(UserRights, OnePageCostsOneDerivationAMinute)
{
    Start();
    // The counter is not reset between tests, so only the difference is compared.
    const int Before = PasswordDerivationCount();
    // The first request derives the key from the password, and the other four have to reuse the
    // remembered match. Without that each request would pay for a slow derivation, and the
    // difference would be 5.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Status(QStringLiteral("/index.html"), QStringLiteral("anna:annapw")), 200);
    // anna's row is the first a derivation can match; no other row's hash needs one for her.
    EXPECT_EQ(PasswordDerivationCount() - Before, 1);
}

TEST_F(UserRights, TheOperatorLogInEnablesTheObjectsOfTheUsersGroupOnly)
{
    Start();
    // Atomic because LogIn runs TestAccess on a pool thread, from which the events may fire.
    std::atomic<int> Valid{0}, Invalid{0};
    Manager->SetOnValidUser(TXLangEvent(nullptr, [&] { Valid.fetch_add(1); }));
    Manager->SetOnInvalidUser(TXLangEvent(nullptr, [&] { Invalid.fetch_add(1); }));

    EXPECT_TRUE(LogIn(QStringLiteral("anna"), QStringLiteral("annapw")));
    EXPECT_EQ(Manager->LastGroup(), QStringLiteral("ops"));
    // The two items of ops work on different properties: OpsButton enables its object, and
    // OpsGauge, with arVisible, shows it.
    EXPECT_TRUE(Enabled("Button1"));
    EXPECT_TRUE(Shown("Gauge1"));
    EXPECT_FALSE(Enabled("Admin1"));
    EXPECT_EQ(Valid.load(), 1);
    // The lamp may follow a little later than the log-in's result, so it is waited for, whereas
    // the governed objects have to be right as soon as LogIn returns.
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }));

    // A failed log-in also ends the one before it: everything anna had been given is taken back,
    // so a wrong password never leaves the previous operator's rights in force.
    EXPECT_FALSE(LogIn(QStringLiteral("anna"), QStringLiteral("wrong")));
    EXPECT_FALSE(Enabled("Button1"));
    EXPECT_FALSE(Shown("Gauge1"));
    EXPECT_FALSE(Enabled("Admin1"));
    EXPECT_EQ(Invalid.load(), 1);
    EXPECT_TRUE(WaitUntil([&] { return !LedOn(); }));

    // dave's row has blanks after his name: the log-in compares names as they stand.
    EXPECT_FALSE(LogIn(QStringLiteral("dave"), QStringLiteral("davepw")));
    EXPECT_TRUE(LogIn(QStringLiteral("bob"), QStringLiteral("bobpw")));
    EXPECT_TRUE(Enabled("Admin1"));
    // Rights do not add up from one operator to the next; bob gets what admin lists and nothing of
    // ops.
    EXPECT_FALSE(Enabled("Button1"));
    // The two admissions are anna's first log-in and bob's; dave's refusal in between must not
    // count.
    EXPECT_EQ(Valid.load(), 2);
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(UserRights, AScriptOnAPoolThreadLogsInAndTheControlsChangeOnTheUiThread)
{
    Start();
    // Adds a probe to the scheme and an access item for it to a group, found by its object name
    // (GroupOps) and not by its GroupName (ops). The item gets its reference before it gets its
    // parent, so the group never holds a half-made item. AccessResult keeps its default, which
    // governs Enabled, the change the probe records.
    auto Governed = [&](const char *Name, const char *Group) {
        auto *Probe = new TEnableProbe(Scheme);
        Probe->SetName(QLatin1String(Name));
        Probe->SetParent(Scheme);
        auto *Item = new TXUserAccess(Scheme);
        Item->SetName(QLatin1String(Name) + QStringLiteral("Access"));
        Item->SetRefObject(Probe);
        Item->SetParent(Find<TXUserGroup>(Group));
        return Probe;
    };
    TEnableProbe *Ours = Governed("OpsProbe", "GroupOps");
    TEnableProbe *Theirs = Governed("AdminProbe", "GroupAdmin");
    // Stays null until the event fires, so one value tells both that it fired and on which thread.
    std::atomic<QThread *> FiredOn{nullptr};
    Manager->SetOnValidUser(TXLangEvent(nullptr, [&] { FiredOn.store(QThread::currentThread()); }));
    auto *Script = new TXScript(Scheme);
    Script->SetName(QStringLiteral("Script1"));
    Script->SetParent(Scheme);
    // The reference under the script is what lets its code use the manager by its name,
    // UserMenager1.
    auto *Ref = new TXObjectRef(Scheme);
    Ref->SetRefObject(Manager);
    Ref->SetParent(Script);
    // Param1 carries the result of TestAccess out of the script, so the test can read it after the
    // run.
    Script->SetScriptCode(QStringLiteral("begin\n"
                                         "  UserMenager1.UserName := 'anna';\n"
                                         "  UserMenager1.UserPassword := 'annapw';\n"
                                         "  Script1.Param1 := UserMenager1.TestAccess;\n"
                                         "end."));
    // The script joined a project that was already loaded and running, so this step is called by
    // hand before the compile result is looked at.
    Script->IRAfterRun();
    ASSERT_FALSE(Script->CompileError()) << History(Errors).toStdString();
    QThread *ScriptThread = nullptr;
    // The pool thread logs in while this thread waits. The checks below expect the probes' changes
    // to be already made, and made on this very thread, so Wait has to serve the calls handed to
    // it; one that merely blocked would hold them up. ScriptThread needs no atomic, as it is read
    // only after Wait.
    TThreadPool::Default().Run([&] {
        ScriptThread = QThread::currentThread();
        Script->Run();
    }).Wait();
    EXPECT_NE(ScriptThread, QThread::currentThread());
    EXPECT_TRUE(VarToBool(Script->Param1()));
    EXPECT_TRUE(Ours->Enabled());
    EXPECT_FALSE(Theirs->Enabled());
    EXPECT_TRUE(Enabled("Button1"));
    EXPECT_TRUE(Shown("Gauge1"));
    EXPECT_FALSE(Enabled("Admin1"));
    // Only the firing is checked; the test does not fix the thread on which the event's handler
    // runs.
    EXPECT_NE(FiredOn.load(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }));
    // reset, then the user's group enabled again: every change on the UI thread
    EXPECT_EQ(Ours->Threads(), QList<QThread *>({QThread::currentThread(), QThread::currentThread()}));
    // The other group's probe saw the reset and nothing after it, hence one entry where the probe
    // in ops has two.
    EXPECT_EQ(Theirs->Threads(), QList<QThread *>({QThread::currentThread()}));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(UserRights, TheLaterOfTwoGroupsOfOneNameGovernsAndMissingTagsAreReported)
{
    Start(QStringLiteral("    object First: TXUserGroup\n"
                         "      GroupName = 'ops'\n"
                         "      object FirstPages: TXUserHtmlAccess\n        HtmlName = 'secret.html'\n      end\n"
                         "    end\n"
                         "    object Second: TXUserGroup\n"
                         "      GroupName = ' ops'\n"
                         "      object SecondPages: TXUserHtmlAccess\n        HtmlName = 'index.html'\n      end\n"
                         "    end\n"));
    // Blanks are trimmed on both sides: the group is stored as " ops" and asked for as "ops ".
    // Both groups then have the same name and the later one wins.
    EXPECT_EQ(Manager->FindGroupByName(QStringLiteral("ops ")), Find<TXUserGroup>("Second"));
    // The masks of the two groups are not merged. Only Second counts, so the page that First
    // allows is refused.
    EXPECT_EQ(Status(QStringLiteral("/secret.html"), QStringLiteral("anna:annapw")), 401);
    EXPECT_EQ(Status(QStringLiteral("/index.html"), QStringLiteral("anna:annapw")), 200);

    // Taking away the group tag alone is enough to refuse everyone: the next two calls give false,
    // the second one with credentials that were accepted just above.
    Manager->SetDBTagGroup(nullptr);
    EXPECT_FALSE(Manager->TestAccess());
    EXPECT_FALSE(Manager->HttpAccessTest(QStringLiteral("anna"), QStringLiteral("annapw")));
    EXPECT_TRUE(Reported(Errors, QStringLiteral("UserMenager1:UserMenager1 No Referange Query")));
}

TEST_F(UserRights, FiftyParallelRequestsOfFourUsersGetTheirOwnAnswers)
{
    Start();
    const QStringList Users{QStringLiteral("anna:annapw"), QStringLiteral("bob:bobpw"), QStringLiteral("carl:carlpw"),
                            QStringLiteral("dave:davepw")};
    QStringList Args{QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QStringLiteral("50")};
    // Each --next starts a new set of options, which gives every request its own -u. The users
    // take turns by i % 4, so neighbouring requests come from different users.
    for (int i = 0; i < 50; ++i)
        Args << QStringLiteral("-u") << Users[i % 4] << QStringLiteral("http://127.0.0.1:%1/status/%2").arg(Port).arg(i)
             << QStringLiteral("--next");
    // The last --next would open a request without an address.
    Args.removeLast();
    const CurlRun Run = RunCurl(Args, 120000);
    ASSERT_EQ(Run.ExitCode, 0);
    // Fifty requests among four users make 12 each with 2 left over. Those are numbers 48 and 49,
    // which go to anna and bob, so these two have 13 and the others 12. An answer with another
    // user's name would make two of the counts wrong.
    for (const char *User : {"anna", "bob", "carl", "dave"})
        EXPECT_EQ(Run.Output.count(QByteArray("status:") + User), 12 + (User[0] == 'a' || User[0] == 'b' ? 1 : 0)) << User;
    // Clones may outlive the last answer by a moment, so their number is awaited; one left over
    // would keep the wait from succeeding.
    EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0; }));
}

TEST(UserRightsMasks, FileMasksIgnoreCaseAndKnowSetsAndRanges)
{
    struct Case
    {
        const char *Mask, *File;
        bool Match;
    };
    // In "*a*b.html" against "xxaxxab.HTML" the first star takes "xx" and the second "xxa", so a
    // star must be able to take in a letter that the mask also names. "xxbxxa.html" fails because
    // no b stands before the dot. A question mark is exactly one character, which rules out
    // "page10.htm", "[!a]" takes any character but a, and a bracket that is never closed stands
    // for itself.
    for (const Case &C : {Case{"*.html", "Index.HTML", true}, Case{"page?.htm", "page1.htm", true},
                          Case{"page?.htm", "page10.htm", false}, Case{"[a-c]*.htm", "b.htm", true},
                          Case{"[a-c]*.htm", "d.htm", false}, Case{"index*.html", "index.htm", false},
                          Case{"*", "anything.txt", true}, Case{"[!a]*.htm", "a.htm", false},
                          Case{"[!a]*.htm", "b.htm", true}, Case{"*a*b.html", "xxaxxab.HTML", true},
                          Case{"*a*b.html", "xxbxxa.html", false}, Case{"a[.htm", "a[.htm", true}})
        EXPECT_EQ(FileMaskMatches(QLatin1String(C.Mask), QLatin1String(C.File)), C.Match) << C.Mask << " " << C.File;
}

TEST_F(UserRights, DesignAnswersPickersAndReferencesClearedWhenTheirObjectsGo)
{
    Start();
    auto *Ops = Find<TXUserGroup>("GroupOps");
    auto *Button = Find<TXUserAccess>("OpsButton");
    auto *Gauge = Find<TXUserAccess>("OpsGauge");
    auto *Api = Find<TXHttpApiAccess>("OpsStatus");
    auto *Pages = Find<TXUserHtmlAccess>("Pages");
    ASSERT_TRUE(Ops && Button && Gauge && Api && Pages);
    EXPECT_EQ(Ops->CaptionLabel()->Text(), QStringLiteral("GroupOps \"ops\""));
    // The word after the object's name follows AccessResult: Enable for the default, Visible for
    // the gauge's arVisible.
    EXPECT_EQ(Button->IDGetShortInfo(), QStringLiteral("OpsButton ~> Button1.Enable Change "));
    EXPECT_EQ(Gauge->IDGetShortInfo(), QStringLiteral("OpsGauge ~> Gauge1.Visible Change "));
    EXPECT_EQ(Pages->IDGetShortInfo(), QStringLiteral("Pages ~> index*.html  Access "));
    EXPECT_EQ(Api->IDGetShortInfo(), QStringLiteral("OpsStatus ~> Status"));

    TFakeDesignerServices Services;
    auto *Tag = Find<TXDbTag>("TagUser");
    // This local name hides the fixture's Status method for the rest of the test.
    auto *Status = Find<TXHTTPApiMethod>("Status");
    // The answers are handed out in order, one for each request, so the three clicks below have to
    // keep this sequence: the tag, the value, then the method.
    QList<TFmxObject *> Answers{Tag, Find<TXValue>("Admin1"), Status};
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{Answers.takeFirst()}}; };
    // Cleared first, so that the reference found afterwards can only come from the picker.
    Manager->SetDBTagPassword(nullptr);
    EXPECT_TRUE(Manager->IDClickPropertyButton(QStringLiteral("DBTagPassword")));
    // DBTagUser and DBTagPassword now refer to the same tag, which the notification further down
    // makes use of.
    EXPECT_EQ(Manager->DBTagPassword(), Tag);
    EXPECT_TRUE(Button->IDClickPropertyButton(QStringLiteral("RefObject")));
    EXPECT_EQ(Button->RefObject(), Find<TXValue>("Admin1"));
    EXPECT_TRUE(Api->IDClickPropertyButton(QStringLiteral("RefObject")));
    ASSERT_EQ(Services.ObjectLists.Requests.size(), 3);
    EXPECT_EQ(Services.ObjectLists.Requests[0].Caption, " Select: DBTag ");
    EXPECT_EQ(Services.ObjectLists.Requests[0].ClasesFilter, "TXDbTag");
    EXPECT_EQ(Services.ObjectLists.Requests[1].Caption, " Select: Object Access ");
    EXPECT_EQ(Services.ObjectLists.Requests[2].ClasesFilter, "TXHTTPApiMethod");
    // UserName has no picker, so the click is reported as not handled. The list of answers is
    // empty by now and could not serve a fourth request.
    EXPECT_FALSE(Manager->IDClickPropertyButton(QStringLiteral("UserName")));

    // The notice is sent by hand and the method itself stays alive, so only the item's reaction is
    // tested: it drops its reference, and its short text shows a question mark.
    Api->IDDoNotification(Status, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(Api->RefObject(), nullptr);
    EXPECT_EQ(Api->IDGetShortInfo(), QStringLiteral("OpsStatus ~> ?"));
    // One notice has to clear every property that refers to the tag, and here two of them do.
    // Stopping at the first would leave the other pointing to an object about to be deleted.
    Manager->IDDoNotification(Tag, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(Manager->DBTagUser(), nullptr);
    EXPECT_EQ(Manager->DBTagPassword(), nullptr);

    // The user password is a run-time value: never written, still read from an older file.
    Manager->SetUserPassword(QStringLiteral("typed"));
    EXPECT_FALSE(ObjectToDfmText(Manager).contains(QStringLiteral("typed")));
    std::unique_ptr<TComponent> Older(ComponentFromText(QStringLiteral("object UserMenager9: TXUserMenager\n"
                                                                       "  UserName = 'op'\n"
                                                                       "  UserPassword = 'old'\n"
                                                                       "end\n")));
    // Only a view of the object; Older owns it and deletes it at the end of the test.
    auto *Read = qobject_cast<TXUserMenager *>(Older.get());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->UserName(), QStringLiteral("op"));
    // The manager and its groups are hidden for the run.
    EXPECT_FALSE(Manager->Visible());
    EXPECT_FALSE(Ops->Visible());
}
