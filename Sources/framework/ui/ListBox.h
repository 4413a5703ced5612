#pragma once
// List boxes: a framed scroll box whose content is a column of items. Items are controls (added
// with AddObject or SetParent, or made by AddItem); the box lays them out top to bottom in their
// order, ItemHeight high (0: each item's own height) and ItemWidth wide (0: the viewport's width).
// A click selects an item, the arrow keys move the selection; OnChange tells of a new selection.
#include "ImageList.h"
#include "ScrollBox.h"

class TCustomListBox;

class TListBoxItem : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool IsSelected READ IsSelected WRITE SetIsSelected)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString Detail READ Detail WRITE SetDetail)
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

    TCustomListBox *ListBox() const;
    QString DefaultStyleLookupName() const override { return QStringLiteral("listboxitemstyle"); }

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void Click() override;

private:
    void UpdateText();
    QString m_text;
    QString m_detail;
    int m_imageIndex = -1;
    bool m_selected = false;
    TFmxObject *m_textPart = nullptr;
};

class TCustomListBox : public TFramedScrollBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(double ItemWidth READ ItemWidth WRITE SetItemWidth)
public:
    explicit TCustomListBox(TComponent *AOwner = nullptr);

    int Count() const;
    TListBoxItem *ListItems(int Index) const;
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

    TCustomImageList *Images() const { return m_images.Images(); }
    void SetImages(TCustomImageList *Value) { m_images.SetImages(Value); }

    std::function<void(TFmxObject *Sender)> OnChange;
    std::function<void(TCustomListBox *Sender, TListBoxItem *Item)> OnItemClick;

protected:
    TRectF DoCalcContentBounds() override;
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    QString DefaultStyleLookupName() const override { return QStringLiteral("listboxstyle"); }

private:
    friend class TListBoxItem;
    TImageLink m_images;
    double m_itemHeight = 0;
    double m_itemWidth = 0;
};

class TListBox : public TCustomListBox
{
    Q_OBJECT
public:
    explicit TListBox(TComponent *AOwner = nullptr) : TCustomListBox(AOwner) {}
};
