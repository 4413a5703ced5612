/*
 * Offers a list box to links and scripts: writing a value appends an entry, reading it gives the
 * selected entry's text. Entries react only once BindItem has given them their handlers, so the
 * methods here that add or replace entries bind them afterwards. A click, a double click or Enter
 * leads to SelectItem, which runs the links and then the event. Entry numbers taken from and given
 * to callers start at 1.
 */
#include "XItemList.h"
#include "DesignerServices.h"
#include "KeyCodes.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XListFiles.h"
#include <QFileInfo>

TXItemList::TXItemList(TComponent *AOwner) : TXListLook(AOwner)
{
    SetStyleLookup(QStringLiteral("listboxstyle"));
    SetSize(200, 100);
    FFocusOpacity = 1;
}

void TXItemList::SetSelectClickAction(TXClickAction Value)
{
    if (Value == FSelectClickAction)
        return;
    // Handlers are chosen at binding time, so existing entries must be bound again to follow the
    // new action.
    FSelectClickAction = Value;
    BindItems();
}

QVariant TXItemList::Value() const
{
    const TListBoxItem *item = Selected();
    return item ? item->Text() : QString();
}

// Ignored while designing or loading, so a stored value adds no entry.
void TXItemList::SetValue(const QVariant &AValue)
{
    if (IsDesigning() || IsLoading())
        return;
    const QString text = GetDelimitedItem(VarToStr(AValue), QStringLiteral("\r"), 1);
    // The wheel stays off while the item joins.
    const bool wheelOff = DisableMouseWheel();
    SetDisableMouseWheel(true);
    BeginUpdate();
    BindItem(AddItem(text));
    EndUpdate();
    SetDisableMouseWheel(wheelOff);
}

QString TXItemList::Text() const
{
    return Items().join(u'\n');
}

void TXItemList::SetText(const QString &Value)
{
    QString text = Value;
    // The pair goes first, or each would count as two breaks. "a\r\nb\rc\n" gives a, b, c.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Drops one closing break only, so empty text gives an empty list and "a\n\n" keeps an empty
    // second entry.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    SetItemTexts(lines);
}

void TXItemList::SetItemTexts(const QStringList &Texts)
{
    BeginUpdate();
    SetItems(Texts);
    BindItems();
    EndUpdate();
}

void TXItemList::BindItem(TListBoxItem *Item)
{
    Item->SetStyleLookup(QStringLiteral("_listboxitemstyle"));
    const auto select = [this](TControl *) { SelectItem(); };
    // Both handlers are assigned each time; the one not chosen is emptied, so an earlier choice
    // cannot still fire.
    Item->OnClick = FSelectClickAction == TXClickAction::caClick ? TControl::TNotifyEvent(select) : TControl::TNotifyEvent();
    Item->OnDblClick = FSelectClickAction == TXClickAction::caDoubleClick ? TControl::TNotifyEvent(select)
                                                                          : TControl::TNotifyEvent();
}

void TXItemList::BindItems()
{
    for (TListBoxItem *item : ItemList())
        BindItem(item);
}

void TXItemList::SelectItem()
{
    if (IsDesigning())
        return;
    FDsignImplObject->AllLinkValueRun(this);
    FOnSelecItem.Fire();
}

void TXItemList::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TXListLook::KeyUp(Key, KeyChar, Shift);
    // Enter selects whatever the click action is. Key is passed by reference, so the test sees
    // what the inherited handler left in it.
    if (Key == vkReturn && !IsDesigning())
        SelectItem();
}

void TXItemList::Clear()
{
    TCustomListBox::Clear();
}

void TXItemList::Save()
{
    SaveListFile(ListFileName(FFilePath, FFileName, false), Items());
}

void TXItemList::Load()
{
    QStringList lines;
    // When loading fails the present entries stay.
    if (LoadListFile(ListFileName(FFilePath, FFileName, true), lines))
        SetItemTexts(lines);
}

// Turns a caller's number into a list index, or -1 when out of range: with 3 entries, 3 gives 2,
// while 0 and 4 give -1.
int TXItemList::ItemIndexOf(const QVariant &Index) const
{
    const int index = VarToInt(Index);
    return index >= 1 && index <= TCustomListBox::Count() ? index - 1 : -1;
}

void TXItemList::ItemSet(const QVariant &Index, const QVariant &Text)
{
    if (const int k = ItemIndexOf(Index); k >= 0)
        ListItems(k)->SetText(VarToStr(Text));
}

QVariant TXItemList::ItemNo(const QVariant &Index) const
{
    const int k = ItemIndexOf(Index);
    return k >= 0 ? QVariant(ListItems(k)->Text()) : QVariant();
}

// Gives the number of the first match, ignoring case. The 0 for no match is a number ItemIndexOf
// rejects.
QVariant TXItemList::ItemFind(const QVariant &Text) const
{
    const QString wanted = VarToStr(Text);
    const QList<TListBoxItem *> items = ItemList();
    for (qsizetype k = 0; k < items.size(); ++k)
        if (items[k]->Text().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(k + 1);
    return 0;
}

QVariant TXItemList::ItemDel(const QVariant &Index)
{
    if (const int k = ItemIndexOf(Index); k >= 0) {
        // Later entries move up by one, so a caller deleting several should go from the highest
        // number down.
        delete ListItems(k);
        RealignContent();
    }
    return {};
}

QVariant TXItemList::Combine(const QVariant &Separator) const
{
    QStringList names;
    // Takes the part before the first equals sign: "A=1" and "B=2" joined with ";" give "A;B". An
    // entry without the sign is used whole.
    for (const QString &item : Items())
        names.append(item.section(u'=', 0, 0));
    return names.join(VarToStr(Separator));
}

bool TXItemList::IDClickPropertyButton(const QString &Value)
{
    // Edited text goes through SetText, so its entries are split and bound like others.
    return ClickListPropertyButton(Value, FFilePath, FFileName, [this] { return Text(); },
                                   [this](const QString &Edited) { SetText(Edited); });
}
