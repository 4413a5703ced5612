// The document's lists of paint servers and markers, taken from its id table when asked, so
// they can never hold an element that is gone.
#include "SVGDocument.h"
#include "SVGGradient.h"
#include "SVGMarker.h"
#include "SVGPattern.h"

namespace {

template <class T>
QList<T *> ElementsOf(const TSVGElementTable &Table)
{
    QList<T *> result;
    for (TSVGElement *e : Table.Values())
        if (auto *t = qobject_cast<T *>(e))
            result.append(t);
    return result;
}

} // namespace

QList<TSVGCustomGradient *> TSVGDocument::Gradients() const { return ElementsOf<TSVGCustomGradient>(FAllItems); }
QList<TSVGMarker *> TSVGDocument::Markers() const { return ElementsOf<TSVGMarker>(FAllItems); }
QList<TSVGPattern *> TSVGDocument::Patterns() const { return ElementsOf<TSVGPattern>(FAllItems); }
