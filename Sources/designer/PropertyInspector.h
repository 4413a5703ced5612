#pragma once
// TZPropertyInspector: the designer's property grid. It lists the published properties that the
// selected object's own class declares (design classes publish again the inherited ones they
// want shown), one row per property sorted by name, with an editor in each row, and writes what
// the engineer types or picks back into the object by name. Sub-objects (a brush, a font, a
// position) open as child rows, at most two levels of them.
//
// Editors by kind: numbers, texts, variants and date-times get a line edit that commits when
// confirmed (Enter, or leaving it); Booleans and enumerations a drop-down of their names; sets a
// read-only edit with a "[.]" button; object-valued properties a button showing the object, and a
// reference's button a context menu "Clear Referange"; a property whose type is TButtonOnly a
// button only. Rows whose property the button list names (UserButtonProperties: "Property",
// "TClass.Property" or a type name) get a "..." button in their edit, and colours a swatch.
//
// Texts: floats show as FormatFloat("0.####") and are read with the program's format settings;
// colours show as "#AARRGGBB". A value the property refuses is reported on the log channel with
// the grid as sender: "<object>: Need Number Type :<type>" for numbers, "<object>:<message>"
// otherwise; the stored value is shown again. A failure while listing an object's properties
// shows " Property: <name>,  message : <message>" through ShowMessage.
//
// The main window handles the two events: OnPropertyEditButtonEvent (a button of a row was
// pressed, or a drop-down value picked) and OnChangePropValueEvent (after every commit).
//
// Threads: UI thread only. RebuildPropList posts the rebuild (it runs after the caller returned,
// once per call, and is dropped when the grid is gone).
#include "DesignerTreeView.h"
#include "FmxObject.h"
#include "Rtti.h"
#include "Strings.h"
#include "UiTypes.h"
#include "XScene.h"
#include "XScheme.h"
#include <QLineEdit>
#include <QPointer>
#include "GuardedPtr.h"
#include <functional>
#include <memory>

class QPushButton;
class TZPropertyInspector;

// SelObject, PropObject, Prop. For a class or TButtonOnly row: the selected object, the
// property's object (nil for TButtonOnly), the property; after a drop-down pick: the selected
// object, nil, the property; for a "..." or "[.]" button: the object owning the property (a
// sub-object for child rows), the row's edit (a TPropertyEdit), the property.
using TOnPropertyEditButtonEvent = std::function<void(QObject *SelObject, QObject *PropObject, const TRttiProperty &Prop)>;
// SelObject, PropName, FullPropName, NewValue, OldValue.
using TOnChangePropValueEvent = std::function<void(QObject *SelObject, const QString &PropName, const QString &FullPropName,
                                                   const QString &NewValue, const QString &OldValue)>;
Q_DECLARE_METATYPE(TOnPropertyEditButtonEvent)
Q_DECLARE_METATYPE(TOnChangePropValueEvent)

// The line edit of a grid row. Its button ("..." or "[.]"), when it has one, sits at its right
// end, or covers it whole while the value holds a line break (the value can then be changed only
// through the button).
class TPropertyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TPropertyEdit(QWidget *Parent = nullptr);

    QPushButton *Button() const { return FButton; }
    void SetButton(QPushButton *Button);
    bool ButtonFills() const { return FButtonFills; }
    void SetButtonFills(bool Value);

    // Shows Text and commits it, as a value editor opened by the row's button does.
    void SetValueText(const QString &Text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text is confirmed: Enter, leaving the edit after a change, or SetValueText.
    void Confirmed();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void PlaceButton();

    QPushButton *FButton = nullptr;
    bool FButtonFills = false;
};

// One row of the grid: a property of the selected object (top-level rows) or of a sub-object.
class TPropTreeItem : public TDesignerTreeItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 110;

    TPropTreeItem(TZPropertyInspector *Inspector, QTreeWidgetItem *ParentRow);
    ~TPropTreeItem() override;

    int FImageIndex = -1;            // shown only while ShowDetails is on
    TAlphaColor FColorBoxColor = 0;  // the swatch
    bool FDrawColorBox = false;
    QString PropFullName;            // Fill.Color: the path from the selected object
    TRttiProperty PropRtti;
    QPointer<QObject> PropObject;    // the selected object, or the sub-object owning the property
    QPointer<QWidget> EditObject;    // the row's editor, or nil
    QString OldValue;                // the value text as last shown or committed (edit rows)
    QPointer<QPushButton> FChoiceButton; // the "..." button of an edit row, or nil

    TZPropertyInspector *Inspector() const { return FInspector; }
    int Level() const { return TDesignerTreeView::ItemLevel(this); }
    // Puts the property's current value into the editor (the editor is locked meanwhile, so
    // nothing here counts as a commit).
    void RefreshRowValue();
    // Draws the swatch over the painted row; RowRect is the row's rectangle from its own left end.
    void AfterPaint(QPainter *Painter, const QRect &RowRect) const;

private:
    friend class TZPropertyInspector;
    TZPropertyInspector *FInspector;
    int FLocked = 0; // the editor is locked: its changes are not commits
    QWidget *FSetButton = nullptr;
};

class TZPropertyInspector : public TDesignerTreeView, public IXPropertyInspector
{
    Q_OBJECT
    Q_PROPERTY(bool ShowDetails READ ShowDetails WRITE SetShowDetails)
    Q_PROPERTY(float SplitterPercent READ SplitterPercent WRITE SetSplitterPercent)
    Q_PROPERTY(TStrings *UserButtonProperties READ UserButtonProperties)
    Q_PROPERTY(TStrings *InvisibleProperties READ InvisibleProperties WRITE SetInvisibleProperties)
    Q_PROPERTY(TFmxObject *SelectedObject READ SelectedObject WRITE SetSelectedObject)
    Q_PROPERTY(TOnPropertyEditButtonEvent OnPropertyEditButtonEvent READ PropertyEditButtonEvent WRITE SetPropertyEditButtonEvent)
    Q_PROPERTY(TOnChangePropValueEvent OnChangePropValueEvent READ ChangePropValueEvent WRITE SetChangePropValueEvent)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
public:
    explicit TZPropertyInspector(QWidget *Parent = nullptr);
    ~TZPropertyInspector() override;

    bool ShowDetails() const { return FShowDetails; }
    void SetShowDetails(bool Value);
    float SplitterPercent() const { return FSplitterPercent; }
    // Not limited here (the main window keeps it between 30 and 80).
    void SetSplitterPercent(float Value);
    TStrings *UserButtonProperties() const;
    TStrings *InvisibleProperties() const;
    // Copies the lines; nil is ignored.
    void SetInvisibleProperties(TStrings *Value);
    TFmxObject *SelectedObject() const { return FSelectedObject; }
    // Ignored while updating, for nil and for the object already shown; otherwise stores it and
    // rebuilds (RebuildPropList). Only the object's removal clears the grid.
    void SetSelectedObject(TFmxObject *Value) override;
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &Value);

    TOnPropertyEditButtonEvent OnPropertyEditButtonEvent;
    TOnChangePropValueEvent OnChangePropValueEvent;
    TOnPropertyEditButtonEvent PropertyEditButtonEvent() const { return OnPropertyEditButtonEvent; }
    void SetPropertyEditButtonEvent(const TOnPropertyEditButtonEvent &Value) { OnPropertyEditButtonEvent = Value; }
    TOnChangePropValueEvent ChangePropValueEvent() const { return OnChangePropValueEvent; }
    void SetChangePropValueEvent(const TOnChangePropValueEvent &Value) { OnChangePropValueEvent = Value; }

    // Posts one rebuild of the rows from the selected object (ignored while updating).
    void RebuildPropList();
    // Shows every row's current value again, at once; keeps the rows, their expansion and the
    // selection.
    void RefreshPropList();
    // Each row's image while ShowDetails is on, none otherwise.
    void RefreshPropertyImages();

    // The width of the value column: the content width less SplitterPercent percent of the grid.
    int ValueColumnWidth() const;
    // Gives every editor the value column's width.
    void ResizeAll(int Width);
    // The rectangle of Row in viewport coordinates, from the row's own left end (where its
    // expander sits): the frame of the row's swatch.
    QRect RowRect(const QTreeWidgetItem *Row) const;
    TPropTreeItem *FindRow(const QString &FullName) const;
    QString OldSelectLevel1PropertyName() const { return FOldSelectLevel1PropertyName; }
    QString OldSelectSubLevelPropertyFullName() const { return FOldSelectSubLevelPropertyFullName; }

    // IXPropertyInspector
    void RebuildPropertyItems() override { RebuildPropList(); }
    void RefreshPropertyItems() override { RefreshPropList(); }

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The tree's selection: remembers where the engineer is and focuses the row's editor.
    virtual void SetSelected(QTreeWidgetItem *Row);

private:
    class TRemovalWatch;
    friend class TPropTreeItem;

    void Rebuild();
    void BuildPropItems(QTreeWidgetItem *Parent, QObject *Obj);
    void AddPropItem(QTreeWidgetItem *Parent, QObject *Obj, const TRttiProperty &Prop);
    void DeleteRows();
    void SelectedObjectRemoved();
    void ApplyFilter(bool ExpandFound);
    bool HasButton(const QObject *Obj, const TRttiProperty &Prop) const;
    QString TypeName(const TPropTreeItem *Row) const;

    void EditorChange(TPropTreeItem *Row);
    void EditButtonClick(TPropTreeItem *Row);
    void ClearReferenceClick(TPropTreeItem *Row);
    void RowDblClick(QTreeWidgetItem *Row);
    bool EditorKeyDown(int Key);
    void CommitEdit(TPropTreeItem *Row, TPropertyEdit *Edit, const TRttiProperty &Prop);

    bool FShowDetails = false;
    float FSplitterPercent = 50;
    std::unique_ptr<TStringList> FUserButtonProperties;
    std::unique_ptr<TStringList> FInvisibleProperties;
    TGuardedPtr<TFmxObject> FSelectedObject;
    QString FFilter;
    QString FOldSelectLevel1PropertyName;
    QString FOldSelectSubLevelPropertyFullName;
    std::unique_ptr<TRemovalWatch> FRemovalWatch;
    quint64 FRowsGeneration = 0; // counts the deletions of all rows
};
