/*
 * Paints tree rows in layers: the delegate first lets Qt draw the row, then adds the grey text
 * held under ExTextRole, then asks the row's item for its marks. The delegate reads the grey text
 * from the model index, but it must find the item itself to reach PaintMarks. Items hold the mark
 * colours and visibility; changing visibility makes the view repaint, while changing a colour only
 * stores it. An item builds its tick once and reuses it for later paints.
 */
#include "XTreeViewItem.h"
#include "PathData.h"
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The outline has its own coordinates, roughly x 43 to 52 and y 42 to 50, which MakeTreeRowTick
// fits into the row. The literals join without a separator, so the blank ending the third piece
// must stay: without it 46.22 and 44.56 would run together.
const char *const TickPath =
    "M51.32,42.19 L51.53,42.48 C50.69,43.11 49.76,44.08 48.74,45.38 C47.71,46.69 46.93,47.92 46.39,49.05  "
    "L45.96,49.35 C45.60,49.60 45.36,49.78 45.23,49.90 C45.18,49.72 45.06,49.42 44.89,49.00 L44.73,48.62    "
    "C44.49,48.07 44.28,47.67 44.08,47.41 C43.87,47.14 43.65,46.97 43.40,46.88 C43.82,46.44 44.21,46.22 "
    "44.56,46.22  C44.86,46.22 45.19,46.62 45.56,47.44 L45.74,47.85 C46.40,46.74 47.25,45.66 48.29,44.61    "
    "C49.32,43.55 50.33,42.75 51.32,42.19 Z";

} // namespace

TXMarkedTreeRow::~TXMarkedTreeRow() = default;

std::unique_ptr<TPathData> MakeTreeRowTick()
{
    auto path = std::make_unique<TPathData>();
    path->SetData(QString::fromLatin1(TickPath));
    path->FitToRect(TRectF(QPointF(20, 0), QPointF(30, 10)));
    return path;
}

void PaintTreeRowTick(QPainter *Painter, const QRectF &Row, const TPathData &Tick, TAlphaColor FillColor,
                      TAlphaColor StrokeColor)
{
    // The same painter goes on to draw other things, so the translation, opacity and render hint
    // set here must not outlive the call.
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->translate(Row.topLeft());
    const QPainterPath tick = Tick.ToQPainterPath();
    Painter->fillPath(tick, ToQColor(FillColor));
    // Set after the fill, so that only the outline is translucent.
    Painter->setOpacity(0.8);
    Painter->strokePath(tick, QPen(ToQColor(StrokeColor), 1));
    Painter->restore();
}

TXTreeViewItem::TXTreeViewItem() : QTreeWidgetItem(ItemType) {}

TXTreeViewItem::TXTreeViewItem(QTreeWidget *Tree) : QTreeWidgetItem(Tree, ItemType) {}

TXTreeViewItem::TXTreeViewItem(QTreeWidgetItem *ParentItem) : QTreeWidgetItem(ParentItem, ItemType) {}

const TPathData &TXTreeViewItem::TempPathData() const
{
    // The cache is mutable because painting is const. The returned reference stays valid as long
    // as the row does.
    if (!FTempPathData)
        FTempPathData = MakeTreeRowTick();
    return *FTempPathData;
}

bool TXTreeViewItem::operator<(const QTreeWidgetItem &Other) const
{
    return TreeItemTextLess(*this, Other);
}

bool TreeItemTextLess(const QTreeWidgetItem &A, const QTreeWidgetItem &B)
{
    // An item outside a tree has no sort column, so column 0 decides. Texts that differ only in
    // case, such as "abc" and "ABC", are less in neither direction and count as equal.
    const int column = A.treeWidget() ? A.treeWidget()->sortColumn() : 0;
    return A.text(column).compare(B.text(column), Qt::CaseInsensitive) < 0;
}

// Defaulted here rather than in the header, because the unique_ptr needs the complete TPathData to
// delete it.
TXTreeViewItem::~TXTreeViewItem() = default;

void TXTreeViewItem::SetColorBoxVisible(bool Value)
{
    FColorBoxVisible = Value;
    Repaint();
}

void TXTreeViewItem::SetFlagVisible(bool Value)
{
    FFlagVisible = Value;
    Repaint();
}

void TXTreeViewItem::EndUpdate()
{
    // Stops at zero: at -1 the next BeginUpdate would only reach 0, and IsUpdating would answer
    // false inside an update. Ending an update does not repaint by itself.
    if (FUpdating > 0)
        --FUpdating;
}

void TXTreeViewItem::Repaint()
{
    // A row repaints through its view; changing the data tells the view without changing any text.
    if (!IsUpdating() && treeWidget())
        emitDataChanged();
}

void TXTreeViewItem::PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor) const
{
    if (FFlagVisible)
        PaintTreeRowTick(Painter, Row, TempPathData(), FFlagColor, StrokeColor);
    if (FColorBoxVisible)
        Painter->fillRect(QRectF(QPointF(1, 1), QPointF(6, 6)).translated(Row.topLeft()), ToQColor(FColorBoxColor));
}

void SetItemExText(QTreeWidgetItem *Item, const QString &Text)
{
    // An invalid QVariant clears the role, and ItemExText then reads an empty string.
    if (Item)
        Item->setData(0, TXTreeViewItemDelegate::ExTextRole, Text.isEmpty() ? QVariant() : QVariant(Text));
}

QString ItemExText(const QTreeWidgetItem *Item)
{
    return Item ? Item->data(0, TXTreeViewItemDelegate::ExTextRole).toString() : QString();
}

TXTreeViewItemDelegate::TXTreeViewItemDelegate(QObject *Parent, int RowHeight)
    : QStyledItemDelegate(Parent), FRowHeight(RowHeight)
{
}

QSize TXTreeViewItemDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    const QString exText = Index.data(ExTextRole).toString();
    // The 4 is the gap that paint leaves before the grey text: a row 80 wide with a grey text of
    // 30 asks for 114.
    if (!exText.isEmpty())
        size.rwidth() += 4 + Option.fontMetrics.horizontalAdvance(exText);
    if (FRowHeight > 0)
        size.setHeight(FRowHeight);
    return size;
}

void TXTreeViewItemDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                   const QModelIndex &Index) const
{
    QStyledItemDelegate::paint(Painter, Option, Index);
    const QString exText = Index.data(ExTextRole).toString();
    if (!exText.isEmpty()) {
        // After the name, where the style put it (past the icon and the check box).
        QStyleOptionViewItem opt = Option;
        // Option does not yet carry the index's text, icon and font; the measurements below need
        // them filled in.
        initStyleOption(&opt, Index);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        // With the text area at 40, a margin of 3 and a name 60 wide, the grey text starts at 40 +
        // 3 + 60 + 4 = 107. A name that reaches the right edge leaves no width, and the grey text
        // is skipped.
        const int left = textRect.left() + margin + opt.fontMetrics.horizontalAdvance(opt.text) + 4;
        const QRect exRect(left, textRect.top(), Option.rect.right() - left, textRect.height());
        if (exRect.width() > 0) {
            Painter->save();
            Painter->setFont(opt.font);
            Painter->setPen(ToQColor(ExTextColor));
            Painter->drawText(exRect, Qt::AlignLeft | Qt::AlignVCenter,
                              opt.fontMetrics.elidedText(exText, Qt::ElideRight, exRect.width()));
            Painter->restore();
        }
    }
    auto *tree = qobject_cast<const QTreeWidget *>(Option.widget);
    // Marks belong to the row, not to a cell, so they are drawn with column 0 only.
    if (!tree || Index.column() != 0)
        return;
    // itemFromIndex is protected; the row is found through its parent and position instead.
    QTreeWidgetItem *item = nullptr;
    const QModelIndex parent = Index.parent();
    if (!parent.isValid()) {
        item = tree->topLevelItem(Index.row());
    } else {
        // Collects the row numbers from the top level down. For the third child of the second
        // top-level row the path is {1, 2}: takeFirst picks top-level item 1, then child(2) is
        // taken from it. The parent is valid here, so the path has at least two entries.
        QList<int> path;
        for (QModelIndex i = Index; i.isValid(); i = i.parent())
            path.prepend(i.row());
        item = tree->topLevelItem(path.takeFirst());
        for (int row : path)
            item = item ? item->child(row) : nullptr;
    }
    // Casts across from the item to its other base class by runtime type, so any marked row class
    // works, whatever its item type. A null item or a plain row gives null.
    if (const auto *marked = dynamic_cast<const TXMarkedTreeRow *>(item))
        marked->PaintMarks(Painter, Option.rect, 0xFF000000);
}
