/*
 * Holds a point and announces its changes: the coordinate setters and Assign go through SetPoint,
 * which stays silent for an equal value.
 */
#include "Position3D.h"

TPosition3D::TPosition3D(QObject *Owner, const TPoint3D &Default) : TPersistent(Owner), m_point(Default), m_default(Default)
{
}

void TPosition3D::SetPoint(const TPoint3D &Value)
{
    if (Value == m_point)
        return;
    m_point = Value;
    emit Changed();
}

void TPosition3D::Assign(const TPersistent *Source)
{
    if (auto *p = qobject_cast<const TPosition3D *>(Source))
        SetPoint(p->Point());
    else
        TPersistent::Assign(Source);
}
