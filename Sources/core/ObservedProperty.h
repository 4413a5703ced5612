#pragma once
// What the scheme's observer asks of an observed property reference (the logic language
// implements it): whether the referenced value changed since the last look, and the link block
// to run when it did.
#include <QtPlugin>

class TFmxObject;

class IXObservedProperty
{
public:
    virtual ~IXObservedProperty() = default;
    virtual bool CheckChange() = 0;
    // The link-values block the reference belongs to; nullptr when it belongs to none.
    virtual TFmxObject *ObservedLinkBlock() = 0;
};
#define IXObservedProperty_iid "Torvik8.IXObservedProperty"
Q_DECLARE_INTERFACE(IXObservedProperty, IXObservedProperty_iid)
