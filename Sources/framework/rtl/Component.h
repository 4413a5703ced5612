#pragma once
// TComponent: an object with an owner and a name. The owner decides the lifetime: destroying an
// owner destroys every component it owns, the last one first. A project's scheme owns every
// object of the project; components refer to one another through published reference properties
// that are cleared when the referenced component goes.
#include "Persistent.h"
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class TComponent;

enum class TOperation { opInsert, opRemove };

// Component state flags; kept in a small bit set of their own (not published).
enum class TComponentStateFlag : unsigned {
    csLoading = 1u << 0,    // being read from a project text; run-time behaviour is skipped
    csReading = 1u << 1,    // properties are being applied by the reader
    csWriting = 1u << 2,    // being written by the writer
    csDestroying = 1u << 3, // destruction has begun
    csDesigning = 1u << 4,  // lives in the designer's scene
};

// The components a component tells of its end (and asked to hear of theirs), in the order they
// came, each once. A long list (the alarm that every object of a scheme reports to) keeps the
// places of its entries, so that one joins or leaves without a search.
class TNotifyList
{
public:
    bool IsEmpty() const { return m_count == 0; }
    bool Contains(TComponent *Component) const;
    // Adds Component at the end unless it is in the list.
    void Append(TComponent *Component);
    void Remove(TComponent *Component);
    // The last one, taken out; nullptr when the list is empty.
    TComponent *TakeLast();

private:
    static constexpr qsizetype IndexFrom = 32;
    void Compact();
    QList<TComponent *> m_items; // with nullptr where one left, once indexed
    std::unique_ptr<QHash<TComponent *, qsizetype>> m_index;
    qsizetype m_count = 0;
};

class TComponent : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qlonglong Tag READ Tag WRITE SetTag)
public:
    explicit TComponent(TComponent *AOwner = nullptr);
    ~TComponent() override;

    TComponent *Owner() const { return m_owner; }

    QString Name() const { return objectName(); }
    // Raises EComponentError for a name that is not an identifier, or one that another component
    // of the same owner already bears (compared without regard to case).
    virtual void SetName(const QString &NewName);
    qlonglong Tag() const { return m_tag; }
    void SetTag(qlonglong Value) { m_tag = Value; }

    // Owned components, in ownership order (the order in which they joined the owner).
    int ComponentCount() const { return int(m_components.size()); }
    TComponent *Components(int Index) const;
    const QList<TComponent *> &ComponentList() const { return m_components; }
    int ComponentIndex() const;
    // The owned component of that name, compared without regard to case; nullptr when none.
    TComponent *FindComponent(const QString &AName) const;

    // Ownership changes. InsertComponent takes AComponent from its previous owner.
    void InsertComponent(TComponent *AComponent);
    void RemoveComponent(TComponent *AComponent);
    // Destroys every owned component, always taking the current last one (the list shrinks
    // while parents free their children).
    void DestroyComponents();

    bool InState(TComponentStateFlag Flag) const { return (m_state & unsigned(Flag)) != 0; }
    bool IsLoading() const { return InState(TComponentStateFlag::csLoading); }
    bool IsDesigning() const { return InState(TComponentStateFlag::csDesigning); }
    bool IsDestroying() const { return InState(TComponentStateFlag::csDestroying); }
    void SetState(TComponentStateFlag Flag, bool On = true);
    // Sets or clears a flag on this component and every component it owns, at all levels.
    void SetStateDeep(TComponentStateFlag Flag, bool On);

    // Called by the reader after the whole text was applied and references resolved; the
    // default clears csLoading and csReading.
    virtual void Loaded();

    // Asks AComponent to tell this one when it goes, though it has another owner.
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

protected:
    // Told when AComponent joins (opInsert) or leaves (opRemove) this component's owner, or
    // when a component this one asked for a free notification goes. The default clears every
    // published reference of this component that points at a removed AComponent.
    virtual void Notification(TComponent *AComponent, TOperation Operation);
    // Marks the start of destruction. The most derived destructor that must see it early calls it
    // first; ~TComponent calls it too.
    void Destroying();

private:
    void Insert(TComponent *AComponent);
    void Remove(TComponent *AComponent);
    void NotifyAll(TComponent *AComponent, TOperation Operation);

    TComponent *m_owner = nullptr;
    QList<TComponent *> m_components;
    // Owned components by lower-case name, so that naming and FindComponent stay fast in owners
    // of many thousands (a project's scheme). Kept by SetName, Insert and Remove: names are set
    // through SetName, not setObjectName.
    QHash<QString, TComponent *> m_nameIndex;
    TNotifyList m_freeNotifies;
    unsigned m_state = 0;
    qlonglong m_tag = 0;
};

// Clears every published reference property of Obj that points at Target; returns how many.
int ClearReferencesTo(QObject *Obj, const QObject *Target);

// True for a text that may be a component name: a letter or "_" followed by letters, digits or "_".
bool IsValidIdent(const QString &Text);
