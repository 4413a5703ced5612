/*
 * Gives the test design objects their flags and records link runs: the base control makes and
 * deletes its implementation object, and the link and the scheme only pass it fixed flag sets.
 */
#include "DesignFixtures.h"

TTestDesignControl::TTestDesignControl(TComponent *AOwner, TPelmarkTypes Types, TXClassTypes Classes)
    : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)), m_types(Types), m_classes(Classes)
{
}

TTestDesignControl::~TTestDesignControl()
{
    delete FDsignImplObject;
}

TTestLink::TTestLink(TComponent *AOwner)
    : TTestDesignControl(AOwner, {TPelmarkType::dtLinkProvider}, {TXClassType::ctLinkTo})
{
}

void TTestLink::IRRunLinkToValue(TFmxObject *Value)
{
    // Runs may arrive from any thread, so writing and reading share this lock.
    std::lock_guard guard(m_lock);
    m_runs.append({Value, std::this_thread::get_id()});
}

QList<TTestLink::Run> TTestLink::Runs() const
{
    // Returns a copy, which stays valid while further runs are added.
    std::lock_guard guard(m_lock);
    return m_runs;
}

TTestScheme::TTestScheme(TComponent *AOwner)
    : TTestDesignControl(AOwner,
                         {TPelmarkType::dtIsScheme, TPelmarkType::dtDontResize, TPelmarkType::dtDontMove,
                          TPelmarkType::dtDontRotate, TPelmarkType::dtDontCopy, TPelmarkType::dtDontDelete,
                          TPelmarkType::dtDontSelectForChange, TPelmarkType::NoSnapToGrid},
                         {TXClassType::ctDesign})
{
}
