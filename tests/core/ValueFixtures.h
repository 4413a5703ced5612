#pragma once
// A scheme-like root for the tests of values, links and references, and the prepare step of a
// provider.
#include "DesignInterface.h"
#include "DesignImplClass.h"
#include "Shapes.h"
#include "XPropertyRef.h"
#include "XValue.h"

// A scheme-like root that owns and holds every object of a test.
struct TValueScheme
{
    TRectangle root;
    TValueScheme() { root.SetName(QStringLiteral("Scheme")); }

    template <class T>
    T *Add(const char *Name, TFmxObject *Parent = nullptr)
    {
        auto *obj = new T(&root);
        obj->SetName(QString::fromLatin1(Name));
        obj->SetParent(Parent ? Parent : &root);
        return obj;
    }
};

inline TXPropertyRef *AddRef(TValueScheme &S, const char *Name, TFmxObject *Parent, TFmxObject *Target, const char *Path)
{
    auto *ref = S.Add<TXPropertyRef>(Name, Parent);
    ref->SetRefObject(Target);
    ref->SetPropertyName(QString::fromLatin1(Path));
    return ref;
}

// What the scheme's prepare phase does for a provider and its references.
inline void Prepare(TControl *Provider)
{
    GetDesignInterface(Provider)->IDGetDesignImplementObject()->AddAllLinkToValue(Provider);
    for (TFmxObject *child : Provider->ChildList())
        if (IDesignInterface *design = GetDesignInterface(child))
            design->IRInitialize();
}

