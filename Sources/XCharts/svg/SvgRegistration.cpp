/*
 * Registers the SVG engine's set types and classes and the rules that decide which property values
 * are stored. A rule is a lambda without captures, filed under a static meta object and a property
 * name; it gets the object as a QObject, casts it with As and answers true when the value has to
 * be written. Lengths and aspect ratios are measured against defaults held by the object itself,
 * while fills, strokes and fonts also look at flags for values taken from the parent.
 * RegisterSvgClasses runs these steps in a fixed order.
 */
#include "SvgRegistration.h"
#include "PropertyDefaults.h"
#include "SVGBasicShapes.h"
#include "SVGElementControls.h"
#include "SVGClipPath.h"
#include "SVGSwitch.h"
#include "SVGGradient.h"
#include "SVGImage.h"
#include "SVGMarker.h"
#include "SVGPattern.h"
#include "SVGLength.h"
#include "SVGPaint.h"
#include "SVGText.h"
#include "SVGTypes.h"
#include "SVGViewBox.h"
#include "SvgSceneRegistration.h"

namespace {

template <class T>
const T *As(const QObject *O)
{
    // The cast is unchecked, so T has to be the class whose meta object the calling lambda is
    // registered under.
    return static_cast<const T *>(O);
}

void RegisterValueConditions()
{
    const QMetaObject *length = &TSVGLength::staticMetaObject;
    // A plain number (no unit or pixels) is left out where a new length is plain too, and a
    // number of 0 where a new length holds 0; what a new length holds otherwise is written
    // (a radius of 0 where 50 % is the default).
    RegisterStoredCondition(length, "aUnit", [](const QObject *o) {
        const auto *l = As<TSVGLength>(o);
        // No unit and pixels count as one, so a change from one to the other is not written.
        // Pixels over a default in another unit are written, as reading the object back would
        // otherwise keep the default unit.
        const auto plain = [](TSVGUnit u) { return u == TSVGUnit::suNone || u == TSVGUnit::suPixels; };
        return !plain(l->aUnit()) || !plain(l->DefaultUnit());
    });
    RegisterStoredCondition(length, "Raw", [](const QObject *o) {
        const auto *l = As<TSVGLength>(o);
        // Both sides count: 0 over a default of 50 is written, and so is 50 over a default of 50;
        // just 0 over 0 is left out.
        return l->Raw() != 0 || l->DefaultRaw() != 0;
    });
    RegisterStoredCondition(length, "IsPercent", [](const QObject *o) {
        const auto *l = As<TSVGLength>(o);
        return l->IsPercent() != l->DefaultIsPercent();
    });
    RegisterPropertyDefault(&TSVGStylePropertyAutoLength::staticMetaObject, "Automatic", true);
    RegisterPropertyDefault(&TSVGBaselineShiftLength::staticMetaObject, "Shift", QStringLiteral("bsBaseline"));

    const QMetaObject *ratio = &TSVGPreserveAspectRatio::staticMetaObject;
    RegisterStoredCondition(ratio, "Align", [](const QObject *o) {
        const auto *r = As<TSVGPreserveAspectRatio>(o);
        // The defaults are members of the ratio itself, so the same alignment can be written for
        // one object and left out for another.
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

// What a fill, a stroke and a font write depends on what their element inherits.
void RegisterPaintConditions()
{
    const QMetaObject *brush = &TSVGBrush::staticMetaObject;
    RegisterStoredCondition(brush, "Color", [](const QObject *o) {
        const auto *b = As<TSVGBrush>(o);
        // Two tests have to pass: the colour differs from the default and it is not the parent's.
        // An inherited colour is left out even when it differs, so that it is not stored as the
        // element's own.
        return b->Color() != b->DefaultColor() && !b->ParentColor();
    });
    RegisterStoredCondition(brush, "Opacity", [](const QObject *o) {
        const auto *b = As<TSVGBrush>(o);
        return b->Opacity() != b->DefaultOpacity() && !b->ParentOpacity();
    });
    RegisterStoredCondition(brush, "Kind", [](const QObject *o) {
        const auto *b = As<TSVGBrush>(o);
        // No parent flag is asked here, so an inherited kind that differs from the default is
        // written too.
        return b->Kind() != b->DefaultKind();
    });
    RegisterStoredCondition(brush, "URI", [](const QObject *o) { return !As<TSVGBrush>(o)->URI().isEmpty(); });

    const QMetaObject *pen = &TSVGPen::staticMetaObject;
    RegisterStoredCondition(pen, "Opacity", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Opacity() != p->DefaultOpacity() && !p->ParentOpacity();
    });
    RegisterStoredCondition(pen, "ThicknessIsPercent", [](const QObject *o) { return As<TSVGPen>(o)->ThicknessIsPercent(); });
    RegisterStoredCondition(pen, "ThicknessPreferredUnit",
                            [](const QObject *o) { return As<TSVGPen>(o)->ThicknessPreferredUnit() != TSVGUnit::suNone; });
    RegisterStoredCondition(pen, "URI", [](const QObject *o) { return !As<TSVGPen>(o)->URI().isEmpty(); });
    RegisterStoredCondition(pen, "SVGDashOffset", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        // The pen must have its offset object by the time this runs. Just the number counts: an
        // offset of 0 is left out whatever its unit.
        return p->SVGDashOffset()->Raw() != 0 && !p->ParentDashOffset();
    });
    RegisterStoredCondition(pen, "CustomDashArray",
                            [](const QObject *o) { return As<TSVGPen>(o)->CustomDashArray() != u"none"; });
    RegisterStoredCondition(pen, "Kind", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Kind() != p->DefaultKind();
    });
    RegisterStoredCondition(pen, "Cap", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        // Cap, join and dash are measured against fixed values, not against a default held by the
        // pen as colour, opacity and kind are.
        return p->Cap() != TStrokeCap::Flat && !p->ParentLinecap();
    });
    RegisterStoredCondition(pen, "Join", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Join() != TStrokeJoin::Miter && !p->ParentLineJoin();
    });
    RegisterStoredCondition(pen, "Dash", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Dash() != TStrokeDash::Solid && !p->ParentDasharray();
    });
    RegisterStoredCondition(pen, "MiterLimit", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        // 4 is the initial miter limit in SVG.
        return p->MiterLimit() != 4 && !p->ParentMiterLimit();
    });
    RegisterStoredCondition(pen, "Color", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Color() != p->DefaultColor() && !p->ParentColor();
    });
    RegisterStoredCondition(pen, "Thickness", [](const QObject *o) {
        const auto *p = As<TSVGPen>(o);
        return p->Thickness() != 1 && !p->ParentThickness();
    });

    const QMetaObject *font = &TSVGFont::staticMetaObject;
    RegisterStoredCondition(font, "ExtendStyles", [](const QObject *o) { return !As<TSVGFont>(o)->ExtendStyles().IsEmpty(); });
    RegisterStoredCondition(font, "SizePreferredUnit",
                            [](const QObject *o) { return As<TSVGFont>(o)->SizePreferredUnit() != TSVGUnit::suNone; });
    RegisterStoredCondition(font, "FontVariant", [](const QObject *o) {
        const auto *f = As<TSVGFont>(o);
        return f->FontVariant() != TSVGFontVariant::fvNormal && !f->ParentFontVariant();
    });
    RegisterStoredCondition(font, "Family", [](const QObject *o) {
        const auto *f = As<TSVGFont>(o);
        // The family and size are measured against the defaults of TFont, so a change to those
        // changes which SVG fonts write them.
        return f->Family() != TFont::DefaultFamily() && !f->ParentFamily();
    });
    RegisterStoredCondition(font, "Size", [](const QObject *o) {
        const auto *f = As<TSVGFont>(o);
        return f->Size() != TFont::DefaultSize && !f->ParentSize();
    });
    RegisterStoredCondition(font, "Style", [](const QObject *o) {
        const auto *f = As<TSVGFont>(o);
        // One set holds what two parent flags cover, so a non-empty set is left out only when both
        // are on. With ParentStyle on and ParentDecorated off it is still written.
        return !f->Style().IsEmpty() && !(f->ParentStyle() && f->ParentDecorated());
    });
    RegisterStoredCondition(font, "Weight", [](const QObject *o) {
        const auto *f = As<TSVGFont>(o);
        return f->Weight() != TSVGFontWeight::fwNormal && !f->ParentWeight();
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
    // The conditions are filed under static meta objects, which exist before any class is
    // registered.
    RegisterValueConditions();
    RegisterSVGBasicShapes();
    RegisterSVGTextClasses();
    RegisterSVGGradients();
    RegisterSVGMarkers();
    RegisterSVGPatterns();
    RegisterSVGImages();
    RegisterSVGClipPaths();
    RegisterSVGSwitch();
    RegisterPaintConditions();
    RegisterSVGControls();
    RegisterSvgSceneClasses();
}
