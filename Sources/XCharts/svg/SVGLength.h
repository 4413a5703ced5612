#pragma once
// Lengths of the SVG engine: a number as it was written, its unit and whether it is a
// percentage. The pixel value is worked out at every read from a record of unit factors that the
// length asks its owner for (OnUnitFactors), so a change of the document's DPI or of an element's
// font size reaches every length without touching it; nothing is cached. Percentages are stored
// as fractions (50% is 0.5) and mapped onto the reference range the owner gives at the moment of
// reading (OnRange); without a range hook a percentage reads as its bare fraction.
//
// TSVGStylePropertyLength can take its value from the same property of the parent element
// (ParentValue); TSVGStylePropertyAutoLength adds "auto"/"normal" (kerning, letter-spacing,
// word-spacing) and TSVGBaselineShiftLength the baseline-shift keyword. TSVGLengths is an owning
// ordered list (text x, y, dx, dy).
//
// Setters do nothing when the value is unchanged, except Assign, Initialize, Clear and SetAsUnit,
// which always notify. Writing Pixels or Value to a percentage makes it an absolute pixel length.
// A length belongs to the thread that works on its document; nothing here locks.
#include "Persistent.h"
#include "SVGTypes.h"
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TSVGLength;
class TSVGStylePropertyLength;

// Pixels in one unit, indexed by TSVGUnit.
using TSVGUnitFactors = std::array<float, 10>;
using TSVGUnits = std::vector<TSVGUnit>;

// The 96-DPI factors of a length without a provider, as the engine has always stored them
// (1.333, not 4/3; 15.996, not 16).
inline constexpr TSVGUnitFactors SVGUnitFactors{1.0f, 1.0f, 1.333f, 15.996f, 3.78f, 37.8f, 96.0f, 1.0f, 1.0f, 1.0f};
inline float UnitFactor(const TSVGUnitFactors &Factors, TSVGUnit Unit)
{
    const auto i = std::size_t(Unit);
    return i < Factors.size() ? Factors[i] : 1.0f;
}
// The factors of a document of the given DPI.
TSVGUnitFactors SVGUnitFactorsForDPI(float DPI);

using TSVGLengthChangeEvent = std::function<void(TSVGLength *Sender)>;
using TSVGLengthRangeEvent = std::function<void(TSVGLength *Sender, float &Min, float &Max, bool &DoRange)>;
using TSVGUnitFactorsEvent = std::function<void(QObject *Sender, TSVGUnitFactors &UnitFactors)>;
using TSVGLengthGetInheritedEvent = std::function<void(TSVGStylePropertyLength *Sender, bool &IsInherited)>;
using TSVGLengthSetInheritedEvent = std::function<void(TSVGStylePropertyLength *Sender, bool IsInherited)>;
using TSVGLengthParentEvent = std::function<void(TSVGStylePropertyLength *Sender, TSVGStylePropertyLength *&Parent)>;
// Makes a new empty length for a list parser that needs one more item.
using TSVGLengthCreateEvent = std::function<std::unique_ptr<TSVGLength>()>;

class TSVGLength : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(SVGTypes::TSVGUnit aUnit READ aUnit WRITE SetaUnit)
    Q_PROPERTY(float Raw READ Raw WRITE SetRaw)
    Q_PROPERTY(float Pixels READ Pixels WRITE SetPixels STORED false)
    Q_PROPERTY(bool IsPercent READ IsPercent WRITE SetIsPercent)
public:
    Q_INVOKABLE explicit TSVGLength(QObject *Owner = nullptr);
    // No notification; DefaultIsPercent := aPercent, and the number and unit are the ones a new
    // length of its owner holds (DefaultRaw, DefaultUnit).
    TSVGLength(float aValue, bool aPercent, TSVGUnit vUnit, QObject *Owner = nullptr);

    TSVGUnit aUnit() const { return FUnit; }
    // Converts the number so that the pixel value stays (see SetAsUnit).
    void SetaUnit(TSVGUnit Value);
    float Raw() const { return FRaw; }
    void SetRaw(float Value);
    // Raw times the factor of the unit.
    float Pixels() const;
    void SetPixels(float Value);
    bool IsPercent() const { return FIsPercent; }
    void SetIsPercent(bool Value);
    bool DefaultIsPercent() const { return FDefaultIsPercent; }
    void SetDefaultIsPercent(bool Value) { FDefaultIsPercent = Value; }
    // What the length held when made: the binary form leaves out only what a new length of the
    // same owner already holds (a marker's width of 0 must be written, its 3 need not).
    float DefaultRaw() const { return FDefaultRaw; }
    TSVGUnit DefaultUnit() const { return FDefaultUnit; }

    // Pixels, a percentage mapped onto the range OnRange gives (0..1 without one).
    float Value() const { return GetValue(); }
    void SetValue(float Value) { SetValueImpl(Value); }
    virtual float GetValue() const;
    // For a percentage (Max - Min) x Raw + Min, otherwise Raw.
    float GetPercentValue(float Min, float Max) const;
    // The value expressed in another unit: Raw x factor[unit] / factor[Index].
    float GetAsUnit(TSVGUnit Index) const;
    // Unit := Index, Raw := aValue, IsPercent := (Index is suPercent); always notifies.
    void SetAsUnit(TSVGUnit Index, float aValue);

    void Initialize(float aValue, bool aPercent, TSVGUnit vUnit);
    // What a parser read: the number, the unit, IsPercent := (aUnit is suPercent); notifies
    // when anything changed.
    void SetParsed(float aRaw, TSVGUnit aUnit);
    virtual void Clear();
    virtual std::unique_ptr<TSVGLength> Clone() const;
    // The number of GetPercentValue (Min, Max) in FormatStr with "." and the unit's suffix
    // (none for suNone and suPixels).
    virtual QString ToString(const QString &FormatStr, float Min, float Max) const;
    void Assign(const TPersistent *Source) override;

    TSVGUnitFactors GetUnitFactors() const;

    TSVGLengthChangeEvent OnChange;
    TSVGLengthRangeEvent OnRange;
    TSVGUnitFactorsEvent OnUnitFactors;

protected:
    virtual void SetValueImpl(float Value) { SetPixels(Value); }
    virtual void DoChanged();

    bool FDefaultIsPercent = false;
    float FDefaultRaw = 0;
    TSVGUnit FDefaultUnit = TSVGUnit::suNone;
    float FRaw = 0;
    bool FIsPercent = false;
    TSVGUnit FUnit = TSVGUnit::suNone;
};

class TSVGStylePropertyLength : public TSVGLength
{
    Q_OBJECT
    Q_PROPERTY(bool ParentValue READ ParentValue WRITE SetParentValue STORED false)
public:
    Q_INVOKABLE explicit TSVGStylePropertyLength(QObject *Owner = nullptr)
        : TSVGStylePropertyLength(TSVGStyleProperty::ipNone, Owner)
    {
    }
    explicit TSVGStylePropertyLength(TSVGStyleProperty aStyleProperty, QObject *Owner = nullptr);

    TSVGStyleProperty StyleProperty() const { return FStyleProperty; }
    // Whether the value is the parent's: OnGetInherited answers when both it and OnGetParent
    // are installed.
    bool ParentValue() const;
    void SetParentValue(bool Value);
    // The parent element's length of the same property; nullptr without OnGetParent.
    TSVGStylePropertyLength *GetParentValue() const;

    float GetValue() const override;
    void Clear() override;
    std::unique_ptr<TSVGLength> Clone() const override;
    void Assign(const TPersistent *Source) override;

    TSVGLengthGetInheritedEvent OnGetInherited;
    TSVGLengthSetInheritedEvent OnSetInherited;
    TSVGLengthParentEvent OnGetParent;

protected:
    void SetValueImpl(float Value) override;
    // A new instance of the same class and property, without hooks.
    virtual std::unique_ptr<TSVGStylePropertyLength> NewSame() const;

    TSVGStyleProperty FStyleProperty;
    bool FInherited = false;
};

class TSVGStylePropertyAutoLength : public TSVGStylePropertyLength
{
    Q_OBJECT
    Q_PROPERTY(bool Automatic READ Automatic WRITE SetAutomatic)
public:
    Q_INVOKABLE explicit TSVGStylePropertyAutoLength(QObject *Owner = nullptr)
        : TSVGStylePropertyAutoLength(TSVGStyleProperty::ipNone, Owner)
    {
    }
    explicit TSVGStylePropertyAutoLength(TSVGStyleProperty aStyleProperty, QObject *Owner = nullptr);

    // The parent's while inherited. Raises EInvalidCast when the parent is of another class.
    bool Automatic() const;
    void SetAutomatic(bool Value);
    void Clear() override;
    void Assign(const TPersistent *Source) override;

protected:
    std::unique_ptr<TSVGStylePropertyLength> NewSame() const override;

    bool FAutomatic = true;
};

class TSVGBaselineShiftLength : public TSVGStylePropertyLength
{
    Q_OBJECT
    Q_PROPERTY(SVGTypes::TSVGBaselineShift Shift READ Shift WRITE SetShift)
public:
    Q_INVOKABLE explicit TSVGBaselineShiftLength(QObject *Owner = nullptr)
        : TSVGBaselineShiftLength(TSVGStyleProperty::ipBaselineShift, Owner)
    {
    }
    explicit TSVGBaselineShiftLength(TSVGStyleProperty aStyleProperty, QObject *Owner = nullptr);

    // The parent's while inherited. Raises EInvalidCast when the parent is of another class.
    TSVGBaselineShift Shift() const;
    void SetShift(TSVGBaselineShift Value);
    void Clear() override;
    void Assign(const TPersistent *Source) override;

protected:
    std::unique_ptr<TSVGStylePropertyLength> NewSame() const override;

    TSVGBaselineShift FShift = TSVGBaselineShift::bsBaseline;
};

// An ordered list that owns its lengths.
class TSVGLengths
{
public:
    int Count() const { return int(FItems.size()); }
    TSVGLength *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    TSVGLength *operator[](int Index) const { return Items(Index); }
    void Add(std::unique_ptr<TSVGLength> Item) { FItems.push_back(std::move(Item)); }
    void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
    void Clear() { FItems.clear(); }
    // Dest (a new list when null) emptied and given a clone of every item in order; returns Dest.
    TSVGLengths *Clone(TSVGLengths *Dest) const;
    std::unique_ptr<TSVGLengths> Clone() const;

private:
    std::vector<std::unique_ptr<TSVGLength>> FItems;
};
