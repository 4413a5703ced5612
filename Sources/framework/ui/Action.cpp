/*
 * Keeps actions and their lists linked in both directions, and tells the controls showing an
 * action when it changes. Setters ignore an unchanged value, so a handler that writes the same
 * value back does not loop. SetActionList is where an action joins or leaves a list's m_actions,
 * and the list's Notification drops components reported as removed.
 */
#include "Action.h"
#include "ImageList.h"

void TAction::Changed()
{
    // The single OnChange handler runs before the signal's receivers.
    if (OnChange)
        OnChange(this);
    emit ActionChanged();
}

void TAction::SetText(const QString &Value)
{
    if (Value == m_text)
        return;
    m_text = Value;
    Changed();
}

void TAction::SetEnabled(bool Value)
{
    if (Value == m_enabled)
        return;
    m_enabled = Value;
    Changed();
}

void TAction::SetImageIndex(int Value)
{
    if (Value == m_imageIndex)
        return;
    m_imageIndex = Value;
    Changed();
}

void TAction::SetActionList(TActionList *Value)
{
    if (Value == m_actionList)
        return;
    // Leaves the old list completely, notifications included, before joining the new one, so the
    // action is never in two lists.
    if (m_actionList) {
        m_actionList->m_actions.removeAll(this);
        m_actionList->RemoveFreeNotification(this);
        RemoveFreeNotification(m_actionList);
    }
    m_actionList = Value;
    if (m_actionList) {
        m_actionList->m_actions.append(this);
        // Each tells the other when it goes.
        m_actionList->FreeNotification(this);
        FreeNotification(m_actionList);
    }
    // Emits the signal directly instead of calling Changed, so OnChange is not told about a new
    // list.
    emit ActionChanged();
}

bool TAction::HandlesTarget(QObject *Target)
{
    Q_UNUSED(Target)
    return false;
}

void TAction::UpdateTarget(QObject *Target) { Q_UNUSED(Target) }
void TAction::ExecuteTarget(QObject *Target) { Q_UNUSED(Target) }

bool TAction::Execute()
{
    if (!m_enabled)
        return false;
    // A set OnExecute replaces ExecuteTarget entirely; the action's own behaviour does not run
    // after it.
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    if (HandlesTarget(nullptr)) {
        ExecuteTarget(nullptr);
        return true;
    }
    return false;
}

void TAction::Update()
{
    if (HandlesTarget(nullptr))
        UpdateTarget(nullptr);
}

TActionList::~TActionList()
{
    // Walks a copy because SetActionList removes each action from m_actions during the loop. It
    // also clears the action's pointer to this list, which would otherwise dangle.
    for (TAction *a : QList<TAction *>(m_actions))
        a->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList *Value)
{
    if (Value == m_images)
        return;
    if (m_images)
        m_images->RemoveFreeNotification(this);
    m_images = Value;
    if (m_images)
        m_images->FreeNotification(this);
}

void TActionList::UpdateActions()
{
    // The copy keeps the loop valid if an UpdateTarget override adds or removes actions.
    for (TAction *a : QList<TAction *>(m_actions))
        a->Update();
}

void TActionList::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (auto *a = qobject_cast<TAction *>(AComponent))
        m_actions.removeAll(a);
    // Clears the pointer without calling SetImages, which would call back into the image list
    // being removed.
    if (AComponent == m_images)
        m_images = nullptr;
}
