/*
 * Shows a start window that lists project files, counts down and loads one of them into a project
 * the window owns. Construction builds the controls, creates the project, fills the list and
 * starts the countdown timer. The tenth tick and a click on the list both end in
 * LoadSchemeInSelectProject, where FLoadTried lets only the first call through. A successful load
 * hides the file panel and starts the run; a failed one starts a second timer that ends the
 * program. Closing the window also leads to Terminate, through DoClose.
 */
#include "RunnerForm.h"
#include "Effects.h"
#include "Environment.h"
#include "Layout.h"
#include "ListBox.h"
#include "ShowMessage.h"
#include "Shapes.h"
#include "Text.h"
#include "Timer.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QCoreApplication>
#include <QTimer>
#include <QGraphicsView>
#include <algorithm>
#include <filesystem>

namespace {

// A vertical two-colour gradient, Top at the top edge and Bottom at the bottom edge.
void SetVerticalGradient(TBrush *Brush, TAlphaColor Bottom, TAlphaColor Top)
{
    Brush->SetLinearGradient(Bottom, Top, 1, 1, 0.5, 0, 0.5, 1);
}

} // namespace

// Only the folder itself is read, not its subfolders. An unreadable folder raises from the
// iterator, which FillFileBox catches and turns into an empty list.
QStringList ListProjectFiles(const QString &Folder)
{
    namespace fs = std::filesystem;
    QStringList Names;
    for (const fs::directory_entry &Entry : fs::directory_iterator(fs::path(Folder.toStdString()))) {
        // The overload with an error code does not raise: an entry whose state cannot be read
        // counts as no regular file and is skipped, and the rest are still listed.
        std::error_code Ignored;
        if (!Entry.is_regular_file(Ignored))
            continue;
        const QString Name = QString::fromStdString(Entry.path().filename().string());
        if (Name.endsWith(QStringLiteral(".xPrj"), Qt::CaseInsensitive))
            Names << Name;
    }
    // Ties (names that differ only in case) are ordered too, so the first entry never depends on
    // the order the folder happens to return.
    std::sort(Names.begin(), Names.end(), [](const QString &A, const QString &B) {
        // b.xPrj, a.xPrj and A.xPrj come out as A.xPrj, a.xPrj, b.xPrj: the first two compare
        // equal without case, so the plain comparison decides, and 'A' (65) is below 'a' (97).
        const int ByText = QString::compare(A, B, Qt::CaseInsensitive);
        return ByText != 0 ? ByText < 0 : A < B;
    });
    return Names;
}

TRunnerForm::TRunnerForm(TComponent *AOwner, TRunnerSettings Settings)
    : TForm(AOwner), FSettings(std::move(Settings))
{
    // LoadSchemeInSelectProject joins folder and file name by plain concatenation, so the folder
    // must end in a slash: /srv/p becomes /srv/p/.
    FFolder = FSettings.Folder.isEmpty() ? GetApplicationFolder() : FSettings.Folder;
    if (!FFolder.endsWith(QLatin1Char('/')))
        FFolder += QLatin1Char('/');
    CreateControls();

    // The project's scene becomes a child of the window, over the whole client area; the file
    // panel covers it until a scheme has loaded.
    FMainProject = new TXProject(this);
    FFileRectangle->BringToFront();
    FInfoLabel->SetText(InfoText());
    FillFileBox();
}

TRunnerForm::~TRunnerForm()
{
    // Both timers' handlers capture this window, so they are stopped and deleted before the scheme
    // and the project they could reach go away. A timer that was never needed is still null.
    if (FTimeoutTimer) {
        FTimeoutTimer->SetEnabled(false);
        delete FTimeoutTimer;
        FTimeoutTimer = nullptr;
    }
    if (FAutoselectTimer) {
        FAutoselectTimer->SetEnabled(false);
        delete FAutoselectTimer;
        FAutoselectTimer = nullptr;
    }
    // The scheme closes its run and goes before the window's other components.
    if (TXScene *Scene = FMainProject ? FMainProject->MainScene() : nullptr)
        Scene->FreeActiveScheme();
    TXProject *Project = FMainProject;
    FMainProject = nullptr;
    delete Project;
}

void TRunnerForm::CreateControls()
{
    SetName(QStringLiteral("RunnerForm"));
    SetCaption(QStringLiteral("Quillo"));
    SetPosition(TFormPosition::DesktopCenter);
    SetClientWidth(400);
    SetClientHeight(516);
    // The desktop's frame is known once the window shows; the list keeps its designed client
    // area (a loaded scheme sizes the window itself).
    OnShow = [this](TFmxObject *) {
        if (!FLoadTried && (ClientWidth() != 400 || ClientHeight() != 516)) {
            SetClientWidth(400);
            SetClientHeight(516);
        }
    };
    // The start window reacts to no key (a running scheme installs its own handler).
    OnKeyUp = [](TFmxObject *, int &, QChar &, TShiftState) {};

    FFileRectangle = new TRectangle(this);
    FFileRectangle->SetName(QStringLiteral("Runner_FileRectangle"));
    FFileRectangle->SetParent(this);
    FFileRectangle->SetAlign(TAlignLayout::Client);
    FFileRectangle->Padding()->SetBounds(10, 10, 10, 10);
    FFileRectangle->SetCorners({TCorner::TopLeft, TCorner::TopRight});
    FFileRectangle->SetXRadius(10);
    FFileRectangle->SetYRadius(10);
    FFileRectangle->Stroke()->SetColor(0xB4000000);
    FFileRectangle->Stroke()->SetThickness(3);

    FHeaderRectangle = new TRectangle(this);
    FHeaderRectangle->SetName(QStringLiteral("Runner_HederRectangle"));
    FHeaderRectangle->SetParent(FFileRectangle);
    FHeaderRectangle->SetAlign(TAlignLayout::Top);
    FHeaderRectangle->SetHeight(41);
    FHeaderRectangle->Padding()->SetBounds(4, 4, 4, 4);
    FHeaderRectangle->Margins()->SetBottom(5);
    SetVerticalGradient(FHeaderRectangle->Fill(), 0xFFD1940E, 0xFFFFFFFF);
    FHeaderRectangle->Stroke()->SetColor(0x14000000);
    FHeaderRectangle->Stroke()->SetThickness(2);

    FFileListBox = new TListBox(this);
    FFileListBox->SetName(QStringLiteral("Runner_FileListBox"));
    FFileListBox->SetParent(FFileRectangle);
    FFileListBox->SetAlign(TAlignLayout::Client);
    FFileListBox->OnItemClick = [this](TCustomListBox *Sender, TListBoxItem *Item) {
        Runner_FileListBoxItemClick(Sender, Item);
    };

    FCloseFrameRectangle = new TRectangle(this);
    FCloseFrameRectangle->SetName(QStringLiteral("CloseFrameRectangle"));
    FCloseFrameRectangle->SetParent(FHeaderRectangle);
    FCloseFrameRectangle->SetAlign(TAlignLayout::Left);
    FCloseFrameRectangle->SetSize(33, 33);
    FCloseFrameRectangle->Padding()->SetBounds(3, 3, 3, 3);
    FCloseFrameRectangle->SetXRadius(5);
    FCloseFrameRectangle->SetYRadius(5);
    SetVerticalGradient(FCloseFrameRectangle->Fill(), 0xFFC2A411, 0xFFFFFFFF);
    FCloseFrameRectangle->Stroke()->SetColor(0x5A000000);

    FCloseRectangle = new TRectangle(this);
    FCloseRectangle->SetName(QStringLiteral("CloseRectangle"));
    FCloseRectangle->SetParent(FCloseFrameRectangle);
    FCloseRectangle->SetAlign(TAlignLayout::Client);
    FCloseRectangle->SetXRadius(3);
    FCloseRectangle->SetYRadius(3);
    SetVerticalGradient(FCloseRectangle->Fill(), 0xFFA57C11, 0xFFFFFFFF);
    FCloseRectangle->Stroke()->SetKind(TBrushKind::None);
    FCloseRectangle->SetHint(QStringLiteral("Close"));
    FCloseRectangle->SetShowHint(true);
    FCloseRectangle->OnClick = [this](TFmxObject *) { CloseRectangleClick(); };

    FCountDownLabel = new TText(this);
    FCountDownLabel->SetName(QStringLiteral("Runner_CountDouwn"));
    FCountDownLabel->SetParent(FCloseRectangle);
    FCountDownLabel->SetAlign(TAlignLayout::Center);
    // Without its own hit test the label lets clicks and the mouse-over through to the close
    // button it sits on.
    FCountDownLabel->SetHitTest(false);
    FCountDownLabel->Font()->SetSize(14);
    FCountDownLabel->TextSettings()->SetHorzAlign(TTextAlign::Center);
    FCountDownLabel->SetAutoSize(true);
    FCountDownLabel->SetText(QStringLiteral("9"));

    // Glows red only while the mouse is over the close button.
    FCloseGlow = new TInnerGlowEffect(this);
    FCloseGlow->SetName(QStringLiteral("CloseInnerGlowEffect"));
    FCloseGlow->SetParent(FCloseRectangle);
    FCloseGlow->SetGlowColor(0xFFFF0000);
    FCloseGlow->SetSoftness(0.2);
    FCloseGlow->SetOpacity(0.8);
    FCloseGlow->SetEnabled(false);
    FCloseGlow->SetTrigger(QStringLiteral("IsMouseOver=true"));

    FLabelsLayout = new TLayout(this);
    FLabelsLayout->SetName(QStringLiteral("LabelsLayout"));
    FLabelsLayout->SetParent(FHeaderRectangle);
    FLabelsLayout->SetAlign(TAlignLayout::Client);

    FInfoLabel = new TText(this);
    FInfoLabel->SetName(QStringLiteral("Runner_InfoLabel"));
    FInfoLabel->SetParent(FLabelsLayout);
    FInfoLabel->SetAlign(TAlignLayout::Bottom);
    FInfoLabel->SetHeight(17);
    FInfoLabel->SetHitTest(false);
    FInfoLabel->TextSettings()->SetHorzAlign(TTextAlign::Center);
    FInfoLabel->SetText(QStringLiteral("?"));
}

void TRunnerForm::Trace(const QString &Line) const
{
    // Calling an empty std::function raises std::bad_function_call, so a window without a trace
    // receiver must stop here.
    if (FSettings.Trace)
        FSettings.Trace(Line);
}

void TRunnerForm::TraceList() const
{
    const QStringList Names = FileNames();
    // Two files give "list A.xPrj|b.xPrj", an empty list just "list".
    Trace(Names.isEmpty() ? QStringLiteral("list") : QStringLiteral("list ") + Names.join(QLatin1Char('|')));
}

QStringList TRunnerForm::FileNames() const
{
    return FFileListBox->Items();
}

void TRunnerForm::FillFileBox()
{
    QStringList Names;
    // A folder that cannot be read is reported and then treated like an empty one: the countdown
    // still runs and its last tick closes the window.
    try {
        Names = ListProjectFiles(FFolder);
    } catch (const std::exception &E) {
        ShowMessage(FFolder + QChar(13) + QString::fromLocal8Bit(E.what()));
        Names.clear();
    }
    FFileListBox->SetItems(Names);
    TraceList();

    FCountDound = CountdownSteps;
    // The timer is made on the first call and reused later, so a repeated fill restarts the count
    // at ten without a second timer ticking beside it.
    if (!FAutoselectTimer) {
        FAutoselectTimer = new TTimer(this);
        FAutoselectTimer->OnTimer = [this](TTimer *) { AutoselectTimerTick(); };
    }
    FAutoselectTimer->SetInterval(FSettings.CountdownInterval);
    FAutoselectTimer->SetEnabled(true);
}

void TRunnerForm::AutoselectTimerTick()
{
    // The count starts at 10, so the ticks show 9, 8 and so on down to 0, and the tenth one acts.
    // At the default interval of 1000 ms that is ten seconds.
    FCountDound = FCountDound - 1;
    FCountDownLabel->SetText(QString::number(FCountDound));
    Trace(QStringLiteral("countdown ") + QString::number(FCountDound));
    if (FCountDound != 0)
        return;
    // Stopped before the close or the load, as a further tick would carry the count on to -1.
    FAutoselectTimer->SetEnabled(false);
    if (FFileListBox->Count() == 0) {
        Trace(QStringLiteral("close"));
        Close();
        return;
    }
    LoadSchemeInSelectProject(FFileListBox->ListItems(0)->Text());
}

void TRunnerForm::Runner_FileListBoxItemClick(TCustomListBox *Sender, TListBoxItem *Item)
{
    // The file name comes from the list's selection, not from Item. With nothing selected no file
    // opens, and the countdown stays stopped.
    if (FAutoselectTimer)
        FAutoselectTimer->SetEnabled(false);
    if (TListBoxItem *Selected = FFileListBox->Selected())
        LoadSchemeInSelectProject(Selected->Text());
}

void TRunnerForm::LoadSchemeInSelectProject(const QString &ProjectName)
{
    // One project per process: the window's scene and project serve that one run.
    if (FLoadTried)
        return;
    // Set before the load, not after it, so that a click or tick that arrives while the file is
    // being read returns above. It is not reset on failure, so a failed load cannot be retried.
    FLoadTried = true;
    const QString Path = FFolder + ProjectName;
    SetCaption(ProjectName);
    Trace(QStringLiteral("open ") + ProjectName);

    if (!FMainProject->SchemeLoadFromFile(Path)) {
        FFileListBox->Clear();
        if (!FTimeoutTimer) {
            FTimeoutTimer = new TTimer(this);
            FTimeoutTimer->OnTimer = [this](TTimer *) { TimeoutTimerTick(); };
        }
        FTimeoutTimer->SetInterval(FSettings.TimeoutInterval);
        FTimeoutTimer->SetEnabled(true);
        // The window stays silent; the trace tells why, in the words the designer's log uses.
        QString Reason = FMainProject->LoadError().simplified();
        // simplified() has already turned line breaks into single spaces, which keeps the reason
        // on one trace line.
        if (Reason.isEmpty())
            Reason = QStringLiteral("not loaded");
        Trace(QStringLiteral("failed ") + Caption() + QStringLiteral(": ") + Reason);
        TraceList();
    } else {
        // The order matters here: the panel goes, the window is sized, the callback gets the
        // scheme, and only then does the run start. A callback that attaches watchers would
        // otherwise miss what the start of the run reports.
        FFileRectangle->SendToBack();
        FFileRectangle->SetVisible(false);
        FMainProject->SetMainWindowsSize();
        Trace(QStringLiteral("loaded ") + Caption());
        if (FSettings.OnSchemeLoaded)
            FSettings.OnSchemeLoaded(FMainProject->MainScene()->ActiveScheme());
        FMainProject->ScemeAfterLoad();
    }
    if (QGraphicsView *V = View())
        V->viewport()->update();
}

void TRunnerForm::TimeoutTimerTick()
{
    // Terminate may return with the program still running, since the default quit is only queued;
    // a timer left on could then ask again.
    FTimeoutTimer->SetEnabled(false);
    Trace(QStringLiteral("terminate"));
    Terminate();
}

void TRunnerForm::Terminate()
{
    if (FSettings.Terminate) {
        FSettings.Terminate();
        return;
    }
    // On a later turn: the application's quit asks every window to close, and this one may be
    // inside its own close right now (which would refuse, and the quit with it).
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void TRunnerForm::DoClose(TCloseAction &Action)
{
    // The scene's hook (the scheme's run-time close) runs first.
    TForm::DoClose(Action);
    // Tested after the base call, because Action is passed by reference and the base class can
    // change it. caNone and caMinimize leave the window open, so the program goes on; another
    // action, hiding included, ends it.
    if (Action != TCloseAction::caNone && Action != TCloseAction::caMinimize)
        Terminate();
}

void TRunnerForm::CloseRectangleClick()
{
    Close();
}
