#pragma once
// The seven edit actions of the code editor: cut, copy, paste, select all, undo, redo and delete
// for the memo named by Memo, whatever target a host passes. They follow the action protocol
// (Action.h): HandlesTarget is True while the action is supported and Memo is set; UpdateTarget
// enables the action when its command can run; ExecuteTarget runs the command. Freeing the memo
// clears Memo.
#include "Action.h"
#include "XSynMemo.h"

class TXMemoAction : public TAction
{
    Q_OBJECT
    Q_PROPERTY(TXSynMemo *Memo READ Memo WRITE SetMemo)
public:
    explicit TXMemoAction(TComponent *AOwner = nullptr) : TAction(AOwner) {}
    ~TXMemoAction() override;

    TXSynMemo *Memo() const { return m_memo; }
    void SetMemo(TXSynMemo *Value);

    bool HandlesTarget(QObject *Target) override;
    // Cut and copy: enabled while the memo has a selection.
    void UpdateTarget(QObject *Target) override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TXSynMemo *m_memo = nullptr;
};

class TXMemoCut : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoCut(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void ExecuteTarget(QObject *Target) override;
};

class TXMemoCopy : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoCopy(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void ExecuteTarget(QObject *Target) override;
};

// Enabled while the clipboard holds text, whatever the memo.
class TXMemoPaste : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoPaste(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void UpdateTarget(QObject *Target) override;
    void ExecuteTarget(QObject *Target) override;
};

class TXMemoSelectAll : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoSelectAll(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void UpdateTarget(QObject *Target) override;
    void ExecuteTarget(QObject *Target) override;
};

class TXMemoUndo : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoUndo(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void UpdateTarget(QObject *Target) override;
    void ExecuteTarget(QObject *Target) override;
};

class TXMemoRedo : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoRedo(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void UpdateTarget(QObject *Target) override;
    void ExecuteTarget(QObject *Target) override;
};

class TXMemoDelete : public TXMemoAction
{
    Q_OBJECT
public:
    explicit TXMemoDelete(TComponent *AOwner = nullptr) : TXMemoAction(AOwner) {}
    void UpdateTarget(QObject *Target) override;
    void ExecuteTarget(QObject *Target) override;
};
