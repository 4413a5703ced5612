#pragma once
// A control's context menu as a small model: a list of items, each with its text, whether it can
// be chosen, a check mark and the action it runs. Nothing here draws or opens a window; a host
// that shows the menu reads the items and calls Click on the chosen one.
//
// The menu and its items are helper objects of the control that owns them: never stored (they
// are not written into a project text), freed with their owner. UI thread only.
#include "FmxObject.h"
#include <functional>

class TMenuItem : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool IsChecked READ IsChecked WRITE SetIsChecked)
public:
    using TNotifyEvent = std::function<void(TMenuItem *Sender)>;

    explicit TMenuItem(TComponent *AOwner = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString &Value) { m_text = Value; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value) { m_enabled = Value; }
    bool IsChecked() const { return m_checked; }
    void SetIsChecked(bool Value) { m_checked = Value; }

    // Runs OnClick when the item is enabled.
    void Click();

    TNotifyEvent OnClick;

private:
    QString m_text;
    bool m_enabled = true;
    bool m_checked = false;
};

class TPopupMenu : public TFmxObject
{
    Q_OBJECT
public:
    explicit TPopupMenu(TComponent *AOwner = nullptr);

    int ItemsCount() const;
    // The item at Index; raises EListError "List index out of bounds (i)" outside the list.
    TMenuItem *Items(int Index) const;
    // A new item with that text and action at the end, owned by the menu.
    TMenuItem *AddItem(const QString &Text, TMenuItem::TNotifyEvent OnClick = {});
};
