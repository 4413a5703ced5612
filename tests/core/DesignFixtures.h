#pragma once
// Small design objects for the core tests: a design control with chosen flags, a link that
// records what it was asked to run, a scheme and a scene.
#include "Control.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ObjectLookup.h"
#include "Shapes.h"
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

class TTestDesignControl : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TControl *Target READ Target WRITE SetTarget)
public:
    explicit TTestDesignControl(TComponent *AOwner = nullptr, TPelmarkTypes Types = {},
                                TXClassTypes Classes = {TXClassType::ctComponent});
    ~TTestDesignControl() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override { return m_types; }
    TXClassTypes IDGetClassType() override { return m_classes; }

    // A reference that clone tests follow.
    TControl *Target() const { return m_target; }
    void SetTarget(TControl *Value) { m_target = Value; }

protected:
    TDesignImplClass *FDsignImplObject;

private:
    TPelmarkTypes m_types;
    TXClassTypes m_classes;
    TControl *m_target = nullptr;
};

// A link provider that records every IRRunLinkToValue: the source and the thread it ran on.
class TTestLink : public TTestDesignControl
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TTestLink(TComponent *AOwner = nullptr);
    void IRRunLinkToValue(TFmxObject *Value) override;

    struct Run
    {
        TFmxObject *source;
        std::thread::id thread;
    };
    QList<Run> Runs() const;

private:
    mutable std::mutex m_lock;
    QList<Run> m_runs;
};

class TTestScheme : public TTestDesignControl
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TTestScheme(TComponent *AOwner = nullptr);
};

class TTestScene : public TControl, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IXScene)
public:
    using TControl::TControl;
    TControl *ActiveSchemeControl() const override { return ActiveScheme; }
    TControl *ActiveScheme = nullptr;
};
