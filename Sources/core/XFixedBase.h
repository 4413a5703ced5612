#pragma once
// TXFixedBase: the base of icon-like design objects (values, references, timers, clients,
// servers, ports...). An invisible 20 x 20 rectangle whose only content is the 16 x 16 icon its
// TDesignImplClass puts on it; it keeps that size whatever it is given, in the inspector or in a
// project text.
//
// Like the other base classes it neither answers IDesignInterface nor is registered by name:
// each concrete descendant creates its TDesignImplClass, answers the interface and registers
// itself.
#include "Shapes.h"

class TXFixedBase : public TRectangle
{
    Q_OBJECT
public:
    static constexpr double FixedSize = 20;

    explicit TXFixedBase(TComponent *AOwner = nullptr);

protected:
    void Resize() override;
};
