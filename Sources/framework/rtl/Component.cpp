#include "Component.h"
#include "Exception.h"
#include "Rtti.h"

namespace {

// The key of the name index: the name in lower case. Names are ASCII identifiers, lowered here
// without Qt's Unicode tables (every object of a project is named through here); any other
// text takes toLower, which gives the same for ASCII.
QString NameKey(const QString &Name)
{
    const QChar *c = Name.constData();
    const qsizetype n = Name.size();
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t u = c[first].unicode();
        if (u >= 0x80)
            return Name.toLower();
        if (u >= u'A' && u <= u'Z')
            break;
    }
    if (first == n)
        return Name;
    QString key(n, Qt::Uninitialized);
    QChar *out = key.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80)
            return Name.toLower();
        out[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return key;
}

} // namespace

bool TNotifyList::Contains(TComponent *Component) const
{
    return m_index ? m_index->contains(Component) : m_items.contains(Component);
}

void TNotifyList::Append(TComponent *Component)
{
    if (!Component || Contains(Component))
        return;
    if (m_index)
        m_index->insert(Component, m_items.size());
    m_items.append(Component);
    ++m_count;
    if (!m_index && m_items.size() >= IndexFrom) {
        m_index = std::make_unique<QHash<TComponent *, qsizetype>>();
        m_index->reserve(m_items.size() * 2);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            m_index->insert(m_items.at(i), i);
    }
}

void TNotifyList::Remove(TComponent *Component)
{
    if (!m_index) {
        if (m_items.removeOne(Component))
            --m_count;
        return;
    }
    const auto it = m_index->constFind(Component);
    if (it == m_index->constEnd())
        return;
    m_items[*it] = nullptr;
    m_index->erase(it);
    --m_count;
    if (m_count * 2 < m_items.size())
        Compact();
}

TComponent *TNotifyList::TakeLast()
{
    while (!m_items.isEmpty()) {
        TComponent *last = m_items.takeLast();
        if (!last)
            continue;
        if (m_index)
            m_index->remove(last);
        --m_count;
        return last;
    }
    return nullptr;
}

void TNotifyList::Compact()
{
    m_items.removeAll(nullptr);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        (*m_index)[m_items.at(i)] = i;
}

TComponent::TComponent(TComponent *AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Tell everyone that asked to hear of our end, and forget those we asked.
    while (TComponent *other = m_freeNotifies.TakeLast()) {
        // The owner hears of our end from RemoveComponent, but must not keep us in its list.
        other->m_freeNotifies.Remove(this);
        if (other == m_owner)
            continue;
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    m_state |= unsigned(TComponentStateFlag::csDestroying);
}

void TComponent::SetName(const QString &NewName)
{
    if (NewName == objectName())
        return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    if (m_owner) {
        QHash<QString, TComponent *> &index = m_owner->m_nameIndex;
        const QString newKey = NameKey(NewName);
        if (!newKey.isEmpty()) {
            // One look-up: a new entry is taken at once; an entry of another leaves the index as
            // it was.
            TComponent *&entry = index[newKey];
            if (entry && entry != this)
                throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
            entry = this;
        }
        if (const QString oldKey = NameKey(objectName()); !oldKey.isEmpty() && oldKey != newKey) {
            if (auto it = index.constFind(oldKey); it != index.constEnd() && *it == this)
                index.erase(it);
        }
    }
    setObjectName(NewName);
}

TComponent *TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= m_components.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_components.at(Index);
}

int TComponent::ComponentIndex() const
{
    return m_owner ? int(m_owner->m_components.indexOf(const_cast<TComponent *>(this))) : -1;
}

TComponent *TComponent::FindComponent(const QString &AName) const
{
    if (AName.isEmpty())
        return nullptr;
    return m_nameIndex.value(NameKey(AName));
}

void TComponent::InsertComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent->m_owner == this)
        return;
    if (!AComponent->objectName().isEmpty()) {
        TComponent *other = FindComponent(AComponent->objectName());
        if (other)
            throw EComponentError(
                QStringLiteral("A component named %1 already exists").arg(AComponent->objectName()));
    }
    if (AComponent->m_owner)
        AComponent->m_owner->RemoveComponent(AComponent);
    Insert(AComponent);
    NotifyAll(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent->m_owner != this)
        return;
    // An owner that is going itself tells nobody: all its components go with it.
    if (!IsDestroying())
        NotifyAll(AComponent, TOperation::opRemove);
    Remove(AComponent);
}

void TComponent::DestroyComponents()
{
    while (!m_components.isEmpty()) {
        TComponent *last = m_components.constLast();
        delete last; // its destructor leaves our list
        if (!m_components.isEmpty() && m_components.constLast() == last)
            Remove(last); // defensive: never loop on a component that did not leave
    }
}

void TComponent::Insert(TComponent *AComponent)
{
    m_components.append(AComponent);
    AComponent->m_owner = this;
    if (!AComponent->objectName().isEmpty())
        m_nameIndex.insert(NameKey(AComponent->objectName()), AComponent);
}

void TComponent::Remove(TComponent *AComponent)
{
    // Searched from the end: an owner destroys its components last first.
    const qsizetype index = m_components.lastIndexOf(AComponent);
    if (index >= 0)
        m_components.removeAt(index);
    AComponent->m_owner = nullptr;
    const QString key = NameKey(AComponent->objectName());
    if (!key.isEmpty() && m_nameIndex.value(key) == AComponent)
        m_nameIndex.remove(key);
}

void TComponent::NotifyAll(TComponent *AComponent, TOperation Operation)
{
    Notification(AComponent, Operation);
    // While an owner is being read, an insertion is told to the owner only: the reader puts
    // thousands of components under one owner, and telling every sibling of every insertion
    // would make reading quadratic. Siblings see the whole set in Loaded().
    if (Operation == TOperation::opInsert && IsLoading())
        return;
    // The list may change while components react; walk a copy and skip the ones that left
    // (looked up only once the list did change, so that an insertion stays linear).
    const QList<TComponent *> components = m_components;
    for (TComponent *c : components) {
        if (c == AComponent)
            continue;
        if (!components.isSharedWith(m_components) && !m_components.contains(c))
            continue;
        c->Notification(AComponent, Operation);
    }
}

void TComponent::SetState(TComponentStateFlag Flag, bool On)
{
    if (On)
        m_state |= unsigned(Flag);
    else
        m_state &= ~unsigned(Flag);
}

void TComponent::SetStateDeep(TComponentStateFlag Flag, bool On)
{
    SetState(Flag, On);
    for (TComponent *c : m_components)
        c->SetStateDeep(Flag, On);
}

void TComponent::Loaded()
{
    m_state &= ~(unsigned(TComponentStateFlag::csLoading) | unsigned(TComponentStateFlag::csReading));
}

void TComponent::FreeNotification(TComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    m_freeNotifies.Append(AComponent);
    AComponent->m_freeNotifies.Append(this);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent)
{
    if (!AComponent)
        return;
    m_freeNotifies.Remove(AComponent);
    AComponent->m_freeNotifies.Remove(this);
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove)
        ClearReferencesTo(this, AComponent);
}


int ClearReferencesTo(QObject *Obj, const QObject *Target)
{
    if (!Obj || !Target)
        return 0;
    int cleared = 0;
    for (const TRttiProperty &p : GetPropertyList(Obj->metaObject())) {
        if (p.Kind() != TPropertyKind::pkReference || !p.IsWritable() || !p.IsReadable())
            continue;
        if (p.GetObject(Obj) != Target)
            continue;
        p.SetValue(Obj, QVariant());
        ++cleared;
    }
    return cleared;
}

bool IsValidIdent(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    auto alpha = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!alpha(Text.at(0)))
        return false;
    for (QChar c : Text)
        if (!alpha(c) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}
