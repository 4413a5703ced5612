/*
 * Makes the graphics classes known to the registries: shapes, 3D objects, effects and animations,
 * with their designer captions, button rows, allowed children and stored defaults.
 * RegisterGraphicsClasses is the single entry point and calls the helpers in a fixed order, ending
 * with the defaults. The helpers build a TDesignClassInfo and pass it on with the class as a
 * template argument. Classes registered without such a record, such as the animation engine's own,
 * get no caption here. Class and property names are largely plain text, so a rename in a class has
 * to be repeated here by hand.
 */
#include "GraphicsRegistration.h"
#include "Animation.h"
#include "BitmapListAnimation.h"
#include "CoreRegistries.h"
#include "KeyAnimations.h"
#include "PathAnimation.h"
#include "PropertyAnimation.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "RunStartHooks.h"
#include "XAnimations.h"
#include "XArrow.h"
#include "XEffects.h"
#include "XGrid.h"
#include "XImage.h"
#include "XLayout.h"
#include "XPath.h"
#include "XObjects3D.h"
#include "XView3D.h"
#include "XShapes.h"

namespace {

// Special holds entries of the form class name, dot, property name; the properties listed there
// get a button in the designer.
TDesignClassInfo Caption(const char *Text, const QStringList &Special = {})
{
    TDesignClassInfo info;
    info.Caption = QString::fromLatin1(Text);
    info.SpecialProperties = Special;
    return info;
}

// Takes the class name from the meta object, so the entry follows a rename of the class:
// TXBlurEffect gives "TXBlurEffect.Trigger". The property name Trigger is still plain text.
template <class T>
void RegisterEffect(const char *Text)
{
    RegisterDesignClass<T>(Caption(Text, {QString::fromLatin1(T::staticMetaObject.className()) + QStringLiteral(".Trigger")}));
}

// The stored defaults follow the constructors: where one sets a value other than the default
// its class inherits, the class registers its own, so the value a text leaves out is the value a
// new object already has.
void RegisterStoredDefaults()
{
    // A class belongs in this list when its constructor turns TabStop off.
    for (const QMetaObject *cls : {&TXRectangle::staticMetaObject, &TXCircle::staticMetaObject, &TXLine::staticMetaObject,
                                   &TXEllipse::staticMetaObject, &TXPie::staticMetaObject, &TXArc::staticMetaObject,
                                   &TXCalloutRect::staticMetaObject, &TXGrid::staticMetaObject,
                                   &TXImage::staticMetaObject, &TXLayout::staticMetaObject, &TXPath::staticMetaObject,
                                   &TXArrow::staticMetaObject, &TXInPoint::staticMetaObject,
                                   &TXView3D::staticMetaObject})
        RegisterPropertyDefault(cls, "TabStop", false);
    // These numbers must stay equal to what the constructor sets. If it moved CalloutLength to 40
    // while 30 stayed here, a callout of length 30 would be stored without the value and read back
    // as 40.
    RegisterPropertyDefault(&TXCalloutRect::staticMetaObject, "XRadius", 10.0);
    RegisterPropertyDefault(&TXCalloutRect::staticMetaObject, "YRadius", 10.0);
    RegisterPropertyDefault(&TXCalloutRect::staticMetaObject, "CalloutLength", 30.0);
    RegisterPropertyDefault(&TXCalloutRect::staticMetaObject, "CalloutWidth", 4.0);
    // The dotted name reaches into a sub-object: the Thickness of the grid's Stroke.
    RegisterPropertyDefault(&TXGrid::staticMetaObject, "Stroke.Thickness", 2.0);
    RegisterPropertyDefault(&TXLayout::staticMetaObject, "HitTest", true);
    // A mirroring image stores the reference, not the pixels.
    RegisterStoredCondition(&TXImage::staticMetaObject, "Bitmap",
                            [](const QObject *Obj) { return !static_cast<const TXImage *>(Obj)->ImageReferange(); });

    // The animations: a new one is switched off, linear, eased in, without delay; Duration is
    // always written.
    RegisterPropertyDefault(&TeAnimation::staticMetaObject, "Enabled", false);
    // Registered once on the common base of the property animations rather than on each of them.
    // The two enumeration values are given as member names because that is how they are written in
    // the text.
    RegisterPropertyDefaults(&TeCustomPropertyAnimation::staticMetaObject, {
        {"PropertyName", QString()},
        {"Delay", 0.0},
        {"AnimationType", QStringLiteral("In")},
        {"Interpolation", QStringLiteral("Linear")},
        {"AutoReverse", false},
        {"Inverse", false},
        {"Loop", false},
    });
    // StartFromCurrent is registered class by class, so a new animation class with this property
    // has to be added to the list.
    for (const QMetaObject *cls : {&TeFloatAnimation::staticMetaObject, &TeIntAnimation::staticMetaObject,
                                   &TeColorAnimation::staticMetaObject, &TeGradientAnimation::staticMetaObject,
                                   &TeRectAnimation::staticMetaObject})
        RegisterPropertyDefault(cls, "StartFromCurrent", false);
    // A key whose Key is 0 is stored without it, and the same holds for a float key whose Value is
    // 0.
    RegisterPropertyDefault(&TeKey::staticMetaObject, "Key", 0.0);
    RegisterPropertyDefault(&TeFloatKey::staticMetaObject, "Value", 0.0);
    // Repeats the timing defaults of the property animations for the path animation and adds its
    // own settings. A changed common default has to be changed in both lists.
    RegisterPropertyDefaults(&TePathAnimation::staticMetaObject, {
        {"Delay", 0.0},
        {"AnimationType", QStringLiteral("In")},
        {"Interpolation", QStringLiteral("Linear")},
        {"AutoReverse", false},
        {"Inverse", false},
        {"Loop", false},
        {"Rotate", false},
        {"OffsetX", 0.0},
        {"OffsetY", 0.0},
    });
    // Matches the initial value of the field in the class, and the setter never stores less than
    // 1.
    RegisterPropertyDefault(&TeBitmapListAnimation::staticMetaObject, "FrameRowCount", 1);
    RegisterPropertyDefault(&TeBitmapListAnimation::staticMetaObject, "AnimationLookup", QString());
}

// Children are the class names the designer allows inside the object; Buttons are bare property
// names, which get their class prefix here.
TDesignClassInfo AnimationObject(const char *Text, const QStringList &Children, const QMetaObject &Class,
                                 const QStringList &Buttons)
{
    TDesignClassInfo info = Caption(Text);
    info.AllowedChildren = Children;
    // For TXColorAnimation the button AnimateObject becomes "TXColorAnimation.AnimateObject".
    for (const QString &property : Buttons)
        info.SpecialProperties << QString::fromLatin1(Class.className()) + QLatin1Char('.') + property;
    return info;
}

// The four animation objects, in the order the palette offers them.
void RegisterAnimationObjects()
{
    // Class names as text: the spelling has to match the class exactly, and the compiler does not
    // check it.
    const QString command = QStringLiteral("TXEventCommad");
    const QString link = QStringLiteral("TXLinkToValue");
    const QString animateObject = QStringLiteral("AnimateObject");
    const QString propertyName = QStringLiteral("PropertyName");
    RegisterDesignClass<TXColorAnimation>(AnimationObject("Color Animation", {command, link},
                                                          TXColorAnimation::staticMetaObject,
                                                          {animateObject, propertyName}));
    RegisterDesignClass<TXFloatAnimation>(AnimationObject("Float Animation", {command, link},
                                                          TXFloatAnimation::staticMetaObject,
                                                          {animateObject, propertyName}));
    // Accepts links but no commands as children, and has a button for AnimateObject only.
    RegisterDesignClass<TXPathAnimation>(
        AnimationObject("Path Animation", {link}, TXPathAnimation::staticMetaObject, {animateObject}));
    // The reverse of the path animation where children are concerned: commands but no links.
    RegisterDesignClass<TXBitmapListlAnimation>(AnimationObject("Bitmap Animation", {command},
                                                                TXBitmapListlAnimation::staticMetaObject,
                                                                {animateObject, propertyName}));
}

// The animation engine's classes, in the order the engine registers them.
void RegisterAnimationClasses()
{
    // Registered without design information, unlike the animation objects of the scheme registered
    // separately.
    RegisterClasses<TeColorAnimation, TeGradientAnimation, TeFloatAnimation, TeIntAnimation, TeRectAnimation,
                    TeBitmapAnimation, TeBitmapListAnimation, TeColorKeyAnimation, TeFloatKeyAnimation,
                    TePathAnimation>();
    InitAnimationEngine();
    // The function is only handed over here, not called; the text is the name the handler is
    // stored under.
    SetRunStartHandler(QStringLiteral("Animations read switched on"), &StartReadRuns);
}

// The scheme's 3D objects and material sources; they nest nowhere by rule.
void Register3DObjects()
{
    // None of these sets AllowedChildren, so the field keeps its initial value.
    RegisterDesignClass<TXMaterialSource>(Caption("Material Source"));
    RegisterDesignClass<TXLightMaterialSource>(Caption("Light Material Source"));
    RegisterDesignClass<TXColorSource>(Caption("Color Source"));
    RegisterDesignClass<TXCube3D>(Caption("Cube 3D"));
    RegisterDesignClass<TXCone3D>(Caption("Cone 3D"));
    RegisterDesignClass<TXSphere3D>(Caption("Sphere 3D"));
    RegisterDesignClass<TXDummy3D>(Caption("Dummy 3D"));
    RegisterDesignClass<TXGrid3D>(Caption("Grid 3D"));
    RegisterDesignClass<TXLight3D>(Caption("Light 3D"));
    // The Model row of both classes gets a button, but only TXModel3D also has its property type
    // name replaced below.
    RegisterDesignClass<TXMesh3D>(Caption("Mesh 3D", {QStringLiteral("TXMesh3D.Model")}));
    RegisterDesignClass<TXModel3D>(Caption("Model 3D", {QStringLiteral("TXModel3D.Model")}));
    // Its Model row is a button: the designer loads a model file.
    RegisterPropertyTypeName(&TXModel3D::staticMetaObject, "Model", QStringLiteral("TButtonOnly"));
    RegisterDesignClass<TXPath3D>(Caption("Path 3D"));
    RegisterDesignClass<TXLabel3D>(Caption("Label 3D"));
    // The defaults of the 3D objects are kept here beside their registration, not in
    // RegisterStoredDefaults.
    RegisterPropertyDefault(&TXGrid3D::staticMetaObject, "Frequency", 2.0);
    RegisterPropertyDefaults(&TXLabel3D::staticMetaObject, {{"Stretch", false}, {"WordWrap", false}});
}

} // namespace

// A class added here whose constructor sets a value other than the inherited default also needs an
// entry in RegisterStoredDefaults, or that value may be lost when a text leaves it out.
void RegisterGraphicsClasses()
{
    RegisterDesignClass<TXRectangle>(Caption("Rectangle"));
    RegisterDesignClass<TXCircle>(Caption("Circle"));
    RegisterDesignClass<TXLine>(Caption("Line"));
    RegisterDesignClass<TXEllipse>(Caption("Ellipse"));
    RegisterDesignClass<TXPie>(Caption("Pie"));
    RegisterDesignClass<TXArc>(Caption("Arc"));
    RegisterDesignClass<TXCalloutRect>(Caption("Callout Rectangle"));
    RegisterDesignClass<TXGrid>(Caption("Grid."));
    RegisterDesignClass<TXImage>(Caption("Image"));
    RegisterDesignClass<TXLayout>(Caption("Layout"));
    RegisterDesignClass<TXPath>(Caption("Path"));
    RegisterDesignClass<TXArrow>(Caption("Arrow"));
    RegisterDesignClass<TXView3D>(Caption("View 3D"));
    Register3DObjects();
    // The arrow's end node comes with its arrow; the designer does not offer it.
    RegisterClass<TXInPoint>();

    // The Trigger row of each effect gets a button: the designer's list of trigger choices.
    RegisterEffect<TXShadowEffect>("Shadow Effect");
    RegisterEffect<TXReflectionEffect>("Reflection Effect");
    RegisterEffect<TXGlowEffect>("Glow Effect");
    RegisterEffect<TXInnerGlowEffect>("Inner Glow Effect");
    RegisterEffect<TXBlurEffect>("Blur Effect");
    RegisterEffect<TXBevelEffect>("Bevel Effect");

    // The engine's classes and its initialisation come before the scheme's animation objects.
    RegisterAnimationClasses();
    RegisterAnimationObjects();

    // Runs last, after the design classes it gives defaults to have been registered.
    RegisterStoredDefaults();
}
