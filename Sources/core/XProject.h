#pragma once
// TXProject: the project of one window. It owns the window's scene, remembers the project file,
// loads a scheme from a file (repairing a text that no longer loads) or from a text, saves it,
// sizes the run window and starts a run.
//
// A project file holds the scheme's object text; a project with a password is written in the
// protected form, "?" and the Base64 of the text. The protected form is an edit lock for the
// designer, not encryption: anyone can decode it.
#include "Control.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <QString>
#include <functional>

class TXScene;
class TXScheme;
class TStringList;

// The dialogs the designer installs for opening and saving projects; the runner has none.
struct TProjectDialogs
{
    // A file name to save to, or empty when cancelled. Filter: " Scada Project Files (*.xPrj)|*.xPrj".
    std::function<QString(const QString &Filter, const QString &Proposed)> SaveFileName;
    std::function<QString(const QString &Filter, const QString &Proposed)> OpenFileName;
    // A yes/no question; true for yes.
    std::function<bool(const QString &Question)> Confirm;
    // The masked password entry of "Protect Project"; false when not confirmed.
    std::function<bool(QString &Entry)> AskPassword;
    // Ends the designer after the current event.
    std::function<void()> Terminate;
};
void SetProjectDialogs(TProjectDialogs Dialogs);
// The dialogs installed now (a copy: any of them may be empty).
TProjectDialogs ProjectDialogs();

class TXProject : public TControl
{
    Q_OBJECT
    Q_PROPERTY(TXScene *MainScene READ MainScene STORED false)
    Q_MOC_INCLUDE("XScene.h")
public:
    static QString ProjectFilter() { return QStringLiteral(" Scada Project Files (*.xPrj)|*.xPrj"); }
    static QString ObjectFilter() { return QStringLiteral("Scada Object Files (*.xObj)|*.xObj"); }

    // AOwner should be the window: the scene is made with the same owner.
    explicit TXProject(TComponent *AOwner = nullptr);
    ~TXProject() override;

    // The scene; nullptr once the window freed it (a window frees its controls before the
    // components it owns, this project among them).
    TXScene *MainScene() const;
    QString ActiveFileName() const { return FActiveFileName; }
    void SetActiveFileName(const QString &Value) { FActiveFileName = Value; }

    // Loads a project file; false (silently) when there is no scene or no such file, or when the
    // text does not load even after the repair. The previous scheme then stays, and with it the
    // current file name, the project folder and NeedSave.
    bool SchemeLoadFromFile(const QString &PathAndFileName);
    // Why the last SchemeLoadFromFile failed (the reader's or the file's message); empty after a
    // load that succeeded or found no file.
    QString LoadError() const { return FLoadError; }
    // Loads a scheme from an object text (never decoded or repaired).
    void SchemeLoadFromText(const QString &ProjectBuffer);
    // Frees the scene's active scheme (after its connect task) and makes Scheme the active one.
    void AddNewScheme(TXScheme *Scheme);
    // The prepare phase now, then the connect phase on a pool task.
    void ScemeAfterLoad();
    void SetMainWindowsSize();
    bool PrjSave();
    QString PrjSaveAs();
    bool PrjOpenAs();
    QString GetOpenAsCaption() const { return FActiveFileName; }
    // A run window's project (a test run, a scheme call) loads its files as a run in both
    // programs; only the designer's own project loads them for designing.
    bool RunWindowProject() const { return FRunWindowProject; }
    void SetRunWindowProject(bool Value) { FRunWindowProject = Value; }

    // Deletes, one per pass, the property lines the load errors name (the whole value of a
    // multi-line property), until the text reads or a pass finds nothing to delete; true when
    // anything was deleted. Messages go to the log channel with Sender when Verbose.
    static bool RepairProjectText(TStringList *Lines, QObject *Sender, bool Verbose);

    // Fired after every successful load, before the run starts.
    std::function<void(TXProject *Sender)> OnLoadParameters;

private:
    // The scheme read from Text, or nullptr with ErrorText set (a root that is not a scheme is
    // refused too).
    static TXScheme *ReadScheme(const QString &Text, QString &ErrorText, bool Designing);
    void WriteProject(const QString &FileName);

    QString FActiveFileName;
    QString FLoadError;
    bool FRunWindowProject = false;
    TGuardedPtr<TXScene> FMainScene;
};
