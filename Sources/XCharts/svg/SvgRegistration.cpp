#include "SvgRegistration.h"
#include "PropertyDefaults.h"
#include "SVGBasicShapes.h"
#include "SVGLength.h"
#include "SVGTypes.h"
#include "SVGViewBox.h"

namespace {

template <class T>
const T *As(const QObject *O)
{
    return static_cast<const T *>(O);
}

void RegisterValueConditions()
{
    const QMetaObject *length = &TSVGLength::staticMetaObject;
    RegisterStoredCondition(length, "aUnit", [](const QObject *o) {
        const TSVGUnit u = As<TSVGLength>(o)->aUnit();
        return u != TSVGUnit::suNone && u != TSVGUnit::suPixels;
    });
    RegisterStoredCondition(length, "Raw", [](const QObject *o) { return As<TSVGLength>(o)->Raw() != 0; });
    RegisterStoredCondition(length, "IsPercent", [](const QObject *o) {
        const auto *l = As<TSVGLength>(o);
        return l->IsPercent() != l->DefaultIsPercent();
    });
    RegisterPropertyDefault(&TSVGStylePropertyAutoLength::staticMetaObject, "Automatic", true);
    RegisterPropertyDefault(&TSVGBaselineShiftLength::staticMetaObject, "Shift", QStringLiteral("bsBaseline"));

    const QMetaObject *ratio = &TSVGPreserveAspectRatio::staticMetaObject;
    RegisterStoredCondition(ratio, "Align", [](const QObject *o) {
        const auto *r = As<TSVGPreserveAspectRatio>(o);
        return r->Align() != r->DefaultAlign;
    });
    RegisterStoredCondition(ratio, "Defer", [](const QObject *o) {
        const auto *r = As<TSVGPreserveAspectRatio>(o);
        return r->Defer() != r->DefaultDefer;
    });
    RegisterStoredCondition(ratio, "Slice", [](const QObject *o) {
        const auto *r = As<TSVGPreserveAspectRatio>(o);
        return r->Slice() != r->DefaultSlice;
    });
}

} // namespace

void RegisterSvgClasses()
{
    RegisterSetType<TSVGElementType, 128>();
    RegisterSetType<TSVGStyleProperty, 64>();
    RegisterSetType<TExtendedFontStyle, 64>();
    RegisterSetType<TSVGOption, 64>();
    RegisterSetType<TSVGSelectOption, 64>();
    RegisterValueConditions();
    RegisterSVGBasicShapes();
}
