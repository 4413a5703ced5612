/*
 * Connects edit actions to one memo, held as a plain pointer that the base class keeps valid
 * through free notifications. Update methods set the enabled state from the memo or the clipboard,
 * and execute methods forward to the memo, doing nothing when none is set. The target argument is
 * ignored throughout.
 */
#include "XMemoActions.h"
#include "Clipboard.h"
#include "XSynMemo.h"

TXMemoAction::~TXMemoAction()
{
    // Without this, a memo that outlives the action would keep a registration for a destroyed
    // object.
    if (m_memo)
        m_memo->RemoveFreeNotification(this);
}

void TXMemoAction::SetMemo(TXSynMemo *Value)
{
    if (Value == m_memo)
        return;
    // The old memo must be unregistered before the pointer is overwritten, since nothing else here
    // remembers it.
    if (m_memo)
        m_memo->RemoveFreeNotification(this);
    m_memo = Value;
    if (m_memo)
        m_memo->FreeNotification(this);
}

void TXMemoAction::Notification(TComponent *AComponent, TOperation Operation)
{
    TAction::Notification(AComponent, Operation);
    // Removal notices can concern other components, so only the linked memo clears the pointer.
    if (Operation == TOperation::opRemove && AComponent == m_memo)
        m_memo = nullptr;
}

bool TXMemoAction::HandlesTarget(QObject *Target)
{
    Q_UNUSED(Target)
    return Supported() && m_memo;
}

void TXMemoAction::UpdateTarget(QObject *Target)
{
    // With no memo, cut and copy keep their last enabled state, whereas delete, undo, redo and
    // select all become disabled.
    Q_UNUSED(Target)
    if (m_memo && (qobject_cast<TXMemoCut *>(this) || qobject_cast<TXMemoCopy *>(this)))
        SetEnabled(m_memo->SelLength() > 0);
}

void TXMemoCut::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->CutToClipboard();
}

void TXMemoCopy::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->CopyToClipboard();
}

void TXMemoPaste::UpdateTarget(QObject *Target)
{
    Q_UNUSED(Target)
    SetEnabled(Clipboard::HasText());
}

void TXMemoPaste::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->PasteFromClipboard();
}

void TXMemoSelectAll::UpdateTarget(QObject *Target)
{
    Q_UNUSED(Target)
    SetEnabled(Memo() && !Memo()->Lines()->Text().isEmpty());
}

void TXMemoSelectAll::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->SelectAll();
}

void TXMemoUndo::UpdateTarget(QObject *Target)
{
    Q_UNUSED(Target)
    SetEnabled(Memo() && Memo()->CanUndo());
}

void TXMemoUndo::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->Undo();
}

void TXMemoRedo::UpdateTarget(QObject *Target)
{
    Q_UNUSED(Target)
    SetEnabled(Memo() && Memo()->CanRedo());
}

void TXMemoRedo::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->Redo();
}

void TXMemoDelete::UpdateTarget(QObject *Target)
{
    Q_UNUSED(Target)
    SetEnabled(Memo() && Memo()->SelLength() > 0);
}

void TXMemoDelete::ExecuteTarget(QObject *Target)
{
    Q_UNUSED(Target)
    if (Memo())
        Memo()->DeleteSelection();
}
