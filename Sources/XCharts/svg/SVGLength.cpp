/*
 * Stores a length as a raw number, a unit and a percent flag, and works out pixels, other units or
 * a share of a range when asked. Nothing computed is cached: callbacks supply the unit factors,
 * the percentage range and the parent at the time of reading, so a change in them shows at the
 * next read. The style classes put inheritance on top, with a parent's value taking the place of
 * their own, and two of them add a state that is inherited the same way. Changes are reported
 * through DoChanged, and one call may report more than once.
 */
#include "SVGLength.h"
#include "SVGNumbers.h"

namespace {

[[noreturn]] void CannotAssign(const TPersistent *Source, const TPersistent *Target)
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(Source ? Source->ClassName() : QStringLiteral("nil"), Target->ClassName()));
}

// A parent of another class raises an error: its automatic or shift state could not be read.
template <class T>
const T *ParentAs(const TSVGStylePropertyLength *Parent)
{
    const auto *p = qobject_cast<const T *>(Parent);
    if (!p)
        throw EConvertError(QStringLiteral("Invalid class typecast"));
    return p;
}

} // namespace

TSVGUnitFactors SVGUnitFactorsForDPI(float DPI)
{
    const double d = DPI;
    // The factors are positional, so their order must match TSVGUnitFactors. At 96 DPI the third
    // is 96 / 72 = 1.3333, the fourth 16, the fifth 3.7795, the sixth 37.795 and the seventh 96.
    return {1.0f, 1.0f, float(d / 72), float(d / 72 * 12), float(d / 25.4), float(d / 2.54), float(d), 1.0f, 1.0f, 1.0f};
}

// ---- TSVGLength ----

TSVGLength::TSVGLength(QObject *Owner) : TPersistent(Owner) {}

TSVGLength::TSVGLength(float aValue, bool aPercent, TSVGUnit vUnit, QObject *Owner)
    : TPersistent(Owner), FDefaultIsPercent(aPercent), FDefaultRaw(aValue), FDefaultUnit(vUnit), FRaw(aValue),
      FIsPercent(aPercent), FUnit(vUnit)
{
}

TSVGUnitFactors TSVGLength::GetUnitFactors() const
{
    if (!OnUnitFactors)
        return SVGUnitFactors;
    // The handler receives a filled copy, so it need only replace the factors that differ for this
    // length, and the shared table stays untouched.
    TSVGUnitFactors f = SVGUnitFactors;
    OnUnitFactors(const_cast<TSVGLength *>(this), f);
    return f;
}

void TSVGLength::DoChanged()
{
    if (OnChange)
        OnChange(this);
}

void TSVGLength::SetaUnit(TSVGUnit Value)
{
    if (Value == FUnit)
        return;
    // Keeps the size and changes the number: 72 points turned into inches become 1. The conversion
    // is evaluated as an argument, before SetAsUnit overwrites the old unit.
    SetAsUnit(Value, GetAsUnit(Value));
}

void TSVGLength::SetRaw(float Value)
{
    if (Value == FRaw)
        return;
    FRaw = Value;
    DoChanged();
}

float TSVGLength::Pixels() const
{
    return float(double(FRaw) * UnitFactor(GetUnitFactors(), FUnit));
}

void TSVGLength::SetPixels(float Value)
{
    if (FIsPercent) {
        // A pixel value given to a percentage makes the length absolute: mapping the number
        // through the reference range again would give another value than the one set.
        FIsPercent = false;
        FUnit = TSVGUnit::suPixels;
        FRaw = Value;
        DoChanged();
        return;
    }
    const float f = UnitFactor(GetUnitFactors(), FUnit);
    // Inverse of Pixels: with a factor of 96, 48 pixels are stored as 0.5. A zero factor cannot be
    // divided by, so the number is then stored as given.
    const float raw = f != 0 ? float(double(Value) / f) : Value;
    if (raw == FRaw)
        return;
    FRaw = raw;
    DoChanged();
}

void TSVGLength::SetIsPercent(bool Value)
{
    if (Value == FIsPercent)
        return;
    FIsPercent = Value;
    DoChanged();
}

float TSVGLength::GetValue() const
{
    const float p = Pixels();
    if (!FIsPercent)
        return p;
    // Without a handler the range is 0 to 1 and the share itself comes back. With 100 to 300, a
    // share of 0.25 gives 200 * 0.25 + 100 = 150. A handler that clears doRange gets the unmapped
    // number.
    float min = 0, max = 1;
    bool doRange = true;
    if (OnRange)
        OnRange(const_cast<TSVGLength *>(this), min, max, doRange);
    return doRange ? float((double(max) - min) * p + min) : p;
}

// Works on the raw number without callbacks. An absolute length therefore returns its number in
// its own unit, not in pixels.
float TSVGLength::GetPercentValue(float Min, float Max) const
{
    return FIsPercent ? float((double(Max) - Min) * FRaw + Min) : FRaw;
}

float TSVGLength::GetAsUnit(TSVGUnit Index) const
{
    const TSVGUnitFactors f = GetUnitFactors();
    const double to = UnitFactor(f, Index);
    const double px = double(FRaw) * UnitFactor(f, FUnit);
    return to != 0 ? float(px / to) : float(px);
}

void TSVGLength::SetAsUnit(TSVGUnit Index, float aValue)
{
    // Replaces number and unit together without converting or comparing, so OnChange fires even
    // when nothing differs. The percent flag follows the unit.
    FUnit = Index;
    FRaw = aValue;
    FIsPercent = Index == TSVGUnit::suPercent;
    DoChanged();
}

void TSVGLength::Initialize(float aValue, bool aPercent, TSVGUnit vUnit)
{
    FRaw = aValue;
    FIsPercent = aPercent;
    // A later Clear returns to this percent flag, not to the one given at construction.
    FDefaultIsPercent = aPercent;
    FUnit = vUnit;
    DoChanged();
}

void TSVGLength::SetParsed(float aRaw, TSVGUnit aUnit)
{
    const bool percent = aUnit == TSVGUnit::suPercent;
    // The flag is compared separately because it can disagree with the unit: SetIsPercent changes
    // it alone, and Clear may leave it set beside suNone.
    if (aRaw == FRaw && aUnit == FUnit && percent == FIsPercent)
        return;
    FRaw = aRaw;
    FUnit = aUnit;
    FIsPercent = percent;
    DoChanged();
}

void TSVGLength::Clear()
{
    FRaw = 0;
    // Only the percent flag goes back to its default; number and unit become 0 and suNone whatever
    // the constructor was given.
    FIsPercent = FDefaultIsPercent;
    FUnit = TSVGUnit::suNone;
    DoChanged();
}

std::unique_ptr<TSVGLength> TSVGLength::Clone() const
{
    auto result = std::make_unique<TSVGLength>();
    // Assign copies no callbacks, so the copy uses the shared factors and the range 0 to 1 until
    // handlers are set on it.
    result->Assign(this);
    return result;
}

QString TSVGLength::ToString(const QString &FormatStr, float Min, float Max) const
{
    return FormatLengthValue(GetPercentValue(Min, Max), FUnit, FormatStr);
}

void TSVGLength::Assign(const TPersistent *Source)
{
    // A null or foreign source throws before any field has changed.
    const auto *s = qobject_cast<const TSVGLength *>(Source);
    if (!s)
        CannotAssign(Source, this);
    FRaw = s->FRaw;
    FIsPercent = s->FIsPercent;
    FDefaultIsPercent = s->FDefaultIsPercent;
    FUnit = s->FUnit;
    DoChanged();
}

// ---- TSVGStylePropertyLength ----

TSVGStylePropertyLength::TSVGStylePropertyLength(TSVGStyleProperty aStyleProperty, QObject *Owner)
    : TSVGLength(Owner), FStyleProperty(aStyleProperty)
{
}

bool TSVGStylePropertyLength::ParentValue() const
{
    bool inherited = FInherited;
    // The handler is asked only if a parent can be supplied too; otherwise the own flag decides.
    if (OnGetInherited && OnGetParent)
        OnGetInherited(const_cast<TSVGStylePropertyLength *>(this), inherited);
    return inherited;
}

void TSVGStylePropertyLength::SetParentValue(bool Value)
{
    if (Value == ParentValue())
        return;
    FInherited = Value;
    if (OnSetInherited)
        OnSetInherited(this, Value);
    DoChanged();
}

TSVGStylePropertyLength *TSVGStylePropertyLength::GetParentValue() const
{
    TSVGStylePropertyLength *parent = nullptr;
    if (OnGetParent)
        OnGetParent(const_cast<TSVGStylePropertyLength *>(this), parent);
    return parent;
}

float TSVGStylePropertyLength::GetValue() const
{
    const float own = TSVGLength::GetValue();
    // If the length inherits but no parent is supplied, its own value stands in.
    if (ParentValue())
        if (const TSVGStylePropertyLength *p = GetParentValue())
            return p->Value();
    return own;
}

void TSVGStylePropertyLength::SetValueImpl(float Value)
{
    const float own = Pixels();
    // Setting the number already held still matters while inheriting. With 10 of its own and 20
    // from the parent, setting 10 ends the inheritance; if the parent gives 10 as well, nothing
    // changes and the link stays.
    if (Value == own) {
        if (!ParentValue())
            return;
        if (Value == GetValue())
            return;
    }
    // Inheritance ends first, because SetPixels returns early when the raw number is already
    // right.
    SetParentValue(false);
    SetPixels(Value);
}

void TSVGStylePropertyLength::Clear()
{
    TSVGLength::Clear();
    SetParentValue(false);
}

std::unique_ptr<TSVGStylePropertyLength> TSVGStylePropertyLength::NewSame() const
{
    return std::make_unique<TSVGStylePropertyLength>(FStyleProperty);
}

std::unique_ptr<TSVGLength> TSVGStylePropertyLength::Clone() const
{
    std::unique_ptr<TSVGStylePropertyLength> result = NewSame();
    // NewSame supplies an object of the actual class and the virtual Assign fills it, so derived
    // classes need not override Clone.
    result->Assign(this);
    return result;
}

void TSVGStylePropertyLength::Assign(const TPersistent *Source)
{
    // Takes the source's effective inheritance, which its callback may decide. A plain TSVGLength
    // leaves the present setting alone.
    if (const auto *s = qobject_cast<const TSVGStylePropertyLength *>(Source))
        SetParentValue(s->ParentValue());
    TSVGLength::Assign(Source);
}

// ---- TSVGStylePropertyAutoLength ----

TSVGStylePropertyAutoLength::TSVGStylePropertyAutoLength(TSVGStyleProperty aStyleProperty, QObject *Owner)
    : TSVGStylePropertyLength(aStyleProperty, Owner)
{
}

bool TSVGStylePropertyAutoLength::Automatic() const
{
    if (ParentValue())
        if (const TSVGStylePropertyLength *p = GetParentValue())
            return ParentAs<TSVGStylePropertyAutoLength>(p)->Automatic();
    return FAutomatic;
}

void TSVGStylePropertyAutoLength::SetAutomatic(bool Value)
{
    // An equal value is ignored unless an inherited one hides it: with false of its own under an
    // inherited true, setting false ends the inheritance.
    if (Value == FAutomatic && !(ParentValue() && Value != Automatic()))
        return;
    FAutomatic = Value;
    SetParentValue(false);
    DoChanged();
}

void TSVGStylePropertyAutoLength::Clear()
{
    TSVGStylePropertyLength::Clear();
    FAutomatic = true;
}

void TSVGStylePropertyAutoLength::Assign(const TPersistent *Source)
{
    if (const auto *s = qobject_cast<const TSVGStylePropertyAutoLength *>(Source))
        FAutomatic = s->FAutomatic;
    TSVGStylePropertyLength::Assign(Source);
}

std::unique_ptr<TSVGStylePropertyLength> TSVGStylePropertyAutoLength::NewSame() const
{
    // Without this override Clone would build the base class and lose FAutomatic.
    return std::make_unique<TSVGStylePropertyAutoLength>(FStyleProperty);
}

// ---- TSVGBaselineShiftLength ----

TSVGBaselineShiftLength::TSVGBaselineShiftLength(TSVGStyleProperty aStyleProperty, QObject *Owner)
    : TSVGStylePropertyLength(aStyleProperty, Owner)
{
}

TSVGBaselineShift TSVGBaselineShiftLength::Shift() const
{
    if (ParentValue())
        if (const TSVGStylePropertyLength *p = GetParentValue())
            return ParentAs<TSVGBaselineShiftLength>(p)->Shift();
    return FShift;
}

void TSVGBaselineShiftLength::SetShift(TSVGBaselineShift Value)
{
    // The same test as in SetAutomatic: the own shift may match Value while the parent's differing
    // one is in effect.
    if (Value == FShift && !(ParentValue() && Value != Shift()))
        return;
    FShift = Value;
    SetParentValue(false);
    DoChanged();
}

void TSVGBaselineShiftLength::Clear()
{
    TSVGStylePropertyLength::Clear();
    FShift = TSVGBaselineShift::bsBaseline;
}

void TSVGBaselineShiftLength::Assign(const TPersistent *Source)
{
    if (const auto *s = qobject_cast<const TSVGBaselineShiftLength *>(Source))
        FShift = s->FShift;
    TSVGStylePropertyLength::Assign(Source);
}

std::unique_ptr<TSVGStylePropertyLength> TSVGBaselineShiftLength::NewSame() const
{
    return std::make_unique<TSVGBaselineShiftLength>(FStyleProperty);
}

// ---- TSVGLengths ----

TSVGLengths *TSVGLengths::Clone(TSVGLengths *Dest) const
{
    // Dest must be another list, as it is emptied before the items are read. Each item's virtual
    // Clone keeps its class.
    Dest->Clear();
    for (const auto &item : FItems)
        Dest->Add(item->Clone());
    return Dest;
}

std::unique_ptr<TSVGLengths> TSVGLengths::Clone() const
{
    auto result = std::make_unique<TSVGLengths>();
    Clone(result.get());
    return result;
}
