#pragma once
// The fill, stroke and font of an SVG element: the framework's brush, stroke brush and font with
// what SVG adds to them, an opacity kept apart from the colour (clamped to 0..1), the id of a
// paint server (URI), dash arrays with units and percentages, the CSS family list with generic
// families, weights, variants and the overline and blink decorations.
//
// The owning element answers OnIsInherited from its inherit set; the Parent... questions ask it,
// and what the streaming writes depends on the answers (the conditions are registered in
// SvgRegistration.cpp). Dash lengths of a pen are pixels; the drawing road scales them to the
// thickness.
//
// These objects belong to one element and are used by the thread that works on its document.
#include "Brush.h"
#include "Font.h"
#include "SVGLength.h"
#include "Strings.h"
#include <memory>
#include <vector>

// Whether the element takes aProperty from its parent.
using TSVGIsInheritedEvent = std::function<void(QObject *Sender, TSVGStyleProperty aProperty, bool &IsInherited)>;

class TSVGBrush : public TBrush
{
    Q_OBJECT
    Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(UiTypes::TBrushKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString URI READ URI WRITE SetURI)
public:
    Q_INVOKABLE explicit TSVGBrush(QObject *Owner = nullptr) : TSVGBrush(TBrushKind::Solid, 0xFF000000, Owner) {}
    TSVGBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor, QObject *Owner = nullptr);

    // None and Solid forget the paint server.
    void SetKind(TBrushKind Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value);
    float DefaultOpacity() const { return FDefaultOpacity; }
    void SetDefaultOpacity(float Value);
    const QString &URI() const { return FURI; }
    void SetURI(const QString &Value);
    // The paint (or its fallback) was "currentColor": its colour is the element's colour where it
    // is drawn, found as the fill is resolved (a use puts its content under itself).
    bool IsCurrentColor() const { return FCurrentColor; }
    void SetCurrentColor(bool Value) { FCurrentColor = Value; }

    // Opaque black, no paint server, solid, the default opacity.
    virtual void Clear();
    void Assign(const TPersistent *Source) override;
    // The colour's alpha := Opacity x 255.
    void UpdateColorOpacity();

    bool ParentColor() const { return AskInherited(TSVGStyleProperty::ipFill); }
    bool ParentOpacity() const { return AskInherited(TSVGStyleProperty::ipFillOpacity); }

    TSVGIsInheritedEvent OnIsInherited;

protected:
    bool AskInherited(TSVGStyleProperty Property) const;

private:
    float FOpacity = 1;
    QString FURI;
    float FDefaultOpacity = 1;
    bool FCurrentColor = false;
};

class TSVGPen : public TStrokeBrush
{
    Q_OBJECT
    Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool ThicknessIsPercent READ ThicknessIsPercent WRITE SetThicknessIsPercent)
    Q_PROPERTY(SVGTypes::TSVGUnit ThicknessPreferredUnit READ ThicknessPreferredUnit WRITE SetThicknessPreferredUnit)
    Q_PROPERTY(QString URI READ URI WRITE SetURI)
    Q_PROPERTY(TSVGLength *SVGDashOffset READ SVGDashOffset WRITE SetSVGDashOffset)
    Q_PROPERTY(QString CustomDashArray READ CustomDashArray WRITE SetCustomDashArray)
    Q_PROPERTY(UiTypes::TBrushKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(double MiterLimit READ MiterLimit WRITE SetMiterLimit)
public:
    Q_INVOKABLE explicit TSVGPen(QObject *Owner = nullptr) : TSVGPen(TBrushKind::None, 0xFF000000, Owner) {}
    TSVGPen(TBrushKind ADefaultKind, TAlphaColor ADefaultColor, QObject *Owner = nullptr);
    ~TSVGPen() override;

    void SetKind(TBrushKind Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(float Value);
    float DefaultOpacity() const { return FDefaultOpacity; }
    void SetDefaultOpacity(float Value);
    const QString &URI() const { return FURI; }
    void SetURI(const QString &Value);
    // As the brush's.
    bool IsCurrentColor() const { return FCurrentColor; }
    void SetCurrentColor(bool Value) { FCurrentColor = Value; }
    bool ThicknessIsPercent() const { return FThicknessIsPercent; }
    void SetThicknessIsPercent(bool Value) { FThicknessIsPercent = Value; }
    TSVGUnit ThicknessPreferredUnit() const { return FThicknessPreferredUnit; }
    void SetThicknessPreferredUnit(TSVGUnit Value) { FThicknessPreferredUnit = Value; }
    // Made when first asked for: most strokes have no dash.
    TSVGLength *SVGDashOffset() const;
    void SetSVGDashOffset(TSVGLength *Value) { SVGDashOffset()->Assign(Value); }
    // Source's dash offset into this pen's; two pens that made none hold the same already.
    void AssignDashOffset(const TSVGPen *Source);
    // One flag and one unit per written dash entry; copied, no notification.
    const std::vector<bool> &DashArrayIsPercent() const { return FDashArrayIsPercent; }
    void SetDashArrayIsPercent(const std::vector<bool> &Value) { FDashArrayIsPercent = Value; }
    const TSVGUnits &DashArrayPreferredUnits() const { return FDashArrayPreferredUnits; }
    void SetDashArrayPreferredUnits(const TSVGUnits &Value) { FDashArrayPreferredUnits = Value; }

    // "none" unless the dash is custom; then the entries in their written units ("5mm 10%").
    QString CustomDashArray() const;
    // "none" or "" makes the stroke solid; a list with an entry of 0 or less keeps the dash as
    // it was; otherwise the entries (pixels, an odd list doubled) become the custom dash with the
    // dash offset's value.
    void SetCustomDashArray(const QString &Value);
    // The SVG text of the current dash ("none", "3t t" for Dash, ...).
    virtual QString GetDashArray() const;

    // Kind None, opaque black, solid, thickness 1 in no unit, flat caps, miter joins of limit
    // 4, no dash offset, no paint server, the default opacity.
    virtual void Clear();
    void Assign(const TPersistent *Source) override;
    void UpdateColorOpacity();

    bool ParentColor() const { return AskInherited(TSVGStyleProperty::ipStroke); }
    bool ParentOpacity() const { return AskInherited(TSVGStyleProperty::ipStrokeOpacity); }
    bool ParentDasharray() const { return AskInherited(TSVGStyleProperty::ipStrokeDasharray); }
    bool ParentDashOffset() const { return AskInherited(TSVGStyleProperty::ipStrokeDashOffset); }
    bool ParentLinecap() const { return AskInherited(TSVGStyleProperty::ipStrokeLinecap); }
    bool ParentLineJoin() const { return AskInherited(TSVGStyleProperty::ipStrokeLineJoin); }
    bool ParentMiterLimit() const { return AskInherited(TSVGStyleProperty::ipStrokeMiterLimit); }
    bool ParentThickness() const { return AskInherited(TSVGStyleProperty::ipStrokeWidth); }

    TSVGUnitFactorsEvent OnUnitFactors;
    TSVGIsInheritedEvent OnIsInherited;

protected:
    virtual TSVGUnitFactors GetUnitFactors() const;
    bool AskInherited(TSVGStyleProperty Property) const;

private:
    float FOpacity = 1;
    QString FURI;
    bool FThicknessIsPercent = false;
    TSVGUnit FThicknessPreferredUnit = TSVGUnit::suNone;
    std::vector<bool> FDashArrayIsPercent;
    TSVGUnits FDashArrayPreferredUnits;
    float FDefaultOpacity = 1;
    bool FCurrentColor = false;
    mutable std::unique_ptr<TSVGLength> FSVGDashOffset;
};

class TSVGFont : public TFont
{
    Q_OBJECT
    Q_PROPERTY(TExtendedFontStyles ExtendStyles READ ExtendStyles WRITE SetExtendStyles)
    Q_PROPERTY(SVGTypes::TSVGUnit SizePreferredUnit READ SizePreferredUnit WRITE SetSizePreferredUnit)
    Q_PROPERTY(SVGTypes::TSVGFontVariant FontVariant READ FontVariant WRITE SetFontVariant)
    Q_PROPERTY(TStrings *Families READ Families WRITE SetFamilies)
    Q_PROPERTY(QString Family READ Family WRITE SetFamily)
    Q_PROPERTY(SVGTypes::TSVGFontWeight Weight READ Weight WRITE SetWeight)
public:
    Q_INVOKABLE explicit TSVGFont(QObject *Owner = nullptr);
    ~TSVGFont() override;

    const TExtendedFontStyles &ExtendStyles() const { return FExtendStyles; }
    void SetExtendStyles(const TExtendedFontStyles &Value);
    TSVGUnit SizePreferredUnit() const { return FSizePreferredUnit; }
    void SetSizePreferredUnit(TSVGUnit Value) { FSizePreferredUnit = Value; }
    // A size given against the parent's (em, ex, a percentage, larger, smaller): the factor it
    // multiplies the parent's size by where the element is drawn (a use puts its content under
    // itself); 0 for a size of its own.
    float RelativeSize() const { return FRelativeSize; }
    void SetRelativeSize(float Value) { FRelativeSize = Value; }
    TSVGFontVariant FontVariant() const { return FFontVariant; }
    void SetFontVariant(TSVGFontVariant Value);
    // The family list is made when first asked for: most elements name no family.
    TStrings *Families() const;
    void SetFamilies(TStrings *Value) { Families()->Assign(Value); }
    bool HasFamilies() const { return FFamilies && FFamilies->Count() > 0; }
    QString Family() const { return GetFamily(); }
    QString GetFamily() const { return TFont::Family(); }
    // A generic family keyword becomes the family this machine resolves it to.
    void SetFamily(const QString &Value);
    // The family the list makes the font's: its first installed entry, a generic keyword as
    // this machine resolves it; empty when none is.
    QString ListedFamily() const;
    TSVGFontWeight Weight() const { return FWeight; }
    // Adds or removes Bold as the weight says (fwNone leaves it).
    void SetWeight(TSVGFontWeight Value);
    // Whether a weight makes the font bold (fwNone does not).
    static bool IsBoldWeight(TSVGFontWeight Weight);
    // The weight as a number, 100 to 900, with bolder and lighter taken from the parent's (set
    // when the element's font is resolved; 0: the weight's own number, a relative one against
    // 400). Not stored; copied by Assign.
    int ComputedWeight() const;
    void SetComputedWeight(int Value) { FComputedWeight = Value; }
    // Bolder and lighter of a computed weight, as CSS steps them.
    static int RelativeWeight(TSVGFontWeight Relative, int ParentWeight);

    // No decorations, no style, the default size, normal variant, no unit, no families; the
    // weight and the family stay.
    virtual void Clear();
    void Assign(const TPersistent *Source) override;
    // "Arial, 'Times New Roman', serif".
    virtual QString FamiliesToString() const;
    // Generic keywords always; other names when installed (case ignored).
    static bool IsFontFamilyAvailable(const QString &Name);
    bool IsDecorated() const;

    bool ParentFamily() const { return AskInherited(TSVGStyleProperty::ipFontFamily); }
    bool ParentFontVariant() const { return AskInherited(TSVGStyleProperty::ipFontVariant); }
    bool ParentSize() const { return AskInherited(TSVGStyleProperty::ipFontSize); }
    bool ParentStyle() const { return AskInherited(TSVGStyleProperty::ipFontStyle); }
    bool ParentDecorated() const { return AskInherited(TSVGStyleProperty::ipTextDecoration); }
    bool ParentWeight() const { return AskInherited(TSVGStyleProperty::ipFontWeight); }

    TSVGIsInheritedEvent OnIsInherited;

    // The owner's reaction to every change of the font (the framework font's and the SVG
    // values'), run before Changed is emitted and not while signals are blocked.
    void SetOnChanged(std::function<void()> Handler);

protected:
    // The first available entry of Families becomes the family.
    virtual void FamiliesChanged(TStringList *Sender);
    bool AskInherited(TSVGStyleProperty Property) const;

private:
    void NotifySVGChange();

    std::function<void()> FOnChanged;
    TExtendedFontStyles FExtendStyles;
    TSVGUnit FSizePreferredUnit = TSVGUnit::suNone;
    float FRelativeSize = 0;
    mutable std::unique_ptr<TStringList> FFamilies;
    TSVGFontVariant FFontVariant = TSVGFontVariant::fvNormal;
    TSVGFontWeight FWeight = TSVGFontWeight::fwNormal;
    int FComputedWeight = 0;
};

// A font of the defaults, what an element without a font of its own reads; shared, never
// written.
const TSVGFont &SVGDefaultFont();
// A fill and a stroke of the defaults (solid black; none), what an element without its own
// reads; never written, one per thread.
const TSVGBrush &SVGDefaultBrush();
const TSVGPen &SVGDefaultPen();

// The stroke cap and join as SVG writes them ("butt", "round", "square"; "miter", "round",
// "bevel").
QString FormatLineCap(TStrokeCap Cap);
QString FormatLineJoin(TStrokeJoin Join);
