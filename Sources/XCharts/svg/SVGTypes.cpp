/*
 * Implements the lookups that translate between SVG vocabulary and the engine's enumerations, sets
 * and bit masks. The table functions index a constant array by ordinal or scan it, and answer with
 * an empty text or the "none" member when nothing fits. The element sets and the hash index of
 * property names are built on first use and then only read. The generic font families are matched
 * on the UI thread: a worker passes the filling over to it, and an atomic flag tells later callers
 * that the results may be read without the lock.
 */
#include "SVGTypes.h"
#include "Dispatcher.h"
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using enum TSVGFeature;
using enum TSVGElementType;

// One feature: its member, the part of the feature string after the "#", and the answer
// SVGFeatureSupport gives.
struct TFeatureEntry
{
    TSVGFeature Member;
    const char *Fragment;
    bool Supported;
};

constexpr std::array<TFeatureEntry, 44> FeatureTable{{
    {sfUnknown, "Unknown", false}, {sfSVG, "SVG", false}, {sfSVGDOM, "SVGDOM", false},
    {sfSVGstatic, "SVG-static", false}, {sfSVGDOMstatic, "SVGDOM-static", false},
    {sfSVGanimation, "SVG-animation", false}, {sfSVGDOManimation, "SVGDOM-animation", false},
    {sfSVGdynamic, "SVG-dynamic", false}, {sfSVGDOMdynamic, "SVGDOM-dynamic", false},
    {sfCoreAttribute, "CoreAttribute", true}, {sfStructure, "Structure", true},
    {sfBasicStructure, "BasicStructure", true}, {sfContainerAttribute, "ContainerAttribute", false},
    {sfConditionalProcessing, "ConditionalProcessing", true}, {sfImage, "Image", false},
    {sfStyle, "Style", true}, {sfViewportAttribute, "ViewportAttribute", false}, {sfShape, "Shape", true},
    {sfText, "Text", false}, {sfBasicText, "BasicText", true}, {sfPaintAttribute, "PaintAttribute", false},
    {sfBasicPaintAttribute, "BasicPaintAttribute", true}, {sfOpacityAttribute, "OpacityAttribute", true},
    {sfGraphicsAttribute, "GraphicsAttribute", false}, {sfBasicGraphicsAttribute, "BasicGraphicsAttribute", true},
    {sfMarker, "Marker", true}, {sfColorProfile, "ColorProfile", false}, {sfGradient, "Gradient", true},
    {sfPattern, "Pattern", false}, {sfClip, "Clip", true}, {sfMask, "Mask", false}, {sfFilter, "Filter", true},
    {sfXlinkAttribute, "XlinkAttribute", false}, {sfFont, "Font", false}, {sfBasicFont, "BasicFont", false},
    {sfExtensibility, "Extensibility", false}, {sfHyperlinking, "Hyperlinking", false},
    {sfScripting, "Scripting", false}, {sfView, "View", false}, {sfCursor, "Cursor", false},
    {sfAnimation, "Animation", false}, {sfGraphicalEventsAttribute, "GraphicalEventsAttribute", false},
    {sfDocumentEventsAttribute, "DocumentEventsAttribute", false},
    {sfAnimationEventsAttribute, "AnimationEventsAttribute", false},
}};
// The lookups index the table by ordinal without comparing Member, so a row out of place would
// answer for the wrong feature; this check turns that into a build error.
constexpr bool FeatureTableComplete()
{
    for (std::size_t i = 0; i < FeatureTable.size(); ++i)
        if (std::size_t(FeatureTable[i].Member) != i)
            return false;
    return FeatureTable.back().Member == sfAnimationEventsAttribute;
}
static_assert(FeatureTableComplete(), "the feature table lists the 44 features in order");

const QString FeaturePrefix = QStringLiteral("http://www.w3.org/TR/SVG11/feature#");

// Both ends are included. The set is allocated and not freed here; its one caller keeps the
// reference in a function static, so it lives as long as the process.
const TSVGElementTypes &MakeRange(TSVGElementType First, TSVGElementType Last)
{
    auto *set = new TSVGElementTypes;
    for (int i = int(First); i <= int(Last); ++i)
        set->Include(TSVGElementType(i));
    return *set;
}

// The generic families as fontconfig resolves them, filled once.
struct TGenericFonts
{
    std::mutex Lock;
    // Set after the last family is written, so a thread that sees true may read Families without
    // the lock.
    std::atomic<bool> Filled{false};
    // Indexed by TSVGGenericFontFamily; slot 0 (gffNone) stays empty.
    std::array<QString, 6> Families;
};

TGenericFonts &GenericFonts()
{
    static TGenericFonts fonts;
    return fonts;
}

void FillGenericFonts()
{
    TGenericFonts &g = GenericFonts();
    const std::lock_guard lock(g.Lock);
    // Two callers can both find the flag false before either gets here; the second leaves once it
    // has the lock.
    if (g.Filled.load())
        return;
    // Rows follow the ordinals of TSVGGenericFontFamily: row 1 is serif, row 5 monospace. Row 0
    // keeps the positions aligned and the loop skips it.
    static const struct
    {
        const char *Keyword;
        QFont::StyleHint Hint;
    } generic[] = {{"", QFont::AnyStyle},          {"serif", QFont::Serif},   {"sans-serif", QFont::SansSerif},
                   {"cursive", QFont::Cursive},    {"fantasy", QFont::Fantasy}, {"monospace", QFont::Monospace}};
    for (std::size_t i = 1; i < g.Families.size(); ++i) {
        QFont font(QString::fromLatin1(generic[i].Keyword));
        font.setStyleHint(generic[i].Hint);
        // QFontInfo reports the family that was matched, where QFont itself would return the
        // keyword that was asked for.
        g.Families[i] = QFontInfo(font).family();
    }
    g.Filled.store(true);
}

} // namespace

QLatin1StringView SVGStylePropertyName(TSVGStyleProperty P)
{
    const auto i = std::size_t(P);
    return i < SVGStylePropertyTable.size() ? QLatin1StringView(SVGStylePropertyTable[i].Name) : QLatin1StringView();
}

QLatin1StringView DefaultSVGStylePropertyValue(TSVGStyleProperty P)
{
    const auto i = std::size_t(P);
    return i < SVGStylePropertyTable.size() ? QLatin1StringView(SVGStylePropertyTable[i].Default)
                                            : QLatin1StringView();
}

bool IsInheritableSVGStyleProperty(TSVGStyleProperty P)
{
    const auto i = std::size_t(P);
    return i < SVGStylePropertyTable.size() && SVGStylePropertyTable[i].Inheritable;
}

const TSVGStyleProperties &SVGInheritableStyleProperties()
{
    // The lambda runs once, on the first call; the language makes concurrent first calls wait for
    // it.
    static const TSVGStyleProperties set = [] {
        TSVGStyleProperties s;
        for (const TSVGStylePropertyInfo &info : SVGStylePropertyTable)
            if (info.Inheritable)
                s.Include(info.Member);
        return s;
    }();
    return set;
}

// Bits from 55 upward have no property and are dropped. A value of 5 has bits 0 and 2 set, which
// gives ipNone and ipBaselineShift.
TSVGStyleProperties SVGStylePropertiesFromBits(std::uint64_t Bits)
{
    TSVGStyleProperties s;
    for (std::size_t i = 0; i < SVGStylePropertyTable.size(); ++i)
        if ((Bits >> i) & 1u)
            s.Include(TSVGStyleProperty(i));
    return s;
}

std::uint64_t SVGStylePropertiesToBits(const TSVGStyleProperties &Set)
{
    std::uint64_t bits = 0;
    for (int o : Set.Ordinals())
        if (o < 64)
            bits |= std::uint64_t(1) << o;
    return bits;
}

QString SVGFeatureName(TSVGFeature Feature)
{
    const auto i = std::size_t(Feature);
    if (i >= FeatureTable.size())
        return {};
    if (Feature == sfUnknown)
        return QString::fromLatin1(FeatureTable[0].Fragment);
    return FeaturePrefix + QLatin1StringView(FeatureTable[i].Fragment);
}

bool SVGFeatureSupport(TSVGFeature Feature)
{
    const auto i = std::size_t(Feature);
    return i < FeatureTable.size() && FeatureTable[i].Supported;
}

QString SVGGenericFont(TSVGGenericFontFamily Family)
{
    const auto i = std::size_t(Family);
    if (i == 0 || i >= 6)
        return {};
    TGenericFonts &g = GenericFonts();
    if (!g.Filled.load()) {
        // Font matching needs the application object; without one (tools, fuzzers) the keyword
        // itself is the best name there is.
        if (!QGuiApplication::instance()) {
            // The flag stays false on this path, so a call made once the application object exists
            // still does the real match.
            static const char *const keywords[] = {"", "serif", "sans-serif", "cursive", "fantasy", "monospace"};
            return QString::fromLatin1(keywords[i]);
        }
        // No lock is held here, so a worker waiting in Synchronize does not keep the UI thread
        // from taking it in FillGenericFonts.
        if (TDispatcher::IsUIThread())
            FillGenericFonts();
        else
            TDispatcher::Synchronize([] { FillGenericFonts(); });
    }
    return g.Families[i];
}

using enum TSVGElementType;

const TSVGElementTypes &SVGDescriptiveElements()
{
    static const TSVGElementTypes set{etDesc, etTitle, etMetadata};
    return set;
}

const TSVGElementTypes &SVGShapeElements()
{
    static const TSVGElementTypes set{etCircle, etEllipse, etRectangle, etLine, etPolyline, etPolygon, etPath};
    return set;
}

const TSVGElementTypes &SVGStructuralElements()
{
    static const TSVGElementTypes set{etDoc, etGroup, etDefs, etUse, etSymbol, etALink};
    return set;
}

const TSVGElementTypes &SVGGradientElements()
{
    static const TSVGElementTypes set{etLinearGradient, etRadialGradient};
    return set;
}

const TSVGElementTypes &SVGUnsupportedElements()
{
    static const TSVGElementTypes &set = MakeRange(etFont, etForeignObject);
    return set;
}

TSVGElementType SVGElementTypeOfName(QStringView Name)
{
    // Starting at 1 skips the empty keyword of etNone; an empty name still ends as etNone through
    // the fallback of OfName.
    return SVGElementTypeNames.OfName(Name, 1);
}

TSVGFeature SVGFeatureOfName(QStringView Name)
{
    // The full prefix is required: a bare "Shape" gives sfUnknown.
    if (!Name.startsWith(FeaturePrefix))
        return sfUnknown;
    const QStringView fragment = Name.mid(FeaturePrefix.size());
    for (std::size_t i = 1; i < FeatureTable.size(); ++i)
        if (fragment == QLatin1StringView(FeatureTable[i].Fragment))
            return FeatureTable[i].Member;
    return sfUnknown;
}

TSVGStyleProperty SVGStylePropertyOfName(QStringView Name)
{
    // Every attribute of every element is looked up here while a document loads: by hash, not
    // by comparing it with each name of the table.
    struct TNames
    {
        // Owns the characters that the keys of Members point into, so it must not change once
        // Members is filled.
        std::vector<std::u16string> Texts;
        std::unordered_map<std::u16string_view, TSVGStyleProperty> Members;
        TNames()
        {
            // The texts are complete before the first view is taken: growth of the vector would
            // move the strings, and a short string can keep its characters inside itself.
            Texts.reserve(SVGStylePropertyTable.size());
            for (const TSVGStylePropertyInfo &info : SVGStylePropertyTable)
                Texts.push_back(QString::fromLatin1(info.Name).toStdU16String());
            for (std::size_t i = 0; i < Texts.size(); ++i)
                Members.emplace(Texts[i], SVGStylePropertyTable[i].Member);
        }
    };
    static const TNames names;
    // Views the caller's characters directly, so a lookup builds no string.
    const auto found = names.Members.find(std::u16string_view(reinterpret_cast<const char16_t *>(Name.utf16()), std::size_t(Name.size())));
    return found == names.Members.end() ? TSVGStyleProperty::ipNone : found->second;
}

TSVGCursor SVGCursorOfPlatformCursor(int Cursor)
{
    // The mapping repeats cursors and the lowest ordinal wins: crSizeWE gives scrE_resize, not
    // scrW_resize.
    for (std::size_t i = 0; i < SVGCursorMapping.size(); ++i)
        if (SVGCursorMapping[i] == std::int16_t(Cursor))
            return TSVGCursor(i);
    return TSVGCursor::scrNone;
}

TSVGFontAbsSize SVGFontAbsSizeOfPointSize(float Size)
{
    // Exact float comparison: 14.4f gives fabLarge, 14.5f gives fabNone. So does 12, because slot
    // 0 holds it ahead of fabMedium.
    for (std::size_t i = 0; i < SVGFontSizes.size(); ++i)
        if (SVGFontSizes[i] == Size)
            return TSVGFontAbsSize(i);
    return TSVGFontAbsSize::fabNone;
}

TTextAlign TextAlignFromOrd(TSVGTextAlign Align)
{
    // A plain cast, valid as long as both enumerations keep the order center, leading, trailing.
    return TTextAlign(int(Align));
}

TSVGTextAnchor TextAnchorOfTextAlign(TTextAlign Align)
{
    switch (Align) {
    case TTextAlign::Center: return TSVGTextAnchor::taMiddle;
    case TTextAlign::Leading: return TSVGTextAnchor::taStart;
    case TTextAlign::Trailing: return TSVGTextAnchor::taEnd;
    }
    return TSVGTextAnchor::taNone;
}
