#pragma once
// List boxes: a framed scroll box whose content holds the items. Items are controls (added
// with AddObject or SetParent, or made by AddItem). The vertical list (ListStyle Vertical) lays
// them out in rows, Columns items to a row, each ItemHeight high (0: the row's highest item) and
// ItemWidth wide (0: the viewport's width shared by the columns); the horizontal one lays them
// left to right in Columns rows, ItemWidth wide (0: each item's own width). Sorted keeps the
// items in the order of their texts, letter case ignored, equal texts in the order they came.
// A click selects an item, the arrow keys move the selection, both passing over items that are
// not Selectable; OnChange tells of a new selection.
//
// Items added or changed between BeginUpdate and EndUpdate are laid out once, when the
// outermost update ends.
#include "ImageList.h"
#include "ScrollBox.h"
#include "GuardedPtr.h"

class TCustomListBox;

class TListBoxItem : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool IsSelected READ IsSelected WRITE SetIsSelected)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString Detail READ Detail WRITE SetDetail)
    Q_PROPERTY(bool Selectable READ Selectable WRITE SetSelectable)
public:
    explicit TListBoxItem(TComponent *AOwner = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString &Value);
    // A second text the item carries for its owner (not shown).
    QString Detail() const { return m_detail; }
    void SetDetail(const QString &Value) { m_detail = Value; }
    bool IsSelected() const { return m_selected; }
    void SetIsSelected(bool Value);
    // The picture of the list box's Images shown before the text; -1: none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int Value);
    // Whether clicks and keys select the item (selecting it in code still works).
    bool Selectable() const { return m_selectable; }
    void SetSelectable(bool Value) { m_selectable = Value; }

    TCustomListBox *ListBox() const;
    QString DefaultStyleLookupName() const override { return QStringLiteral("listboxitemstyle"); }

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void Click() override;

private:
    friend class TCustomListBox;
    void UpdateText();
    QString m_text;
    QString m_detail;
    int m_imageIndex = -1;
    // The row the list box placed the item in (for the alternating background).
    int m_row = 0;
    bool m_selected = false;
    bool m_selectable = true;
    TFmxObject *m_textPart = nullptr;
};

namespace ListBoxTypes {
Q_NAMESPACE
enum class TListStyle { Vertical, Horizontal };
Q_ENUM_NS(TListStyle)
} // namespace ListBoxTypes
using ListBoxTypes::TListStyle;

class TCustomListBox : public TFramedScrollBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(double ItemWidth READ ItemWidth WRITE SetItemWidth)
    Q_PROPERTY(bool AlternatingRowBackground READ AlternatingRowBackground WRITE SetAlternatingRowBackground)
    Q_PROPERTY(ListBoxTypes::TListStyle ListStyle READ ListStyle WRITE SetListStyle)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
public:
    explicit TCustomListBox(TComponent *AOwner = nullptr);

    int Count() const;
    TListBoxItem *ListItems(int Index) const;
    // The items in their order.
    QList<TListBoxItem *> ItemList() const;
    // A new item with that text at the end; returns it.
    TListBoxItem *AddItem(const QString &Text);
    void Clear();
    // The texts of the items; setting them replaces every item.
    QStringList Items() const;
    void SetItems(const QStringList &Texts);

    int ItemIndex() const;
    // -1 clears the selection; other values out of range are ignored.
    void SetItemIndex(int Value);
    TListBoxItem *Selected() const;
    void SelectItem(TListBoxItem *Item);

    double ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(double Value);
    double ItemWidth() const { return m_itemWidth; }
    void SetItemWidth(double Value);
    // Every second row (the second, fourth...) drawn on a shaded background.
    bool AlternatingRowBackground() const { return m_alternating; }
    void SetAlternatingRowBackground(bool Value);
    TListStyle ListStyle() const { return m_listStyle; }
    void SetListStyle(TListStyle Value);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool Value);
    // Items side by side in a row (rows side by side in the horizontal list); below 1 counts as 1.
    int Columns() const { return m_columns; }
    void SetColumns(int Value);

    // Scrolls as little as it takes to show Item (once the items are laid out, when updating).
    void ScrollToItem(TListBoxItem *Item);

    TCustomImageList *Images() const { return m_images.Images(); }
    void SetImages(TCustomImageList *Value) { m_images.SetImages(Value); }

    std::function<void(TFmxObject *Sender)> OnChange;
    std::function<void(TCustomListBox *Sender, TListBoxItem *Item)> OnItemClick;

protected:
    TRectF DoCalcContentBounds() override;
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    QString DefaultStyleLookupName() const override { return QStringLiteral("listboxstyle"); }
    void UpdatesEnded() override;
    // Places the items; called from DoCalcContentBounds.
    virtual void LayoutItems(const QList<TListBoxItem *> &Items);

private:
    friend class TListBoxItem;
    void SortItems(QList<TListBoxItem *> &Items);
    TImageLink m_images;
    TGuardedPtr<TListBoxItem> m_scrollTarget;
    double m_itemHeight = 0;
    double m_itemWidth = 0;
    int m_columns = 1;
    TListStyle m_listStyle = TListStyle::Vertical;
    bool m_alternating = false;
    bool m_sorted = false;
};

class TListBox : public TCustomListBox
{
    Q_OBJECT
public:
    explicit TListBox(TComponent *AOwner = nullptr) : TCustomListBox(AOwner) {}
};
