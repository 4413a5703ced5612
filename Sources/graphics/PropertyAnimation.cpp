/*
 * Animates one named property of a reference object from a start value to a stop value. Start
 * resolves the name, which may be a dotted path, and caches the object reached, the property, its
 * kind and, for float properties, a direct write call; the frames then read and write through that
 * cache. Stop, a new parent or a different name clears FInstance, after which reads give an empty
 * variant and writes do nothing until the next lookup. The subclasses blend numbers, colours,
 * gradients, rectangles or bitmaps in ApplyProgress, and most can take their start value from the
 * property in BeginFrames. A property of an unsuitable kind is left untouched.
 */
#include "PropertyAnimation.h"
#include "Bitmap.h"
#include "Brush.h"
#include "Canvas.h"
#include "DesignerServices.h"
#include "ObjectLookup.h"
#include "Position.h"
#include "Rounding.h"
#include <QScopeGuard>
#include <cmath>

namespace {

// A number a variant holds, or nothing for text that is no number and unassigned values.
std::optional<qlonglong> VariantOrdinal(const QVariant &Value)
{
    bool ok = false;
    const qlonglong n = Value.toLongLong(&ok);
    if (ok)
        return n;
    // Text such as "12.5" fails as an integer, is then read as a double and cut to 12; "abc" fails
    // both ways and gives nothing.
    const double d = Value.toDouble(&ok);
    return ok ? std::optional<qlonglong>(qlonglong(d)) : std::nullopt;
}

float Lerp(float From, float To, float T)
{
    // T is not clamped, so a time past 0 or 1 gives a value beyond From or To: 0 to 10 at 1.1
    // gives 11.
    return From + (To - From) * T;
}

} // namespace

TAlphaColor InterpolateColor(TAlphaColor From, TAlphaColor To, float T)
{
    TAlphaColor result = 0;
    // The four 8-bit channels, alpha among them, are blended apart, so that no carry runs from one
    // into the next.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((From >> shift) & 0xFF);
        const int b = int((To >> shift) & 0xFF);
        // The step is cut towards zero, so the direction matters: 0 to 255 at 0.5 gives 127, but
        // 255 to 0 at 0.5 gives 128.
        const int channel = a + int(std::trunc(float(b - a) * T));
        result |= TAlphaColor(channel & 0xFF) << shift;
    }
    return result;
}

// --- TeCustomPropertyAnimation ---------------------------------------------------------------

TeCustomPropertyAnimation::TeCustomPropertyAnimation(TComponent *AOwner) : TeAnimation(AOwner) {}

void TeCustomPropertyAnimation::SetPropertyName(const QString &Value)
{
    // A name that differs only in case keeps the cached lookup, as names are compared without case
    // here. Any other change makes the next FindAnimatedProperty resolve the path afresh.
    if (Value.compare(FPropertyName, Qt::CaseInsensitive) != 0)
        FInstance = nullptr;
    FPropertyName = Value;
}

bool TeCustomPropertyAnimation::FindAnimatedProperty()
{
    TFmxObject *ref = GetRefControl();
    if (!ref || FPropertyName.isEmpty())
        return false;
    // A set FInstance means that the property, kind, path and direct-write fields belong to it,
    // because they are filled together below. Whatever changes the target must therefore clear
    // FInstance.
    if (FInstance)
        return true;
    QObject *instance = ref;
    QString path = FPropertyName;
    // Each round takes one name off the front: for "Fill.Color" the object in Fill becomes the
    // instance and "Color" is left as the path for the final lookup.
    for (qsizetype dot = path.indexOf(QLatin1Char('.')); dot >= 0; dot = path.indexOf(QLatin1Char('.'))) {
        const QString token = path.left(dot);
        path = path.mid(dot + 1);
        const TRttiProperty head = GetRttiProperty(instance, token);
        if (head && head.IsObject() && head.IsReadable()) {
            instance = head.GetObject(instance);
            // A nested object that is not there ends the lookup, with nothing cached.
            if (!instance)
                return false;
            continue;
        }
        // Not a property of the object reached: a child of the reference object of that name that
        // has the rest of the path.
        for (TFmxObject *child : ref->ChildList()) {
            // The name alone is not enough: a child counts only if the rest of the path resolves
            // on it, so a namesake without that property is passed over.
            if (child->Name().compare(token, Qt::CaseInsensitive) == 0 && ResolvePropertyPath(child, path)) {
                instance = child;
                break;
            }
        }
    }
    // The property tables of our run-time type layer are the per-class cache.
    const TRttiProperty prop = GetRttiProperty(instance, path);
    // The cache is filled only after this test, so a failed lookup leaves FInstance null and a
    // later call tries again.
    if (!prop)
        return false;
    FInstance = instance;
    FRttiProperty = prop;
    FKind = prop.Kind();
    FPath = path;
    // Frames write a float property straight through the declaring class's own write call, with
    // the property's index in that class: what the meta-object's write ends in, without the walk
    // through every ancestor's call nor the object's private data on the way.
    const int type = prop.Type().id();
    const QMetaObject *declaring = prop.DeclaringClass();
    // The direct call converts nothing, so it is kept to writable properties of exactly double or
    // float type; all others go through WriteAnimated.
    const bool direct = prop.IsWritable() && (type == QMetaType::Double || type == QMetaType::Float) && declaring
        && declaring->d.static_metacall;
    FDirectWrite = direct ? declaring->d.static_metacall : nullptr;
    // The class's own write call counts from its first own property, while propertyIndex counts
    // the inherited ones too: index 15 in a class with 12 inherited properties becomes 3.
    FDirectIndex = direct ? prop.MetaProperty().propertyIndex() - declaring->propertyOffset() : -1;
    // UnknownType is the mark by which WriteNumber knows that there is no direct call.
    FDirectType = direct ? type : QMetaType::UnknownType;
    return true;
}

void TeCustomPropertyAnimation::ShowReferangeObject(const QString &TypeFilter)
{
    TDesignerServices *services = DesignerServices();
    // Without designer services there is no dialog to ask, and the animation stays unchanged.
    if (!services)
        return;
    TObjectPropertyListRequest request;
    request.MethodTypeFilter = TypeFilter;
    request.ShowAllPropertiesBox = false;
    request.MethodDeepLevel = 3;
    request.ExcludeComponentNames = Name();
    // The present object and property are offered as the defaults of the choice.
    if (TFmxObject *object = AnimateObject()) {
        request.DefaultPropertyName = FPropertyName;
        request.DefaultObjectName = object->Name();
    }
    request.BaseFMXObject = GetSchemeControl(this);
    const std::optional<TPropertyPick> pick = services->ObjectPropertyList(request);
    // No pick, or one without an object, leaves both the object and the property name as they
    // were.
    if (!pick || !pick->Object)
        return;
    SetAnimateObject(pick->Object);
    SetPropertyName(pick->PropertyName);
}

void TeCustomPropertyAnimation::Start()
{
    // If the property cannot be found, the base Start is not called and no run begins.
    if (FindAnimatedProperty())
        TeAnimation::Start();
}

void TeCustomPropertyAnimation::Stop()
{
    TeAnimation::Stop();
    // Cleared after the base has stopped, so that a write made during the stop still finds its
    // target. The next Start walks the path again and so picks up a nested object that was
    // replaced between runs.
    FInstance = nullptr;
}

void TeCustomPropertyAnimation::ParentChanged()
{
    TeAnimation::ParentChanged();
    // The reference object may be another one under the new parent, so the cached instance must
    // not outlive the change.
    FInstance = nullptr;
}

void TeCustomPropertyAnimation::AssignTo(TPersistent *Dest) const
{
    // Goes through the setter, not the field, so that a destination with another name also drops
    // its cached lookup.
    if (auto *dest = qobject_cast<TeCustomPropertyAnimation *>(Dest))
        dest->SetPropertyName(FPropertyName);
    TeAnimation::AssignTo(Dest);
}

QVariant TeCustomPropertyAnimation::ReadAnimated() const
{
    // Without a resolved instance the variant is invalid, and Qt's number conversions turn that
    // into 0.
    return FInstance ? FRttiProperty.GetValue(FInstance) : QVariant();
}

void TeCustomPropertyAnimation::WriteAnimated(const QVariant &Value) const
{
    if (FInstance)
        FRttiProperty.SetValue(FInstance, Value);
}

void TeCustomPropertyAnimation::WriteNumber(double Value) const
{
    QObject *instance = FInstance.data();
    if (!instance)
        return;
    // Integer, variant and other properties take the general route, with the number wrapped as a
    // double.
    if (FDirectType == QMetaType::UnknownType) {
        WriteAnimated(QVariant(Value));
        return;
    }
    // A value of the property's type, as the class's write call expects it: no conversion, no look-up.
    float single = float(Value);
    int status = -1;
    int flags = 0;
    // The layout Qt uses for a property write: a pointer to the value, the variant (none here),
    // the status and the flags. The first pointer must point to the property's exact type, so a
    // double property gets Value itself and a float property the narrowed copy; both live until
    // the call returns.
    void *argv[] = {FDirectType == QMetaType::Double ? static_cast<void *>(&Value) : &single, nullptr, &status, &flags};
    FDirectWrite(instance, QMetaObject::WriteProperty, FDirectIndex, argv);
}

// --- TeFloatAnimation ------------------------------------------------------------------------

TeFloatAnimation::TeFloatAnimation(TComponent *AOwner) : TeCustomPropertyAnimation(AOwner) {}

void TeFloatAnimation::BeginFrames()
{
    // A variant property can be animated too, but it starts from the stored start value even with
    // StartFromCurrent.
    if (!FStartFromCurrent || AnimatedKind() != TPropertyKind::pkFloat)
        return;
    try {
        FStartFloat = ReadAnimated().toFloat();
    } catch (...) {
        // A property that fails to read leaves the start value as it is.
    }
}

void TeFloatAnimation::ApplyProgress()
{
    const TPropertyKind kind = AnimatedKind();
    if (kind != TPropertyKind::pkFloat && kind != TPropertyKind::pkVariant)
        return;
    const float value = Lerp(FStartFloat, FStopFloat, NormalizedTime());
    try {
        if (kind == TPropertyKind::pkVariant)
            WriteAnimated(QVariant(value));
        else
            WriteNumber(value);
    } catch (...) {
        // A property that refuses the value simply gets none in this frame.
    }
}

void TeFloatAnimation::AssignTo(TPersistent *Dest) const
{
    // A destination of another animation class skips this block and gets only what the base
    // classes copy.
    if (auto *dest = qobject_cast<TeFloatAnimation *>(Dest)) {
        dest->FStartFloat = FStartFloat;
        dest->FStopFloat = FStopFloat;
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeIntAnimation --------------------------------------------------------------------------

TeIntAnimation::TeIntAnimation(TComponent *AOwner) : TeCustomPropertyAnimation(AOwner) {}

void TeIntAnimation::BeginFrames()
{
    const TPropertyKind kind = AnimatedKind();
    if (!FStartFromCurrent || (kind != TPropertyKind::pkInteger && kind != TPropertyKind::pkFloat))
        return;
    // A float property is accepted as well, and its value is rounded: 2.7 starts the run at 3.
    FStartValue = int(RoundHalfEven(ReadAnimated().toDouble()));
}

void TeIntAnimation::ApplyProgress()
{
    const TPropertyKind kind = AnimatedKind();
    if (kind != TPropertyKind::pkInteger && kind != TPropertyKind::pkFloat)
        return;
    // From 0 to 10 at time 0.37 the blend is 3.7 and 4 is written. A float property thus moves in
    // whole steps too.
    const int value = int(RoundHalfEven(Lerp(float(FStartValue), float(FStopValue), NormalizedTime())));
    if (kind == TPropertyKind::pkInteger)
        WriteAnimated(QVariant(value));
    else
        WriteNumber(value);
}

void TeIntAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeIntAnimation *>(Dest)) {
        dest->FStartValue = FStartValue;
        dest->FStopValue = FStopValue;
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeColorAnimation ------------------------------------------------------------------------

TeColorAnimation::TeColorAnimation(TComponent *AOwner) : TeCustomPropertyAnimation(AOwner) {}

void TeColorAnimation::BeginFrames()
{
    if (!FStartFromCurrent)
        return;
    const TPropertyKind kind = AnimatedKind();
    // An integer property is read straight as a 32-bit colour. A variant may hold anything, so it
    // replaces the start colour only if a number can be got from it.
    if (kind == TPropertyKind::pkInteger)
        FStartColor = TAlphaColor(ReadAnimated().toLongLong());
    else if (kind == TPropertyKind::pkVariant)
        if (const std::optional<qlonglong> n = VariantOrdinal(ReadAnimated()))
            FStartColor = TAlphaColor(*n);
}

void TeColorAnimation::ApplyProgress()
{
    const TPropertyKind kind = AnimatedKind();
    if (kind != TPropertyKind::pkInteger && kind != TPropertyKind::pkVariant)
        return;
    // Written unsigned, so that a colour with a high alpha, such as 0xFF0000FF, does not turn into
    // a negative number.
    WriteAnimated(QVariant(quint32(InterpolateColor(FStartColor, FStopColor, NormalizedTime()))));
}

void TeColorAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeColorAnimation *>(Dest)) {
        dest->FStartColor = FStartColor;
        dest->FStopColor = FStopColor;
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeGradientAnimation ---------------------------------------------------------------------

TeGradientAnimation::TeGradientAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FStartGradient(new TGradient(this)), FStopGradient(new TGradient(this))
{
}

void TeGradientAnimation::SetStartValue(TGradient *Value)
{
    // The animation keeps its own gradient object and takes over the content, so Value stays the
    // caller's.
    FStartGradient->Assign(Value);
}

void TeGradientAnimation::SetStopValue(TGradient *Value)
{
    FStopGradient->Assign(Value);
}

void TeGradientAnimation::BeginFrames()
{
    if (!FStartFromCurrent)
        return;
    // Without a gradient to read, the stored start gradient stays in use.
    if (TGradient *target = AnimatedObject<TGradient>())
        FStartGradient->Assign(target);
}

void TeGradientAnimation::ApplyProgress()
{
    TGradient *target = AnimatedObject<TGradient>();
    if (!target)
        return;
    TGradientPoints *points = target->Points();
    // Only points present in all three gradients are coloured: with 3 in the target, 2 in the
    // start and 3 in the stop gradient, the target's third point keeps its colour. Points are
    // paired by index, and their positions are not animated.
    const int count = std::min({points->Count(), FStartGradient->Points()->Count(), FStopGradient->Points()->Count()});
    const float t = NormalizedTime();
    // One change told for the whole frame.
    points->BeginUpdate();
    // The guard closes the update on every way out, also when setting a colour throws; an update
    // left open would stay pending.
    const auto end = qScopeGuard([points] { points->EndUpdate(); });
    for (int i = 0; i < count; ++i)
        points->Points(i)->SetColor(InterpolateColor(FStartGradient->Points()->Points(i)->Color(),
                                                     FStopGradient->Points()->Points(i)->Color(), t));
}

void TeGradientAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeGradientAnimation *>(Dest)) {
        dest->FStartGradient->Assign(FStartGradient);
        dest->FStopGradient->Assign(FStopGradient);
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeRectAnimation -------------------------------------------------------------------------

TeRectAnimation::TeRectAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FStartRect(new TBounds(this)), FCurrent(new TBounds(this)),
      FStopRect(new TBounds(this))
{
}

void TeRectAnimation::SetStartValue(TBounds *Value)
{
    FStartRect->Assign(Value);
}

void TeRectAnimation::SetStopValue(TBounds *Value)
{
    FStopRect->Assign(Value);
}

void TeRectAnimation::BeginFrames()
{
    if (!FStartFromCurrent)
        return;
    // The start rectangle takes the content and not the pointer, so the frames that change the
    // target do not move the start value along with it.
    if (TBounds *target = AnimatedObject<TBounds>())
        FStartRect->Assign(target);
}

void TeRectAnimation::ApplyProgress()
{
    TBounds *target = AnimatedObject<TBounds>();
    if (!target)
        return;
    const double t = NormalizedTime();
    const auto lerp = [t](double From, double To) { return From + (To - From) * t; };
    // Each edge is blended by itself: left 0 to 100 and right 50 to 200 give 50 and 125 at time
    // 0.5, so the width changes from 50 to 75 on the way.
    FCurrent->SetBounds(lerp(FStartRect->Left(), FStopRect->Left()), lerp(FStartRect->Top(), FStopRect->Top()),
                        lerp(FStartRect->Right(), FStopRect->Right()), lerp(FStartRect->Bottom(), FStopRect->Bottom()));
    // FCurrent collects the four edges first, so the target gets the finished rectangle in one
    // assignment and not edge by edge.
    target->Assign(FCurrent);
}

void TeRectAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeRectAnimation *>(Dest)) {
        // FCurrent is left out, as each frame fills it anew before it is used.
        dest->FStartRect->Assign(FStartRect);
        dest->FStopRect->Assign(FStopRect);
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeBitmapAnimation -----------------------------------------------------------------------

TeBitmapAnimation::TeBitmapAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FStartBitmap(new TBitmap(this)), FStopBitmap(new TBitmap(this))
{
}

void TeBitmapAnimation::SetStartValue(TBitmap *Value)
{
    FStartBitmap->Assign(Value);
}

void TeBitmapAnimation::SetStopValue(TBitmap *Value)
{
    FStopBitmap->Assign(Value);
}

void TeBitmapAnimation::ApplyProgress()
{
    TBitmap *target = AnimatedObject<TBitmap>();
    if (!target)
        return;
    const float t = NormalizedTime();
    // The target takes the size of the picture that is drawn first below: the stop bitmap with
    // Inverse, otherwise the start bitmap. The two choices have to stay in step.
    const TBitmap *sized = Inverse() ? FStopBitmap : FStartBitmap;
    // Once the size fits, later frames leave it alone and only redraw the content.
    if (target->Width() != sized->Width() || target->Height() != sized->Height())
        target->SetSize(sized->Width(), sized->Height());
    TCanvas *canvas = target->Canvas();
    // A scene that did not begin must not be ended, so the guard is made only after this test.
    if (!canvas->BeginScene())
        return;
    const auto end = qScopeGuard([canvas] { canvas->EndScene(); });
    // Both pictures may be drawn partly transparent, so without clearing, the previous frame would
    // show through.
    canvas->Clear(0);
    // Our bitmaps have scale 1: each picture goes to a rectangle of its own pixel size.
    const TRectF source(0, 0, target->Width(), target->Height());
    const auto draw = [&](const TBitmap *Bitmap, double Opacity) {
        canvas->DrawBitmap(*Bitmap, source, TRectF(0, 0, Bitmap->Width(), Bitmap->Height()), Opacity);
    };
    // At time 0.25 the start picture has opacity 0.75 and the stop picture 0.25 in both branches;
    // only the order differs. The later picture is blended over the earlier one, so swapping the
    // calls changes the mix.
    if (Inverse()) {
        draw(FStopBitmap, t);
        draw(FStartBitmap, 1 - t);
    } else {
        draw(FStartBitmap, 1 - t);
        draw(FStopBitmap, t);
    }
}

void TeBitmapAnimation::AssignTo(TPersistent *Dest) const
{
    // The pictures are assigned into the destination's own bitmaps, so the two animations do not
    // share bitmap objects.
    if (auto *dest = qobject_cast<TeBitmapAnimation *>(Dest)) {
        dest->FStartBitmap->Assign(FStartBitmap);
        dest->FStopBitmap->Assign(FStopBitmap);
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}
