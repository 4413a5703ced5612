#pragma once
// TXItemList: a pick list of one-line items for operator screens. A value written to it appends
// an item (its first line); selecting an item (a click or a double click, as SelectClickAction
// says, or releasing Enter) runs the list's value links, which read the selected text, and then
// fires OnSelecItem. Logic and scripts edit it item by item (indexes from 1), join the items and
// save or load them as a text file (XListFiles.h). The items reach the project file through Text.
// UI thread only.
#include "DesignTypes.h"
#include "ListBox.h"
#include "XLangEvent.h"
#include "XListLook.h"

class TXItemList : public TXListLook<TCustomListBox>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(XDesign::TXClickAction SelectClickAction READ SelectClickAction WRITE SetSelectClickAction)
    Q_PROPERTY(TXLangEvent OnSelecItem READ OnSelecItem WRITE SetOnSelecItem STORED false)
    Q_PROPERTY(bool ItemAutoHeight READ ItemAutoHeight WRITE SetItemAutoHeight)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool AlternatingRowBackground READ AlternatingRowBackground WRITE SetAlternatingRowBackground)
    Q_PROPERTY(ListBoxTypes::TListStyle ListStyle READ ListStyle WRITE SetListStyle)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(double ItemWidth READ ItemWidth WRITE SetItemWidth)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
public:
    explicit TXItemList(TComponent *AOwner = nullptr);

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    TXClickAction SelectClickAction() const { return FSelectClickAction; }
    void SetSelectClickAction(TXClickAction Value);
    TXLangEvent OnSelecItem() const { return FOnSelecItem.Get(); }
    void SetOnSelecItem(const TXLangEvent &Value) { FOnSelecItem.Set(Value); }
    bool ItemAutoHeight() const { return FItemAutoHeight; }
    void SetItemAutoHeight(bool Value) { FItemAutoHeight = Value; }
    // The selected item's text (empty when none); a write appends the value's first line
    // (ignored while designing or loading).
    QVariant Value() const;
    void SetValue(const QVariant &AValue);
    // All items, one a line; setting it replaces them.
    QString Text() const;
    void SetText(const QString &Value);

    Q_INVOKABLE void Clear();
    Q_INVOKABLE void Save();
    Q_INVOKABLE void Load();
    Q_INVOKABLE void ItemAdd(const QVariant &Text) { SetValue(Text); }
    Q_INVOKABLE void ItemSet(const QVariant &Index, const QVariant &Text);
    Q_INVOKABLE QVariant Count() const { return TCustomListBox::Count(); }
    // Invalid indexes give nothing (an unassigned variant).
    Q_INVOKABLE QVariant ItemNo(const QVariant &Index) const;
    Q_INVOKABLE QVariant ItemFind(const QVariant &Text) const;
    Q_INVOKABLE QVariant ItemDel(const QVariant &Index);
    Q_INVOKABLE QVariant Combine(const QVariant &Separator) const;
    // The links run, then OnSelecItem; nothing while designing.
    Q_INVOKABLE void SelectItem();

    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;

    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn, TPelmarkType::dtValueOut, TPelmarkType::dtEditValue};
    }
    bool IDClickPropertyButton(const QString &Value) override;
    void IRAfterRun() override { BindItems(); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

    QString DefaultStyleLookupName() const override { return QStringLiteral("listboxstyle"); }

private:
    // A valid 1-based index as a 0-based one; -1 otherwise. Raises the conversion error for a
    // value that is not a number.
    int ItemIndexOf(const QVariant &Index) const;
    void BindItem(TListBoxItem *Item);
    void BindItems();
    void SetItemTexts(const QStringList &Texts);

    TXClickAction FSelectClickAction = TXClickAction::caClick;
    TXEventField FOnSelecItem;
    bool FItemAutoHeight = true;
    QString FFileName = QStringLiteral("List.txt");
    QString FFilePath = QStringLiteral("@");
};
