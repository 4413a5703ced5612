/*
 * Makes the 3D layer known to the streaming system in three steps: its classes, then a table of
 * default property values per class, then the type name of its colour properties. The tables are
 * keyed by each class's static meta-object. The defaults repeat values that constructors and
 * member initialisers set elsewhere, so the two have to change together.
 */
#include "Registration3D.h"
#include "ClassRegistry.h"
#include "Extruded3D.h"
#include "MaterialSource.h"
#include "Model3D.h"
#include "Objects3D.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "Shapes3D.h"
#include "Viewport3D.h"

namespace {

void RegisterStoredDefaults()
{
    // Each value must equal what a newly built object holds. A property equal to its default is
    // left out of the project text, so an entry that differed would lose a value on saving.
    RegisterPropertyDefaults(&TControl3D::staticMetaObject, {
        {"Opacity", 1.0},
        {"Visible", true},
        {"HitTest", true},
        {"Cursor", int(crDefault)},
        {"Locked", false},
    });
    RegisterPropertyDefaults(&TShape3D::staticMetaObject, {{"TwoSide", false}, {"ZWrite", true}});
    // A cube needs its own ZWrite entry: its constructor turns the property off, while the entry
    // for TShape3D says true.
    RegisterPropertyDefaults(&TCube::staticMetaObject, {
        {"ZWrite", false},
        {"SubdivisionsWidth", 1},
        {"SubdivisionsHeight", 1},
        {"SubdivisionsDepth", 1},
    });
    RegisterPropertyDefaults(&TSphere::staticMetaObject, {{"SubdivisionsAxes", 16}, {"SubdivisionsHeight", 12}});
    RegisterPropertyDefaults(&TCone::staticMetaObject, {
        {"SubdivisionsAxes", 12},
        {"SubdivisionsCap", 1},
        {"SubdivisionsHeight", 1},
        {"JoinPeakNormals", true},
    });
    // Enumeration defaults are given by member name, the form they take in project texts. Stretch
    // here matches the initial m_wrapMode of TMesh.
    RegisterPropertyDefaults(&TMesh::staticMetaObject, {{"WrapMode", QStringLiteral("Stretch")}});
    RegisterPropertyDefaults(&TExtrudedShape3D::staticMetaObject, {
        {"Flatness", 1.0},
        {"WrapMode", QStringLiteral("Stretch")},
    });
    RegisterPropertyDefaults(&TText3D::staticMetaObject, {
        {"Stretch", true},
        {"WordWrap", true},
        {"HorzTextAlign", QStringLiteral("Center")},
        {"VertTextAlign", QStringLiteral("Center")},
    });
    RegisterPropertyDefaults(&TModel3D::staticMetaObject, {
        {"WrapMode", QStringLiteral("Fit")},
        {"Meshes", QByteArray()},
    });
    RegisterPropertyDefaults(&TMeshData::staticMetaObject, {{"Mesh", QByteArray()}});
    RegisterPropertyDefaults(&TGrid3D::staticMetaObject, {{"Frequency", 1.0}, {"Marks", 4.0}});
    RegisterPropertyDefaults(&TCamera::staticMetaObject, {{"AngleOfView", 45.0}});
    RegisterPropertyDefaults(&TLight::staticMetaObject, {
        {"LightType", QStringLiteral("Directional")},
        {"Enabled", true},
        {"SpotCutOff", 180.0},
        {"SpotExponent", 0.0},
    });
}

// The declared type of a colour property can be a plain number, as with LineColor of TGrid3D,
// which is an unsigned. The name registered here marks it as a colour.
void RegisterPropertyTypeNames()
{
    const QString color = QStringLiteral("TAlphaColor");
    RegisterPropertyTypeName(&TViewport3D::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TLight::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TGrid3D::staticMetaObject, "LineColor", color);
    RegisterPropertyTypeName(&TColorMaterialSource::staticMetaObject, "Color", color);
    for (const char *name : {"Ambient", "Diffuse", "Emissive", "Specular"})
        RegisterPropertyTypeName(&TLightMaterialSource::staticMetaObject, name, color);
}

} // namespace

void Register3DClasses()
{
    RegisterClasses<TControl3D, TDummy, TCamera, TLight, TCube, TSphere, TCone, TMesh, TGrid3D, TViewport3D>();
    RegisterClasses<TModel3D, TPath3D, TText3D>();
    RegisterClasses<TColorMaterialSource, TLightMaterialSource, TTextureMaterialSource>();
    RegisterStoredDefaults();
    RegisterPropertyTypeNames();
}
