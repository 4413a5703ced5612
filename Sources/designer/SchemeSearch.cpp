/*
 * Fills a designer tree with rows for objects found in a scheme, and turns a chosen row back into
 * a selection in the scene. The four fills share one frame: open an update, clear the old rows,
 * stop with an empty tree when there is no scheme, then walk ObjectsBelow. Three of them add their
 * own rows through AddObjectRow, while FillOnReferangesTree installs a handler and lets the
 * objects report their references to it. Rows carry their object in TagObject, which
 * SelectFoundObject reads back, and FilterTreeView only hides rows, so clearing the filter needs
 * no new search.
 */
#include "SchemeSearch.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "DesignerTreeView.h"
#include "LangBase.h"
#include "ObjectLookup.h"
#include "ReferenceTree.h"
#include "XScene.h"
#include "XScheme.h"
#include "XTreeViewItem.h"

#include <QScopeGuard>

namespace {

// An object without a design parent gives an empty string, so callers can join the result into the
// grey text without a test.
QString DesignParentName(TFmxObject *Obj)
{
    TFmxObject *parent = FindDesignParent(Obj);
    return parent ? parent->Name() : QString();
}

// The row gets the tree itself as parent, which makes it a top-level row, the only kind
// SelectFoundObject accepts.
TXTreeViewItem *AddObjectRow(TDesignerTreeView *Tree, TFmxObject *Obj, const QString &Text, const QString &ExText,
                             bool WithIcon = true)
{
    auto *row = new TXTreeViewItem(Tree);
    row->setText(0, Text);
    SetItemExText(row, ExText);
    if (WithIcon)
        row->setIcon(0, TDesignerTreeView::ImageIcon(TDesignerTreeView::ImageIndex(QString::fromLatin1(Obj->metaObject()->className()))));
    row->TagObject = Obj;
    return row;
}

QList<TFmxObject *> ObjectsBelow(TXScheme *Scheme)
{
    QList<TFmxObject *> list;
    GetEnumObjectListFromBase(Scheme, list, false);
    return list;
}

// Rows the objects add through AddReferenceTreeItem go into the tree being filled: under the row
// they name, or at the top when they name none (the tree itself).
class TReferenceRowsInto
{
public:
    explicit TReferenceRowsInto(TDesignerTreeView *Tree)
    {
        // The handler keeps the bare Tree pointer, so it must not stay installed longer than the
        // fill that set it; the destructor takes it out.
        SetReferenceTreeHandler([Tree](const QString &PropName, TFmxObject *Target, TFmxObject *Owner, TFmxObject *) {
            auto *row = new TXTreeViewItem(Tree);
            row->setText(0, ReferenceTreeItemText(PropName, Target, Owner));
            SetItemExText(row, QString::fromLatin1(Target->metaObject()->className()));
            // A reference without an owner still gets its row, but with no icon and a null
            // TagObject, so SelectFoundObject answers false for it.
            if (Owner)
                row->setIcon(0, TDesignerTreeView::ImageIcon(
                                    TDesignerTreeView::ImageIndex(QString::fromLatin1(Owner->metaObject()->className()))));
            row->TagObject = Owner;
        });
    }
    // The handler is reset to null, not to an earlier one, so two of these must not be nested: the
    // inner one would leave the outer without a handler.
    ~TReferenceRowsInto() { SetReferenceTreeHandler(nullptr); }
};

} // namespace

void FindNameOrClass(TXScheme *Scheme, TDesignerTreeView *Tree, const QString &NameText, const QString &ClassText)
{
    Tree->BeginUpdate();
    // The guard pairs with BeginUpdate on every way out, the early return for a null scheme
    // included.
    const auto done = qScopeGuard([Tree] { Tree->EndUpdate(); });
    Tree->clear();
    if (!Scheme)
        return;
    for (TFmxObject *obj : ObjectsBelow(Scheme)) {
        if (!IsDesignableObject(obj))
            continue;
        // The emptiness tests are needed because every string contains the empty string. Only the
        // object's side is upper-cased here: "okBtn1" becomes "OKBTN1" and matches NameText "BTN",
        // but would not match "Btn".
        const bool byName = !NameText.isEmpty() && obj->Name().toUpper().contains(NameText);
        const bool byClass =
            !ClassText.isEmpty() && QString::fromLatin1(obj->metaObject()->className()).toUpper().contains(ClassText);
        if (!byName && !byClass)
            continue;
        const QString info = GetDesignInterface(obj)->IDGetShortInfo();
        AddObjectRow(Tree, obj, obj->Name(), QStringLiteral(" \\ ") + DesignParentName(obj) + QStringLiteral("    ") + info);
    }
}

void FindInaccessibles(TXScheme *Scheme, TDesignerTreeView *Tree)
{
    Tree->BeginUpdate();
    const auto done = qScopeGuard([Tree] { Tree->EndUpdate(); });
    Tree->clear();
    if (!Scheme)
        return;
    for (TFmxObject *obj : ObjectsBelow(Scheme)) {
        auto *control = qobject_cast<TControl *>(obj);
        if (!control || !IsDesignableObject(obj))
            continue;
        // The flags are joined without a separator, so a control that is both hidden and disabled
        // reads "-v-e". A control with no flag is reachable and gets no row.
        QString flags;
        if (!control->Visible())
            flags += QStringLiteral("-v");
        if (!control->HitTest())
            flags += QStringLiteral("-h");
        if (!control->Enabled())
            flags += QStringLiteral("-e");
        if (control->Locked())
            flags += QStringLiteral("-l");
        if (flags.isEmpty())
            continue;
        AddObjectRow(Tree, obj, obj->Name(), QStringLiteral(" \\ ") + DesignParentName(obj) + QStringLiteral("  ") + flags);
    }
}

void FillLinksTree(TXScheme *Scheme, TDesignerTreeView *Tree)
{
    Tree->BeginUpdate();
    const auto done = qScopeGuard([Tree] { Tree->EndUpdate(); });
    Tree->clear();
    if (!Scheme)
        return;
    for (TFmxObject *obj : ObjectsBelow(Scheme)) {
        IDesignInterface *design = GetDesignInterface(obj);
        if (!design || !design->IDGetClassType().Contains(TXClassType::ctLinkTo))
            continue;
        // Logic elements are written out as text with what they contain; other link objects fall
        // back to their short information.
        auto *lang = qobject_cast<TXLangBase *>(obj);
        const QString text = lang ? lang->MakeStringRecursive() : design->IDGetShortInfo();
        AddObjectRow(Tree, obj, text,
                     QStringLiteral("{") + DesignParentName(obj) + QStringLiteral(" / ") + obj->Name() + QStringLiteral("}"),
                     qobject_cast<TControl *>(obj) != nullptr);
    }
}

void FillOnReferangesTree(TXScheme *Scheme, TDesignerTreeView *Tree)
{
    Tree->BeginUpdate();
    const auto done = qScopeGuard([Tree] { Tree->EndUpdate(); });
    Tree->clear();
    if (!Scheme)
        return;
    // Declared after the guard, so it is destroyed first: the handler is gone before EndUpdate
    // runs. It has to live through both reporting steps below, the scheme's own and that of the
    // objects.
    TReferenceRowsInto into(Tree);
    if (IDesignInterface *design = GetDesignInterface(Scheme))
        design->IDAddOnReferangesOnObject(nullptr);
    for (TFmxObject *obj : ObjectsBelow(Scheme))
        if (IDesignInterface *design = GetDesignInterface(obj))
            design->IDAddOnReferangesOnObject(nullptr);
}

void FilterTreeView(TDesignerTreeView *Tree, const QString &Text)
{
    Tree->BeginUpdate();
    const QString wanted = Text.toUpper();
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = Tree->topLevelItem(i);
        // Hidden rows stay in the tree and are shown again by a later call. With Text "lab",
        // "Label1" stays and "Edit1" is hidden.
        row->setHidden(!wanted.isEmpty() && !row->text(0).toUpper().contains(wanted));
    }
    Tree->EndUpdate();
}

bool SelectFoundObject(TDesignerTreeView *Tree, TXScene *Scene, IXObjectInspector *ObjectInspector)
{
    QTreeWidgetItem *row = Tree->currentItem();
    // The type test has to come before the static_cast below, since a plain QTreeWidgetItem has no
    // TagObject.
    if (!row || row->parent() || row->type() != TXTreeViewItem::ItemType)
        return false;
    auto *obj = qobject_cast<TFmxObject *>(static_cast<TXTreeViewItem *>(row)->TagObject.data());
    if (!obj || !Scene)
        return false;
    // The inspector is optional and is searched by name, while the scene is required and gets the
    // object itself.
    if (ObjectInspector)
        ObjectInspector->FindSelected(obj->Name());
    Scene->SetSelectedObject(obj);
    return true;
}
