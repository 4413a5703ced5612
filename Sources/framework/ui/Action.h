#pragma once
// Actions: a command that menus, buttons and toolbars share. A TAction has a caption, an enabled
// state and a picture number; hosts ask it whether it handles a target (HandlesTarget), let it
// refresh its state (UpdateTarget) and run it (ExecuteTarget, or OnExecute). A TActionList
// gathers actions (those whose ActionList names it) with the image list their pictures come
// from; hosts call its UpdateActions when a menu opens or from a timer. UI thread only.
#include "Component.h"
#include "ImageList.h"
#include <functional>

class TActionList;

class TAction : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TActionList *ActionList READ ActionList WRITE SetActionList)
public:
    explicit TAction(TComponent *AOwner = nullptr) : TComponent(AOwner) {}

    QString Text() const { return m_text; }
    void SetText(const QString &Value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int Value);
    TActionList *ActionList() const { return m_actionList; }
    void SetActionList(TActionList *Value);
    // The action can run on this platform.
    bool Supported() const { return m_supported; }
    void SetSupported(bool Value) { m_supported = Value; }

    // Whether the action works on Target (nullptr: whatever it is bound to); false here.
    virtual bool HandlesTarget(QObject *Target);
    virtual void UpdateTarget(QObject *Target);
    virtual void ExecuteTarget(QObject *Target);
    // Runs OnExecute when set, else ExecuteTarget when the action handles its target; false when
    // nothing ran (disabled, or nothing to do).
    bool Execute();
    // Lets the action refresh its state: UpdateTarget when it handles its target.
    void Update();

    std::function<void(TAction *Sender)> OnExecute;
    // Told when Text, Enabled or ImageIndex change (a linked control follows).
    std::function<void(TAction *Sender)> OnChange;

signals:
    // Text, Enabled, ImageIndex or the action list changed: for every control that shows the
    // action (OnChange serves one).
    void ActionChanged();

private:
    void Changed();
    QString m_text;
    bool m_enabled = true;
    int m_imageIndex = -1;
    bool m_supported = true;
    TActionList *m_actionList = nullptr;
};

class TActionList : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TCustomImageList *Images READ Images WRITE SetImages)
public:
    explicit TActionList(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
    ~TActionList() override;

    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *Value);
    // The actions that name this list, in the order they joined it.
    const QList<TAction *> &Actions() const { return m_actions; }
    int ActionCount() const { return int(m_actions.size()); }
    // Every action refreshes its state.
    void UpdateActions();

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TAction;
    QList<TAction *> m_actions;
    TCustomImageList *m_images = nullptr;
};
