// Feeds arbitrary text to every SVG value reader: numbers, lengths and their lists, points, view
// boxes, angles, colours, references, transforms, data URIs, split lines and the presentation
// property parsers. Readers never raise for a malformed value; transforms raise ESVGException or
// EConvertError only. Nothing may crash, hang or read out of bounds.
#include "Bitmap.h"
#include "SVGColors.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGTransforms.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include "Strings.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Aborting makes the fuzzer keep the input as a crash, and noreturn lets a caller go on without
// handling the failed case. The text is printed as a C string, so a NUL inside it cuts the message
// short.
[[noreturn]] void Fail(const char *What, const QString &Text)
{
    std::fprintf(stderr, "%s: %s\n", What, qPrintable(Text));
    std::abort();
}

// Most results are dropped, because returning at all is the test. There is no try block, so an
// exception from a reader leaves the fuzzer's entry point and ends the run as a crash.
void Numbers(const QString &Text)
{
    bool inherited = false, flag = false;
    TSVGUnit unit = TSVGUnit::suNone;
    (void)ParseNumber(Text, 1, inherited);
    (void)ParseFloatList(Text, {1, 2});
    (void)ParseLengthValue(Text, 1, unit);
    (void)ParseUnitValue(Text, 1, inherited, unit);
    (void)ParseRangedLengthValue(Text, 1, unit, SVGUnitFactors, 0, 100);
    (void)ParseRectLengths(Text);
    (void)ParseOrientAngle(Text, 0, flag);
    (void)ParsePointList(Text);
    std::vector<bool> percents;
    TSVGUnits units;
    const std::vector<float> dashes = ParseDashArray(Text, percents, units, SVGUnitFactors, 0, 1);
    // The flags and units must pair up one to one, while the dash list may be longer: 3 flags, 3
    // units and 6 dashes pass, but 3 units with 2 dashes fail.
    if (percents.size() != units.size() || dashes.size() < units.size())
        Fail("dash array lists disagree", Text);
    // The length, list and view box are written out after parsing whatever the text was, so the
    // formatters also meet the state a malformed value leaves behind.
    TSVGLength length;
    ParseRangedLengthInherit(Text, &length, inherited, 0, 1);
    (void)length.ToString(QStringLiteral("0.###"), 0, 100);
    TSVGLengths lengths;
    ParseLengthList(Text, lengths, nullptr, 0, 1);
    (void)FormatSVGLengths(lengths, QStringLiteral("0.###"), QStringLiteral(" "));
    TSVGViewBox box;
    ParseViewBox(Text, &box);
    (void)box.ToString(QStringLiteral("0.###"), 0, 100);
}

// The colour goes straight from the parser to the formatter, so whatever the parser returns for
// bad text must be formattable too.
void Colours(const QString &Text)
{
    bool none = false, inherited = false;
    (void)FormatColor(ParseColor(Text, 0xFF000000, none, inherited, 0xFFFF0000));
    (void)ParseURIInherit(Text, QStringLiteral("a"), inherited);
    (void)ParsePaintURIInherit(Text, QStringLiteral("a"), inherited);
}

void Transforms(const QString &Text)
{
    // Only these two exception types count as a refusal; any other escapes and ends the run.
    try {
        const TMatrix m = ParseTransform(Text);
        // What is written reads back.
        (void)ParseTransform(FormatTransform(m));
    } catch (const ESVGException &) {
    } catch (const EConvertError &) {
    }
}

void Utilities(const QString &Text)
{
    (void)NormalizeSpaces(Text);
    TStringList lines;
    lines.SetText(Text);
    // Taken before the split, which edits the list in place. Joining without a separator makes the
    // comparison blind to where lines break: "abcd" and "ab", "cd" both give "abcd", while a lost,
    // added or moved character shows.
    const QString before = lines.ToStringList().join(QString());
    try {
        // Unlike in Transforms, an ESVGException is a failure here, since any text must be
        // splittable.
        SVGSplitLines(&lines, 40);
    } catch (const ESVGException &) {
        Fail("split lines did not rebuild a line", Text);
    }
    if (lines.ToStringList().join(QString()) != before)
        Fail("split lines changed the text", Text);
    TBitmap bitmap;
    try {
        LoadDataURIImage(Text, &bitmap);
    } catch (const EConvertError &) {
    }
}

void Properties(const QString &Text)
{
    // These out-parameters are shared by the calls below and never checked, so no call may depend
    // on what an earlier one left in them.
    bool inherited = false;
    TSVGUnit unit = TSVGUnit::suNone;
    TRectF rect;
    (void)ParseFontWeight(Text, TSVGFontWeight::fwNormal, inherited);
    (void)ParseGlyphOrientationHorizontal(Text, TSVGGlyphOrientationHorizontal::oh0Deg, inherited);
    (void)ParseGlyphOrientationVertical(Text, TSVGGlyphOrientationVertical::ovAuto, inherited);
    (void)ParseTextAnchor(Text, TSVGTextAlign::staLeading, inherited);
    (void)ParseEnableBackground(Text, false, rect, inherited);
    (void)ParseLineCap(Text, TStrokeCap::Flat, inherited);
    (void)ParseMiterLimit(Text, 4, inherited);
    (void)ParseStrokeWidth(Text, 1, inherited, unit, SVGUnitFactors, 0, 1);
    (void)ParseCursor(Text, 0, inherited);
    (void)ParseFontSize(Text, 12, 10, inherited);
    (void)ParseClipRect(Text, rect, inherited);
    (void)ParseFontStyle(Text, TFontStyles(), inherited);

    TSVGPen pen;
    TSVGStyleProperties inherits;
    // The same text serves as both stroke dash arguments, then as the custom dash array, before
    // the pen's dashes are read back.
    ParseStrokeDash(Text, Text, &pen, inherits);
    pen.SetCustomDashArray(Text);
    (void)pen.GetDashArray();
    TSVGFont font;
    // Families and decoration go into one font, so the family list is written out after both
    // parsers have touched it.
    ParseFontFamily(Text, font.Families(), inherited);
    ParseTextDecoration(Text, &font, inherited);
    (void)font.FamiliesToString();
    TSVGStylePropertyAutoLength spacing(TSVGStyleProperty::ipLetterSpacing);
    ParseSpacing(Text, &spacing);
    TSVGBaselineShiftLength shift;
    ParseBaselineShift(Text, &shift);
    TSVGPreserveAspectRatio ratio;
    ParsePreserveAspectRatio(Text, &ratio);
    (void)ratio.ToString(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Malformed UTF-8 becomes replacement characters rather than an error, so every input, even an
    // empty one, reaches all five groups. Each group builds its own objects, so nothing carries
    // over between groups or inputs.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Numbers(text);
    Colours(text);
    Transforms(text);
    Utilities(text);
    Properties(text);
    return 0;
}
