#pragma once
// TXTreeViewItem: a row of the designer's object, property and method pickers and of the register
// communicator's grouping tree. It remembers which object and member it stands for, and can mark
// itself with a tick and a small colour box drawn over the row (TXTreeViewItemDelegate draws them).
//
// Any row of a designer tree may carry a second, grey text after its name (the "extext" of the
// row style: an object's short information, a target's class name); SetItemExText stores it and
// TXTreeViewItemDelegate draws it.
//
// Rows live in Qt's tree widgets (the designer's trees are Qt widgets), so the tree owns them. UI
// thread only. Not placed on a scheme and not registered for streaming.
#include "UiTypes.h"
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <memory>

class QObject;
class QPainter;
class TPathData;

// A row that draws marks of its own over itself once the row is painted (TXTreeViewItem here, the
// JSON rows of the designer's wizard). TXTreeViewItemDelegate paints every such row of its tree.
class TXMarkedTreeRow
{
public:
    virtual ~TXMarkedTreeRow();
    // Row: the row's rectangle in the view; StrokeColor outlines the tick.
    virtual void PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor) const = 0;
};

// The tick mark of the rows, fitted into (20,0)-(30,10) of a row.
std::unique_ptr<TPathData> MakeTreeRowTick();
// Fills Tick in FillColor, then outlines it in StrokeColor at opacity 0.8, at the row's top left.
void PaintTreeRowTick(QPainter *Painter, const QRectF &Row, const TPathData &Tick, TAlphaColor FillColor,
                      TAlphaColor StrokeColor);

class TXTreeViewItem : public QTreeWidgetItem, public TXMarkedTreeRow
{
public:
    // A distinct item type, so that a delegate can tell our rows from plain ones.
    static constexpr int ItemType = QTreeWidgetItem::UserType + 163;

    TXTreeViewItem();
    explicit TXTreeViewItem(QTreeWidget *Tree);
    explicit TXTreeViewItem(QTreeWidgetItem *ParentItem);
    ~TXTreeViewItem() override;

    TAlphaColor ColorBoxColor() const { return FColorBoxColor; }
    void SetColorBoxColor(TAlphaColor Value) { FColorBoxColor = Value; }
    TAlphaColor FlagColor() const { return FFlagColor; }
    void SetFlagColor(TAlphaColor Value) { FFlagColor = Value; }
    bool ColorBoxVisible() const { return FColorBoxVisible; }
    void SetColorBoxVisible(bool Value);
    bool FlagVisible() const { return FFlagVisible; }
    void SetFlagVisible(bool Value);

    // While updating, the visibility setters store without repainting.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }

    // The tick's outline (made on first use: trees of many thousand rows rarely show a tick).
    const TPathData &TempPathData() const;

    // Rows sort by their text without regard to case.
    bool operator<(const QTreeWidgetItem &Other) const override;

    // Paints the marks over a row whose rectangle is Row (the tick in (20,0)-(30,10) and the box in
    // (1,1)-(6,6), both relative to the row's top left); StrokeColor outlines the tick.
    void PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor = 0xFF000000) const override;

    // What the row stands for; written by the code that builds the tree.
    QPointer<QObject> TagObject;
    QString FullName;
    QString FullClassName;
    QPointer<QObject> ReferangeObject;
    TXTreeViewItem *FItemMain = nullptr;
    QString MethodName;
    QString MethodParameters;
    QString MethodRawParameters;
    QString MethodResult;
    QString ItemRootName;

private:
    void Repaint();

    mutable std::unique_ptr<TPathData> FTempPathData;
    TAlphaColor FColorBoxColor = 0xFFFFFFFF;
    TAlphaColor FFlagColor = 0xFFFFFFFF;
    bool FColorBoxVisible = false;
    bool FFlagVisible = false;
    int FUpdating = 0;
};

// The order of the designer's sorted trees: by the text of the sort column, ignoring case.
bool TreeItemTextLess(const QTreeWidgetItem &A, const QTreeWidgetItem &B);

// The grey text after a row's name (column 0); an empty text removes it.
void SetItemExText(QTreeWidgetItem *Item, const QString &Text);
QString ItemExText(const QTreeWidgetItem *Item);

// Paints a tree's rows as usual, then the grey text after each row's name and the marks of every
// TXMarkedTreeRow among them. With a RowHeight every row is that high.
class TXTreeViewItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The item data role of the grey text.
    static constexpr int ExTextRole = Qt::UserRole + 163;
    static constexpr TAlphaColor ExTextColor = 0xFF9E9E9E;

    explicit TXTreeViewItemDelegate(QObject *Parent = nullptr, int RowHeight = 0);
    int RowHeight() const { return FRowHeight; }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    int FRowHeight;
};
