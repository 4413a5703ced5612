/*
 * Keeps a list of item controls on a scroll box's content layer, places them in rows or columns
 * and tracks a single selection. No separate list is stored: each query walks the content's
 * children and picks out the items, so child order is list order. Setters that affect placement
 * ask for a realign, which comes back through DoCalcContentBounds, where items are sorted, placed
 * and then measured. Clicks and arrow keys both end in SelectItem, which unmarks the other items,
 * scrolls and calls OnChange.
 */
#include "ListBox.h"
#include "Exception.h"
#include "KeyCodes.h"
#include "Text.h"
#include <algorithm>

namespace {
// Used both to draw the picture and to reserve its room in UpdateText, so the two stay in step.
constexpr double ImageSide = 16;
}

// --- items -------------------------------------------------------------------------------------

TListBoxItem::TListBoxItem(TComponent *AOwner) : TStyledControl(AOwner)
{
    SetSize(100, 19);
    // The list box takes the focus in place of its items, so the arrow keys reach its KeyDown.
    SetCanFocus(false);
}

// Null while the item has no parent or sits outside a list box, so callers check the result before
// using it.
TCustomListBox *TListBoxItem::ListBox() const
{
    // An item lives on the content layer of its list box.
    auto *content = qobject_cast<TScrollContent *>(Parent());
    return content ? qobject_cast<TCustomListBox *>(content->ScrollBox()) : nullptr;
}

void TListBoxItem::SetText(const QString &Value)
{
    if (Value == m_text)
        return;
    m_text = Value;
    UpdateText();
    // A new text can change the item's place only in a sorted list, so other lists are spared the
    // realign.
    if (TCustomListBox *box = ListBox(); box && box->Sorted())
        box->RealignContent();
}

// Marks this item alone. Unmarking the others and calling OnChange is the work of SelectItem.
void TListBoxItem::SetIsSelected(bool Value)
{
    if (Value == m_selected)
        return;
    m_selected = Value;
    Repaint();
    ApplyTriggerEffect(QStringLiteral("IsSelected"));
}

void TListBoxItem::SetImageIndex(int Value)
{
    if (Value == m_imageIndex)
        return;
    m_imageIndex = Value;
    UpdateText();
    Repaint();
}

// Text set before the style is applied waits in m_text; the part found here receives it at once.
void TListBoxItem::ApplyStyle()
{
    m_textPart = FindStyleResource(QStringLiteral("text"));
    UpdateText();
}

void TListBoxItem::FreeStyle()
{
    // The part belongs to the style, so the pointer must not outlive it. Until the next
    // ApplyStyle, UpdateText finds null and does nothing.
    m_textPart = nullptr;
}

void TListBoxItem::UpdateText()
{
    if (auto *t = qobject_cast<TText *>(m_textPart)) {
        // With a picture the left margin is 16 + 6 = 22. Paint draws the picture from 2 to 18,
        // which leaves a gap of 4.
        t->SetText(m_text);
        // Room for the picture before the text.
        t->Margins()->SetLeft(m_imageIndex >= 0 ? ImageSide + 6 : 3);
    }
}

void TListBoxItem::Paint()
{
    const double o = AbsoluteOpacity();
    TCustomListBox *box = ListBox();
    // m_row counts from 0, so the odd values are the second, fourth and later rows.
    if (box && box->AlternatingRowBackground() && m_row % 2 == 1) {
        TBrush shade(TBrushKind::Solid, 0x14000000);
        Canvas()->FillRect(LocalRect(), 0, 0, AllCorners, o, TCornerType::Round, &shade);
    }
    // Drawn after the shade so that the selection colour shows on shaded rows too.
    if (m_selected) {
        TBrush highlight(TBrushKind::Solid, 0xFF99C9EF);
        Canvas()->FillRect(LocalRect(), 0, 0, AllCorners, o, TCornerType::Round, &highlight);
    }
    if (m_imageIndex >= 0 && box && box->Images()) {
        const QImage img = box->Images()->Bitmap({ImageSide, ImageSide}, m_imageIndex);
        if (!img.isNull()) {
            TBitmap bmp;
            bmp.SetImage(img);
            // Centres the picture vertically: in an item 19 high it starts at (19 - 16) / 2 = 1.5.
            // The whole source image is scaled into this square.
            const TRectF dst(2, (Height() - ImageSide) / 2, ImageSide, ImageSide);
            Canvas()->DrawBitmap(bmp, TRectF(0, 0, img.width(), img.height()), dst, o);
        }
    }
}

void TListBoxItem::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TStyledControl::MouseDown(Button, Shift, X, Y);
    if (TCustomListBox *box = ListBox()) {
        if (box->CanFocus())
            box->SetFocus();
        // An item that is not selectable still gives the box the focus, but leaves the selection
        // as it was.
        if (m_selectable)
            box->SelectItem(this);
    }
}

void TListBoxItem::Click()
{
    TStyledControl::Click();
    // Does not look at Selectable, so clicks on items that cannot be selected are reported as
    // well.
    if (TCustomListBox *box = ListBox(); box && box->OnItemClick)
        box->OnItemClick(box, this);
}

// --- the box -----------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent *AOwner) : TFramedScrollBox(AOwner)
{
    SetCanFocus(true);
    // A change in the image list can alter the picture of any item, so all of them are repainted,
    // not just the content layer.
    m_images.OnChange = [this] { Content()->Repaint(); for (int k = 0; k < Count(); ++k) ListItems(k)->Repaint(); };
}

// Returns a snapshot, which stays valid for a loop that deletes or reorders the items.
QList<TListBoxItem *> TCustomListBox::ItemList() const
{
    QList<TListBoxItem *> items;
    for (TFmxObject *o : Content()->ChildList())
        if (auto *item = qobject_cast<TListBoxItem *>(o))
            items.append(item);
    return items;
}

int TCustomListBox::Count() const
{
    int n = 0;
    for (TFmxObject *o : Content()->ChildList())
        n += qobject_cast<TListBoxItem *>(o) != nullptr;
    return n;
}

// Counts only items, passing over other children of the content. A negative index or one past the
// end matches nothing and ends in the exception.
TListBoxItem *TCustomListBox::ListItems(int Index) const
{
    int n = 0;
    for (TFmxObject *o : Content()->ChildList())
        if (auto *item = qobject_cast<TListBoxItem *>(o))
            if (n++ == Index)
                return item;
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TListBoxItem *TCustomListBox::AddItem(const QString &Text)
{
    auto *item = new TListBoxItem(Owner());
    item->SetStored(false);
    // Set before the parent, while ListBox() is still null, so a sorted box is not realigned for
    // the text alone.
    item->SetText(Text);
    item->SetParent(this);
    return item;
}

void TCustomListBox::Clear()
{
    BeginUpdate();
    // The loop runs over a copy because deleting items changes the child list.
    const QList<TListBoxItem *> items = ItemList();
    for (qsizetype k = items.size() - 1; k >= 0; --k)
        delete items[k];
    EndUpdate();
    RealignContent();
}

QStringList TCustomListBox::Items() const
{
    QStringList texts;
    for (TListBoxItem *item : ItemList())
        texts.append(item->Text());
    return texts;
}

void TCustomListBox::SetItems(const QStringList &Texts)
{
    // Clear has its own update pair; this outer one holds the layout back until the new items are
    // in as well. They start unselected, so ItemIndex is -1 afterwards.
    BeginUpdate();
    Clear();
    for (const QString &t : Texts)
        AddItem(t);
    EndUpdate();
}

int TCustomListBox::ItemIndex() const
{
    int k = 0;
    for (TFmxObject *o : Content()->ChildList())
        if (auto *item = qobject_cast<TListBoxItem *>(o)) {
            if (item->IsSelected())
                return k;
            ++k;
        }
    return -1;
}

TListBoxItem *TCustomListBox::Selected() const
{
    for (TFmxObject *o : Content()->ChildList())
        if (auto *item = qobject_cast<TListBoxItem *>(o); item && item->IsSelected())
            return item;
    return nullptr;
}

void TCustomListBox::SetItemIndex(int Value)
{
    // The range is checked first, so ListItems cannot throw here.
    if (Value < -1 || Value >= Count())
        return;
    SelectItem(Value < 0 ? nullptr : ListItems(Value));
}

// Null clears the selection. An item of another list box is ignored.
void TCustomListBox::SelectItem(TListBoxItem *Item)
{
    if (Item && Item->ListBox() != this)
        return;
    // Selecting the current item again neither scrolls nor calls OnChange.
    if (Item == Selected())
        return;
    for (TListBoxItem *item : ItemList())
        item->SetIsSelected(item == Item);
    if (Item)
        ScrollToItem(Item);
    // Called last, so a handler already sees the new selection.
    if (OnChange)
        OnChange(this);
}

void TCustomListBox::ScrollToItem(TListBoxItem *Item)
{
    if (!Item || Item->ListBox() != this)
        return;
    // During an update the item may not have its final bounds yet, so it is remembered and
    // UpdatesEnded scrolls to it. A later request replaces an earlier one.
    if (IsUpdating()) {
        m_scrollTarget = Item;
        return;
    }
    ScrollToRect(Item->BoundsRect());
}

void TCustomListBox::UpdatesEnded()
{
    TFramedScrollBox::UpdatesEnded(); // lays the items out
    if (TListBoxItem *item = m_scrollTarget) {
        // Cleared before the call, because ScrollToItem may store the target again if an update is
        // still running.
        m_scrollTarget = nullptr;
        ScrollToItem(item);
    }
}

void TCustomListBox::SetItemHeight(double Value)
{
    // A negative height becomes 0, which LayoutItems takes as no fixed height.
    m_itemHeight = std::max(0.0, Value);
    RealignContent();
}

void TCustomListBox::SetItemWidth(double Value)
{
    m_itemWidth = std::max(0.0, Value);
    RealignContent();
}

void TCustomListBox::SetAlternatingRowBackground(bool Value)
{
    if (Value == m_alternating)
        return;
    m_alternating = Value;
    for (TListBoxItem *item : ItemList())
        item->Repaint();
}

void TCustomListBox::SetListStyle(TListStyle Value)
{
    if (Value == m_listStyle)
        return;
    m_listStyle = Value;
    RealignContent();
}

void TCustomListBox::SetSorted(bool Value)
{
    if (Value == m_sorted)
        return;
    m_sorted = Value;
    RealignContent();
}

void TCustomListBox::SetColumns(int Value)
{
    if (Value == m_columns)
        return;
    // Kept as given; LayoutItems raises values below 1 to 1.
    m_columns = Value;
    RealignContent();
}

void TCustomListBox::SortItems(QList<TListBoxItem *> &Items)
{
    const auto less = [](const TListBoxItem *a, const TListBoxItem *b) {
        return a->Text().compare(b->Text(), Qt::CaseInsensitive) < 0;
    };
    // This runs on every measuring, so a list already in order returns before any child is moved.
    if (std::is_sorted(Items.begin(), Items.end(), less))
        return;
    // Stable, so equal texts keep their order: b, A, a becomes A, a, b. Going upwards from 0 below
    // means that the places before k are already settled when item k moves.
    std::stable_sort(Items.begin(), Items.end(), less);
    // The content's children take the sorted order (items first, anything else after them).
    for (qsizetype k = 0; k < Items.size(); ++k)
        if (Items[k]->Index() != k)
            Items[k]->SetIndex(int(k));
}

void TCustomListBox::LayoutItems(const QList<TListBoxItem *> &Items)
{
    const int lanes = std::max(1, m_columns);
    const TSizeF vp = ViewportSize();
    // Counts visible items only, so a hidden item leaves no gap and does not shift the shading.
    int slot = 0;
    if (m_listStyle == TListStyle::Vertical) {
        // Rows of `lanes` items; a row is as high as its highest item unless ItemHeight is set.
        const double width = m_itemWidth > 0 ? m_itemWidth : vp.width() / lanes;
        // With two lanes, a viewport 200 wide and item heights 19, 30 and 25, the items land at
        // (0, 0), (100, 0) and (0, 30): the second row starts below the higher item of the first.
        double y = 0, rowHeight = 0;
        for (TListBoxItem *item : Items) {
            if (!item->Visible())
                continue;
            const int column = slot % lanes;
            if (column == 0 && slot > 0) {
                y += rowHeight;
                rowHeight = 0;
            }
            const double h = m_itemHeight > 0 ? m_itemHeight : item->Height();
            item->m_row = slot / lanes;
            item->SetBounds(column * width, y, width, h);
            rowHeight = std::max(rowHeight, h);
            ++slot;
        }
    } else {
        // Columns of `lanes` items from left to right; a column is as wide as its widest item
        // unless ItemWidth is set.
        const double height = m_itemHeight > 0 ? m_itemHeight : vp.height() / lanes;
        double x = 0, columnWidth = 0;
        for (TListBoxItem *item : Items) {
            if (!item->Visible())
                continue;
            const int row = slot % lanes;
            if (row == 0 && slot > 0) {
                x += columnWidth;
                columnWidth = 0;
            }
            const double w = m_itemWidth > 0 ? m_itemWidth : item->Width();
            // Here m_row holds the column number, so alternating shading goes by column.
            item->m_row = slot / lanes;
            item->SetBounds(x, row * height, w, height);
            columnWidth = std::max(columnWidth, w);
            ++slot;
        }
    }
}

TRectF TCustomListBox::DoCalcContentBounds()
{
    // The items are placed as the content is measured.
    QList<TListBoxItem *> items = ItemList();
    // Sorting comes before placing, since LayoutItems follows the order of the list it is given;
    // the base class then measures the placed items.
    if (m_sorted)
        SortItems(items);
    LayoutItems(items);
    return TFramedScrollBox::DoCalcContentBounds();
}

void TCustomListBox::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TFramedScrollBox::KeyDown(Key, KeyChar, Shift);
    const QList<TListBoxItem *> items = ItemList();
    const int n = int(items.size());
    // An empty list leaves Key as it is, so the key is not used up.
    if (n == 0)
        return;
    int at = -1;
    for (int k = 0; k < n; ++k)
        if (items[k]->IsSelected())
            at = k;
    // The nearest selectable item from `from` in direction `step`; -1 when there is none.
    const auto seek = [&](int from, int step) {
        // A start outside the list ends the loop at once. With the last item selected, Down starts
        // at n, gets -1 and the selection stays.
        for (int k = from; k >= 0 && k < n; k += step)
            if (items[k]->Selectable() && items[k]->Visible())
                return k;
        return -1;
    };
    int next;
    switch (Key) {
    case vkUp: next = seek(at < 0 ? 0 : at - 1, -1); break;
    // With nothing selected at is -1, so Down starts at item 0.
    case vkDown: next = seek(at + 1, 1); break;
    case vkHome: next = seek(0, 1); break;
    case vkEnd: next = seek(n - 1, -1); break;
    default: return;
    }
    if (next >= 0)
        SelectItem(items[next]);
    // Zero marks the key as handled, even when there was no item to move to.
    Key = 0;
}
