// The main window's hosting of the object tree and the property grid: clicks in the tree, the
// tool strips, committed values and the grid's edit buttons.
#include "MainForm.h"
#include "ModelLoader.h"
#include "XObjects3D.h"
#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "ObjectInspector.h"
#include "ObjectLookup.h"
#include "ObjectText.h"
#include "PathData.h"
#include "PropertyInspector.h"
#include "PropertyTypeName.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "Strings.h"
#include "XScheme.h"
#include <QSlider>
#include <QLineEdit>
#include <QTabWidget>
#include <QGraphicsView>

using namespace Qt::StringLiterals;

// --- the object tree -------------------------------------------------------------------------------

void TMainForm::ObjectInspectorClick(QObject *)
{
    TXScene *Scene = MainScene();
    auto *Obj = qobject_cast<TFmxObject *>(TZObjectInspector::RowObject(FObjectInspector->currentItem()));
    if (!Scene || !Obj || Obj == Scene->SelectedObject())
        return;
    Scene->SetSelectedObject(Obj);
    // Once a palette class was armed, each click on another row places one more object of it in
    // the clicked object, until the preparations are reset.
    Scene->SetNewComponentClassName(Scene->OldComponentClassName());
    Scene->SetSelectedObject(Obj);
    Scene->TestMakeNew();
    Scene->SetNewComponentClassName(QString());
    DesignerSelectComponent(Scene);
}

void TMainForm::ObjectInspectorDblClick(QObject *)
{
    if (!FObjectInspector->currentItem())
        return;
    FDesignForm->View()->setFocus();
    if (TXScene *Scene = MainScene())
        Scene->SetFocus();
    FMainTabControl->setCurrentIndex(0);
}

void TMainForm::ObjectInspectorKeyDown(int &Key)
{
    if (Key == Qt::Key_Delete)
        if (TXScene *Scene = MainScene())
            Scene->DeleteSelected();
}

void TMainForm::mnuOIColapseAllButtonClick()
{
    FObjectInspector->collapseAll();
    if (FObjectInspector->topLevelItemCount() > 0)
        FObjectInspector->setCurrentItem(FObjectInspector->topLevelItem(0));
}

void TMainForm::mnuOIExpanAllButtonClick()
{
    FObjectInspector->expandAll();
}

void TMainForm::MoveSelectedObject(int Step)
{
    auto *Obj = qobject_cast<TFmxObject *>(TZObjectInspector::RowObject(FObjectInspector->currentItem()));
    if (!Obj || !Obj->Parent())
        return;
    if (HasDesignInterface(Obj) && DesignTypesOf(Obj).Contains(TPelmarkType::dtObjecInspectorDontMove))
        return;
    const int Index = Obj->Index() + Step;
    // Nothing moves past either end.
    if (Index < 0 || Index >= Obj->Parent()->ChildrenCount())
        return;
    // The selection frame stays over its siblings: nothing moves past it.
    if (TXScene *Scene = MainScene(); Scene && Obj->Parent()->Children(Index) == Scene->CursorBoxD2())
        return;
    Obj->SetIndex(Index);
    RepaintScheme();
    RefitCursorD2();
    // The drawing order is stored: the project has changed.
    if (TXScene *Scene = MainScene())
        Scene->SetNeedSave(true);
}

void TMainForm::mnuOISubItemDownButtonClick()
{
    MoveSelectedObject(1);
}

void TMainForm::mnuOISubItemUpButtonClick()
{
    MoveSelectedObject(-1);
}

// --- the property grid's tools -------------------------------------------------------------------

void TMainForm::mnuPEColapseAllButtonClick()
{
    FPropertyInspector->collapseAll();
    if (FPropertyInspector->topLevelItemCount() > 0)
        FPropertyInspector->setCurrentItem(FPropertyInspector->topLevelItem(0));
}

void TMainForm::mnuPEExpandAllButtonClick()
{
    FPropertyInspector->expandAll();
    if (FPropertyInspector->topLevelItemCount() > 0)
        FPropertyInspector->setCurrentItem(FPropertyInspector->topLevelItem(0));
}

void TMainForm::PropertyFilterButtonClick()
{
    FPropertyInspector->SetFilter(FFilterPropEdit->text());
}

void TMainForm::PropertySplittetTrackBarChange()
{
    const int Value = std::clamp(FPropertySplittetTrackBar->value(), 30, 80);
    if (Value != FPropertySplittetTrackBar->value())
        FPropertySplittetTrackBar->setValue(Value); // comes back here once, in range
    FPropertyInspector->SetSplitterPercent(float(Value));
}

// --- committed values and edit buttons -------------------------------------------------------------

void TMainForm::NotifyAll(QObject *Current, TXNotificationType Type, const QString &Parameter)
{
    TXScheme *Scheme = ActiveScheme();
    if (!Scheme)
        return;
    QList<TFmxObject *> All;
    GetEnumObjectListFromBase(Scheme, All, false);
    for (TFmxObject *Obj : std::as_const(All))
        if (qobject_cast<TControl *>(Obj))
            if (IDesignInterface *Design = GetDesignInterface(Obj))
                Design->IDDoNotification(Current, Type, Parameter);
}

void TMainForm::RefitCursorD2()
{
    TXScene *Scene = MainScene();
    if (!Scene || !qobject_cast<TControl *>(Scene->SelectedObject()))
        return;
    if (IXCursorD2 *Cursor = Scene->CursorD2(); Cursor && Cursor->Slave() == Scene->SelectedObject())
        Cursor->ResizeToSlave();
}

void TMainForm::RepaintScheme()
{
    TXScheme *Scheme = ActiveScheme();
    if (!Scheme)
        return;
    QList<TFmxObject *> All;
    GetEnumObjectListFromBase(Scheme, All, true);
    for (TFmxObject *Obj : std::as_const(All))
        if (auto *Control = qobject_cast<TControl *>(Obj))
            Control->Repaint();
}

void TMainForm::OnChangePropValue(QObject *SelObject, const QString &PropName, const QString &FullPropName,
                                  const QString &, const QString &OldValue)
{
    TXScene *Scene = MainScene();
    if (!SelObject || !Scene)
        return;
    RefitCursorD2();
    Scene->FitCursorD3();
    FObjectInspector->ChangeCurrentItemState();
    // Only a rename that took place is told: one refused (a name taken) left the old name.
    if (PropName.toUpper() == u"NAME"_s && SelObject->objectName() != OldValue)
        NotifyAll(SelObject, TXNotificationType::ntAfterRename, OldValue);
    if (IDesignInterface *Design = GetDesignInterface(SelObject)) {
        if (Design->IDGetNeedRebuildProperty()) {
            Design->IDClearNeedRebuildProperty();
            if (TStringList *Hidden = Design->IDGetInvisiblePePropertyes())
                FPropertyInspector->SetInvisibleProperties(Hidden);
            Scene->RebuildPropertyItems();
        }
        Design->IDDoPropertyInspectorChangeProperty(FullPropName);
    }
    Scene->SetNeedSave(true);
}

void TMainForm::FinishPropertyEdit(QObject *SelObject)
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    IDesignInterface *Design = GetDesignInterface(SelObject);
    if (Design && Design->IDGetNeedRebuildProperty()) {
        Design->IDClearNeedRebuildProperty();
        if (TStringList *Hidden = Design->IDGetInvisiblePePropertyes())
            FPropertyInspector->SetInvisibleProperties(Hidden);
        Scene->RebuildPropertyItems();
    } else {
        Scene->RefreshPropertyItems();
    }
}

void TMainForm::OnPropertyEditButton(QObject *SelObject, QObject *PropObject, const TRttiProperty &Prop)
{
    TXScene *Scene = MainScene();
    if (!Scene || !Prop)
        return;
    // 1. The object may take the button over. Its own editor writes the object's fields as it
    // likes, so whether anything changed is read off the object's stored text: a changed value
    // must be saved (and asked for on close), a cancelled editor marks nothing, and an editor
    // that failed half-way is shown as failed with what it wrote marked.
    auto *Component = qobject_cast<TComponent *>(SelObject);
    const QString Before = Component ? ObjectToDfmText(Component) : QString();
    if (IDesignInterface *Design = GetDesignInterface(SelObject)) {
        bool Handled = true;
        try {
            Handled = Design->IDClickPropertyButton(Prop.Name());
        } catch (...) {
            ShowMessage(ExceptionText(std::current_exception()));
        }
        if (Handled) {
            FinishPropertyEdit(SelObject);
            if (Component && ObjectToDfmText(Component) != Before)
                Scene->SetNeedSave(true);
            DesignerChangeNeedSave(Scene);
            return;
        }
    }
    bool Changed = false;
    try {
        TPropertyEditRequest Request{SelObject, PropObject, Prop, this, ActiveScheme()};
        auto Run = [&](TPropertyEditorRow Row) {
            const TPropertyEditor Editor = PropertyEditor(Row);
            const bool Ok = Editor && Editor(Request);
            Changed = Changed || Ok;
            return Ok;
        };
        const QString TypeName = SelObject ? PropertyTypeName(SelObject, Prop) : TypeNameOf(Prop);
        // 2. The value object's editor, or the picker of a referenced object. The grid hands its
        // row edit for the "..." buttons of values that are no objects.
        QObject *Value = qobject_cast<TPropertyEdit *>(PropObject) ? nullptr : PropObject;
        if (qobject_cast<TFont *>(Value)) {
            Run(TPropertyEditorRow::perFont);
        } else if (Value && TypeNameOf(Prop) == u"TStrings"_s) {
            Run(TPropertyEditorRow::perStrings);
        } else if (qobject_cast<TBitmap *>(Value)) {
            Run(TPropertyEditorRow::perBitmap);
            // Whatever the result: the pictures may have been replaced meanwhile.
            if (qobject_cast<TControl *>(SelObject)) {
                NotifyAll(SelObject, TXNotificationType::ntRefreshImages, QString());
                RefitCursorD2();
            }
            RepaintScheme();
        } else if (qobject_cast<TPathData *>(Value)) {
            if (Run(TPropertyEditorRow::perPathData) && qobject_cast<TControl *>(SelObject)) {
                NotifyAll(SelObject, TXNotificationType::ntRefreshPaths, QString());
                RefitCursorD2();
                RepaintScheme();
            }
        } else if (qobject_cast<TBrush *>(Value)) {
            // Edited in place: whatever the result, the brush may have changed.
            Run(TPropertyEditorRow::perBrush);
            Changed = true;
            NotifyAll(SelObject, TXNotificationType::ntRefreshPaths, QString());
            RepaintScheme();
        } else if (SelObject && Prop.Kind() == TPropertyKind::pkReference) {
            // The scheme's objects of the property's class.
            TDesignerServices *Services = DesignerServices();
            TObjectListRequest Pick;
            Pick.Caption = u" Select:: "_s + Prop.Name() + u":"_s + TypeName;
            Pick.BaseFMXObject = ActiveScheme();
            Pick.ClasesFilter = TypeName;
            if (const auto Chosen = Services ? Services->ObjectList(Pick) : std::nullopt) {
                Prop.SetValue(SelObject, QVariant::fromValue<QObject *>(Chosen->Object()));
                Changed = true;
            }
        }
        // 3. By the property's type, each on its own.
        if (Prop.Kind() == TPropertyKind::pkSet)
            Run(TPropertyEditorRow::perSet);
        if (TypeName == u"TFileName"_s)
            Run(TPropertyEditorRow::perFileName);
        if (TypeName == u"TButtonOnly"_s && SelObject) {
            if (auto *Model = qobject_cast<TXModel3D *>(SelObject); Model && Prop.Name() == u"Model"_s)
                LoadModelFile(Model, Scene);
            Prop.SetValue(SelObject, !Prop.GetValue(SelObject).toBool());
            Changed = true;
        }
        if (TypeName == u"TAlphaColor"_s)
            Run(TPropertyEditorRow::perAlphaColor);
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
        // An editor that failed may have written part of its value.
        Changed = Changed || (Component && ObjectToDfmText(Component) != Before);
    }
    // 4. An edit is a change of the project, whichever way it was written.
    FinishPropertyEdit(SelObject);
    if (Changed)
        Scene->SetNeedSave(true);
    DesignerChangeNeedSave(Scene);
}
