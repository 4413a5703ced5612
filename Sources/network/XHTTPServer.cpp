/*
 * Serves a project's web pages, downloads and script-backed API methods over HTTP. FHttp hands
 * each request to HandleRequest, which copies the settings, checks the log-in and then takes the
 * index, file or API road; each road fills the reply, and an API call runs in its own clone of the
 * method object. FLock guards the setting texts, the manager pointer and the record of the last
 * request. FStopLock and FStopped guard the stop flag, which lets a close or the destructor wake
 * requests that sit in the API delay. IRConnect must clear that flag before it starts listening,
 * and IRClose raises it before it stops the clones and the listener.
 */
#include "XHTTPServer.h"
#include "StopWaits.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Environment.h"
#include "Exception.h"
#include "LabelBase.h"
#include "MethodClone.h"
#include "PasswordCheck.h"
#include "PopUpMenuForm.h"
#include "ProjectPassword.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "WebAccess.h"
#include "XAlarm.h"
#include "XHTTPApiMethod.h"
#include "XLedP.h"
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

constexpr TAlphaColor ServerGold = 0xFFBCA919;
constexpr TAlphaColor DodgerBlue = 0xFF1E90FF;

// Page content types, by the first text of the table found anywhere in the upper-cased path.
QByteArray PageContentType(const QString &UpperPath)
{
    // The order decides when a path holds several of these texts: "/PIC.PNG.TXT" meets ".PNG"
    // first and gives image/png. A new entry must be in upper case, because the path is already
    // upper-cased.
    static const std::pair<const char *, const char *> Table[] = {
        {".GIF", "image/gif"},   {".JPG", "image/jpg"},  {".JPEG", "image/jpeg"}, {".BMP", "image/bmp"},
        {".PNG", "image/png"},   {".HTML", "text/html"}, {".HTM", "text/html"},   {".PHP", "text/html"},
        {".CSS", "text/html"},   {".TXT", "text/html"},  {".XML", "text/html"},   {".JS", "text/html"},
    };
    for (const auto &[Text, Type] : Table)
        if (UpperPath.contains(QLatin1String(Text)))
            return Type;
    return "application/octet-stream";
}

// The file Relative names inside Folder, links resolved; empty when it is missing, no file, or
// lies outside the folder.
QString FileInside(const QString &Folder, const QString &Relative)
{
    // canonicalFilePath gives an empty text for a folder that does not exist, so a missing folder
    // refuses every file.
    const QString Root = QFileInfo(Folder).canonicalFilePath();
    if (Root.isEmpty())
        return {};
    const QFileInfo File(QDir(Folder).filePath(Relative));
    const QString Canonical = File.canonicalFilePath();
    // The check runs on the resolved path, so "..", "." and links are gone before the comparison.
    // The added slash matters: with the root "/p/Html", a bare prefix test would also accept
    // "/p/Html2/a.txt".
    if (Canonical.isEmpty() || !File.isFile() || !Canonical.startsWith(Root + QLatin1Char('/')))
        return {};
    return Canonical;
}

// The project's own files are never served, though the page folder may be the project folder.
bool IsProjectFile(const QString &Path)
{
    // The callers pass the path that FileInside resolved, so a link with another name is judged by
    // the file it leads to. Case is ignored: "Plant.XPRJ" is a project file too.
    return Path.endsWith(QLatin1String(".xPrj"), Qt::CaseInsensitive)
           || Path.endsWith(QLatin1String(".xObj"), Qt::CaseInsensitive);
}

QString LastComponent(const QString &Path)
{
    // Both kinds of slash count as separators, so "a\b/c.html" gives "c.html". Without a separator
    // lastIndexOf is -1 and mid(0) returns the whole text.
    QString P = Path;
    P.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return P.mid(P.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The settings one request works with, copied at its start, so that a setter called meanwhile
// cannot give the log-in check and the later access test different values. Manager is null when no
// component is set or the one set does not implement IXWebAccess.
struct TXHTTPServer::TSettings
{
    QString HTMLFolder;
    QString DownloadFolder;
    TXAutorizationType Type = TXAutorizationType::atNone;
    QString DefaultUserName;
    QString DefaultPassword;
    IXWebAccess *Manager = nullptr;
};

TXHTTPServer::TXHTTPServer(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this)),
      FHttp([this](const THttpRequest &Request, THttpResponse &Reply, const TTcpConnectionPtr &Connection) {
          HandleRequest(Request, Reply, Connection);
      })
{
    SetTabStop(false);
    SetHitTest(true);
    SetClipChildren(true);
    SetXRadius(8);
    SetYRadius(8);
    SetSize(400, 200);
    Fill()->SetLinearGradient(0xFFF5F5F5, ServerGold, 1, 1, 0, 1, 0, 0);
    CaptionLabel()->SetVisible(true);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FHttp.SetServerSoftware(Realm);
    FHttp.OnError = [this](const QString &Text) { DoError(Text); };
    FHttp.OnAdmit = [this](const THttpRequest &Request) { return AdmitLogIn(Request); };
    ShowAuthorizationProperties();
    FDsignImplObject->IDClearNeedRebuildProperty();
}

// The stop flag goes up before FHttp.Stop, so a request waiting out the API delay returns at once
// instead of holding its thread for the full time.
TXHTTPServer::~TXHTTPServer()
{
    {
        std::lock_guard Guard(FStopLock);
        // Set under FStopLock although it is a single flag: otherwise a request could test it,
        // find it false and begin to wait just after notify_all, and so miss the wake-up.
        FStopping = true;
    }
    FStopped.notify_all();
    FHttp.Stop();
    delete FDsignImplObject;
}

void TXHTTPServer::SetName(const QString &NewName)
{
    // The caption is read back from Name() after the base class has taken the new name, so it
    // shows the name really held.
    TXBaseTagContiner::SetName(NewName);
    CaptionLabel()->SetText(Name());
}

QString TXHTTPServer::HTMLFolder() const
{
    std::lock_guard Guard(FLock);
    return FHTMLFolder;
}

// The settings' texts are swapped in under the lock and the replaced text is let go after it, by
// the setter's own copy: a connection thread may still hold a share of it.
void TXHTTPServer::SetHTMLFolder(const QString &Value)
{
    // Old must be declared before Guard. Locals are destroyed in reverse order, so the lock is
    // released first and the replaced text is freed outside it. The other text setters rely on the
    // same order.
    QString Old = Value;
    std::lock_guard Guard(FLock);
    FHTMLFolder.swap(Old);
}

QString TXHTTPServer::DownloadFolder() const
{
    std::lock_guard Guard(FLock);
    return FDownloadFolder;
}

void TXHTTPServer::SetDownloadFolder(const QString &Value)
{
    QString Old = Value;
    std::lock_guard Guard(FLock);
    FDownloadFolder.swap(Old);
}

void TXHTTPServer::SetAutorizationType(TXAutorizationType Value)
{
    FAutorizationType.store(Value);
    ShowAuthorizationProperties();
}

// Keeps the property grid in step with the log-in type: atDefaultUser shows the default name and
// password, atUserMenager shows only the manager, and atNone hides all three.
void TXHTTPServer::ShowAuthorizationProperties()
{
    const TXAutorizationType Type = AutorizationType();
    const auto Show = [this](const char *Name, bool Visible) {
        if (Visible)
            FDsignImplObject->SetVisiblePeProperty(QLatin1String(Name));
        else
            FDsignImplObject->SetInvisiblePeProperty(QLatin1String(Name));
    };
    Show("DefaultUserName", Type == TXAutorizationType::atDefaultUser);
    Show("DefaultPassword", Type == TXAutorizationType::atDefaultUser);
    Show("UserMenager", Type == TXAutorizationType::atUserMenager);
}

QString TXHTTPServer::DefaultUserName() const
{
    std::lock_guard Guard(FLock);
    return FDefaultUserName;
}

void TXHTTPServer::SetDefaultUserName(const QString &Value)
{
    QString Old = Value;
    std::lock_guard Guard(FLock);
    FDefaultUserName.swap(Old);
}

QString TXHTTPServer::DefaultPassword() const
{
    std::lock_guard Guard(FLock);
    return FDefaultPassword;
}

// Stores a hash, not the plain text. An empty value and a text already recognised as a hash are
// kept as they are, so a value read from DefaultPassword can be written back without being hashed
// a second time.
void TXHTTPServer::SetDefaultPassword(const QString &Value)
{
    // Derived outside the lock: a request must not wait for it.
    QString Stored = Value.isEmpty() || IsRecognisedPasswordHash(Value) ? Value : HashPassword(Value);
    std::lock_guard Guard(FLock);
    FDefaultPassword.swap(Stored);
}

TComponent *TXHTTPServer::UserMenager() const
{
    std::lock_guard Guard(FLock);
    return FUserMenager.data();
}

// Writing the same component again changes nothing, which keeps the free notification registered
// once. Only the pointer change is done under the lock; the notification calls stay outside it, so
// connection threads never wait for them.
void TXHTTPServer::SetUserMenager(TComponent *Value)
{
    TComponent *Old = UserMenager();
    if (Old == Value)
        return;
    if (Old)
        RemoveFreeNotification(Old);
    {
        std::lock_guard Guard(FLock);
        FUserMenager = Value;
    }
    if (Value)
        FreeNotification(Value);
}

TXHTTPServer::TSettings TXHTTPServer::Settings() const
{
    TSettings S;
    std::lock_guard Guard(FLock);
    S.HTMLFolder = FHTMLFolder;
    S.DownloadFolder = FDownloadFolder;
    S.Type = FAutorizationType.load();
    S.DefaultUserName = FDefaultUserName;
    S.DefaultPassword = FDefaultPassword;
    // The cast gives null for an unset manager as well as for a component of another kind. The
    // access tests check for null first and refuse, so atUserMenager without a usable manager lets
    // nobody in.
    S.Manager = dynamic_cast<IXWebAccess *>(FUserMenager.data());
    return S;
}

// This getter and the three after it lock separately, while HandleRequest replaces all four values
// under one lock. Two reads in a row can therefore belong to two different requests.
QVariant TXHTTPServer::HttpMethod() const
{
    std::lock_guard Guard(FLock);
    return FLastCommand;
}

QVariant TXHTTPServer::ApiMethod() const
{
    std::lock_guard Guard(FLock);
    return FLastApiMethod;
}

QVariant TXHTTPServer::ApiCommand() const
{
    std::lock_guard Guard(FLock);
    return FLastApiCommand;
}

QVariant TXHTTPServer::LastParams() const
{
    std::lock_guard Guard(FLock);
    return FLastParams;
}

void TXHTTPServer::Browser()
{
    const QString Address = QStringLiteral("http://127.0.0.1:%1").arg(ServerPort());
    // The shell call runs on a pool task so that the caller does not wait for the browser to open.
    // The address is captured by value and does not depend on the server object.
    TThreadPool::Default().Run([Address] { ShellOpenFile(Address); });
}

// --- the request road ------------------------------------------------------------------------------

bool TXHTTPServer::DefaultUserPasses(const THttpRequest &Request, const TSettings &S) const
{
    return Request.UserName == S.DefaultUserName && CheckPassword(Request.Password, S.DefaultPassword);
}

// Gives no time for a request without credentials, for the icon or when no log-in is needed;
// otherwise the guard decides by the peer's IP. These conditions match those under which
// HandleRequest reports a pass or a failure to the same guard, so keep the two together.
std::optional<std::chrono::steady_clock::time_point> TXHTTPServer::AdmitLogIn(const THttpRequest &Request)
{
    // Only a request whose credentials will be checked can be a guess.
    if (!Request.AuthExists || Request.Path == u"/favicon.ico" || AutorizationType() == TXAutorizationType::atNone)
        return std::nullopt;
    return FLoginGuard.Admit(Request.PeerIP);
}

void TXHTTPServer::LogInFailed(const THttpRequest &Request)
{
    const TLoginGuard::TFailure Failure = FLoginGuard.Failed(Request.PeerIP);
    // Failures that bring no delay yet are counted by the guard but not reported.
    if (Failure.Delay.count() == 0)
        return;
    // The user name comes from the peer: a short printable piece of it, and never the password.
    QString User = Request.UserName.left(64);
    // A line break or other control character becomes a dot, so a sent name cannot split the
    // report into several lines: "bob", a line feed and "root" reads "bob.root".
    for (QChar &C : User)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            C = QLatin1Char('.');
    DoOutsideError(QStringLiteral("Log-in"), QStringLiteral("Log-in Refused IP:%1 User:%2 (%3 In A Row): Next Check In %4 ms")
                                                 .arg(Request.PeerIP, User)
                                                 .arg(Failure.Failures)
                                                 .arg(Failure.Delay.count()));
}

bool TXHTTPServer::Authenticated(const THttpRequest &Request, const TSettings &S) const
{
    // A type outside the three cases falls through to the final false and is refused.
    switch (S.Type) {
    case TXAutorizationType::atNone:
        return true;
    case TXAutorizationType::atDefaultUser:
        return DefaultUserPasses(Request, S);
    case TXAutorizationType::atUserMenager:
        return S.Manager && S.Manager->HttpAccessTest(Request.UserName, Request.Password);
    }
    return false;
}

// Returns true when the page may be sent. On a refusal it has already written the 401 reply, so
// the caller only has to return. FileName is the last path component, and the manager tests that
// name, not the folder. With atNone nothing is tested.
bool TXHTTPServer::PageAllowed(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S,
                               const QString &FileName) const
{
    bool Allowed = true;
    if (S.Type == TXAutorizationType::atDefaultUser)
        Allowed = DefaultUserPasses(Request, S);
    else if (S.Type == TXAutorizationType::atUserMenager)
        Allowed = S.Manager && S.Manager->HtmlAccessTest(FileName, Request.UserName, Request.Password);
    if (!Allowed) {
        Reply.Status = 401;
        // The user name and the file name both come from the request, so they are escaped before
        // they go into the HTML text; otherwise the browser would read them as markup.
        Reply.SetText(QStringLiteral("<b> User: ") + Request.UserName.toHtmlEscaped() + QStringLiteral("</b> Need Access To:   \"<del>")
                      + FileName.toHtmlEscaped() + QStringLiteral("</del>\""));
    }
    return Allowed;
}

void TXHTTPServer::HandleRequest(const THttpRequest &Request, THttpResponse &Reply, const TTcpConnectionPtr &Connection)
{
    // The icon is left out before anything is recorded, so a browser's automatic request for it
    // does not replace the last command and parameters.
    if (Request.Path == u"/favicon.ico")
        return;
    Reply.Headers.emplaceBack("Access-Control-Allow-Origin", "*");
    QString Method, Command;
    // "/Read/Tank1" gives the method "Read" and the command "Tank1". For "/Read" the command is
    // empty, since value() returns an empty item past the end, and segments after the second are
    // ignored.
    if (Request.RawPath.startsWith('/')) {
        const QList<QByteArray> Segments = Request.RawPath.mid(1).split('/');
        Method = QString::fromUtf8(Segments.value(0));
        Command = QString::fromUtf8(Segments.value(1));
    }
    {
        // Recorded before the log-in check, so a refused request shows up here too. With requests
        // in parallel the last one to arrive wins, which is why ApiRoad gets its own Method and
        // Command as arguments.
        std::lock_guard Guard(FLock);
        FLastCommand = QString::fromLatin1(Request.Command);
        FLastApiMethod = Method;
        FLastApiCommand = Command;
        FLastParams.clear();
        for (const QString &Line : Request.Params)
            FLastParams += Line + QLatin1Char('\n');
    }
    const TSettings S = Settings();
    // Only a request that brought credentials, under a type that looks at them, counts for the
    // login guard. A browser's first request usually has none; it gets the realm back and is not
    // taken for a failed guess.
    const bool Checked = Request.AuthExists && S.Type != TXAutorizationType::atNone;
    if (!Authenticated(Request, S)) {
        if (Checked)
            LogInFailed(Request);
        Reply.AuthRealm = Realm;
        return;
    }
    if (Checked)
        FLoginGuard.Passed(Request.PeerIP);
    // Files lie under the project folder: before a project file gave one, there are none.
    const bool Index = Request.Path.isEmpty() || Request.Path == u"/";
    // A dot anywhere in the path makes it a file: "/Read/Tank1" goes to the API road, while
    // "/Read/Tank1.txt" never reaches it. Without a project folder the index and files answer 405,
    // but API methods still work.
    const bool File = !Index && Request.Path.contains(QLatin1Char('.'));
    if ((Index || File) && ProjectFolder().isEmpty())
        Reply.Status = 405;
    else if (Index)
        IndexRoad(Request, Reply, S);
    else if (File)
        FileRoad(Request, Reply, S);
    else
        ApiRoad(Request, Reply, Connection, S, Method, Command);
}

// A missing index page answers 405 before the access test runs. Other commands than GET pass
// through the same test but get no file.
void TXHTTPServer::IndexRoad(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S)
{
    const QString Index = ExpandProjectPath(QStringLiteral("@") + AddTrailingBackslash(S.HTMLFolder) + QStringLiteral("index.html"));
    if (!QFileInfo(Index).isFile()) {
        Reply.Status = 405;
        return;
    }
    // "/" is the index page and passes the page test like "/index.html".
    if (!PageAllowed(Request, Reply, S, QStringLiteral("index.html")))
        return;
    if (Request.Command != "GET")
        return;
    Reply.FileName = Index;
    Reply.ContentType = "text/html";
    Reply.CharSet = "\"UTF-8\"";
}

void TXHTTPServer::FileRoad(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S)
{
    // The download folder is looked for in upper case anywhere in the path: with "Download",
    // "/download/a.pdf" takes the download part below. An empty download folder sends every
    // request to the page part.
    const QString Upper = Request.Path.toUpper();
    const QString Download = S.DownloadFolder.toUpper();
    const QString Relative = TrimSlashes(Request.Path);
    if (Download.isEmpty() || !Upper.contains(Download)) {
        const QString Folder = ExpandProjectPath(QStringLiteral("@") + AddTrailingBackslash(S.HTMLFolder));
        const QString File = FileInside(Folder, Relative);
        if (File.isEmpty() || IsProjectFile(File)) {
            Reply.Status = 405;
            return;
        }
        // Every page runs the page test, ".htm" as well as ".html". Another file is open to every
        // user who passed the log-in, unless a page mask names its type ("*.json", "data.json"):
        // then only the groups whose masks match it get it.
        const QString Name = LastComponent(File);
        const bool Page = Upper.contains(QLatin1String(".HTM"));
        const bool Governed = Page || (S.Type == TXAutorizationType::atUserMenager && S.Manager && S.Manager->GovernsFileType(Name));
        if (Governed && !PageAllowed(Request, Reply, S, Name))
            return;
        Reply.FileName = File;
        Reply.ContentType = PageContentType(Upper);
        Reply.Status = 200;
        return;
    }
    // Here the access test comes before the file is looked up, so a refused user gets the same
    // answer whether or not the file exists.
    if (!PageAllowed(Request, Reply, S, LastComponent(Relative)))
        return;
    const QString Folder = ExpandProjectPath(QStringLiteral("@") + S.DownloadFolder);
    // The request path still contains the download folder itself, so it is joined to the project
    // path first and then made relative to that folder: "Download/a.pdf" becomes "a.pdf". A path
    // that climbs out begins with ".." at this point and is refused by FileInside.
    const QString Candidate = QDir(ExpandProjectPath(QStringLiteral("@"))).filePath(Relative);
    const QString File = FileInside(Folder, QDir(Folder).relativeFilePath(Candidate));
    if (File.isEmpty() || IsProjectFile(File)) {
        Reply.Status = 405;
        return;
    }
    // One database serves all requests. MatchExtension judges by the file name alone, so the file
    // is not opened to find its type.
    static const QMimeDatabase Types;
    Reply.FileName = File;
    Reply.AttachmentName = LastComponent(File);
    Reply.ContentType = Types.mimeTypeForFile(File, QMimeDatabase::MatchExtension).name().toUtf8();
}

void TXHTTPServer::ApiRoad(const THttpRequest &Request, THttpResponse &Reply, const TTcpConnectionPtr &Connection,
                           const TSettings &S, const QString &Method, const QString &Command)
{
    // An empty method, as in "//", returns without touching the reply; so does a method that no
    // child answers to.
    if (Method.isEmpty())
        return;
    // The methods and their texts belong to the UI thread: one synchronous call finds the first
    // that answers and reads it, shared by the requests for that method that wait for it.
    const QString Wanted = Method.trimmed().toUpper();
    // The key is trimmed and upper-cased, so "read" and "Read" share one capture. The shared
    // pointer keeps the template and the name alive for this request until its clone has been
    // built and run.
    const std::shared_ptr<const TApiCapture> Found = FApiCaptures.Get(Wanted, this, [&] {
        TApiCapture Result;
        // When two children carry the same method name, the first in the child list answers and
        // the other is not reached.
        for (TFmxObject *Child : ChildList())
            if (auto *Api = qobject_cast<TXHTTPApiMethod *>(Child); Api && Api->APIMethod().trimmed().toUpper() == Wanted) {
                Result.Name = Api->APIMethod().trimmed();
                Result.Template = TMethodClone::Capture(Api);
                break;
            }
        return Result;
    });
    if (!Found->Template)
        return;
    const TMethodClone::TTemplate &Template = *Found->Template;
    // The access test uses the name as the project spells it, not as the URL does, so "/READ" and
    // "/read" meet the same rule.
    const QString &Name = Found->Name;
    bool Allowed = true;
    if (S.Type == TXAutorizationType::atDefaultUser)
        Allowed = DefaultUserPasses(Request, S);
    else if (S.Type == TXAutorizationType::atUserMenager)
        Allowed = S.Manager && S.Manager->ApiAccessTest(Name, Request.UserName, Request.Password);
    if (!Allowed) {
        Reply.Status = 401;
        Reply.SetText(QStringLiteral("<b> User: ") + Request.UserName.toHtmlEscaped() + QStringLiteral(" </b> Need Access to  API: \"<del> ")
                      + Name.toHtmlEscaped() + QStringLiteral(" Method."));
        return;
    }
    // The delay comes after the access test, so a refused request does not wait. wait_for returns
    // true only when the server is stopping, even if that happened before the wait began, and then
    // no clone is started.
    if (const uint Wait = Delay()) {
        std::unique_lock Lock(FStopLock);
        if (FStopped.wait_for(Lock, std::chrono::milliseconds(Wait), [this] { return FStopping; }))
            return;
    }
    // The number of clones alive now. TCount lowers it on every way out, exceptions included, and
    // because it is declared before Clone it does so only after the clone is destroyed.
    FLiveClones.fetch_add(1);
    struct TCount
    {
        std::atomic<int> &Count;
        ~TCount() { Count.fetch_sub(1); }
    } Count{FLiveClones};
    const std::unique_ptr<TMethodClone> Clone = TXHTTPApiMethod::CloneApiMethod(Template);
    // Must stay below Clone: the entry is then removed before the clone is freed, so StopAll in
    // IRClose finds no pointer to a clone already gone.
    const TLiveClones::TEntry Live(FRunningClones, Clone.get());
    FCloneNo.fetch_add(1);
    auto *Api = Clone->RootAs<TXHTTPApiMethod>();
    // The clone gets the addresses of the caller's request and reply, which are good only during
    // this call. It is destroyed when this method returns, so it must not be handed on to anything
    // that lives longer.
    Api->SetRequest(&Request, &Reply, Connection, Command);
    Api->RunCloneApiMethod();
}

// --- design and run phases -------------------------------------------------------------------------

TXClassTypes TXHTTPServer::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctServer, TXClassType::ctProtokol};
}

TPelmarkTypes TXHTTPServer::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList};
    // Depends on the current state, so the answer changes when the server is collapsed or
    // expanded.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

QString TXHTTPServer::IDGetShortInfo()
{
    // For example "8080 : Html".
    return QString::number(ServerPort()) + QStringLiteral(" : ") + HTMLFolder();
}

// Gives the starting values through the setters, so the property grid follows the log-in type, and
// replaces the constructor's gold gradient with a blue one.
void TXHTTPServer::IDDoAfterNew()
{
    SetHTMLFolder(QStringLiteral("Html"));
    SetDownloadFolder(QStringLiteral("Download"));
    SetAutorizationType(TXAutorizationType::atNone);
    Fill()->SetLinearGradient(0xFFF5F5F5, DodgerBlue, 1, 1, 0, 1, 0, 0);
}

void TXHTTPServer::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXHTTPServer::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

// True means the button was handled, even if no designer is present or nothing was picked; the
// manager then stays as it was. Other property names return false.
bool TXHTTPServer::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"UserMenager")
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TObjectListRequest Request;
        Request.Caption = QStringLiteral(" Select: UserManager ");
        Request.BaseFMXObject = PickerScheme(this);
        Request.ClasesFilter = QStringLiteral("TXUserMenager");
        TComponent *Current = UserMenager();
        Request.DefaultObjectName = Current ? Current->Name() : QString();
        if (Request.BaseFMXObject)
            if (const std::optional<TObjectListResult> Result = Services->ObjectList(Request))
                if (TComponent *Picked = qobject_cast<TComponent *>(Result->Object()))
                    SetUserMenager(Picked);
    }
    return true;
}

void TXHTTPServer::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

// The tests are independent, not a chain, because one alarm can serve as both AlarmError and
// AlarmInfo and both must be cleared before it is deleted.
void TXHTTPServer::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
    if (CurrObject == UserMenager())
        SetUserMenager(nullptr);
}

void TXHTTPServer::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept. The cast gives null for an object of another kind, so the
    // property then stays empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXHTTPServer::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

// The stop flag and the clone list are reset before Start, because requests can arrive on other
// threads as soon as the port listens. With the flag still up from an earlier close, every delayed
// API call would return unanswered.
void TXHTTPServer::IRConnect()
{
    {
        std::lock_guard Guard(FStopLock);
        FStopping = false;
    }
    FRunningClones.Reset();
    try {
        FHttp.Start(quint16(ServerPort()));
    } catch (const Exception &E) {
        // When the port cannot be opened the error is reported and the method ends, so the active
        // state is not set.
        DoError(E.Message());
        return;
    }
    DoState(true);
    DoInfo(Name() + QStringLiteral(": Active Port:") + QString::number(FHttp.Port()));
    if (TComponent *Manager = UserMenager())
        DoInfo(Name() + QStringLiteral(": UserMenager is :") + Manager->Name());
    else
        DoInfo(Name() + QStringLiteral(": No UserMenager For Autorization"));
}

// The order matters: waiting requests are woken first, then running clones are told to stop, and
// only then is the listener ended, so that its connection threads are not held by a delay or a
// script.
void TXHTTPServer::IRClose()
{
    {
        std::lock_guard Guard(FStopLock);
        FStopping = true;
    }
    FStopped.notify_all();
    // The copies of the API methods run scripts of their own, which only the server reaches.
    FRunningClones.StopAll();
    // BeginStop returning false means there is nothing to wait for. Otherwise AwaitStop gets
    // StopDone as its test and EndStop as the closing step.
    if (FHttp.BeginStop())
        AwaitStop(this, {[this] { return FHttp.StopDone(); }, {}, [this] { FHttp.EndStop(); }});
}

void TXHTTPServer::AfterPaint()
{
    // The base class paints first so that the in and out markers, drawn only while designing, lie
    // on top.
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
