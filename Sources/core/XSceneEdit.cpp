// TXScene's editing commands and keys: step moves, z-order and rotation of the selected object,
// deleting it with the notices that let the others drop their references first, copy and paste
// through the clipboard, object files, and the change of parent.
//
// The 2D objects are the controls. The 3D objects of the 3D view are not controls: each command
// has its branch for them where it handles a control (an axis step where a 2D object steps in
// its plane, a z step where it changes its z-order, the axis XYZ names where it turns in its
// plane, and the 3D frame fitted again).
#include "AtomicFile.h"
#include "Control3D.h"
#include "Clipboard.h"
#include "CoreRegistries.h"
#include "KeyCodes.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "ObjectText.h"
#include "ProgramMode.h"
#include "SelectionCursor.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "GuardedPtr.h"
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <memory>

namespace {

QString Quoted(const TFmxObject *Obj)
{
    return QLatin1Char('"') + Obj->Name() + QLatin1Char('"');
}

// A letter key; hosts that send only the character are understood too.
bool IsLetter(int Key, QChar KeyChar, char Letter)
{
    return Key == vkA + (Letter - 'A') || (Key == 0 && KeyChar.toUpper() == QLatin1Char(Letter));
}

bool IsModifierKey(int Key)
{
    return Key == vkShift || Key == vkControl || Key == vkMenu;
}

// The object text's header "object <name>: <class>": its name and class; false for any other line
// (a property whose value holds the word among them).
bool ParseObjectHeader(const QString &Line, QString &Name, QString &ClassName)
{
    const QString Trimmed = Line.trimmed();
    if (!Trimmed.startsWith(QLatin1String("object")))
        return false;
    const qsizetype Colon = Trimmed.indexOf(QLatin1Char(':'));
    if (Colon < 0)
        return false;
    Name = Trimmed.mid(6, Colon - 6).trimmed();
    ClassName = Trimmed.mid(Colon + 1).trimmed();
    return !Name.isEmpty();
}

// Names taken in a scheme, without regard to case (a scheme's components differ in more than
// case), and the smallest free number for a name's stem.
class TNameTaker
{
public:
    void Take(const QString &Name)
    {
        if (!Name.isEmpty())
            m_taken.insert(Name.toLower());
    }
    // The stem of Old (its trailing digits cut) followed by the smallest number from 1 that gives
    // a name not taken; the name is taken from now on.
    QString NewName(const QString &Old)
    {
        const QString Stem = StripTrailingDigits(Old);
        const QString Key = Stem.toLower();
        // Names are only ever added, so a number found taken stays taken: start where the last
        // search of this stem ended.
        int Number = m_next.value(Key, 1);
        while (m_taken.contains(Key + QString::number(Number)))
            ++Number;
        m_next.insert(Key, Number + 1);
        const QString Result = Stem + QString::number(Number);
        m_taken.insert(Result.toLower());
        return Result;
    }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_next;
};

// Objects below Root (Root included) by lower-case name.
QHash<QString, TFmxObject *> ObjectsByName(TFmxObject *Root)
{
    QList<TFmxObject *> All;
    GetEnumObjectListFromBase(Root, All, true);
    QHash<QString, TFmxObject *> Result;
    Result.reserve(All.size());
    for (TFmxObject *Obj : All)
        if (!Obj->Name().isEmpty())
            Result.insert(Obj->Name().toLower(), Obj);
    return Result;
}

} // namespace

// --- moves ---------------------------------------------------------------------------------------

void TXScene::FitCursorD2()
{
    IXCursorD2 *Cursor = qobject_cast<IXCursorD2 *>(FCursorBoxD2.data());
    if (Cursor && FSelectedObject && Cursor->Slave() == FSelectedObject)
        Cursor->ResizeToSlave();
}

IDesignInterface *TXScene::MovableSelection() const
{
    if (!IsDesignerProgram() || !FSelectedObject)
        return nullptr;
    IDesignInterface *Design = GetDesignInterface(FSelectedObject);
    if (!Design || Design->IDGetDesignType().Contains(TPelmarkType::dtDontMove))
        return nullptr;
    return Design;
}

void TXScene::AfterSelectedMoved(IDesignInterface *Design)
{
    Design->IDDoAfterMove();
    if (IDesignInterface *Parent = GetDesignInterface(FindDesignParent(FSelectedObject)))
        Parent->IDDoAfterChildMove();
    RefreshPropertyItems();
    SetNeedSave(true);
}

void TXScene::MoveSelectedBy(double DX, double DY)
{
    IDesignInterface *Design = MovableSelection();
    if (!Design)
        return;
    if (auto *Control = qobject_cast<TControl *>(FSelectedObject.data()); Control && !Control->Locked()) {
        Control->Position()->SetPoint(Control->Position()->Point() + TPointF(DX, DY));
        FitCursorD2();
    } else if (auto *Object3D = qobject_cast<TControl3D *>(FSelectedObject.data()); Object3D && !Object3D->Locked()) {
        Object3D->Position()->SetPoint(Object3D->Position()->Point() + TPoint3D(DX, DY, 0));
        FitCursorD3();
    }
    AfterSelectedMoved(Design);
}

void TXScene::MoveSelectedLeft()
{
    MoveSelectedBy(-GetMoveStep(), 0);
}

void TXScene::MoveSelectedRight()
{
    MoveSelectedBy(GetMoveStep(), 0);
}

void TXScene::MoveSelectedUp()
{
    MoveSelectedBy(0, -GetMoveStep());
}

void TXScene::MoveSelectedDown()
{
    MoveSelectedBy(0, GetMoveStep());
}

void TXScene::ChangeZOrder(bool Front)
{
    auto *Control = qobject_cast<TControl *>(FSelectedObject.data());
    if (!Control)
        return;
    if (Front)
        Control->BringToFront();
    else
        Control->SendToBack();
    // The frame sits among the object's siblings: over them again.
    FitCursorD2();
    RebuildObjInspectorItems();
    Repaint();
}

void TXScene::MoveSelectedInZ(bool Front)
{
    IDesignInterface *Design = MovableSelection();
    if (!Design)
        return;
    if (auto *Object3D = qobject_cast<TControl3D *>(FSelectedObject.data())) {
        // A 3D object's depth: towards the viewer is -Z.
        if (!Object3D->Locked())
            Object3D->Position()->SetZ(Object3D->Position()->Z() + (Front ? -GetMoveStep() : GetMoveStep()));
        FitCursorD3();
    } else {
        ChangeZOrder(Front);
    }
    AfterSelectedMoved(Design);
}

void TXScene::MoveSelectedZFront()
{
    MoveSelectedInZ(true);
}

void TXScene::MoveSelectedZBack()
{
    MoveSelectedInZ(false);
}

void TXScene::SelectedToFront()
{
    if (!MovableSelection())
        return;
    ChangeZOrder(true);
    SetNeedSave(true);
}

void TXScene::SelectedToBack()
{
    if (!MovableSelection())
        return;
    ChangeZOrder(false);
    SetNeedSave(true);
}

void TXScene::SelectedPositionZero()
{
    IDesignInterface *Design = MovableSelection();
    if (!Design)
        return;
    if (auto *Control = qobject_cast<TControl *>(FSelectedObject.data()); Control && !Control->Locked()) {
        Control->Position()->SetPoint({0, 0});
        FitCursorD2();
    } else if (auto *Object3D = qobject_cast<TControl3D *>(FSelectedObject.data()); Object3D && !Object3D->Locked()) {
        Object3D->Position()->SetPoint({0, 0, 0});
        FitCursorD3();
    }
    AfterSelectedMoved(Design);
}

// --- rotation ------------------------------------------------------------------------------------

void TXScene::TurnSelected(const std::optional<QString> &Axis, const std::function<double(double Angle)> &NewAngle)
{
    if (!IsDesignerProgram() || !FSelectedObject)
        return;
    IDesignInterface *Design = GetDesignInterface(FSelectedObject);
    if (!Design || Design->IDGetDesignType().Contains(TPelmarkType::dtDontRotate))
        return;
    if (auto *Control = qobject_cast<TControl *>(FSelectedObject.data())) {
        Control->SetRotationAngle(NewAngle(Control->RotationAngle()));
        FitCursorD2();
    } else if (auto *Object3D = qobject_cast<TControl3D *>(FSelectedObject.data())) {
        TPoint3D Angle = Object3D->RotationAngle()->Point();
        if (!Axis) {
            Angle = {NewAngle(Angle.X), NewAngle(Angle.Y), NewAngle(Angle.Z)};
        } else if (*Axis == QLatin1String("X")) {
            Angle.X = NewAngle(Angle.X);
        } else if (*Axis == QLatin1String("Y")) {
            Angle.Y = NewAngle(Angle.Y);
        } else if (*Axis == QLatin1String("Z")) {
            Angle.Z = NewAngle(Angle.Z);
        } else {
            return;
        }
        Object3D->RotationAngle()->SetPoint(Angle);
        FitCursorD3();
    }
    RefreshPropertyItems();
    SetNeedSave(true);
}

void TXScene::SelectedRotatePlus(const QString &XYZ, double Value)
{
    TurnSelected(XYZ, [Value](double Angle) { return Angle + Value; });
}

void TXScene::SelectedRotateMinus(const QString &XYZ, double Value)
{
    TurnSelected(XYZ, [Value](double Angle) { return Angle - Value; });
}

void TXScene::SelectedRotateZero(const QString &XYZ)
{
    TurnSelected(XYZ, [](double) { return 0.0; });
}

void TXScene::SelectedAnglesZero()
{
    TurnSelected(std::nullopt, [](double) { return 0.0; });
}

// --- delete --------------------------------------------------------------------------------------

void TXScene::NotifyBeforeDelete(TFmxObject *Victim)
{
    QList<TFmxObject *> Subtree;
    GetEnumObjectListFromBase(Victim, Subtree, true);
    const QSet<const TFmxObject *> Inside(Subtree.cbegin(), Subtree.cend());
    // The objects that go: the victim first, then each design object below it.
    QList<TGuardedPtr<TFmxObject>> Going;
    for (TFmxObject *Obj : Subtree)
        if (Obj == Victim || HasDesignInterface(Obj))
            Going << Obj;
    QList<TFmxObject *> Everything;
    GetEnumObjectListFromBase(FActiveScheme, Everything, true);
    QList<TGuardedPtr<TFmxObject>> Receivers;
    Receivers.reserve(Everything.size());
    for (TFmxObject *Obj : Everything)
        if (!Inside.contains(Obj) && HasDesignInterface(Obj))
            Receivers << Obj;
    for (const TGuardedPtr<TFmxObject> &Receiver : Receivers)
        for (const TGuardedPtr<TFmxObject> &Gone : Going)
            if (IDesignInterface *Design = GetDesignInterface(Receiver.data()); Design && Gone)
                Design->IDDoNotification(Gone, TXNotificationType::ntBeforeOtherDelete, QString());
}

void TXScene::DeleteSelected()
{
    if (!IsDesignerProgram() || !FSelectedObject)
        return;
    {
        TCursorScope Busy(crSQLWait);
        QScopedValueRollback Deleting(FInDelete, true);
        TGuardedPtr<TFmxObject> Victim = FSelectedObject.data();
        IDesignInterface *Design = GetDesignInterface(Victim);
        if (DesignTypesOf(Victim).Contains(TPelmarkType::dtDontDelete)) {
            PostLogMessageFrom(this, Quoted(Victim) + QStringLiteral(" Do Not Delete . "), false);
        } else {
            if (Design)
                Design->IDDoNotification(Victim, TXNotificationType::ntBeforeSelfDelete, QString());
            if (Victim)
                NotifyBeforeDelete(Victim);
            TGuardedPtr<TFmxObject> NewSelection = Victim ? FindDesignParent(Victim) : nullptr;
            if (!NewSelection)
                NewSelection = FActiveScheme.data();
            if (IXCursorD2 *Cursor = qobject_cast<IXCursorD2 *>(FCursorBoxD2.data()))
                Cursor->ClearState();
            SetSelectedObject(NewSelection);
            delete Victim.data();
            if (IDesignInterface *Parent = GetDesignInterface(NewSelection.data()))
                Parent->IDDoChildAftereDelete();
            RebuildObjInspectorItems();
        }
    }
    SetNeedSave(true);
}

// --- copy and paste ------------------------------------------------------------------------------

void TXScene::CopySelected()
{
    if (!IsDesignerProgram() || !FSelectedObject)
        return;
    if (DesignTypesOf(FSelectedObject).Contains(TPelmarkType::dtDontCopy)) {
        PostLogMessageFrom(this, Quoted(FSelectedObject) + QStringLiteral("  Do not Copy . "), false);
        return;
    }
    Clipboard::SetText(ObjectToDfmText(FSelectedObject));
    FSelectObjectToCopy = FSelectedObject.data();
}

void TXScene::PasteSelected()
{
    TStringList *Buffer = ObjectBuffer();
    if (!IsDesignerProgram() || !FSelectedObject || !FActiveScheme || !Buffer)
        return;
    TFmxObject *const Target = FSelectedObject;

    // The text.
    if (Clipboard::HasText()) {
        const QString Text = Clipboard::GetText();
        if (Text.isEmpty()) {
            PostLogMessageFrom(this, QStringLiteral(" Clipboard Is Empty."), true);
            return;
        }
        Buffer->SetText(Text);
        if (!Text.startsWith(QLatin1String("object"))) {
            PostLogMessageFrom(this, QStringLiteral(" Paste Object Not Compatible."), true);
            return;
        }
    } else if (Clipboard::HasImage()) {
        return;
    } else {
        PostLogMessageFrom(this, QStringLiteral(" Clipboard Is Empty."), true);
        return;
    }

    // May it go there? A class that is not registered fails the load below, with the reader's
    // message.
    const QString PastedClass = TextAfter(Buffer->Get(0), QLatin1Char(':')).trimmed();
    if (FindClass(PastedClass) && !CheckNestingAllowed(PastedClass, Target->ClassName()))
        return;

    // Every object of the text gets a name the scheme does not hold yet; the pairs of old and new
    // names lead from the originals to their copies below.
    QHash<QString, TFmxObject *> SchemeObjects = ObjectsByName(FActiveScheme);
    TNameTaker Names;
    for (auto It = SchemeObjects.cbegin(); It != SchemeObjects.cend(); ++It)
        Names.Take(It.key());
    for (TComponent *Owned : FActiveScheme->ComponentList())
        Names.Take(Owned->Name());
    QList<std::pair<QString, QString>> Renamed;
    for (int i = 0; i < Buffer->Count(); ++i) {
        QString OldName, ClassName;
        if (!ParseObjectHeader(Buffer->Get(i), OldName, ClassName))
            continue;
        const QString NewName = Names.NewName(OldName);
        Buffer->Put(i, QStringLiteral("object  ") + NewName + QStringLiteral(": ") + ClassName);
        Renamed << std::pair{OldName, NewName};
    }

    QString Error;
    std::unique_ptr<TComponent> Loaded(DfmTextToObject(Buffer->Text(), Error, true));
    if (!Loaded) {
        PostLogMessageFrom(this, Error, true);
        return;
    }
    auto *Root = qobject_cast<TFmxObject *>(Loaded.get());
    if (!Root) {
        PostLogMessageFrom(this, QStringLiteral(" Paste Object Not Compatible."), true);
        return;
    }

    // A copy refers to what its original refers to (the text left such references empty: the
    // names it holds are the old ones).
    const QHash<QString, TFmxObject *> Copies = ObjectsByName(Root);
    for (const auto &[OldName, NewName] : Renamed) {
        TFmxObject *Original = SchemeObjects.value(OldName.toLower());
        TFmxObject *Copy = Copies.value(NewName.toLower());
        if (Original && Copy)
            CopyObjectReferences(Original, Copy, [](QObject *Target) { return Target; });
    }
    Buffer->Clear();

    IDesignInterface *Design = GetDesignInterface(Root);
    const QString RootClass = Root->ClassName();
    const int Limit = Design ? Design->IDGetMaxCountInParent() : 0;
    if (Limit > 0 && FindComponenClassCount(qobject_cast<TControl *>(Target), RootClass) >= Limit)
        PostLogMessageFrom(this, QStringLiteral(" Object Count Limit %1 ").arg(Limit) + RootClass, false);

    ChangeObjectParent(Target, Root);
    // The parent holds it now (and the scheme owns its design objects).
    Loaded.release();
    ChangeControlsOwner(Root);
    if (Design)
        Design->IDDoAfterPaste();
    SetDesigningDeep(Root);
    SetNeedSave(true);
    RebuildObjInspectorItems();
}

// --- object files --------------------------------------------------------------------------------

void TXScene::SelectedSaveAs()
{
    TStringList *Buffer = ObjectBuffer();
    if (!IsDesignerProgram() || !FSelectedObject || !Buffer)
        return;
    const auto ClearBuffer = qScopeGuard([Buffer] { Buffer->Clear(); });
    const TProjectDialogs Dialogs = ProjectDialogs();
    if (!Dialogs.SaveFileName)
        return;
    const QString Chosen = Dialogs.SaveFileName(TXProject::ObjectFilter(), FSelectedObject->Name());
    if (Chosen.isEmpty())
        return;
    TCursorScope Busy(crSQLWait);
    Buffer->SetText(ObjectToDfmText(FSelectedObject));
    // Written beside and renamed over: a failed write leaves the earlier file whole.
    SaveTextAtomically(ChangeFileExt(Chosen, QStringLiteral("xObj")), Buffer->Text());
}

void TXScene::SelectedOpenAs()
{
    TStringList *Buffer = ObjectBuffer();
    if (!IsDesignerProgram() || !Buffer)
        return;
    const TProjectDialogs Dialogs = ProjectDialogs();
    if (!Dialogs.OpenFileName)
        return;
    const QString Chosen = Dialogs.OpenFileName(TXProject::ObjectFilter(), QString());
    if (Chosen.isEmpty() || !QFileInfo::exists(Chosen))
        return;
    const auto Finish = qScopeGuard([this] {
        SetEnabled(true);
        SetNeedSave(true);
    });
    TCursorScope Busy(crSQLWait);
    Buffer->LoadFromFile(Chosen);
    if (FSelectedObject) {
        Clipboard::SetText(Buffer->Text());
        Buffer->Clear();
        PasteSelected();
    }
    RebuildObjInspectorItems();
}

// --- change of parent ----------------------------------------------------------------------------

void TXScene::SelectObjectToChangeParent()
{
    if (!IsDesignerProgram() || !FSelectedObject)
        return;
    if (DesignTypesOf(FSelectedObject).Contains(TPelmarkType::dtDontSelectForChange)) {
        PostLogMessageFrom(this, Quoted(FSelectedObject) + QStringLiteral("  No Select For Change Parent."), false);
        return;
    }
    PostLogMessageFrom(this, QStringLiteral(" Mark Selected Object To Move "), false);
    FObjectToChangeParent = FSelectedObject.data();
    if (OnDesignerSelectComponent)
        OnDesignerSelectComponent(FSelectedObject);
}

void TXScene::ChangeSelectedObjectParent()
{
    if (!IsDesignerProgram() || !FObjectToChangeParent)
        return;
    TFmxObject *Marked = FObjectToChangeParent;
    TFmxObject *Target = FSelectedObject;
    if (Marked == Target) {
        FObjectToChangeParent = nullptr;
        return;
    }
    if (!Target || !Marked->Parent())
        return;
    if (Target->IsChildOf(Marked)) {
        PostLogMessageFrom(this, Quoted(Marked) + QStringLiteral("  Can Not Move Into Own Child."), false);
    } else if (CheckNestingAllowed(Marked->ClassName(), Target->ClassName())) {
        IDesignInterface *OldParent = GetDesignInterface(FindDesignParent(Marked));
        ChangeObjectParent(Target, Marked);
        if (IDesignInterface *Design = GetDesignInterface(Marked))
            Design->IDAfterChangeParent();
        if (OldParent)
            OldParent->IDAfterChildExclude();
        SetNeedSave(true);
    }
    FObjectToChangeParent = nullptr;
    RebuildObjInspectorItems();
    if (OnDesignerSelectComponent)
        OnDesignerSelectComponent(Target);
}

// --- keys ----------------------------------------------------------------------------------------

void TXScene::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (!IsDesignerProgram()) {
        TCustomScrollBox::KeyDown(Key, KeyChar, Shift);
        return;
    }
    // A held key repeats its key-downs: it acts once, until it is released.
    if (FKeyIsDown)
        return;
    // Shift, Control and Alt alone are only on their way to a combination.
    if (IsModifierKey(Key))
        return;
    if (IsFocused()) {
        if (FSelectedObject) {
            if (Shift.testFlag(TShiftStateItem::Shift)) {
                if (Key == vkUp)
                    MoveSelectedZFront();
                else if (Key == vkDown)
                    MoveSelectedZBack();
            } else if (Key == vkDelete) {
                DeleteSelected();
            } else if (IsLetter(Key, KeyChar, 'C')) {
                CopySelected();
            } else if (IsLetter(Key, KeyChar, 'V')) {
                PasteSelected();
            } else if (Key == vkRight) {
                MoveSelectedRight();
            } else if (Key == vkLeft) {
                MoveSelectedLeft();
            } else if (Key == vkUp) {
                MoveSelectedUp();
            } else if (Key == vkDown) {
                MoveSelectedDown();
            } else if (IsLetter(Key, KeyChar, 'S')) {
                SelectObjectToChangeParent();
            } else if (IsLetter(Key, KeyChar, 'A')) {
                ChangeSelectedObjectParent();
            } else {
                return;
            }
            Key = 0;
            KeyChar = QChar();
        }
        FKeyIsDown = true;
    }
    TCustomScrollBox::KeyDown(Key, KeyChar, Shift);
}

void TXScene::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    FKeyIsDown = false;
    TCustomScrollBox::KeyUp(Key, KeyChar, Shift);
}
