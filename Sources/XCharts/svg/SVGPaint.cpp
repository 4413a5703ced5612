/*
 * Keeps the fill, stroke and font state of an SVG element and converts it to and from SVG text.
 * Setters that announce a change first compare with the stored value, so repeating a value is
 * silent; brush and pen announce through Emit, the font through NotifySVGChange. Opacity is stored
 * beside the colour and reaches the colour's alpha when UpdateColorOpacity is called. The pen's
 * dash offset and the font's family list are made on first use, with callbacks that lead their
 * changes back to the owner. A changed family list goes through FamiliesChanged and ListedFamily
 * to the base font's family.
 */
#include "SVGPaint.h"
#include "CXPathData.h"
#include "CXPlatform.h"
#include "NumberFormat.h"
#include "SVGNumbers.h"
#include <algorithm>
#include <cmath>

namespace {

// NaN needs its own test: std::clamp would hand it back unchanged, and since NaN never equals
// itself the setters would then see a change on every call.
float ClampOpacity(float Value) { return std::isnan(Value) ? 0.0f : std::clamp(Value, 0.0f, 1.0f); }

// Replaces the old alpha instead of multiplying by it, so applying the same opacity twice gives
// the same colour. For example 0.5 gives 127.5, rounded to 128, and the colour becomes 0x80
// followed by its old red, green and blue.
TAlphaColor WithOpacity(TAlphaColor Color, float Opacity)
{
    const auto alpha = TAlphaColor(std::nearbyint(double(ClampOpacity(Opacity)) * 255));
    return (Color & 0x00FFFFFFu) | alpha << 24;
}

bool Ask(const TSVGIsInheritedEvent &Handler, const QObject *Sender, TSVGStyleProperty Property)
{
    // The answer is "not inherited" when no handler is set, and also when the handler leaves the
    // flag untouched.
    bool inherited = false;
    if (Handler)
        Handler(const_cast<QObject *>(Sender), Property, inherited);
    return inherited;
}

// The generic family of a keyword (case ignored); gffNone for any other name.
TSVGGenericFontFamily GenericFamilyOf(const QString &Name)
{
    static const std::pair<const char *, TSVGGenericFontFamily> names[] = {
        {"serif", TSVGGenericFontFamily::gffSerif},     {"sans-serif", TSVGGenericFontFamily::gffSansSerif},
        {"cursive", TSVGGenericFontFamily::gffCursive}, {"fantasy", TSVGGenericFontFamily::gffFantasy},
        {"monospace", TSVGGenericFontFamily::gffMonospace},
    };
    for (const auto &[name, family] : names)
        if (Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return family;
    return TSVGGenericFontFamily::gffNone;
}

// At most two decimals and no trailing zeros: 1.5 stays "1.5" and 3 becomes "3". The US settings
// keep the decimal separator a point whatever the user's locale, as SVG requires.
QString Hundredths(double Value) { return FormatFloat(QStringLiteral("0.##"), Value, USFormatSettings()); }

} // namespace

// ---- TSVGBrush ----

TSVGBrush::TSVGBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor, QObject *Owner)
    : TBrush(ADefaultKind, ADefaultColor, Owner)
{
}

void TSVGBrush::SetKind(TBrushKind Value)
{
    // Setting the present kind again leaves the paint server id alone, so a caller that must drop
    // the id cannot rely on this method for it.
    if (Value == Kind())
        return;
    if (Value == TBrushKind::None || Value == TBrushKind::Solid)
        FURI.clear();
    TBrush::SetKind(Value);
}

void TSVGBrush::SetOpacity(float Value)
{
    // Clamped before the comparison, so that 2 on a brush already at 1 counts as no change.
    Value = ClampOpacity(Value);
    if (Value == FOpacity)
        return;
    FOpacity = Value;
    Emit();
}

void TSVGBrush::SetDefaultOpacity(float Value)
{
    if (Value != FDefaultOpacity)
        FDefaultOpacity = ClampOpacity(Value);
}

void TSVGBrush::SetURI(const QString &Value)
{
    if (Value == FURI)
        return;
    FURI = Value;
    Emit();
}

void TSVGBrush::Clear()
{
    SetColor(0xFF000000);
    // Cleared by hand because SetKind below returns early, with the id still in place, when the
    // brush is solid already.
    FURI.clear();
    FOpacity = FDefaultOpacity;
    FCurrentColor = false;
    SetKind(TBrushKind::Solid);
}

// A source that is no TSVGBrush leaves the SVG values as they are and only goes through the base
// assignment. OnIsInherited is not copied, since it ties the brush to its own element.
void TSVGBrush::Assign(const TPersistent *Source)
{
    if (const auto *b = qobject_cast<const TSVGBrush *>(Source)) {
        // The fields are written directly, before the base assignment, so anything that one sets
        // off already finds the new values.
        FDefaultOpacity = b->FDefaultOpacity;
        FOpacity = b->FOpacity;
        FCurrentColor = b->FCurrentColor;
        FURI = b->FURI;
    }
    TBrush::Assign(Source);
}

// SetOpacity does not call this; until it runs, the colour keeps its former alpha.
void TSVGBrush::UpdateColorOpacity() { SetColor(WithOpacity(Color(), FOpacity)); }

bool TSVGBrush::AskInherited(TSVGStyleProperty Property) const { return Ask(OnIsInherited, this, Property); }

// ---- TSVGPen ----

TSVGPen::TSVGPen(TBrushKind ADefaultKind, TAlphaColor ADefaultColor, QObject *Owner)
    : TStrokeBrush(ADefaultKind, ADefaultColor, Owner)
{
}

TSVGPen::~TSVGPen() = default;

// The first call writes the mutable member although the method is const, so even readers must not
// make it from two threads at once. The callbacks hold a bare pointer to the pen, which is valid
// because the pen owns the offset.
TSVGLength *TSVGPen::SVGDashOffset() const
{
    if (!FSVGDashOffset) {
        auto *self = const_cast<TSVGPen *>(this);
        FSVGDashOffset = std::make_unique<TSVGLength>();
        FSVGDashOffset->OnChange = [self](TSVGLength *) { self->Emit(); };
        // em and ex in the offset count in the font of the element that owns the pen.
        FSVGDashOffset->OnUnitFactors = [self](QObject *, TSVGUnitFactors &Factors) { Factors = self->GetUnitFactors(); };
    }
    return FSVGDashOffset.get();
}

void TSVGPen::AssignDashOffset(const TSVGPen *Source)
{
    // A pen that made none holds what a new offset holds: copying that needs no offset made.
    const TSVGLength *from = Source->FSVGDashOffset.get();
    // The shortcut holds only while this pen has no offset. Once it has one, that may differ from
    // the default and must be overwritten even by a source that made none.
    if (!FSVGDashOffset
        && (!from || (from->Raw() == 0 && !from->IsPercent() && !from->DefaultIsPercent() && from->aUnit() == TSVGUnit::suNone)))
        return;
    // Both calls create what is lacking, so a source without an offset gets a default one here.
    SVGDashOffset()->Assign(Source->SVGDashOffset());
}

void TSVGPen::SetKind(TBrushKind Value)
{
    if (Value == Kind())
        return;
    if (Value == TBrushKind::None || Value == TBrushKind::Solid)
        FURI.clear();
    TStrokeBrush::SetKind(Value);
}

void TSVGPen::SetOpacity(float Value)
{
    Value = ClampOpacity(Value);
    if (Value == FOpacity)
        return;
    FOpacity = Value;
    Emit();
}

void TSVGPen::SetDefaultOpacity(float Value)
{
    if (Value != FDefaultOpacity)
        FDefaultOpacity = ClampOpacity(Value);
}

void TSVGPen::SetURI(const QString &Value)
{
    if (Value == FURI)
        return;
    FURI = Value;
    Emit();
}

TSVGUnitFactors TSVGPen::GetUnitFactors() const
{
    if (!OnUnitFactors)
        return SVGUnitFactors;
    // The handler receives a copy filled with the defaults, so factors it does not set keep a
    // usable value and the shared defaults stay unchanged.
    TSVGUnitFactors f = SVGUnitFactors;
    OnUnitFactors(const_cast<TSVGPen *>(this), f);
    return f;
}

// Turns the stored pattern back into text by pairing each entry with the flag and unit at the same
// index. Entries beyond the end of those lists are written as plain numbers.
QString TSVGPen::CustomDashArray() const
{
    if (Dash() != TStrokeDash::Custom)
        return QStringLiteral("none");
    const TSVGUnitFactors f = GetUnitFactors();
    QStringList parts;
    const QVector<qreal> &pattern = CustomDash();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const auto n = std::size_t(i);
        const double d = pattern[i];
        const TSVGUnit u = n < FDashArrayPreferredUnits.size() ? FDashArrayPreferredUnits[n] : TSVGUnit::suNone;
        const bool p = n < FDashArrayIsPercent.size() && FDashArrayIsPercent[n];
        // A percentage is stored as a fraction, so 0.1 is written as "10%".
        if (p) {
            parts << FormatFloat(QStringLiteral("0.###"), d * 100, USFormatSettings()) + u'%';
            continue;
        }
        // Lengths are stored in pixels and divided back into their unit: with a factor of 2, a
        // stored 10 is written as 5. A factor of 0 would divide by zero, so the value is then
        // written undivided.
        const double factor = UnitFactor(f, u);
        parts << FormatLengthValue(float(factor != 0 ? d / factor : d), u, QStringLiteral("0.###"));
    }
    return parts.join(u' ');
}

void TSVGPen::SetCustomDashArray(const QString &Value)
{
    // Emptied before anything else, so that both ways of ending up solid leave no flags or units
    // of an earlier dash behind.
    FDashArrayIsPercent.clear();
    FDashArrayPreferredUnits.clear();
    if (Value.isEmpty() || Value == u"none") {
        SetDash(TStrokeDash::Solid);
        return;
    }
    // Fills the percent and unit lists along with the values; CustomDashArray needs them to give
    // the entries back as they were written.
    const std::vector<float> values =
        ParseDashArray(Value, FDashArrayIsPercent, FDashArrayPreferredUnits, GetUnitFactors(), 0, 1);
    if (values.empty()) {
        SetDash(TStrokeDash::Solid);
        return;
    }
    if (!UsableDashArray(values))
        return;
    // The offset is read at this moment, so one that is to count must be set before the array.
    SetCustomDash(QVector<qreal>(values.begin(), values.end()), SVGDashOffset()->Value());
}

// The named dashes are built from the current thickness, so the text changes with it. At thickness
// 2, Dash gives "6 2" and DashDot gives "6 2 2 2". A custom dash has its own lengths and ignores
// the thickness.
QString TSVGPen::GetDashArray() const
{
    const double t = Thickness();
    const QString one = Hundredths(t), three = Hundredths(3 * t);
    switch (Dash()) {
    case TStrokeDash::Solid: return QStringLiteral("none");
    case TStrokeDash::Dash: return QStringList{three, one}.join(u' ');
    case TStrokeDash::Dot: return QStringList{one, one}.join(u' ');
    case TStrokeDash::DashDot: return QStringList{three, one, one, one}.join(u' ');
    case TStrokeDash::DashDotDot: return QStringList{three, one, one, one, one, one}.join(u' ');
    case TStrokeDash::Custom: return CustomDashArray();
    }
    return QStringLiteral("none");
}

void TSVGPen::Clear()
{
    SetKind(TBrushKind::None);
    SetColor(0xFF000000);
    FCurrentColor = false;
    SetDash(TStrokeDash::Solid);
    FThicknessPreferredUnit = TSVGUnit::suNone;
    FThicknessIsPercent = false;
    SetThickness(1);
    SetCap(TStrokeCap::Flat);
    SetMiterLimit(4);
    // Only an existing offset needs resetting; asking through SVGDashOffset() would make one just
    // to clear it.
    if (FSVGDashOffset)
        FSVGDashOffset->Clear();
    FDashArrayIsPercent.clear();
    FDashArrayPreferredUnits.clear();
    SetJoin(TStrokeJoin::Miter);
    // Needed besides SetKind above, which returns before clearing the id when the kind is None
    // already.
    FURI.clear();
    FOpacity = FDefaultOpacity;
}

// Copies the SVG values only from another TSVGPen, then lets the base copy the stroke. The two
// event handlers stay those of this pen.
void TSVGPen::Assign(const TPersistent *Source)
{
    if (const auto *p = qobject_cast<const TSVGPen *>(Source)) {
        FOpacity = p->FOpacity;
        FDefaultOpacity = p->FDefaultOpacity;
        FURI = p->FURI;
        FCurrentColor = p->FCurrentColor;
        // Copied by value, because each pen owns its offset and the callbacks in it point to that
        // pen.
        AssignDashOffset(p);
        FThicknessIsPercent = p->FThicknessIsPercent;
        FThicknessPreferredUnit = p->FThicknessPreferredUnit;
        FDashArrayPreferredUnits = p->FDashArrayPreferredUnits;
        FDashArrayIsPercent = p->FDashArrayIsPercent;
    }
    // The stroke assignment copies the miter limit.
    TStrokeBrush::Assign(Source);
}

void TSVGPen::UpdateColorOpacity() { SetColor(WithOpacity(Color(), FOpacity)); }

bool TSVGPen::AskInherited(TSVGStyleProperty Property) const { return Ask(OnIsInherited, this, Property); }

// ---- TSVGFont ----

TSVGFont::TSVGFont(QObject *Owner) : TFont(Owner)
{
    // Scaled drawings use sizes below one pixel.
    SetMinimumSize(0);
}

// Made on first use like the pen's dash offset. Each change of the list runs FamiliesChanged,
// which may replace the font's family.
TStrings *TSVGFont::Families() const
{
    if (!FFamilies) {
        auto *self = const_cast<TSVGFont *>(this);
        FFamilies = std::make_unique<TStringList>();
        FFamilies->OnChange = [self](TStringList *Sender) { self->FamiliesChanged(Sender); };
    }
    return FFamilies.get();
}

TSVGFont::~TSVGFont()
{
    // The list is destroyed after this body has run. Without its handler it can no longer call
    // FamiliesChanged on a font that is half gone.
    if (FFamilies)
        FFamilies->OnChange = nullptr;
}

void TSVGFont::SetOnChanged(std::function<void()> Handler)
{
    // Kept here as well as in the base, because NotifySVGChange has to call it for the values the
    // base knows nothing of. The copy must come before the move below.
    FOnChanged = Handler;
    TFont::SetOnChanged(std::move(Handler));
}

void TSVGFont::NotifySVGChange()
{
    // Qt's blocking stops only signals, while FOnChanged is a plain function; this test makes
    // blocking silence both.
    if (signalsBlocked())
        return;
    if (FOnChanged)
        FOnChanged();
    emit Changed();
}

void TSVGFont::SetExtendStyles(const TExtendedFontStyles &Value)
{
    if (Value == FExtendStyles)
        return;
    FExtendStyles = Value;
    NotifySVGChange();
}

void TSVGFont::SetFontVariant(TSVGFontVariant Value)
{
    if (Value == FFontVariant)
        return;
    FFontVariant = Value;
    NotifySVGChange();
}

void TSVGFont::SetFamily(const QString &Value)
{
    const TSVGGenericFontFamily generic = GenericFamilyOf(Value);
    // The resolved name is what gets stored, so Family() later returns an actual family and not
    // the keyword.
    TFont::SetFamily(generic == TSVGGenericFontFamily::gffNone ? Value : SVGGenericFont(generic));
}

void TSVGFont::SetWeight(TSVGFontWeight Value)
{
    if (Value == FWeight)
        return;
    FWeight = Value;
    TFontStyles style = Style();
    if (Value != TSVGFontWeight::fwNone) {
        if (IsBoldWeight(Value))
            style.Include(TFontStyle::fsBold);
        else
            style.Exclude(TFontStyle::fsBold);
    }
    {
        // Silences the change from SetStyle so that a new weight is announced once, below. The
        // blocker has to end with this scope, since NotifySVGChange does nothing while signals are
        // blocked. The notice is also due when bold stays the same, as from 400 to 500.
        const QSignalBlocker block(this);
        SetStyle(style);
    }
    NotifySVGChange();
}

void TSVGFont::Clear()
{
    FExtendStyles = TExtendedFontStyles();
    SetStyle(TFontStyles());
    SetSize(DefaultSize);
    FFontVariant = TSVGFontVariant::fvNormal;
    FSizePreferredUnit = TSVGUnit::suNone;
    FRelativeSize = 0;
    if (FFamilies) {
        // The handler is taken off while the list empties, so that this does not run
        // FamiliesChanged, and is put back for later changes.
        const auto handler = std::exchange(FFamilies->OnChange, nullptr);
        FFamilies->Clear();
        FFamilies->OnChange = handler;
    }
}

void TSVGFont::Assign(const TPersistent *Source)
{
    if (const auto *f = qobject_cast<const TSVGFont *>(Source)) {
        FExtendStyles = f->FExtendStyles;
        FFontVariant = f->FFontVariant;
        FWeight = f->FWeight;
        FComputedWeight = f->FComputedWeight;
        FSizePreferredUnit = f->FSizePreferredUnit;
        FRelativeSize = f->FRelativeSize;
        // Skipped when neither font has a list, which avoids making two empty ones. The assignment
        // can set the family through FamiliesChanged, so it comes before the base assignment,
        // which has the last word.
        if (FFamilies || f->FFamilies)
            Families()->Assign(f->Families());
    } else if (const auto *font = qobject_cast<const TFont *>(Source)) {
        // A plain font has no weight of its own, so one is derived from its bold flag.
        FWeight = font->Style().Contains(TFontStyle::fsBold) ? TSVGFontWeight::fwBold : TSVGFontWeight::fwNormal;
    }
    TFont::Assign(Source);
}

// Bold starts at 600; the default branch also takes in fwBold and fwBolder.
bool TSVGFont::IsBoldWeight(TSVGFontWeight Weight)
{
    switch (Weight) {
    case TSVGFontWeight::fwNone:
    case TSVGFontWeight::fwNormal:
    case TSVGFontWeight::fwLighter:
    case TSVGFontWeight::fw100:
    case TSVGFontWeight::fw200:
    case TSVGFontWeight::fw300:
    case TSVGFontWeight::fw400:
    case TSVGFontWeight::fw500: return false;
    default: return true;
    }
}

// From a parent of 400, bolder gives 700 and lighter 100; from 700 they give 900 and 400. Any
// weight that is not relative returns the parent's number.
int TSVGFont::RelativeWeight(TSVGFontWeight Relative, int ParentWeight)
{
    if (Relative == TSVGFontWeight::fwBolder)
        return ParentWeight < 400 ? 400 : ParentWeight < 600 ? 700 : 900;
    if (Relative == TSVGFontWeight::fwLighter)
        return ParentWeight < 600 ? 100 : ParentWeight < 800 ? 400 : 700;
    return ParentWeight;
}

int TSVGFont::ComputedWeight() const
{
    // A number set through SetComputedWeight wins over FWeight until it is set back to 0.
    if (FComputedWeight > 0)
        return FComputedWeight;
    switch (FWeight) {
    case TSVGFontWeight::fw100: return 100;
    case TSVGFontWeight::fw200: return 200;
    case TSVGFontWeight::fw300: return 300;
    case TSVGFontWeight::fw500: return 500;
    case TSVGFontWeight::fw600: return 600;
    case TSVGFontWeight::fw700: case TSVGFontWeight::fwBold: return 700;
    case TSVGFontWeight::fw800: return 800;
    case TSVGFontWeight::fw900: return 900;
    case TSVGFontWeight::fwBolder: case TSVGFontWeight::fwLighter: return RelativeWeight(FWeight, 400);
    // fwNone, fwNormal and fw400 end here and follow the style, so a font made bold through its
    // style alone counts as 700.
    default: return Style().Contains(TFontStyle::fsBold) ? 700 : 400;
    }
}

QString TSVGFont::FamiliesToString() const
{
    QStringList parts;
    // Tests the member and not Families(), so that reading does not create a list. Names with a
    // space are quoted to stay one entry.
    for (int i = 0; FFamilies && i < FFamilies->Count(); ++i) {
        const QString f = FFamilies->Get(i);
        parts << (f.contains(u' ') ? u'\'' + f + u'\'' : f);
    }
    return parts.join(QStringLiteral(", "));
}

bool TSVGFont::IsFontFamilyAvailable(const QString &Name)
{
    if (GenericFamilyOf(Name) != TSVGGenericFontFamily::gffNone)
        return true;
    // Without a font list from the platform, only the generic keywords count as available.
    const TStrings *fonts = SystemFontsService()->GetFonts();
    return fonts && fonts->IndexOf(Name) >= 0;
}

bool TSVGFont::IsDecorated() const
{
    return Style().Contains(TFontStyle::fsUnderline) || Style().Contains(TFontStyle::fsStrikeOut) ||
           FExtendStyles.Contains(TExtendedFontStyle::fsOverline);
}

// The order of the list decides. A generic keyword always counts as available, so it ends the
// search: in "Missing, serif, Arial" the last entry is never reached.
QString TSVGFont::ListedFamily() const
{
    for (int i = 0; FFamilies && i < FFamilies->Count(); ++i) {
        const QString name = FFamilies->Get(i);
        if (IsFontFamilyAvailable(name)) {
            const TSVGGenericFontFamily generic = GenericFamilyOf(name);
            return generic == TSVGGenericFontFamily::gffNone ? name : SVGGenericFont(generic);
        }
    }
    return QString();
}

void TSVGFont::FamiliesChanged(TStringList *Sender)
{
    Q_UNUSED(Sender);
    // When no entry is available the font keeps the family it had. The base setter suffices, as
    // ListedFamily has already resolved generic keywords.
    if (const QString family = ListedFamily(); !family.isEmpty())
        TFont::SetFamily(family);
}

bool TSVGFont::AskInherited(TSVGStyleProperty Property) const { return Ask(OnIsInherited, this, Property); }

const TSVGFont &SVGDefaultFont()
{
    // Made once and kept to the end: readers on any thread may hold it. Its family list exists
    // already, so that asking for it writes nothing.
    static const TSVGFont *font = [] {
        auto *f = new TSVGFont;
        f->Families();
        return f;
    }();
    return *font;
}

// One of each per thread: reading a brush or pen may make a part it lacks (a copy from it makes
// its bitmap when the copy has one), which readers on other threads must not race for.
const TSVGBrush &SVGDefaultBrush()
{
    thread_local const TSVGBrush brush(TBrushKind::Solid, 0xFF000000);
    return brush;
}

const TSVGPen &SVGDefaultPen()
{
    thread_local const TSVGPen pen(TBrushKind::None, 0xFF000000);
    return pen;
}

QString FormatLineCap(TStrokeCap Cap)
{
    switch (Cap) {
    case TStrokeCap::Round: return QStringLiteral("round");
    case TStrokeCap::Square: return QStringLiteral("square");
    default: return QStringLiteral("butt");
    }
}

QString FormatLineJoin(TStrokeJoin Join)
{
    switch (Join) {
    case TStrokeJoin::Round: return QStringLiteral("round");
    case TStrokeJoin::Bevel: return QStringLiteral("bevel");
    default: return QStringLiteral("miter");
    }
}
