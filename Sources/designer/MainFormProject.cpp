// The "File" commands: new, open, save and save as of the project, import and export of objects,
// the caption, the need-save mark and the question before closing.
#include "MainForm.h"
#include "Dispatcher.h"
#include "ShowMessage.h"
#include "ObjectInspector.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "XProject.h"
#include "XScheme.h"
#include "XSynMemo.h"
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Without an installed Confirm handler the answer is false, so a question that cannot be asked
// counts as "no": changed work is neither replaced nor closed.
bool Confirm(const QString &Question)
{
    const TProjectDialogs D = ProjectDialogs();
    return D.Confirm && D.Confirm(Question);
}

// Finds a command by the identifier stored under UserRole, not by its visible text. Returns null
// when there is none, which SetEntryEnabled accepts.
QListWidgetItem *Entry(QListWidget *List, const QString &Name)
{
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->data(Qt::UserRole).toString() == Name)
            return List->item(i);
    return nullptr;
}

// Changes the enabled bit alone; the other flags of the item stay as they are.
void SetEntryEnabled(QListWidgetItem *Item, bool Enabled)
{
    if (Item)
        Item->setFlags(Enabled ? Item->flags() | Qt::ItemIsEnabled : Item->flags() & ~Qt::ItemIsEnabled);
}

} // namespace

void TMainForm::NewProject()
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    Caption(DefaultProjectFileName());
    // A new project has no file yet: "Prj. Save" asks for one instead of writing over the file
    // of the project before.
    FDesignProject->SetActiveFileName(DefaultProjectFileName());
    // The selection moves to the scene itself before NewSheme, so that no object of the outgoing
    // scheme is still selected while it is replaced.
    if (Scene->ActiveScheme())
        Scene->SetSelectedObject(Scene);
    Scene->NewSheme();
    // The active scheme is asked for again, because a pointer taken before NewSheme could name the
    // former one.
    Scene->SetSelectedObject(Scene->ActiveScheme());
    Scene->RebuildObjInspectorItems();
    StoreTextFromProject();
    // NewSheme clears NeedSave without telling: the mark follows it here.
    DesignerChangeNeedSave(Scene);
}

// Loads the scheme's script into the memo, the reverse of StoreTextToProject. Without a scheme the
// memo becomes empty.
void TMainForm::StoreTextFromProject()
{
    TXScheme *Scheme = ActiveScheme();
    if (!FScriptMemo)
        return;
    FScriptMemo->Lines()->SetText(Scheme ? Scheme->Script() : QString());
    FScriptMemo->SetCurY(1);
    FScriptMemo->SetCurX(1);
    // Read back from the memo rather than taken from the scheme: StoreTextToProject compares
    // against the memo's own text, so any change the memo makes while loading does not pass for an
    // edit.
    FScriptSyncedText = FScriptMemo->Lines()->Text();
}

void TMainForm::MenuItem_PrjNewClick()
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    // With no unsaved changes there is nothing to ask about.
    if (!Scene->NeedSave()) {
        NewProject();
        return;
    }
    if (!Confirm(u" New  Without Save Changes ? "_s))
        return;
    QListWidgetItem *Item = Entry(FProjectListBox, u"MenuItem_PrjNew"_s);
    FProjectListBox->clearSelection();
    // Disabled while the work runs; both the failing and the normal path below must enable it
    // again, or the command would stay dead.
    SetEntryEnabled(Item, false);
    try {
        NewProject();
        SetTabsToDefault();
    } catch (...) {
        SetEntryEnabled(Item, true);
        ShowMessage(ExceptionText(std::current_exception()));
        return;
    }
    SetEntryEnabled(Item, true);
}

void TMainForm::MenuItem_PrjOpenClick()
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    FProjectListBox->clearSelection();
    // As in NewProject, the selection leaves the scheme before loading may replace it.
    Scene->SetSelectedObject(Scene);
    // Stays false when PrjOpenAs throws, so the panes are refreshed only after a successful load.
    bool Loaded = false;
    try {
        Loaded = FDesignProject->PrjOpenAs();
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
    }
    if (Loaded) {
        Scene->RebuildObjInspectorItems();
        Caption(QFileInfo(FDesignProject->GetOpenAsCaption()).fileName());
        SetTabsToDefault();
        StoreTextFromProject();
        // The rows of these two trees came from the project just replaced and no longer describe
        // what is loaded.
        FFindNameListTreeView->clear();
        FLinkToListTreeView->clear();
        Scene->ResetPreparations();
    }
    // Whatever happened, the scheme is selected and in design state.
    if (TXScheme *Scheme = Scene->ActiveScheme()) {
        QList<TFmxObject *> All;
        GetEnumObjectListFromBase(Scheme, All, true);
        for (TFmxObject *Obj : std::as_const(All))
            Obj->SetStateDeep(TComponentStateFlag::csDesigning, true);
        Scene->SetSelectedObject(Scheme);
    }
    // Runs after a failed or abandoned load as well, so the mark agrees with the scene in every
    // case.
    DesignerChangeNeedSave(Scene);
}

void TMainForm::MenuItem_PrjSaveClick()
{
    FProjectListBox->clearSelection();
    Disabled(FMainTabControl, [this] { FDesignProject->PrjSave(); });
}

void TMainForm::MenuItem_PrjSaveAsClick()
{
    FProjectListBox->clearSelection();
    QListWidgetItem *Item = Entry(FProjectListBox, u"MenuItem_PrjSaveAs"_s);
    SetEntryEnabled(Item, false);
    try {
        const QString Name = FDesignProject->PrjSaveAs();
        // An empty name leaves the present caption in place.
        if (!Name.isEmpty())
            Caption(Name);
    } catch (...) {
        SetEntryEnabled(Item, true);
        ShowMessage(ExceptionText(std::current_exception()));
        return;
    }
    SetEntryEnabled(Item, true);
}

void TMainForm::MenuItem_SelectedOpenAsClick()
{
    FProjectListBox->clearSelection();
    QListWidgetItem *Item = Entry(FProjectListBox, u"MenuItem_SelectedOpenAs"_s);
    SetEntryEnabled(Item, false);
    try {
        MainScene()->SelectedOpenAs();
        MainScene()->ResetPreparations();
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
    }
    // The handler above does not return, so success and failure both arrive here and the entry is
    // enabled again.
    SetEntryEnabled(Item, true);
}

void TMainForm::MenuItem_SelectedSaveAsClick()
{
    FProjectListBox->clearSelection();
    QListWidgetItem *Item = Entry(FProjectListBox, u"MenuItem_SelectedSaveAs"_s);
    SetEntryEnabled(Item, false);
    try {
        MainScene()->SelectedSaveAs();
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
    }
    // Export stays for objects other than the scheme.
    DesignerSelectComponent(MainScene());
}

// True lets the window close. False comes back only when there are unsaved changes and Confirm did
// not say yes.
bool TMainForm::FormCloseQuery()
{
    TXScene *Scene = MainScene();
    if (!Scene || !Scene->NeedSave())
        return true;
    return Confirm(u" Close Without Save Changes ? "_s);
}

// The argument is ignored; the state is read from the main scene, so the method can be called at
// any time to bring the mark up to date.
void TMainForm::DesignerChangeNeedSave(QObject *)
{
    TXScene *Scene = MainScene();
    const bool Show = Scene && Scene->NeedSave();
    // Leaving early when nothing changed keeps repeated notifications from starting the fade
    // again.
    if (Show == FNeedSaveStatus->isVisible())
        return;
    FNeedSaveStatus->setVisible(Show);
    if (!Show)
        return;
    // Fades in each time it shows.
    PlaceNeedSaveStatus();
    // Animates the opacity of the effect installed on the label, which must therefore have one.
    // The label is the parent, and the animation deletes itself when it stops, so no pointer is
    // kept.
    auto *Fade = new QPropertyAnimation(FNeedSaveStatus->graphicsEffect(), "opacity", FNeedSaveStatus);
    Fade->setStartValue(0.1);
    Fade->setEndValue(1.0);
    Fade->setDuration(500);
    Fade->setEasingCurve(QEasingCurve::OutExpo);
    Fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Only the file name goes into the caption: "/work/a.txt" gives "a.txt".
void TMainForm::DesignerSaveProject(QObject *)
{
    Caption(QFileInfo(FDesignProject->ActiveFileName()).fileName());
}
