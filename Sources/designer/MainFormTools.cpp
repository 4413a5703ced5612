// The main window's tools around the scene: the test run, the "Text" tab, the help menu, the
// searches of the "Find", "inaccessibles", "Links && Referanges" and "On Referanges" tabs, and the
// palette clone menu.
#include "MainForm.h"
#include "DesignerTreeView.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "Expander.h"
#include "Form.h"
#include "ObjectCompatbleForm.h"
#include "ObjectInspector.h"
#include "ObjectMethodListForm.h"
#include "ObjectText.h"
#include "SchemeSearch.h"
#include "ShowMessage.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScheme.h"
#include "XSynMemo.h"
#include <QCursor>
#include <QWidget>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

using namespace Qt::StringLiterals;

// --- test run --------------------------------------------------------------------------------------

void TMainForm::barPrjRunClick()
{
    TXScheme *Scheme = ActiveScheme();
    // FTestForm is set for as long as a test window is open, so a second run cannot start inside
    // the first and overwrite the pointer.
    if (!Scheme || FTestForm)
        return;
    // The guard lives inside the try block, so when something throws it runs before the handler:
    // the message appears with the test window gone and the designer visible again.
    try {
        // Whatever happens from here on, the test window goes and the designer comes back.
        const auto Restore = qScopeGuard([this] {
            TTestMainForm *Window = FTestForm;
            // Cleared before the delete, so that code reached from the window's destructor, such
            // as LogListener, finds null instead of a half-destroyed window.
            FTestForm = nullptr;
            delete Window;
            setVisible(true);
        });
        // 1-2.
        const bool IDEVisible = Scheme->RunTestIDEVisible();
        // LogListener asks the scheme for the same setting: with the designer hidden, the panes
        // take no lines during the test.
        setVisible(IDEVisible);
        if (IDEVisible)
            FPropertyTabControl->setCurrentWidget(FLogTabItem);
        // 3. The script as typed, stored or not.
        StoreTextToProject();
        // 4.
        FTestForm = new TTestMainForm();
        FTestForm->SetName(u"TestMainForm"_s);
        FTestForm->TestMainProject()->SetRunWindowProject(true);
        // With the designer hidden, the test window is the program's only window: closing it
        // must not end the program.
        FTestForm->Handle()->setAttribute(Qt::WA_QuitOnClose, false);
        // 5. Only the text crosses: the test never shares an object with the designer's project.
        FTestForm->loadScheme(ObjectToDfmText(Scheme));
        // 6-7.
        FTestForm->SetCaption(windowTitle());
        // Blocks until the test window closes; leaving the try block then triggers the guard.
        FTestForm->ShowModal();
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
    }
}

// --- text tab and help menu ----------------------------------------------------------------------

namespace {

// The controls the "Text" tab switches off: every palette, "Find Object" and "Obj. Import".
void EnableDesignCommands(const QList<TExpander *> &Expanders, QListWidget *ProjectList, bool Enabled)
{
    // Palettes have a tag of 0 or more. "Find Object" has to be matched by name, and other
    // expanders with a negative tag stay usable.
    for (TExpander *E : Expanders)
        if (E->Tag() >= 0 || E->objectName() == u"AllMenusExpander"_s)
            E->setEnabled(Enabled);
    for (int i = 0; i < ProjectList->count(); ++i) {
        QListWidgetItem *Item = ProjectList->item(i);
        // The remaining project commands, such as saving, keep their state whichever tab is open.
        if (Item->data(Qt::UserRole).toString() == u"MenuItem_SelectedOpenAs"_s)
            Item->setFlags(Enabled ? Item->flags() | Qt::ItemIsEnabled : Item->flags() & ~Qt::ItemIsEnabled);
    }
}

} // namespace

void TMainForm::TextTabItemClick()
{
    EnableDesignCommands(FExpanders, FProjectListBox, false);
    if (FScriptMemo)
        FScriptMemo->SetCurToCurrentXY();
}

// Undoes what TextTabItemClick switched off, then returns the keyboard to the design surface:
// first the view widget, then the scene.
void TMainForm::DesignTabItemClick()
{
    EnableDesignCommands(FExpanders, FProjectListBox, true);
    if (TXScene *Scene = MainScene()) {
        FDesignForm->View()->setFocus();
        Scene->SetFocus();
    }
}

// The script is stored before the scene is marked as changed, so whoever reacts to the mark finds
// the new text in the scheme.
void TMainForm::TextKeyUp()
{
    StoreTextToProject();
    if (TXScene *Scene = MainScene())
        Scene->SetNeedSave(true);
}

// Writes the memo into the scheme only if it differs from the last synchronised text. After
// loading "A", typing "AB" stores "AB" once; a further call without typing returns early.
void TMainForm::StoreTextToProject()
{
    TXScheme *Scheme = ActiveScheme();
    if (!Scheme || !FScriptMemo)
        return;
    const QString Text = FScriptMemo->Lines()->Text();
    // An untouched memo must not write, or it would replace a script that was changed in the
    // scheme by other means.
    if (Text == FScriptSyncedText)
        return;
    Scheme->SetScript(Text);
    // Moves the comparison point along; without it each later call would store the same text
    // again.
    FScriptSyncedText = Text;
}

// The class picked in a palette wins over the selection: with TXLabel picked while a TXButtonP is
// selected, help is about TXLabel. With neither, the result is empty and the callers do nothing.
QString TMainForm::HelpSubjectClass() const
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return QString();
    if (!Scene->NewComponentClassName().isEmpty())
        return Scene->NewComponentClassName();
    TFmxObject *Selected = Scene->SelectedObject();
    return Selected ? QString::fromLatin1(Selected->metaObject()->className()) : QString();
}

void TMainForm::ComponentHelpMenuItemClick()
{
    const QString ClassName = HelpSubjectClass();
    if (ClassName.isEmpty())
        return;
    // No separator is inserted, so this relies on the application folder ending with one.
    const QString Beside = GetApplicationFolder() + ClassName + u".pdf"_s;
    const QString InHelp = GetApplicationFolder() + u"Help/"_s + ClassName + u".pdf"_s;
    // The first existing file wins. For TXLabel that is TXLabel.pdf in the application folder,
    // then Help/TXLabel.pdf.
    for (const QString &Document : {Beside, InHelp})
        if (QFileInfo(Document).isFile()) {
            ShellOpenFile(Document);
            return;
        }
    // Reached only when neither file exists; the message names the path in the Help folder.
    FHelpWarning = TBaseForm::BuildMessageIn(FDesignForm.get(), 0xFF006400, u"Warning "_s,
                                             InHelp + u"\r"_s + u" File Not Found"_s, 600, 80, 5000, false);
}

void TMainForm::CompatibilityMenuItemClick()
{
    const QString ClassName = HelpSubjectClass();
    if (!ClassName.isEmpty())
        ShowClassCompatibility(ClassName, this);
}

// Works on the selected object alone, not on a class picked in a palette, because the list is
// built from an existing object.
void TMainForm::EventsHelpMenuItemClick()
{
    TXScene *Scene = MainScene();
    TFmxObject *Selected = Scene ? Scene->SelectedObject() : nullptr;
    if (!Selected)
        return;
    TObjectEventListForm Form(this);
    // The dialog is for reading only: nothing is taken from it after exec, so there is nothing to
    // accept.
    Form.OkButton()->setVisible(false);
    Form.MakeListTreeView(Selected);
    Form.exec();
}

void TMainForm::MethodsHelpMenuItemClick()
{
    TXScene *Scene = MainScene();
    TFmxObject *Selected = Scene ? Scene->SelectedObject() : nullptr;
    if (!Selected)
        return;
    TObjectMethosListForm Form(this);
    // The switches that choose what is listed are set before the tree is built from them.
    Form.SetFuncInlude(true);
    Form.SetProcInclude(true);
    Form.SetParameterInclude(true);
    Form.MakeListTreeView(Selected, QString());
    Form.exec();
}

// --- object search and reference trees ------------------------------------------------------------

void TMainForm::FindNameButtonClick()
{
    // The name goes in the third argument; FindClassNameButtonClick uses the fourth instead and
    // fills the same tree. Both pass the text in upper case.
    FindNameOrClass(ActiveScheme(), FFindNameListTreeView, FFindNameEdit->text().toUpper(), QString());
}

void TMainForm::FindClassNameButtonClick()
{
    FindNameOrClass(ActiveScheme(), FFindNameListTreeView, QString(), FFindNameEdit->text().toUpper());
}

// Coming back to the tab repeats the search by name, so the tree reflects the scheme as it is now.
// An empty box leaves the tree alone.
void TMainForm::FindNameTabItemClick()
{
    if (!FFindNameEdit->text().isEmpty())
        FindNameButtonClick();
}

void TMainForm::FindInvisibleTabItemClick()
{
    FindInaccessibles(ActiveScheme(), FFindInvisibleTreeView);
}

void TMainForm::FindSelectedTreeViewDblClick(TDesignerTreeView *Tree)
{
    // The inspector's first tab comes forward only when the double-clicked row led to a selection.
    if (SelectFoundObject(Tree, MainScene(), FObjectInspector))
        FObjectInspectorTabControl->setCurrentIndex(0);
}

void TMainForm::LinkToListTabItemClick()
{
    // The tree is filled anew on each visit, which drops earlier filtering; the filter is applied
    // afterwards, to the new rows.
    FillLinksTree(ActiveScheme(), FLinkToListTreeView);
    if (!FReferangeFindEdit->text().isEmpty())
        ReferanceFindButtonClick();
}

// Filters the rows already in the tree; changes in the scheme show up only after
// LinkToListTabItemClick has filled it again.
void TMainForm::ReferanceFindButtonClick()
{
    FilterTreeView(FLinkToListTreeView, FReferangeFindEdit->text());
}

void TMainForm::LinkReferangeColapseButtonClick()
{
    FLinkToListTreeView->collapseAll();
}

void TMainForm::LinkReferangeExpandButtonClick()
{
    FLinkToListTreeView->expandAll();
}

void TMainForm::OnReferangesTabItemClick()
{
    // Same order as for the links tree: fill first, then filter by the text still in the box.
    FillOnReferangesTree(ActiveScheme(), FOnReferangesTreeView);
    if (!FOnReferangesFindEdit->text().isEmpty())
        OnReferangesFindButtonClick();
}

void TMainForm::OnReferangesFindButtonClick()
{
    FilterTreeView(FOnReferangesTreeView, FOnReferangesFindEdit->text());
}

// --- palette clone menu ----------------------------------------------------------------------------

void TMainForm::MakeCloneMenuSpeedButtonClick()
{
    TForm *Window = FDesignForm.get();
    if (!Window || !Window->View())
        return;
    // At the mouse, kept inside the design window when the mouse is elsewhere (over the button).
    const QWidget *View = Window->View()->viewport();
    QPoint At = View->mapFromGlobal(QCursor::pos());
    // In a view 800 wide, a mouse at -30 gives 0 and one at 950 gives 799. The inner std::max
    // keeps the upper bound at 0 for a view without width, since std::clamp requires bounds in
    // order.
    At.setX(std::clamp(At.x(), 0, std::max(0, View->width() - 1)));
    At.setY(std::clamp(At.y(), 0, std::max(0, View->height() - 1)));
    // Taken from the "Find Object" list, which AllMenusExpanderExpandedChanging fills, so the menu
    // follows that list's order by caption.
    QStringList Classes;
    for (int i = 0; i < FAllMenus_ListBox->count(); ++i) {
        const QString ClassName = FAllMenus_ListBox->item(i)->data(Qt::UserRole).toString();
        if (ClassName.startsWith(u"TX"_s))
            Classes << ClassName;
    }
    // Classes is captured by reference and dies with this method, so the callback must run before
    // BuildPopUpsForm returns and must not be kept.
    FCloneMenu = TPopUpMenuForm::BuildPopUpsForm(Window, float(At.x()), float(At.y()), [&Classes](TPopUpMenuForm *Menu) {
        for (const QString &ClassName : std::as_const(Classes))
            Menu->AddPopUp(ClassName);
        // Called once all the entries are in, so the menu is shown complete.
        Menu->FormShow();
    });
}
