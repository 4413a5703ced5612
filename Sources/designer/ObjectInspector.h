#pragma once
// TZObjectInspector: the designer's object tree. Every design object below a base object (the
// active scheme) is a row, nested as the objects are nested in the scene (the parent-and-child
// tree, not the ownership): a tag inside its communicator, a gauge inside its storage box. A row
// shows the class picture and the object's name, and, while ShowDetails is on, the object's short
// information in grey. Objects that answer no design interface (the inner shapes and texts a
// design object builds for itself) and objects flagged dtDontDesign get no row; the design
// objects below them hang on the nearest listed ancestor.
//
// It keeps the selection in step with the scene: the scene calls FindSelected with the name of
// the object it selected, and the main window turns a click or a key in the tree into a selection
// in the scene (OnClick, OnDblClick, OnKeyDown). Typing a letter selects, in turn, every row whose
// name begins with it, raising OnClick for each.
//
// Threads: UI thread only. RebuildFrom posts the rebuild: it runs after the caller returned, once
// per call, holds both objects weakly (one freed meanwhile counts as nil) and is dropped when the
// tree is gone.
#include "DesignerTreeView.h"
#include "XScene.h"
#include "XScheme.h"
#include <functional>
#include <vector>

class TFmxObject;
struct TObjectTreeEntry;

class TZObjectInspector : public TDesignerTreeView, public IXObjectInspector
{
    Q_OBJECT
    Q_PROPERTY(bool ShowDetails READ ShowDetails WRITE SetShowDetails)
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift)>;

    explicit TZObjectInspector(QWidget *Parent = nullptr);
    ~TZObjectInspector() override;

    bool ShowDetails() const { return FShowDetails; }
    // Stores, then refreshes every row (ChangeShortInfoAll).
    void SetShowDetails(bool Value);

    // Rebuilds the rows below BaseFMXObject and selects the row of SelectedObject.
    void RebuildFrom(TFmxObject *BaseFMXObject, TFmxObject *SelectedObject);
    // Selects the row whose text is FindText (exact, case-sensitive): every other row on the way
    // collapses, the found one expands. Nothing while updating or when it is already selected.
    void FindSelected(const QString &FindText) override;
    // Refreshes the name and short information of the selected row / of every row.
    void ChangeCurrentItemState();
    void ChangeShortInfoAll();

    // The object of a row; nullptr for none.
    static QObject *RowObject(const QTreeWidgetItem *Row);
    // The row of Obj; nullptr when it has none.
    QTreeWidgetItem *FindRow(const QObject *Obj) const;

    // The platform's events (Sender: the tree), and OnClick with the row's object as Sender after
    // a keyboard selection.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;

    // IXObjectInspector
    void RebuildObjInspectorItems(TXScheme *Scheme, TFmxObject *Selected) override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    // The key-up of the tree: type-ahead and keyboard selection. Key is 0 for a typed character.
    virtual void KeyUp(int Key, QChar KeyChar, Qt::KeyboardModifiers Shift);

private:
    void Rebuild(TFmxObject *Base, TFmxObject *Selected);
    // Makes Row's rows those of the listed objects Listed[First...] (which it sorts by name), then
    // the rows below each of them, each object walked once. A row that stands for the same object
    // at the same place is kept; Row's rows change in one step, and only when they differ.
    void SyncRows(QTreeWidgetItem *Row, size_t First, std::vector<TObjectTreeEntry> &Listed, TFmxObject *Base,
                  TFmxObject *Selected);
    void RefreshItemText(QTreeWidgetItem *Row);

    bool FShowDetails = false;
    QTreeWidgetItem *FSelectedRow = nullptr; // during a rebuild: the row to select
    std::vector<QTreeWidgetItem *> FRows;    // during a rebuild: the rows of every level of the walk
};
