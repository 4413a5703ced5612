#pragma once
// The control class each element type becomes when an element tree is turned into framework
// controls (TSVGElement::GenerateControls): layouts for the containers, the image control for
// images, the path control for the seven shapes, the text control for text, none for the rest.
// Filled once at start (RegisterSVGControls); read-only afterwards, so any thread may read it.
#include "SVGTypes.h"

class QMetaObject;
class TComponent;
class TControl;

struct TSVGControlClass
{
    const QMetaObject *Class = nullptr;
    TControl *(*Create)(TComponent *Owner) = nullptr;
    explicit operator bool() const { return Class && Create; }
};

// The entry of Type; an empty one for a type that makes no control.
const TSVGControlClass &SVGControlClasses(TSVGElementType Type);
void RegisterSVGControlClass(TSVGElementType Type, const TSVGControlClass &Class);

template <class T>
TSVGControlClass SVGControlClassOf()
{
    return {&T::staticMetaObject, [](TComponent *Owner) -> TControl * { return new T(Owner); }};
}
