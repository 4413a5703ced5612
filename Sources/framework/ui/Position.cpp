/*
 * Holds a control's point, size and edge widths as objects that report their changes. The setters
 * of a class lead to one routine that compares the new value with the stored one, stores it and
 * then calls NotifyChanged. Assign takes the same way, so copying an equal value is silent too.
 */
#include "Position.h"

TPosition::TPosition(QObject *Owner, TPointF Default) : TPersistent(Owner), m_point(Default), m_default(Default) {}

void TPosition::SetPoint(const TPointF &Value)
{
    if (Value == m_point)
        return;
    m_point = Value;
    NotifyChanged();
}

// Copies the point only; this object keeps its own default, which IsDefault goes on comparing
// with. A null Source or one of another class fails the cast and goes to the base.
void TPosition::Assign(const TPersistent *Source)
{
    if (auto *p = qobject_cast<const TPosition *>(Source))
        SetPoint(p->Point());
    else
        TPersistent::Assign(Source);
}

// A default-constructed QSizeF is (-1, -1); sizes are never negative, as SetSize keeps them.
TControlSize::TControlSize(QObject *Owner, TSizeF Default)
    : TPersistent(Owner), m_size(std::max(0.0, Default.width()), std::max(0.0, Default.height()))
{
}

void TControlSize::SetSize(const TSizeF &Value)
{
    // Clamped before the comparison: setting a width of -5 where it is already 0 gives no notice.
    const TSizeF v(std::max(0.0, Value.width()), std::max(0.0, Value.height()));
    if (v == m_size)
        return;
    m_size = v;
    NotifyChanged();
}

void TControlSize::Assign(const TPersistent *Source)
{
    if (auto *s = qobject_cast<const TControlSize *>(Source))
        SetSize(s->Size());
    else
        TPersistent::Assign(Source);
}

TBounds::TBounds(QObject *Owner) : TPersistent(Owner) {}

TBounds::TBounds(QObject *Owner, const Sides &Initial) : TPersistent(Owner), m_s(Initial) {}

void TBounds::SetLeft(double Value) { Sides s = m_s; s.l = Value; Update(s); }
void TBounds::SetTop(double Value) { Sides s = m_s; s.t = Value; Update(s); }
void TBounds::SetRight(double Value) { Sides s = m_s; s.r = Value; Update(s); }
void TBounds::SetBottom(double Value) { Sides s = m_s; s.b = Value; Update(s); }

// SetBounds passes all four widths at once and so causes one notice, not four. The widths are
// stored before it, so the handler reads the new ones.
void TBounds::Update(const Sides &s)
{
    if (s.l == m_s.l && s.t == m_s.t && s.r == m_s.r && s.b == m_s.b)
        return;
    m_s = s;
    NotifyChanged();
}

TRectF TBounds::PaddingRect(const TRectF &R) const
{
    return m_s.PaddingRect(R);
}

void TBounds::Assign(const TPersistent *Source)
{
    if (auto *b = qobject_cast<const TBounds *>(Source))
        Update(b->m_s);
    else
        TPersistent::Assign(Source);
}

void TPosition::NotifyChanged()
{
    if (m_onChanged)
        m_onChanged();
    emit Changed();
}

void TControlSize::NotifyChanged()
{
    if (m_onChanged)
        m_onChanged();
    emit Changed();
}

void TBounds::NotifyChanged()
{
    if (m_onChanged)
        m_onChanged();
    emit Changed();
}
