#include "ListBox.h"
#include "Exception.h"
#include "KeyCodes.h"
#include "Text.h"

namespace {
constexpr double ImageSide = 16;
}

// --- items -------------------------------------------------------------------------------------

TListBoxItem::TListBoxItem(TComponent *AOwner) : TStyledControl(AOwner)
{
    SetSize(100, 19);
    SetCanFocus(false);
}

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
}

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

void TListBoxItem::ApplyStyle()
{
    m_textPart = FindStyleResource(QStringLiteral("text"));
    UpdateText();
}

void TListBoxItem::FreeStyle()
{
    m_textPart = nullptr;
}

void TListBoxItem::UpdateText()
{
    if (auto *t = qobject_cast<TText *>(m_textPart)) {
        t->SetText(m_text);
        // Room for the picture before the text.
        t->Margins()->SetLeft(m_imageIndex >= 0 ? ImageSide + 6 : 3);
    }
}

void TListBoxItem::Paint()
{
    const double o = AbsoluteOpacity();
    if (m_selected) {
        TBrush highlight(TBrushKind::Solid, 0xFF99C9EF);
        Canvas()->FillRect(LocalRect(), 0, 0, AllCorners, o, TCornerType::Round, &highlight);
    }
    TCustomListBox *box = ListBox();
    if (m_imageIndex >= 0 && box && box->Images()) {
        const QImage img = box->Images()->Bitmap({ImageSide, ImageSide}, m_imageIndex);
        if (!img.isNull()) {
            TBitmap bmp;
            bmp.SetImage(img);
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
        box->SelectItem(this);
    }
}

void TListBoxItem::Click()
{
    TStyledControl::Click();
    if (TCustomListBox *box = ListBox(); box && box->OnItemClick)
        box->OnItemClick(box, this);
}

// --- the box -----------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent *AOwner) : TFramedScrollBox(AOwner)
{
    SetCanFocus(true);
    m_images.OnChange = [this] { Content()->Repaint(); for (int k = 0; k < Count(); ++k) ListItems(k)->Repaint(); };
}

int TCustomListBox::Count() const
{
    int n = 0;
    for (TFmxObject *o : Content()->ChildList())
        n += qobject_cast<TListBoxItem *>(o) != nullptr;
    return n;
}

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
    item->SetText(Text);
    item->SetParent(this);
    return item;
}

void TCustomListBox::Clear()
{
    BeginUpdate();
    for (int k = Count() - 1; k >= 0; --k)
        delete ListItems(k);
    EndUpdate();
    RealignContent();
}

QStringList TCustomListBox::Items() const
{
    QStringList texts;
    for (int k = 0; k < Count(); ++k)
        texts.append(ListItems(k)->Text());
    return texts;
}

void TCustomListBox::SetItems(const QStringList &Texts)
{
    Clear();
    for (const QString &t : Texts)
        AddItem(t);
}

int TCustomListBox::ItemIndex() const
{
    for (int k = 0; k < Count(); ++k)
        if (ListItems(k)->IsSelected())
            return k;
    return -1;
}

TListBoxItem *TCustomListBox::Selected() const
{
    const int k = ItemIndex();
    return k >= 0 ? ListItems(k) : nullptr;
}

void TCustomListBox::SetItemIndex(int Value)
{
    if (Value < -1 || Value >= Count())
        return;
    SelectItem(Value < 0 ? nullptr : ListItems(Value));
}

void TCustomListBox::SelectItem(TListBoxItem *Item)
{
    if (Item && Item->ListBox() != this)
        return;
    if (Item == Selected())
        return;
    for (int k = 0; k < Count(); ++k)
        ListItems(k)->SetIsSelected(ListItems(k) == Item);
    if (Item)
        ScrollToRect(Item->BoundsRect());
    if (OnChange)
        OnChange(this);
}

void TCustomListBox::SetItemHeight(double Value)
{
    m_itemHeight = std::max(0.0, Value);
    RealignContent();
}

void TCustomListBox::SetItemWidth(double Value)
{
    m_itemWidth = std::max(0.0, Value);
    RealignContent();
}

TRectF TCustomListBox::DoCalcContentBounds()
{
    // The items are placed as the content is measured: a column in their order.
    const double width = m_itemWidth > 0 ? m_itemWidth : ViewportSize().width();
    double y = 0;
    for (int k = 0; k < Count(); ++k) {
        TListBoxItem *item = ListItems(k);
        if (!item->Visible())
            continue;
        const double h = m_itemHeight > 0 ? m_itemHeight : item->Height();
        item->SetBounds(0, y, width, h);
        y += h;
    }
    return TFramedScrollBox::DoCalcContentBounds();
}

void TCustomListBox::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TFramedScrollBox::KeyDown(Key, KeyChar, Shift);
    const int n = Count();
    if (n == 0)
        return;
    const int at = ItemIndex();
    int next = at;
    switch (Key) {
    case vkUp: next = std::max(0, at - 1); break;
    case vkDown: next = std::min(n - 1, at + 1); break;
    case vkHome: next = 0; break;
    case vkEnd: next = n - 1; break;
    default: return;
    }
    SetItemIndex(next);
    Key = 0;
}
