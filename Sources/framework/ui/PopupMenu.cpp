/*
 * Keeps menu items as children of a menu object: AddItem makes one, ItemsCount and Items find them
 * by walking the child list, and Click runs an item's action.
 */
#include "PopupMenu.h"
#include "Exception.h"

TMenuItem::TMenuItem(TComponent *AOwner) : TFmxObject(AOwner)
{
    SetStored(false);
}

void TMenuItem::Click()
{
    if (m_enabled && OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent *AOwner) : TFmxObject(AOwner)
{
    SetStored(false);
}

int TPopupMenu::ItemsCount() const
{
    int n = 0;
    for (TFmxObject *child : ChildList())
        n += qobject_cast<TMenuItem *>(child) != nullptr;
    return n;
}

TMenuItem *TPopupMenu::Items(int Index) const
{
    int n = 0;
    // Only menu items advance n, so children of other types don't shift the index; a negative
    // Index matches nothing and ends in the throw.
    for (TFmxObject *child : ChildList())
        if (auto *item = qobject_cast<TMenuItem *>(child); item && n++ == Index)
            return item;
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TMenuItem *TPopupMenu::AddItem(const QString &Text, TMenuItem::TNotifyEvent OnClick)
{
    auto *item = new TMenuItem(this);
    item->SetText(Text);
    item->OnClick = std::move(OnClick);
    item->SetParent(this);
    return item;
}
