/*
 * Ties SVG keywords to enumeration members at compile time and offers lookups in both directions.
 * The enumerations sit in one namespace that Qt's meta-object system can see and are then pulled
 * into the global scope. TSVGNameTable holds the keywords of one enumeration, and the macro that
 * declares a table also asserts its order, because operator[] turns an ordinal straight into an
 * index. OfName scans the same table for the way back, and the inline lookups near the end are
 * thin wrappers around it. Style properties, cursors and font sizes have tables of their own,
 * indexed by ordinal in the same way.
 */
#pragma once
// The SVG engine's vocabulary: every enumeration it reads from or writes to SVG text, with the
// keyword of each member, the element-type sets, the presentation properties with their initial
// values and inheritance, cursors, absolute font sizes, generic font families, feature strings,
// the document options and the engine's exception.
//
// Each name table is one constant array of (member, keyword) pairs in ordinal order; the
// static_asserts below check at compile time that every table lists its enumeration's members
// in order and completely. The same table serves both ways: readers look a keyword up
// (...OfName, exact and case-sensitive, ordinal 0 when unknown), writers write the member's
// keyword (an empty keyword writes an empty value).
//
// Nothing here changes after start-up except SVGGenericFont, which is filled once on first use
// (on the UI thread; a worker that asks first waits for it). Everything else is constant and
// may be read from any thread.
#include "CXGraphics.h"
#include "SetType.h"
#include <QLatin1StringView>
#include <QStringView>
#include <array>
#include <cstdint>

namespace SVGTypes {
// Gives the namespace a meta-object, which the Q_ENUM_NS lines need. An enumeration registered
// that way has to be declared inside this namespace, and the header has to go through moc.
Q_NAMESPACE

enum class TSVGElementType : quint8 {
    // Ordinals index SVGElementTypeNames, so a new member needs a row at the same position there.
    // The order carries meaning too: SVGUnsupportedElements is built from a range of ordinals, not
    // from a list.
    etNone, etDoc, etGroup, etImage, etDefs, etUse, etCircle, etEllipse, etRectangle, etLine, etPolyline,
    etPolygon, etPath, etText, etSwitch, etDesc, etTitle, etStyle, etTSpan, etTextPath, etTRef, etClipPath,
    etLinearGradient, etRadialGradient, etGradientStop, etMarker, etMetadata, etScript, etComment, etSymbol,
    // etFont (ordinal 33) opens the range that SVGUnsupportedElements covers. A member inserted
    // between it and etForeignObject (ordinal 72) joins that set without any other change.
    etPattern, etALink, etView, etFont, etGlyph, etMissingGlyph, etHKern, etVKern, etFontFace, etFontFaceSrc,
    etFontFaceURI, etFontFaceFormat, etFontFaceName, etAltGlyph, etAltGlyphDef, etAltGlyphItem, etGlyphRef,
    etAnimate, etAnimateSet, etAnimateMotion, etAnimateColor, etAnimateTransform, etFilter, etFEDistantLight,
    etFEPointLight, etFESpotLight, etFEBlend, etFEColorMatrix, etFEComponentTransfer, etFEComposite,
    etFEConvolveMatrix, etFEDiffuseLighting, etFEDisplacementMap, etFEFlood, etFEGaussianBlur, etFEImage,
    etFEMerge, etFEMorphology, etFEOffset, etFESpecularLighting, etFETile, etFETurbulence, etForeignObject
};
Q_ENUM_NS(TSVGElementType)

enum class TSVGStyleProperty : quint8 {
    // The ordinal is also the bit number in SVGStylePropertiesToBits, so inserting or reordering
    // members changes what an existing mask means. The 55 members take bits 0 to 54 of the 64
    // available.
    ipNone, ipAlignmentBaseline, ipBaselineShift, ipClip, ipClipPath, ipClipRule, ipColor, ipColorInterpolation,
    ipColorRendering, ipCursor, ipDirection, ipDisplay, ipDominantBaseline, ipEnableBackground, ipFill,
    ipFillOpacity, ipFillRule, ipFilter, ipFloodColor, ipFloodOpacity, ipFont, ipFontFamily, ipFontSize,
    ipFontStyle, ipFontVariant, ipFontWeight, ipGlyphOrientationHorizontal, ipGlyphOrientationVertical,
    ipKerning, ipLetterSpacing, ipMarker, ipMarkerEnd, ipMarkerMid, ipMarkerStart, ipOpacity, ipOverflow,
    ipPointerEvents, ipShapeRendering, ipStopColor, ipStopOpacity, ipStroke, ipStrokeDasharray,
    ipStrokeDashOffset, ipStrokeLinecap, ipStrokeLineJoin, ipStrokeMiterLimit, ipStrokeOpacity, ipStrokeWidth,
    ipTextAnchor, ipTextDecoration, ipTextRendering, ipVectorEffect, ipVisibility, ipWordSpacing, ipWritingMode
};
Q_ENUM_NS(TSVGStyleProperty)

enum class TSVGAlign : quint8 {
    // saNone has the real keyword "none", so a lookup gives saNone both for that word and for
    // unknown text. A caller that must tell the two apart has to look at the text itself.
    saNone, saXMinYMin, saXMidYMin, saXMaxYMin, saXMinYMid, saXMidYMid, saXMaxYMid, saXMinYMax, saXMidYMax,
    saXMaxYMax
};
Q_ENUM_NS(TSVGAlign)
enum class TSVGAlignmentBaseline : quint8 {
    // Shares several keywords with TSVGDominantBaseline but not the ordinals: "middle" is 5 here
    // and 10 there. Convert between the two by name, not by a cast.
    abNone, abAuto, abBaseline, abBeforeEdge, abTextBeforeEdge, abMiddle, abCentral, abAfterEdge,
    abTextAfterEdge, abIdeographic, abAlphabetic, abHanging, abMathematical
};
Q_ENUM_NS(TSVGAlignmentBaseline)
enum class TSVGBaselineShift : quint8 { bsNone, bsBaseline, bsSubscript, bsSuperscript, bsPercentage, bsLength };
// bsPercentage and bsLength say which kind of value is meant; the amount itself has no place in
// this enumeration.
Q_ENUM_NS(TSVGBaselineShift)
enum class TSVGDominantBaseline : quint8 {
    // Has members that TSVGAlignmentBaseline lacks (use-script, no-change, reset-size) and lacks
    // two that it has (baseline and the separate before-edge and after-edge pair are spelled only
    // with "text-" here).
    dbNone, dbAuto, dbUseScript, dbNoChange, dbResetSize, dbIdeographic, dbAlphabetic, dbHanging,
    dbMathematical, dbCentral, dbMiddle, dbTextAfterEdge, dbTextBeforeEdge
};
Q_ENUM_NS(TSVGDominantBaseline)
enum class TSVGTextPathMethod : quint8 { tpmNone, tpmAlign, tpmStretch };
Q_ENUM_NS(TSVGTextPathMethod)
enum class TSVGTextPathSpacing : quint8 { tpsNone, tpsExact, tpsAuto };
Q_ENUM_NS(TSVGTextPathSpacing)
enum class TSVGColorInterpolation : quint8 { sciNone, sciAuto, sciSRGB, sciLinearRGB };
Q_ENUM_NS(TSVGColorInterpolation)
enum class TSVGColorRendering : quint8 { clrnNone, clrnAuto, clrnOptimizeSpeed, clrnOptimizeQuality };
Q_ENUM_NS(TSVGColorRendering)
enum class TSVGShapeRendering : quint8 {
    srnNone, srnAuto, srnOptimizeSpeed, srnCrispEdges, srnGeometricPrecision
};
Q_ENUM_NS(TSVGShapeRendering)
enum class TSVGTextRendering : quint8 {
    txrnNone, txrnAuto, txrnOptimizeSpeed, txrnOptimizeLegibility, txrnGeometricPrecision
};
Q_ENUM_NS(TSVGTextRendering)
enum class TSVGDirection : quint8 { dirNone, dirLeftToRight, dirRightToLeft };
Q_ENUM_NS(TSVGDirection)
enum class TSVGWritingMode : quint8 {
    // The two-part modes and the short ones are separate members, so "lr-tb" and "lr" stay
    // distinct when read and are written back in the form they came in.
    wmNone, wmLeftRight_TopBottom, wmRightLeft_TopBottom, wmTopBottom_RightLeft, wmLeftRight, wmRightLeft,
    wmTopBottom
};
Q_ENUM_NS(TSVGWritingMode)
enum class TSVGGlyphOrientationVertical : quint8 { ovNone, ovAuto, ov0Deg, ov90Deg, ov180Deg, ov270Deg };
// A closed set of right angles next to "auto". An angle in between, such as 45 degrees, has no
// member and can't be held here.
Q_ENUM_NS(TSVGGlyphOrientationVertical)
enum class TSVGGlyphOrientationHorizontal : quint8 { ohNone, oh0Deg, oh90Deg, oh180Deg, oh270Deg };
// Lacks the "auto" member of the vertical form, so the ordinals are shifted by one: 90 degrees is
// 2 here and 3 there.
Q_ENUM_NS(TSVGGlyphOrientationHorizontal)
enum class TSVGPointerEvents : quint8 {
    // Like saNone, peNone stands for the written keyword "none" and is at the same time the answer
    // for unknown text.
    peNone, peVisiblePainted, peVisibleFill, peVisibleStroke, peVisible, pePainted, peFill, peStroke, peAll
};
Q_ENUM_NS(TSVGPointerEvents)
enum class TSVGFontWeight : quint8 {
    // The names and the numbers are separate members: "normal" and "400" read as fwNormal and
    // fw400, and nothing in this header treats them as equal. The ordinal is not the weight
    // either: fw400 is 8.
    fwNone, fwNormal, fwBold, fwBolder, fwLighter, fw100, fw200, fw300, fw400, fw500, fw600, fw700, fw800, fw900
};
Q_ENUM_NS(TSVGFontWeight)
enum class TSVGFontVariant : quint8 { fvNone, fvNormal, fvSmallCaps, fvUpperCase, fvLowerCase, fvTitleCase };
Q_ENUM_NS(TSVGFontVariant)
enum class TSVGFontStyle : quint8 { sfsNone, sfsNormal, sfsItalic, sfsOblique };
Q_ENUM_NS(TSVGFontStyle)
enum class TSVGTextAnchor : quint8 { taNone, taStart, taMiddle, taEnd };
Q_ENUM_NS(TSVGTextAnchor)
// Ordinals match the platform's text alignment (Center, Leading, Trailing).
enum class TSVGTextAlign : quint8 { staCenter, staLeading, staTrailing };
// TSVGTextAlign has no "none" member. Ordinal 0 is staCenter, so a value-initialised variable, or
// a failed OfName on its table, means centred.
Q_ENUM_NS(TSVGTextAlign)
enum class TSVGTextDecoration : quint8 { tdNone, tdUnderline, tdOverline, tdLineThrough, tdBlink };
Q_ENUM_NS(TSVGTextDecoration)
enum class TSVGCoordinateSystemUnit : quint8 { csuNone, csuObjectBoundingBox, csuUserSpaceOnUse };
Q_ENUM_NS(TSVGCoordinateSystemUnit)
enum class TSVGGradientSpread : quint8 { gsNone, gsPad, gsReflect, gsRepeat };
Q_ENUM_NS(TSVGGradientSpread)
enum class TSVGFillRule : quint8 { frNone, frNonZero, frEvenOdd };
Q_ENUM_NS(TSVGFillRule)
enum class TSVGVectorEffect : quint8 { veNone, veNonScalingStroke };
Q_ENUM_NS(TSVGVectorEffect)
enum class TSVGMarkerUnit : quint8 { muNone, muStrokeWidth, muUserSpaceOnUse };
Q_ENUM_NS(TSVGMarkerUnit)
enum class TSVGUnit : quint8 {
    // suNone has the empty keyword, so a number written without a unit and an unknown unit look
    // the same after a lookup.
    suNone, suPixels, suPoints, suPicas, suMillimeters, suCentimeters, suInches, suFontSize, suFontXHeight,
    suPercent
};
Q_ENUM_NS(TSVGUnit)

enum class TSVGSelectorTokenType : quint8 {
    // Mixes kinds of token: attribute operators, the single marker characters, and the combinators
    // for descendant, child and follower. sttNone and sttString carry no text of their own, so
    // their rows in the name table are both empty.
    sttNone, sttString, sttHasAttribute, sttPrefixMatch, sttSuffixMatch, sttSubstringMatch, sttExactMatch,
    sttDashMatch, sttContainsWord, sttIDHashChar, sttUniversalChar, sttColonChar, sttClassChar,
    sttHasDescendant, sttHasChild, sttHasFollower, sttLanguage
};
Q_ENUM_NS(TSVGSelectorTokenType)

enum class TSVGCursor : quint8 {
    // One ordinal indexes two parallel arrays, SVGCursorNames for the SVG keyword and
    // SVGCursorMapping for the platform cursor. A new member needs an entry at the same position
    // in both.
    scrNone, scrAuto, scrCrosshair, scrDefault, scrPointer, scrMove, scrE_resize, scrNE_resize, scrNW_resize,
    scrN_resize, scrSE_resize, scrSW_resize, scrS_resize, scrW_resize, scrText, scrWait, scrHelp
};
Q_ENUM_NS(TSVGCursor)

enum class TSVGFontAbsSize : quint8 {
    // The ordinal indexes SVGFontAbsSizes for the keyword and SVGFontSizes for the points:
    // fabLarge is 5, which leads to "large" and 14.4.
    fabNone, fabXXSmall, fabXSmall, fabSmall, fabMedium, fabLarge, fabXLarge, FabXXLarge
};
Q_ENUM_NS(TSVGFontAbsSize)

enum class TSVGGenericFontFamily : quint8 { gffNone, gffSerif, gffSansSerif, gffCursive, gffFantasy, gffMonospace };
// There is no name table for this enumeration. SVGGenericFont and its helpers use the ordinal as
// an index into arrays of six written in that order, so a new family means extending those arrays
// and the bound tested there.
Q_ENUM_NS(TSVGGenericFontFamily)

enum class TExtendedFontStyle : quint8 { fsOverline, fsBlink };
Q_ENUM_NS(TExtendedFontStyle)

enum class TSVGFeature : quint8 {
    // Ordinals index the feature table in SVGTypes.cpp, where the fragment text and the support
    // flag are kept. A member added here needs a row there at the same position.
    sfUnknown, sfSVG, sfSVGDOM, sfSVGstatic, sfSVGDOMstatic, sfSVGanimation, sfSVGDOManimation, sfSVGdynamic,
    sfSVGDOMdynamic, sfCoreAttribute, sfStructure, sfBasicStructure, sfContainerAttribute,
    sfConditionalProcessing, sfImage, sfStyle, sfViewportAttribute, sfShape, sfText, sfBasicText,
    sfPaintAttribute, sfBasicPaintAttribute, sfOpacityAttribute, sfGraphicsAttribute, sfBasicGraphicsAttribute,
    sfMarker, sfColorProfile, sfGradient, sfPattern, sfClip, sfMask, sfFilter, sfXlinkAttribute, sfFont,
    sfBasicFont, sfExtensibility, sfHyperlinking, sfScripting, sfView, sfCursor, sfAnimation,
    sfGraphicalEventsAttribute, sfDocumentEventsAttribute, sfAnimationEventsAttribute
};
Q_ENUM_NS(TSVGFeature)

enum class TSVGOption : quint8 {
    // Used as set members through TSVGOptions, so the options combine freely; an ordinal is a
    // position in that set and not a bit value to be or-ed.
    opExceptInvalidXML, opContainLanguage, opUseUniqueID, opUseClipping, opCompactXML, opDontSave,
    opSaveBinaryProperties, opUseOnlyCenterRadialGradient, opUseFillText, opUseFillCondition, opDontAllAtOneText
};
Q_ENUM_NS(TSVGOption)

enum class TSVGImageWrapMode : quint8 { iwOriginal, iwFit, iwStretch, iwTile, iwCenter };
// TSVGImageWrapMode has no "none" member; a value-initialised variable means iwOriginal.
Q_ENUM_NS(TSVGImageWrapMode)

enum class TSVGSelectOption : quint8 {
    // Also combined as a set, through TSVGSelectOptions. The spelling of the members is part of
    // the names Q_ENUM_NS exposes, so renaming one changes its meta-object key as well.
    soSelectInsisibleElements, soSelectGroups, soSelectBoundingBox, soSelectdNoFilled, soSelectInvisibled,
    soUseSelectFill, soUseSelectBoundRect
};
Q_ENUM_NS(TSVGSelectOption)

} // namespace SVGTypes
using namespace SVGTypes;

using TSVGElementTypes = TSet<TSVGElementType, 128>;
using TSVGStyleProperties = TSet<TSVGStyleProperty, 64>;
using TExtendedFontStyles = TSet<TExtendedFontStyle, 64>;
using TSVGOptions = TSet<TSVGOption, 64>;
using TSVGSelectOptions = TSet<TSVGSelectOption, 64>;

// The engine's exception: malformed transforms and selectors, structural errors of a document.
class ESVGException : public CXSException
{
public:
    using CXSException::CXSException;
};

// ---- name tables ----

template <typename E, std::size_t N>
struct TSVGNameTable
{
    // Entry i belongs to the member with ordinal i. The pointers refer to string literals, so the
    // views handed out stay valid for the whole run.
    std::array<std::pair<E, const char *>, N> Entries;

    static constexpr std::size_t Count = N;
    // Goes from member to keyword by direct indexing, without a search. A value past the end, as a
    // cast from a bad number can produce, gives an empty view instead of reading outside the
    // array.
    QLatin1StringView operator[](E Member) const
    {
        const auto i = std::size_t(Member);
        return i < N ? QLatin1StringView(Entries[i].second) : QLatin1StringView();
    }
    // Every member in ordinal order, ending with Last.
    constexpr bool Complete(E Last) const
    {
        // A dropped or swapped row shows up at the first position where ordinal and index differ.
        // If fewer rows than N are written, the rest are value-initialised with ordinal 0 and fail
        // here as well.
        for (std::size_t i = 0; i < N; ++i)
            if (std::size_t(Entries[i].first) != i)
                return false;
        // Catches a table that is in order but stops early. When a member is appended to an
        // enumeration, the Count and Last given in its table declaration have to move along with
        // it.
        return Entries[N - 1].first == Last;
    }
    // The first member from ordinal First on whose keyword equals Text exactly; ordinal 0 when none.
    E OfName(QStringView Text, std::size_t First = 0) const
    {
        // A plain scan from the front, so of two rows with equal keywords the lower ordinal wins.
        // First lets a caller leave out leading rows, as the element lookup does with the empty
        // keyword of etNone.
        for (std::size_t i = First; i < N; ++i)
            if (Text == QLatin1StringView(Entries[i].second))
                return Entries[i].first;
        // Not found is reported as ordinal 0, which is a valid member: the "none" member in the
        // tables that have one, but staCenter for TSVGTextAlign.
        return E(0);
    }
};

// The rows are variadic because the commas inside their braces separate macro arguments. The three
// opening braces are for the table, its std::array and the array inside that. Last is passed
// without its type, since the macro adds Type:: itself.
#define XS_SVG_NAME_TABLE(Name, Type, Count, Last, ...)                                                     \
    inline constexpr TSVGNameTable<Type, Count> Name{{{__VA_ARGS__}}};                                      \
    static_assert(Name.Complete(Type::Last), #Name " lists every member of " #Type " in order")

// The tables are written with their members unqualified; the using-enum declarations stay
// inside this namespace.
namespace SVGNameTables {
using enum TSVGElementType;
// The keyword often can't be derived from the member: etDoc is "svg", etGroup "g", etRectangle
// "rect", etGradientStop "stop", etALink "a" and etAnimateSet "set". Case counts as well, as in
// "clipPath" and "linearGradient".
XS_SVG_NAME_TABLE(SVGElementTypeNames, TSVGElementType, 73, etForeignObject,
    {etNone, ""}, {etDoc, "svg"}, {etGroup, "g"}, {etImage, "image"}, {etDefs, "defs"}, {etUse, "use"},
    {etCircle, "circle"}, {etEllipse, "ellipse"}, {etRectangle, "rect"}, {etLine, "line"},
    {etPolyline, "polyline"}, {etPolygon, "polygon"}, {etPath, "path"}, {etText, "text"}, {etSwitch, "switch"},
    {etDesc, "desc"}, {etTitle, "title"}, {etStyle, "style"}, {etTSpan, "tspan"}, {etTextPath, "textPath"},
    {etTRef, "tref"}, {etClipPath, "clipPath"}, {etLinearGradient, "linearGradient"},
    {etRadialGradient, "radialGradient"}, {etGradientStop, "stop"}, {etMarker, "marker"},
    {etMetadata, "metadata"}, {etScript, "script"}, {etComment, "comment"}, {etSymbol, "symbol"},
    {etPattern, "pattern"}, {etALink, "a"}, {etView, "view"}, {etFont, "font"}, {etGlyph, "glyph"},
    {etMissingGlyph, "missing-glyph"}, {etHKern, "hkern"}, {etVKern, "vkern"}, {etFontFace, "font-face"},
    {etFontFaceSrc, "font-face-src"}, {etFontFaceURI, "font-face-uri"}, {etFontFaceFormat, "font-face-format"},
    {etFontFaceName, "font-face-name"}, {etAltGlyph, "altGlyph"}, {etAltGlyphDef, "altGlyphDef"},
    {etAltGlyphItem, "altGlyphItem"}, {etGlyphRef, "glyphRef"}, {etAnimate, "animate"}, {etAnimateSet, "set"},
    {etAnimateMotion, "animateMotion"}, {etAnimateColor, "animateColor"},
    {etAnimateTransform, "animateTransform"}, {etFilter, "filter"}, {etFEDistantLight, "feDistantLight"},
    {etFEPointLight, "fePointLight"}, {etFESpotLight, "feSpotLight"}, {etFEBlend, "feBlend"},
    {etFEColorMatrix, "feColorMatrix"}, {etFEComponentTransfer, "feComponentTransfer"},
    {etFEComposite, "feComposite"}, {etFEConvolveMatrix, "feConvolveMatrix"},
    {etFEDiffuseLighting, "feDiffuseLighting"}, {etFEDisplacementMap, "feDisplacementMap"},
    {etFEFlood, "feFlood"}, {etFEGaussianBlur, "feGaussianBlur"}, {etFEImage, "feImage"},
    {etFEMerge, "feMerge"}, {etFEMorphology, "feMorphology"}, {etFEOffset, "feOffset"},
    {etFESpecularLighting, "feSpecularLighting"}, {etFETile, "feTile"}, {etFETurbulence, "feTurbulence"},
    {etForeignObject, "foreignObject"});

// The members are qualified because no using-enum for TSVGAlign stands in this namespace. In a
// keyword the x part comes first: "xMidYMax" centres horizontally and aligns to the bottom.
XS_SVG_NAME_TABLE(SVGAlignNames, TSVGAlign, 10, saXMaxYMax, {TSVGAlign::saNone, "none"},
    {TSVGAlign::saXMinYMin, "xMinYMin"}, {TSVGAlign::saXMidYMin, "xMidYMin"}, {TSVGAlign::saXMaxYMin, "xMaxYMin"},
    {TSVGAlign::saXMinYMid, "xMinYMid"}, {TSVGAlign::saXMidYMid, "xMidYMid"}, {TSVGAlign::saXMaxYMid, "xMaxYMid"},
    {TSVGAlign::saXMinYMax, "xMinYMax"}, {TSVGAlign::saXMidYMax, "xMidYMax"},
    {TSVGAlign::saXMaxYMax, "xMaxYMax"});

using enum TSVGAlignmentBaseline;
// From here on using-enum declarations pile up in one namespace, so two enumerations opened this
// way must not share a member name. The distinct prefixes (ab, bs, db and so on) keep them apart.
XS_SVG_NAME_TABLE(SVGAlignmentBaselines, TSVGAlignmentBaseline, 13, abMathematical, {abNone, ""},
    {abAuto, "auto"}, {abBaseline, "baseline"}, {abBeforeEdge, "before-edge"},
    {abTextBeforeEdge, "text-before-edge"}, {abMiddle, "middle"}, {abCentral, "central"},
    {abAfterEdge, "after-edge"}, {abTextAfterEdge, "text-after-edge"}, {abIdeographic, "ideographic"},
    {abAlphabetic, "alphabetic"}, {abHanging, "hanging"}, {abMathematical, "mathematical"});

using enum TSVGBaselineShift;
// The members for the shifted positions are longer than their keywords: bsSubscript is "sub" and
// bsSuperscript is "super".
XS_SVG_NAME_TABLE(SVGBaselineShifts, TSVGBaselineShift, 6, bsLength, {bsNone, ""}, {bsBaseline, "baseline"},
    {bsSubscript, "sub"}, {bsSuperscript, "super"}, {bsPercentage, "percentage"}, {bsLength, "length"});

using enum TSVGDominantBaseline;
// "auto", "middle", "central" and others also occur in SVGAlignmentBaselines, so a keyword alone
// doesn't say which table it belongs to; the property being read does.
XS_SVG_NAME_TABLE(SVGDominantBaselines, TSVGDominantBaseline, 13, dbTextBeforeEdge, {dbNone, ""},
    {dbAuto, "auto"}, {dbUseScript, "use-script"}, {dbNoChange, "no-change"}, {dbResetSize, "reset-size"},
    {dbIdeographic, "ideographic"}, {dbAlphabetic, "alphabetic"}, {dbHanging, "hanging"},
    {dbMathematical, "mathematical"}, {dbCentral, "central"}, {dbMiddle, "middle"},
    {dbTextAfterEdge, "text-after-edge"}, {dbTextBeforeEdge, "text-before-edge"});

using enum TSVGTextPathMethod;
XS_SVG_NAME_TABLE(SVGTextPathMethods, TSVGTextPathMethod, 3, tpmStretch, {tpmNone, ""}, {tpmAlign, "align"},
    {tpmStretch, "stretch"});
using enum TSVGTextPathSpacing;
XS_SVG_NAME_TABLE(SVGTextPathSpacings, TSVGTextPathSpacing, 3, tpsAuto, {tpsNone, ""}, {tpsExact, "exact"},
    {tpsAuto, "auto"});
using enum TSVGColorInterpolation;
// Mixed case is part of the keyword: "sRGB" gives sciSRGB, while "srgb" gives sciNone.
XS_SVG_NAME_TABLE(SVGColorInterpolationNames, TSVGColorInterpolation, 4, sciLinearRGB, {sciNone, ""},
    {sciAuto, "auto"}, {sciSRGB, "sRGB"}, {sciLinearRGB, "linearRGB"});
using enum TSVGColorRendering;
XS_SVG_NAME_TABLE(SVGColorRenderingNames, TSVGColorRendering, 4, clrnOptimizeQuality, {clrnNone, ""},
    {clrnAuto, "auto"}, {clrnOptimizeSpeed, "optimizeSpeed"}, {clrnOptimizeQuality, "optimizeQuality"});
using enum TSVGShapeRendering;
XS_SVG_NAME_TABLE(SVGShapeRenderingNames, TSVGShapeRendering, 5, srnGeometricPrecision, {srnNone, ""},
    {srnAuto, "auto"}, {srnOptimizeSpeed, "optimizeSpeed"}, {srnCrispEdges, "crispEdges"},
    {srnGeometricPrecision, "geometricPrecision"});
using enum TSVGTextRendering;
XS_SVG_NAME_TABLE(SVGTextRenderingNames, TSVGTextRendering, 5, txrnGeometricPrecision, {txrnNone, ""},
    {txrnAuto, "auto"}, {txrnOptimizeSpeed, "optimizeSpeed"}, {txrnOptimizeLegibility, "optimizeLegibility"},
    {txrnGeometricPrecision, "geometricPrecision"});
using enum TSVGDirection;
XS_SVG_NAME_TABLE(SVGDirections, TSVGDirection, 3, dirRightToLeft, {dirNone, ""}, {dirLeftToRight, "ltr"},
    {dirRightToLeft, "rtl"});
using enum TSVGWritingMode;
// The keyword gives the inline direction first and the line progression second: "tb-rl" runs top
// to bottom with lines going right to left.
XS_SVG_NAME_TABLE(SVGWritingModes, TSVGWritingMode, 7, wmTopBottom, {wmNone, ""},
    {wmLeftRight_TopBottom, "lr-tb"}, {wmRightLeft_TopBottom, "rl-tb"}, {wmTopBottom_RightLeft, "tb-rl"},
    {wmLeftRight, "lr"}, {wmRightLeft, "rl"}, {wmTopBottom, "tb"});
using enum TSVGGlyphOrientationVertical;
// The unit belongs to the keyword: "90deg" matches ov90Deg, while a bare "90" gives ovNone.
XS_SVG_NAME_TABLE(SVGGlyphOrientationVerticals, TSVGGlyphOrientationVertical, 6, ov270Deg, {ovNone, ""},
    {ovAuto, "auto"}, {ov0Deg, "0deg"}, {ov90Deg, "90deg"}, {ov180Deg, "180deg"}, {ov270Deg, "270deg"});
using enum TSVGGlyphOrientationHorizontal;
XS_SVG_NAME_TABLE(SVGGlyphOrientationHorizontals, TSVGGlyphOrientationHorizontal, 5, oh270Deg, {ohNone, ""},
    {oh0Deg, "0deg"}, {oh90Deg, "90deg"}, {oh180Deg, "180deg"}, {oh270Deg, "270deg"});
using enum TSVGPointerEvents;
// Row 0 holds "none" instead of an empty text, so writing peNone produces a real value.
XS_SVG_NAME_TABLE(SVGPointerEvents, TSVGPointerEvents, 9, peAll, {peNone, "none"},
    {peVisiblePainted, "visiblePainted"}, {peVisibleFill, "visibleFill"}, {peVisibleStroke, "visibleStroke"},
    {peVisible, "visible"}, {pePainted, "painted"}, {peFill, "fill"}, {peStroke, "stroke"}, {peAll, "all"});
using enum TSVGFontWeight;
// Weights are compared as text, not as numbers: "700" gives fw700, while "0700" or "450" gives
// fwNone.
XS_SVG_NAME_TABLE(SVGFontWeights, TSVGFontWeight, 14, fw900, {fwNone, ""}, {fwNormal, "normal"},
    {fwBold, "bold"}, {fwBolder, "bolder"}, {fwLighter, "lighter"}, {fw100, "100"}, {fw200, "200"},
    {fw300, "300"}, {fw400, "400"}, {fw500, "500"}, {fw600, "600"}, {fw700, "700"}, {fw800, "800"},
    {fw900, "900"});
using enum TSVGFontVariant;
XS_SVG_NAME_TABLE(SVGFontVariants, TSVGFontVariant, 6, fvTitleCase, {fvNone, ""}, {fvNormal, "normal"},
    {fvSmallCaps, "small-caps"}, {fvUpperCase, "uppercase"}, {fvLowerCase, "lowercase"},
    {fvTitleCase, "titlecase"});
using enum TSVGFontStyle;
XS_SVG_NAME_TABLE(SVGFontStyles, TSVGFontStyle, 4, sfsOblique, {sfsNone, ""}, {sfsNormal, "normal"},
    {sfsItalic, "italic"}, {sfsOblique, "oblique"});
// Members are qualified here because TSVGTextAnchor isn't opened by a using-enum in this
// namespace.
XS_SVG_NAME_TABLE(SVGTextAnchors, TSVGTextAnchor, 4, taEnd, {TSVGTextAnchor::taNone, ""},
    {TSVGTextAnchor::taStart, "start"}, {TSVGTextAnchor::taMiddle, "middle"}, {TSVGTextAnchor::taEnd, "end"});
using enum TSVGTextAlign;
// Uses the same three words as SVGTextAnchors at other ordinals: "middle" is 0 here and 2 there,
// "end" is 2 here and 3 there. A cast between the two enumerations would therefore give the wrong
// member.
XS_SVG_NAME_TABLE(SVGTextAlignNames, TSVGTextAlign, 3, staTrailing, {staCenter, "middle"},
    {staLeading, "start"}, {staTrailing, "end"});
using enum TSVGTextDecoration;
// One row is one decoration. A list such as "underline overline" is not a keyword and gives
// tdNone, so it has to be split before the lookup.
XS_SVG_NAME_TABLE(SVGTextDecorations, TSVGTextDecoration, 5, tdBlink, {tdNone, ""}, {tdUnderline, "underline"},
    {tdOverline, "overline"}, {tdLineThrough, "line-through"}, {tdBlink, "blink"});
using enum TSVGCoordinateSystemUnit;
// "userSpaceOnUse" also appears in SVGMarkerUnitNames with a member of its own, which is why the
// prefixes csu and mu matter.
XS_SVG_NAME_TABLE(SVGCoordinateSystemUnits, TSVGCoordinateSystemUnit, 3, csuUserSpaceOnUse, {csuNone, ""},
    {csuObjectBoundingBox, "objectBoundingBox"}, {csuUserSpaceOnUse, "userSpaceOnUse"});
using enum TSVGGradientSpread;
XS_SVG_NAME_TABLE(SVGGradientSpreads, TSVGGradientSpread, 4, gsRepeat, {gsNone, ""}, {gsPad, "pad"},
    {gsReflect, "reflect"}, {gsRepeat, "repeat"});
using enum TSVGFillRule;
XS_SVG_NAME_TABLE(SVGFillRules, TSVGFillRule, 3, frEvenOdd, {frNone, ""}, {frNonZero, "nonzero"},
    {frEvenOdd, "evenodd"});
using enum TSVGVectorEffect;
XS_SVG_NAME_TABLE(SVGVectorEffects, TSVGVectorEffect, 2, veNonScalingStroke, {veNone, ""},
    {veNonScalingStroke, "non-scaling-stroke"});
using enum TSVGMarkerUnit;
XS_SVG_NAME_TABLE(SVGMarkerUnitNames, TSVGMarkerUnit, 3, muUserSpaceOnUse, {muNone, ""},
    {muStrokeWidth, "strokeWidth"}, {muUserSpaceOnUse, "userSpaceOnUse"});
using enum TSVGUnit;
// Holds the bare unit, so the number must be cut off first: "px" gives suPixels, while "12px"
// gives suNone.
XS_SVG_NAME_TABLE(SVGUnitStrings, TSVGUnit, 10, suPercent, {suNone, ""}, {suPixels, "px"}, {suPoints, "pt"},
    {suPicas, "pc"}, {suMillimeters, "mm"}, {suCentimeters, "cm"}, {suInches, "in"}, {suFontSize, "em"},
    {suFontXHeight, "ex"}, {suPercent, "%"});
using enum TSVGSelectorTokenType;
// sttNone and sttString are both empty, so looking up an empty text gives sttNone and sttString
// can't come out of a lookup. The descendant combinator is a single blank; trimming the token
// first would turn it into sttNone.
XS_SVG_NAME_TABLE(SVGSelectorTokenTypes, TSVGSelectorTokenType, 17, sttLanguage, {sttNone, ""},
    {sttString, ""}, {sttHasAttribute, "["}, {sttPrefixMatch, "^="}, {sttSuffixMatch, "$="},
    {sttSubstringMatch, "*="}, {sttExactMatch, "="}, {sttDashMatch, "|="}, {sttContainsWord, "~="},
    {sttIDHashChar, "#"}, {sttUniversalChar, "*"}, {sttColonChar, ":"}, {sttClassChar, "."},
    {sttHasDescendant, " "}, {sttHasChild, ">"}, {sttHasFollower, "+"}, {sttLanguage, "lang"});
using enum TSVGCursor;
// The rows must stay parallel to SVGCursorMapping. The compile-time check covers this table's
// order, not that of the mapping.
XS_SVG_NAME_TABLE(SVGCursorNames, TSVGCursor, 17, scrHelp, {scrNone, ""}, {scrAuto, "auto"},
    {scrCrosshair, "crosshair"}, {scrDefault, "default"}, {scrPointer, "pointer"}, {scrMove, "move"},
    {scrE_resize, "e-resize"}, {scrNE_resize, "ne-resize"}, {scrNW_resize, "nw-resize"},
    {scrN_resize, "n-resize"}, {scrSE_resize, "se-resize"}, {scrSW_resize, "sw-resize"},
    {scrS_resize, "s-resize"}, {scrW_resize, "w-resize"}, {scrText, "text"}, {scrWait, "wait"},
    {scrHelp, "help"});
using enum TSVGFontAbsSize;
// The last member is spelled FabXXLarge with a capital F, and the Last argument has to match that
// spelling.
XS_SVG_NAME_TABLE(SVGFontAbsSizes, TSVGFontAbsSize, 8, FabXXLarge, {fabNone, ""}, {fabXXSmall, "xx-small"},
    {fabXSmall, "x-small"}, {fabSmall, "small"}, {fabMedium, "medium"}, {fabLarge, "large"},
    {fabXLarge, "x-large"}, {FabXXLarge, "xx-large"});

} // namespace SVGNameTables
using SVGNameTables::SVGElementTypeNames;
using SVGNameTables::SVGAlignNames;
using SVGNameTables::SVGAlignmentBaselines;
using SVGNameTables::SVGBaselineShifts;
using SVGNameTables::SVGDominantBaselines;
using SVGNameTables::SVGTextPathMethods;
using SVGNameTables::SVGTextPathSpacings;
using SVGNameTables::SVGColorInterpolationNames;
using SVGNameTables::SVGColorRenderingNames;
using SVGNameTables::SVGShapeRenderingNames;
using SVGNameTables::SVGTextRenderingNames;
using SVGNameTables::SVGDirections;
using SVGNameTables::SVGWritingModes;
using SVGNameTables::SVGGlyphOrientationVerticals;
using SVGNameTables::SVGGlyphOrientationHorizontals;
using SVGNameTables::SVGPointerEvents;
using SVGNameTables::SVGFontWeights;
using SVGNameTables::SVGFontVariants;
using SVGNameTables::SVGFontStyles;
using SVGNameTables::SVGTextAnchors;
using SVGNameTables::SVGTextAlignNames;
using SVGNameTables::SVGTextDecorations;
using SVGNameTables::SVGCoordinateSystemUnits;
using SVGNameTables::SVGGradientSpreads;
using SVGNameTables::SVGFillRules;
using SVGNameTables::SVGVectorEffects;
using SVGNameTables::SVGMarkerUnitNames;
using SVGNameTables::SVGUnitStrings;
using SVGNameTables::SVGSelectorTokenTypes;
using SVGNameTables::SVGCursorNames;
using SVGNameTables::SVGFontAbsSizes;

// One presentation property: its CSS name, its initial value as text (what the writer compares
// against) and whether it is inherited by default.
struct TSVGStylePropertyInfo
{
    // Equals the row's position in the table; the lookups rely on it and go by index.
    TSVGStyleProperty Member;
    const char *Name;
    const char *Default;
    // Read by IsInheritableSVGStyleProperty and collected into one set by
    // SVGInheritableStyleProperties.
    bool Inheritable;
};

// Serves three uses: the name and default lookups by ordinal, the hash index behind
// SVGStylePropertyOfName, and the set of inheritable properties. Changing a row therefore changes
// reading and inheritance together.
inline constexpr std::array<TSVGStylePropertyInfo, 55> SVGStylePropertyTable{{
    {TSVGStyleProperty::ipNone, "", "", true},
    {TSVGStyleProperty::ipAlignmentBaseline, "alignment-baseline", "auto", false},
    {TSVGStyleProperty::ipBaselineShift, "baseline-shift", "baseline", false},
    {TSVGStyleProperty::ipClip, "clip", "auto", false},
    {TSVGStyleProperty::ipClipPath, "clip-path", "none", true},
    {TSVGStyleProperty::ipClipRule, "clip-rule", "nonzero", true},
    {TSVGStyleProperty::ipColor, "color", "", true},
    {TSVGStyleProperty::ipColorInterpolation, "color-interpolation", "sRGB", true},
    {TSVGStyleProperty::ipColorRendering, "color-rendering", "auto", true},
    {TSVGStyleProperty::ipCursor, "cursor", "auto", true},
    {TSVGStyleProperty::ipDirection, "direction", "ltr", true},
    {TSVGStyleProperty::ipDisplay, "display", "inline", false},
    {TSVGStyleProperty::ipDominantBaseline, "dominant-baseline", "auto", false},
    {TSVGStyleProperty::ipEnableBackground, "enable-background", "accumulate", false},
    {TSVGStyleProperty::ipFill, "fill", "black", true},
    {TSVGStyleProperty::ipFillOpacity, "fill-opacity", "1", true},
    {TSVGStyleProperty::ipFillRule, "fill-rule", "nonzero", true},
    {TSVGStyleProperty::ipFilter, "filter", "none", false},
    {TSVGStyleProperty::ipFloodColor, "flood-color", "black", false},
    {TSVGStyleProperty::ipFloodOpacity, "flood-opacity", "1", false},
    {TSVGStyleProperty::ipFont, "font", "???", true},
    {TSVGStyleProperty::ipFontFamily, "font-family", "???", true},
    {TSVGStyleProperty::ipFontSize, "font-size", "medium", true},
    {TSVGStyleProperty::ipFontStyle, "font-style", "normal", true},
    {TSVGStyleProperty::ipFontVariant, "font-variant", "normal", true},
    {TSVGStyleProperty::ipFontWeight, "font-weight", "normal", true},
    {TSVGStyleProperty::ipGlyphOrientationHorizontal, "glyph-orientation-horizontal", "0deg", true},
    {TSVGStyleProperty::ipGlyphOrientationVertical, "glyph-orientation-vertical", "auto", true},
    {TSVGStyleProperty::ipKerning, "kerning", "auto", true},
    {TSVGStyleProperty::ipLetterSpacing, "letter-spacing", "normal", true},
    {TSVGStyleProperty::ipMarker, "marker", "none", true},
    {TSVGStyleProperty::ipMarkerEnd, "marker-end", "none", true},
    {TSVGStyleProperty::ipMarkerMid, "marker-mid", "none", true},
    {TSVGStyleProperty::ipMarkerStart, "marker-start", "none", true},
    {TSVGStyleProperty::ipOpacity, "opacity", "1", false},
    {TSVGStyleProperty::ipOverflow, "overflow", "visible", false},
    {TSVGStyleProperty::ipPointerEvents, "pointer-events", "visiblePainted", true},
    {TSVGStyleProperty::ipShapeRendering, "shape-rendering", "auto", true},
    {TSVGStyleProperty::ipStopColor, "stop-color", "black", false},
    {TSVGStyleProperty::ipStopOpacity, "stop-opacity", "1", false},
    {TSVGStyleProperty::ipStroke, "stroke", "none", true},
    {TSVGStyleProperty::ipStrokeDasharray, "stroke-dasharray", "none", true},
    {TSVGStyleProperty::ipStrokeDashOffset, "stroke-dashoffset", "0", true},
    {TSVGStyleProperty::ipStrokeLinecap, "stroke-linecap", "butt", true},
    {TSVGStyleProperty::ipStrokeLineJoin, "stroke-linejoin", "miter", true},
    {TSVGStyleProperty::ipStrokeMiterLimit, "stroke-miterlimit", "4", true},
    {TSVGStyleProperty::ipStrokeOpacity, "stroke-opacity", "1", true},
    {TSVGStyleProperty::ipStrokeWidth, "stroke-width", "1", true},
    {TSVGStyleProperty::ipTextAnchor, "text-anchor", "start", true},
    {TSVGStyleProperty::ipTextDecoration, "text-decoration", "none", true},
    {TSVGStyleProperty::ipTextRendering, "text-rendering", "auto", true},
    {TSVGStyleProperty::ipVectorEffect, "vector-effect", "none", false},
    {TSVGStyleProperty::ipVisibility, "visibility", "visible", true},
    {TSVGStyleProperty::ipWordSpacing, "word-spacing", "normal", true},
    {TSVGStyleProperty::ipWritingMode, "writing-mode", "lr-tb", true},
}};
// Repeats the check of TSVGNameTable::Complete for this table, whose rows have four fields.
// Without it a misplaced row would give a property the name, default and inheritance of its
// neighbour.
constexpr bool SVGStylePropertyTableComplete()
{
    for (std::size_t i = 0; i < SVGStylePropertyTable.size(); ++i)
        if (std::size_t(SVGStylePropertyTable[i].Member) != i)
            return false;
    return SVGStylePropertyTable.back().Member == TSVGStyleProperty::ipWritingMode;
}
static_assert(SVGStylePropertyTableComplete(), "SVGStylePropertyTable lists the 55 style properties in order");

// The CSS name, the initial value and the inheritance of a property.
QLatin1StringView SVGStylePropertyName(TSVGStyleProperty P);
// The view points at a string literal and may be kept. It is empty for an ordinal past the table,
// and also for ipNone and ipColor, whose default text is empty.
QLatin1StringView DefaultSVGStylePropertyValue(TSVGStyleProperty P);
// True for ipNone, because its row is marked so; false for an ordinal past the table.
bool IsInheritableSVGStyleProperty(TSVGStyleProperty P);
// The inheritable properties (ipNone included).
const TSVGStyleProperties &SVGInheritableStyleProperties();
// The set whose member of ordinal n is bit n of Bits, and back.
TSVGStyleProperties SVGStylePropertiesFromBits(std::uint64_t Bits);
// Going to bits and back keeps the 55 properties unchanged. The set holding ipAlignmentBaseline
// (ordinal 1) and ipClip (ordinal 3) gives 2 + 8 = 10.
std::uint64_t SVGStylePropertiesToBits(const TSVGStyleProperties &Set);

// SVG 1.1 feature strings: "http://www.w3.org/TR/SVG11/feature#" and the fragment; "Unknown" for
// sfUnknown. Whether the engine reports a feature as supported.
QString SVGFeatureName(TSVGFeature Feature);
// False also for sfUnknown and for a value past the table, so the result can be used without
// checking the feature first.
bool SVGFeatureSupport(TSVGFeature Feature);

// The cursor table: the platform cursor each member stands for.
inline constexpr std::array<std::int16_t, 17> SVGCursorMapping{
    crNone, crDefault, crCross, crDefault, crHandPoint, crDrag, crSizeWE, crSizeNESW, crSizeNWSE, crSizeNS,
    crSizeNWSE, crSizeNESW, crSizeNS, crSizeWE, crIBeam, crHourGlass, crHelp};

// Point sizes of the absolute font-size keywords: 12 x 1.2 to the power of the step from medium.
inline constexpr std::array<float, 8> SVGFontSizes{12.0f, 6.944444f, 8.333333f, 10.0f, 12.0f, 14.4f, 17.28f,
                                                   20.736f};

// The SVG boolean keywords.
inline QLatin1StringView SVGVisibility(bool Visible)
{
    // These are values of the visibility property; "visible" is also its default in
    // SVGStylePropertyTable.
    return Visible ? QLatin1StringView("visible") : QLatin1StringView("hidden");
}
inline QLatin1StringView SVGEnableBackgrounds(bool New)
{
    // "accumulate" equals the default text of enable-background in SVGStylePropertyTable, so only
    // a true argument yields a value that differs from the default.
    return New ? QLatin1StringView("new") : QLatin1StringView("accumulate");
}

// The family a generic family keyword stands for on this machine (what fontconfig resolves
// "serif", "sans-serif", "cursive", "fantasy" and "monospace" to); empty for gffNone. Filled once,
// on the UI thread, the first time it is asked for.
QString SVGGenericFont(TSVGGenericFontFamily Family);

// ---- element-type sets ----

const TSVGElementTypes &SVGDescriptiveElements();
// The basic shapes together with etPath. Text, images and use elements are not in this set.
const TSVGElementTypes &SVGShapeElements();
// The document, groups, defs, use, symbol and links. etSwitch and etClipPath are not in this set.
const TSVGElementTypes &SVGStructuralElements();
// The two gradient elements themselves; their stops (etGradientStop) are not included.
const TSVGElementTypes &SVGGradientElements();
// etFont through etForeignObject.
const TSVGElementTypes &SVGUnsupportedElements();

// ---- lookups: exact, case-sensitive, whole keyword; ordinal 0 when unknown ----

TSVGElementType SVGElementTypeOfName(QStringView Name);
// Expects the full feature string with its prefix, as SVGFeatureName writes it. "Unknown" on its
// own lacks the prefix and so also comes back as sfUnknown.
TSVGFeature SVGFeatureOfName(QStringView Name);
// Goes through a hash index instead of a scan, unlike the wrappers below. ipNone is the ordinary
// answer for an attribute that is not a presentation property, such as "id".
TSVGStyleProperty SVGStylePropertyOfName(QStringView Name);
inline TSVGAlign SVGAlignOfName(QStringView N) { return SVGAlignNames.OfName(N); }
// Knows the words of its own table and no others: "use-script", which is valid for the dominant
// baseline, gives abNone here.
inline TSVGAlignmentBaseline SVGAlignmentBaselineOfName(QStringView N) { return SVGAlignmentBaselines.OfName(N); }
// Recognises words, not amounts: "sub" gives bsSubscript, while a value such as "50%" gives bsNone
// and has to be recognised as a percentage by other means.
inline TSVGBaselineShift SVGBaselineShiftOfName(QStringView N) { return SVGBaselineShifts.OfName(N); }
inline TSVGDominantBaseline SVGDominantBaselineOfName(QStringView N) { return SVGDominantBaselines.OfName(N); }
inline TSVGTextPathMethod SVGTextPathMethodOfName(QStringView N) { return SVGTextPathMethods.OfName(N); }
inline TSVGTextPathSpacing SVGTextPathSpacingOfName(QStringView N) { return SVGTextPathSpacings.OfName(N); }
inline TSVGColorInterpolation SVGColorInterpolationOfName(QStringView N)
{
    return SVGColorInterpolationNames.OfName(N);
}
inline TSVGColorRendering SVGColorRenderingOfName(QStringView N) { return SVGColorRenderingNames.OfName(N); }
inline TSVGShapeRendering SVGShapeRenderingOfName(QStringView N) { return SVGShapeRenderingNames.OfName(N); }
inline TSVGTextRendering SVGTextRenderingOfName(QStringView N) { return SVGTextRenderingNames.OfName(N); }
inline TSVGDirection SVGDirectionOfName(QStringView N) { return SVGDirections.OfName(N); }
inline TSVGWritingMode SVGWritingModeOfName(QStringView N) { return SVGWritingModes.OfName(N); }
// Takes one bare keyword. A list with fallbacks has to be split by the caller, since the whole
// text is compared.
inline TSVGCursor SVGCursorOfName(QStringView N) { return SVGCursorNames.OfName(N); }
inline TSVGPointerEvents SVGPointerEventsOfName(QStringView N) { return SVGPointerEvents.OfName(N); }
// "evenodd" is written without a hyphen; "even-odd" gives frNone, the same as an absent value.
inline TSVGFillRule SVGFillRuleOfName(QStringView N) { return SVGFillRules.OfName(N); }
inline TSVGVectorEffect SVGVectorEffectOfName(QStringView N) { return SVGVectorEffects.OfName(N); }
inline TSVGMarkerUnit SVGMarkerUnitOfName(QStringView N) { return SVGMarkerUnitNames.OfName(N); }
inline TSVGCoordinateSystemUnit SVGCoordinateSystemUnitOfName(QStringView N)
{
    return SVGCoordinateSystemUnits.OfName(N);
}
inline TSVGGradientSpread SVGGradientSpreadOfName(QStringView N) { return SVGGradientSpreads.OfName(N); }
// The result can index SVGFontSizes: "large" leads to 14.4. Check for fabNone first, because slot
// 0 holds 12 and would pass an unknown word off as medium. A relative word such as "larger" gives
// fabNone.
inline TSVGFontAbsSize SVGFontAbsSizeOfName(QStringView N) { return SVGFontAbsSizes.OfName(N); }
// Returns the member as written and doesn't resolve it: "bolder" stays fwBolder, since its weight
// depends on the parent element.
inline TSVGFontWeight SVGFontWeightOfName(QStringView N) { return SVGFontWeights.OfName(N); }
inline TSVGFontStyle SVGFontStyleOfName(QStringView N) { return SVGFontStyles.OfName(N); }
inline TSVGFontVariant SVGFontVariantOfName(QStringView N) { return SVGFontVariants.OfName(N); }
inline TSVGTextAnchor SVGTextAnchorOfName(QStringView N) { return SVGTextAnchors.OfName(N); }
inline TSVGTextDecoration SVGTextDecorationOfName(QStringView N) { return SVGTextDecorations.OfName(N); }
// Needs the operator as a whole token: "^=" gives sttPrefixMatch, while "^" alone gives sttNone.
inline TSVGSelectorTokenType SVGSelectorTokenTypeOfName(QStringView N) { return SVGSelectorTokenTypes.OfName(N); }

// The first member (scrNone included) whose platform cursor is Cursor; scrNone when none is.
TSVGCursor SVGCursorOfPlatformCursor(int Cursor);
// The first member (fabNone included) whose size equals Size exactly; fabNone when none does.
TSVGFontAbsSize SVGFontAbsSizeOfPointSize(float Size);
// The platform's text alignment of the same ordinal.
TTextAlign TextAlignFromOrd(TSVGTextAlign Align);
// Matches by meaning, not by ordinal, as the two enumerations are ordered differently: Center
// becomes taMiddle, Leading taStart and Trailing taEnd. Another value gives taNone.
TSVGTextAnchor TextAnchorOfTextAlign(TTextAlign Align);
