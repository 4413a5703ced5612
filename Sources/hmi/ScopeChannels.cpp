/*
 * Look and samples take separate paths. A setter that changes something, or a change in the
 * channel's font, calls Changed, which reaches TScopeChannels::Update and so the scope's repaint
 * request. AddValue and Serie touch the samples under the scope's lock and ask for no repaint.
 */
#include "ScopeChannels.h"
#include "ScopeBase.h"

TScopeChannel::TScopeChannel(TCollection *Collection) : TCollectionItem(Collection), FFont(new TFont(this))
{
    connect(FFont, &TFont::Changed, this, [this] { Changed(); });
}

TScopeBase *TScopeChannel::Owner() const
{
    auto *channels = qobject_cast<TScopeChannels *>(Collection());
    return channels ? channels->Scope() : nullptr;
}

void TScopeChannel::SetChannelIndex(int Value)
{
    Set(FChannelIndex, Value);
}

void TScopeChannel::SetColor(TAlphaColor Value)
{
    Set(FColor, Value);
}

void TScopeChannel::SetLineThickness(float Value)
{
    Set(FLineThickness, Value);
}

void TScopeChannel::SetLineStyle(TChanelLineStyle Value)
{
    Set(FLineStyle, Value);
}

void TScopeChannel::SetVisible(bool Value)
{
    Set(FVisible, Value);
}

void TScopeChannel::SetShowLastValue(bool Value)
{
    Set(FShowLastValue, Value);
}

void TScopeChannel::SetValueFormat(const QString &Value)
{
    Set(FValueFormat, Value);
}

void TScopeChannel::SetFont(TFont *Value)
{
    // The font's own change notice repaints when something differs.
    FFont->Assign(Value);
}

void TScopeChannel::AddValue(float Value)
{
    TScopeBase *scope = Owner();
    if (!scope) {
        TScopeBase::AppendTo(FSerie, Value, 0);
        return;
    }
    // The mutex is not recursive, so code already holding SeriesLock must not call AddValue or
    // Serie.
    std::lock_guard lock(scope->SeriesLock());
    TScopeBase::AppendTo(FSerie, Value, scope->CapacityLocked());
}

TSerieArray TScopeChannel::Serie() const
{
    TScopeBase *scope = Owner();
    if (!scope)
        return FSerie;
    // The result is copied before the guard releases the lock, so no append can move the vector
    // mid-copy.
    std::lock_guard lock(scope->SeriesLock());
    return FSerie;
}

TScopeChannels::TScopeChannels(TScopeBase *Scope)
    : TCollection(ItemClassOf<TScopeChannel>(), Scope), FScope(Scope)
{
}

void TScopeChannels::Update(TCollectionItem *)
{
    // The request trims series under SeriesLock, so a channel's look must not be changed while
    // that lock is held.
    if (FScope)
        FScope->UpdateControlCanvas();
}
