#pragma once
// TRunnerForm: the runner's start window. It lists the project files ("*.xPrj") of the runner's
// own folder, counts down ten seconds and opens the first file of the list, or at once the file
// the operator clicks, into the window's own TXProject; from then on the same window shows and
// runs the loaded scheme. A file that does not load empties the list and ends the program five
// seconds later, without a message. At most one load takes place in a process.
//
// The window owns one TXProject for its whole life. UI thread only.
#include "Form.h"
#include <functional>

class TCustomListBox;
class TInnerGlowEffect;
class TLayout;
class TListBox;
class TListBoxItem;
class TRectangle;
class TText;
class TTimer;
class TXProject;
class TXScheme;

struct TRunnerSettings
{
    // The folder whose projects are listed, with a trailing separator; empty: the folder of the
    // program's executable.
    QString Folder;
    // One countdown step and the delay between a failed load and the end of the program, in ms.
    int CountdownInterval = 1000;
    int TimeoutInterval = 5000;
    // Ends the program (after a failed load, or when the window closes); empty: the
    // application's quit.
    std::function<void()> Terminate;
    // Runs after a successful load, before the run starts.
    std::function<void(TXScheme *Scheme)> OnSchemeLoaded;
    // Receives one line for each step the window takes (list filled, countdown, open, result); a
    // failed load is "failed <file>: <why>", in the words of the reader's error.
    std::function<void(const QString &Line)> Trace;
};

class TRunnerForm : public TForm
{
    Q_OBJECT
public:
    static constexpr int CountdownSteps = 10;
    static QString InfoText() { return QStringLiteral("Torvik V8.15.3"); }

    explicit TRunnerForm(TComponent *AOwner = nullptr, TRunnerSettings Settings = {});
    ~TRunnerForm() override;

    // Fills the list from the folder and starts the countdown.
    void FillFileBox();
    // One countdown step; the tenth opens the first entry (or closes the window when there is none).
    void AutoselectTimerTick();
    // The operator's pick: the countdown stops for good and the picked file opens.
    void Runner_FileListBoxItemClick(TCustomListBox *Sender, TListBoxItem *Item);
    // Opens ProjectName (a file of the runner's folder) and starts its run.
    void LoadSchemeInSelectProject(const QString &ProjectName);
    void TimeoutTimerTick();
    void CloseRectangleClick();

    QString Folder() const { return FFolder; }
    TXProject *MainProject() const { return FMainProject; }
    int CountDown() const { return FCountDound; }
    bool LoadTried() const { return FLoadTried; }
    // The list's texts in their order.
    QStringList FileNames() const;

    TRectangle *FileRectangle() const { return FFileRectangle; }
    TListBox *FileListBox() const { return FFileListBox; }
    TRectangle *CloseRectangle() const { return FCloseRectangle; }
    TInnerGlowEffect *CloseGlowEffect() const { return FCloseGlow; }
    TText *CountDownLabel() const { return FCountDownLabel; }
    TText *InfoLabel() const { return FInfoLabel; }
    TTimer *AutoselectTimer() const { return FAutoselectTimer; }
    TTimer *TimeoutTimer() const { return FTimeoutTimer; }

protected:
    // The start window is the program's main window: once it closes, the program ends (a window
    // closed from code is only hidden, which alone would leave the program running unseen).
    void DoClose(TCloseAction &Action) override;

private:
    void CreateControls();
    void Terminate();
    void Trace(const QString &Line) const;
    void TraceList() const;

    TRunnerSettings FSettings;
    QString FFolder;
    int FCountDound = 0;
    bool FLoadTried = false;
    TXProject *FMainProject = nullptr;
    TTimer *FTimeoutTimer = nullptr;
    TTimer *FAutoselectTimer = nullptr;

    TRectangle *FFileRectangle = nullptr;
    TListBox *FFileListBox = nullptr;
    TRectangle *FHeaderRectangle = nullptr;
    TRectangle *FCloseFrameRectangle = nullptr;
    TRectangle *FCloseRectangle = nullptr;
    TText *FCountDownLabel = nullptr;
    TInnerGlowEffect *FCloseGlow = nullptr;
    TLayout *FLabelsLayout = nullptr;
    TText *FInfoLabel = nullptr;
};

// The names of the "*.xPrj" files directly in Folder (the extension compared without regard to
// case), in the order the list shows them: without regard to case, ties in code-point order.
// Raises std::filesystem::filesystem_error when Folder cannot be read.
QStringList ListProjectFiles(const QString &Folder);
