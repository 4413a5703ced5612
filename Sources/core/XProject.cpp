#include "XProject.h"
#include "AtomicFile.h"
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Form.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "ObjectText.h"
#include "ProgramMode.h"
#include "RunWindowGeometry.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "XScene.h"
#include "XScheme.h"
#include "GuardedPtr.h"
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <mutex>

namespace {

std::mutex g_dialogsLock;
TProjectDialogs g_dialogs;

// "@" paths are relative to the folder of the project file read or written last.
void SetProjectFolderOf(const QString &ProjectFile)
{
    SetProjectFolder(QFileInfo(ProjectFile).absolutePath() + QLatin1Char('/'));
}

bool IsDesigner()
{
    return ProgramMode() == TProgramMode::pmDesigner;
}

// How many lines the value that starts on line Index takes: a list "( ... )", binary data
// "{ ... }", a collection "< ... >" (with nested collections) or a string continued with "+".
int ValueLineCount(const TStringList *Lines, int Index)
{
    const QString First = Lines->Get(Index);
    const QString Value = First.mid(First.indexOf(QLatin1Char('=')) + 1).trimmed();
    auto Closes = [](const QString &T, QChar Open, QChar Close) { return T.startsWith(Open) && T.endsWith(Close); };
    int End = Index;
    if (Value == QLatin1String("(") || (Value.startsWith(QLatin1Char('(')) && !Closes(Value, QLatin1Char('('), QLatin1Char(')')))) {
        while (End + 1 < Lines->Count() && !Lines->Get(End).trimmed().endsWith(QLatin1Char(')')))
            ++End;
    } else if (Value.startsWith(QLatin1Char('{')) && !Value.endsWith(QLatin1Char('}'))) {
        while (End + 1 < Lines->Count() && !Lines->Get(End).trimmed().endsWith(QLatin1Char('}')))
            ++End;
    } else if (Value.startsWith(QLatin1Char('<')) && !Value.endsWith(QLatin1Char('>'))) {
        int Depth = 1;
        while (End + 1 < Lines->Count() && Depth > 0) {
            const QString T = Lines->Get(++End).trimmed();
            if (T.endsWith(QLatin1Char('<')))
                ++Depth;
            if (T.endsWith(QLatin1Char('>')))
                --Depth;
        }
    } else {
        while (End + 1 < Lines->Count() && Lines->Get(End).trimmed().endsWith(QLatin1Char('+')))
            ++End;
    }
    return End - Index + 1;
}

QString ReadTextFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, File.errorString()));
    QString Text = QString::fromUtf8(File.readAll());
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Text;
}

} // namespace

void SetProjectDialogs(TProjectDialogs Value)
{
    std::lock_guard guard(g_dialogsLock);
    g_dialogs = std::move(Value);
}

TProjectDialogs ProjectDialogs()
{
    std::lock_guard guard(g_dialogsLock);
    return g_dialogs;
}

TXProject::TXProject(TComponent *AOwner) : TControl(AOwner), FActiveFileName(DefaultProjectFileName())
{
    SetVisible(false);
    FMainScene = new TXScene(AOwner);
    FMainScene->SetMainProject(this);
}

TXScene *TXProject::MainScene() const
{
    return FMainScene;
}

TXProject::~TXProject()
{
    if (FMainScene && FMainScene->MainProject() == this)
        FMainScene->SetMainProject(nullptr);
}

TXScheme *TXProject::ReadScheme(const QString &Text, QString &ErrorText, bool Designing)
{
    TComponent *Root = DfmTextToObject(Text, ErrorText, Designing);
    if (!Root)
        return nullptr;
    if (auto *Scheme = qobject_cast<TXScheme *>(Root))
        return Scheme;
    ErrorText = QStringLiteral("The project text holds a %1, not a scheme.").arg(QString::fromLatin1(Root->metaObject()->className()));
    delete Root;
    return nullptr;
}

bool TXProject::RepairProjectText(TStringList *Lines, QObject *Sender, bool Verbose)
{
    bool Deleted = false;
    // Each pass reads the whole text, and one that deleted nothing leaves the text as the next
    // pass would read it: the repair ends there, so a text that cannot load fails after a read
    // or two instead of one read per line.
    bool DeletedInPass = true;
    for (int Pass = 0; Pass < Lines->Count() && DeletedInPass; ++Pass) {
        DeletedInPass = false;
        QString Error;
        if (TXScheme *Scheme = ReadScheme(Lines->Text(), Error, false)) {
            delete Scheme;
            break;
        }
        const QString Where = TextBetween(Error, QStringLiteral("reading"), QStringLiteral(":")).trimmed();
        const int Dot = Where.indexOf(QLatin1Char('.'));
        if (Where.isEmpty() || Dot < 0)
            break;
        const QString ObjectName = Where.left(Dot).trimmed();
        const QString PropertyName = Where.mid(Dot + 1);
        QString Current;
        for (int i = 0; i < Lines->Count(); ++i) {
            const QString Line = Lines->Get(i).trimmed();
            if (Line.startsWith(QLatin1String("object"))) {
                Current = TextBetween(Line, QStringLiteral("object"), QStringLiteral(":")).trimmed();
                continue;
            }
            const int Eq = Line.indexOf(QLatin1Char('='));
            if (Eq < 0 || Line.left(Eq).trimmed() != PropertyName || Current != ObjectName)
                continue;
            // The whole value goes: a list or a long string left half in place would break the
            // next line instead.
            for (int n = ValueLineCount(Lines, i); n > 0; --n)
                Lines->Delete(i);
            Deleted = DeletedInPass = true;
            if (Verbose)
                PostLogMessageFrom(Sender, QStringLiteral(" Delete \"%1.%2\" Property").arg(ObjectName, PropertyName), false);
            break;
        }
    }
    return Deleted;
}

bool TXProject::SchemeLoadFromFile(const QString &PathAndFileName)
{
    FLoadError.clear();
    if (!FMainScene || !QFileInfo::exists(PathAndFileName))
        return false;
    // The runner loads silently.
    const bool Verbose = IsDesigner();
    FMainScene->SetInLoad(true);
    // Objects find the files they name beside the project while they are read, so "@" names the
    // new file's folder from here on. A load that fails leaves all that names the scheme still
    // shown as it was: its file, the folder of its "@" paths and its unsaved mark, or the next
    // save would write that scheme over the file that failed.
    const QString PreviousFolder = ProjectFolder();
    bool Loaded = false;
    const auto Finish = qScopeGuard([&] {
        FMainScene->SetInLoad(false);
        if (!Loaded)
            SetProjectFolder(PreviousFolder);
    });
    const auto Fail = [&](const QString &Error) {
        FLoadError = Error;
        return false;
    };
    QString Text;
    try {
        Text = ReadTextFile(PathAndFileName);
        SetProjectFolderOf(PathAndFileName);
        if (Text.startsWith(QLatin1Char('?'))) {
            // Line breaks inside the Base64 part are ignored.
            Text.remove(QLatin1Char('\n'));
            Text.remove(QLatin1Char('\r'));
            Text = UnprotectText(Text.trimmed());
        }
    } catch (const Exception &E) {
        if (Verbose)
            PostLogMessageFrom(FMainScene, E.Message(), true);
        return Fail(E.Message());
    }
    TStringList Lines;
    Lines.SetText(Text);
    QString Error;
    const bool Designing = Verbose && !FRunWindowProject;
    TXScheme *Scheme = ReadScheme(Lines.Text(), Error, Designing);
    if (!Scheme) {
        if (Verbose)
            PostLogMessageFrom(FMainScene, Error, true);
        // Nothing deleted: the text is the one that just failed.
        if (!RepairProjectText(&Lines, FMainScene, Verbose))
            return Fail(Error);
        if (Verbose)
            PostLogMessageFrom(FMainScene, QStringLiteral(" Save Project To Repair It."), true);
        Scheme = ReadScheme(Lines.Text(), Error, Designing);
        if (!Scheme)
            return Fail(Error);
    }
    AddNewScheme(Scheme);
    FActiveFileName = PathAndFileName;
    Loaded = true;
    if (OnLoadParameters)
        OnLoadParameters(this);
    FMainScene->SetNeedSave(false);
    return true;
}

void TXProject::SchemeLoadFromText(const QString &ProjectBuffer)
{
    if (!FMainScene || ProjectBuffer.isEmpty())
        return;
    FMainScene->SetEnabled(false);
    FMainScene->SetInLoad(true);
    QString Error;
    if (TXScheme *Scheme = ReadScheme(ProjectBuffer, Error, false)) {
        AddNewScheme(Scheme);
        SetMainWindowsSize();
        if (OnLoadParameters)
            OnLoadParameters(this);
    } else {
        PostLogMessageFrom(this, Error, true);
    }
    FMainScene->SetEnabled(true);
    FMainScene->SetInLoad(false);
}

void TXProject::AddNewScheme(TXScheme *Scheme)
{
    // The previous scheme's connect task may still be running on it: wait (serving the
    // synchronous calls it makes) before it is freed.
    FMainScene->FreeActiveScheme();
    FMainScene->SetActiveScheme(Scheme);
    if (Scheme) {
        ChangeOwner(Scheme, FMainScene);
        Scheme->SetParent(FMainScene);
        FMainScene->SchemeToCenterScene();
    }
}

void TXProject::ScemeAfterLoad()
{
    TXScheme *Scheme = FMainScene ? FMainScene->ActiveScheme() : nullptr;
    if (!Scheme)
        return;
    Scheme->RunTimePrepareAll();
    // The scheme cannot be replaced or freed before this task ends (the scene waits for it).
    TGuardedPtr<TXScheme> Target = Scheme;
    FMainScene->SetConnectTask(TThreadPool::Default().Run([Target] {
        if (TXScheme *S = Target.data())
            S->RunTimeConnectAll();
    }));
}

void TXProject::SetMainWindowsSize()
{
    auto *Form = qobject_cast<TCommonCustomForm *>(Owner());
    TXScheme *Scheme = FMainScene ? FMainScene->ActiveScheme() : nullptr;
    if (!Form || !Scheme)
        return;
    FMainScene->SetShowScrollBars(Scheme->RunScrollBar());
    const TRectF Desktop = TScreen::WorkAreaRect();
    const TRunWindowPlacement Place = RunWindowPlacement(
        QSize(Form->Width(), Form->Height()), QSize(Form->ClientWidth(), Form->ClientHeight()), Scheme->SizeWithMargin(),
        QSize(int(Desktop.width()), int(Desktop.height())), Scheme->RunWinFixed(), Scheme->RunWinPosition()->Point());
    switch (Place.Kind) {
    case TRunWindowPlacement::TKind::Fixed:
        Form->SetTransparency(true);
        Form->SetBorderStyle(TFormBorderStyle::None);
        Form->SetPosition(TFormPosition::Designed);
        Form->SetBounds(Place.Bounds.x(), Place.Bounds.y(), Place.Bounds.width(), Place.Bounds.height());
        break;
    case TRunWindowPlacement::TKind::Bounds:
        Form->SetBounds(Place.Bounds.x(), Place.Bounds.y(), Place.Bounds.width(), Place.Bounds.height());
        break;
    case TRunWindowPlacement::TKind::Maximized:
        Form->SetWindowState(TWindowState::wsMaximized);
        FMainScene->SetShowScrollBars(true);
        break;
    }
}

void TXProject::WriteProject(const QString &FileName)
{
    TXScheme *Scheme = FMainScene->ActiveScheme();
    Scheme->SetVersionInfo(QString::fromLatin1(TXScheme::SavedVersion));
    QString Text = ObjectToDfmText(Scheme);
    if (!Scheme->Password().isEmpty())
        Text = ProtectText(Text);
    FMainScene->LoadClipBoard()->SetText(Text);
    QByteArray Data = FMainScene->LoadClipBoard()->Text().toUtf8();
    if (!Data.endsWith('\n'))
        Data.append('\n');
    // Written beside and renamed over: a failed save leaves the previous file whole.
    SaveFileAtomically(FileName, Data);
    // Only a file written whole becomes the project's file: after a failed save as, "Prj. Save"
    // still writes the file the title names.
    FActiveFileName = FileName;
    // From now on "@" means the folder the project was just written to, as after a load: files
    // the project writes (logs, recipes) land beside it, not beside the file it was opened from.
    SetProjectFolderOf(FileName);
    FMainScene->SetNeedSave(false);
    if (FMainScene->onDesignerSaveProject)
        FMainScene->onDesignerSaveProject(this);
}

bool TXProject::PrjSave()
{
    if (!FMainScene || !FMainScene->ActiveScheme())
        return false;
    if (!QFileInfo::exists(FActiveFileName)) {
        PrjSaveAs();
        return false;
    }
    SetPlatformCursor(crHourGlass);
    try {
        WriteProject(FActiveFileName);
    } catch (...) {
        SetPlatformCursor(crDefault);
        throw;
    }
    SetPlatformCursor(crDefault);
    return true;
}

QString TXProject::PrjSaveAs()
{
    const TProjectDialogs D = ProjectDialogs();
    if (!IsDesigner() || !FMainScene || !FMainScene->ActiveScheme() || !D.SaveFileName)
        return {};
    QString Result = QFileInfo(FActiveFileName).fileName();
    const QString Chosen = D.SaveFileName(ProjectFilter(), FActiveFileName);
    if (!Chosen.isEmpty()) {
        SetPlatformCursor(crHourGlass);
        try {
            WriteProject(ChangeFileExt(Chosen, QStringLiteral("xPrj")));
        } catch (...) {
            SetPlatformCursor(crDefault);
            FMainScene->LoadClipBoard()->Clear();
            throw;
        }
        SetPlatformCursor(crDefault);
        Result = QFileInfo(FActiveFileName).fileName();
    }
    FMainScene->LoadClipBoard()->Clear();
    return Result;
}

bool TXProject::PrjOpenAs()
{
    const TProjectDialogs D = ProjectDialogs();
    if (!IsDesigner() || !FMainScene || !D.OpenFileName)
        return false;
    if (FMainScene->NeedSave() && (!D.Confirm || !D.Confirm(QStringLiteral(" Open  Without Save Changes ? "))))
        return false;
    const QString Chosen = D.OpenFileName(ProjectFilter(), FActiveFileName);
    if (Chosen.isEmpty())
        return false;
    SetPlatformCursor(crHourGlass);
    const bool Result = SchemeLoadFromFile(Chosen);
    SetPlatformCursor(crDefault);
    TXScheme *Scheme = FMainScene->ActiveScheme();
    if (Result && Scheme && !Scheme->Password().isEmpty()) {
        QString Entry;
        const bool Confirmed = D.AskPassword && D.AskPassword(Entry);
        if ((!Confirmed || !Scheme->CheckPassword(Entry)) && D.Terminate)
            D.Terminate();
    }
    return Result;
}
