// SVG lengths, view boxes, aspect ratios and the text, image and size helpers.
#include "Bitmap.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "SVGNumbers.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include "Strings.h"
#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// A provider of unit factors whose DPI can change, and a counter of changes.
struct Provider
{
    float DPI = 96;
    int Changes = 0;
    // Both handlers capture this, so the provider must stay where it is for as long as the length
    // may call them.
    void Attach(TSVGLength &L)
    {
        // The DPI is read on each request, so a later change of the field takes effect without
        // attaching again.
        L.OnUnitFactors = [this](QObject *, TSVGUnitFactors &F) { F = SVGUnitFactorsForDPI(DPI); };
        L.OnChange = [this](TSVGLength *) { ++Changes; };
    }
};

} // namespace

TEST(SvgLength, PixelsFollowTheProviderAndPercentagesTheRange)
{
    TSVGLength l;
    Provider p;
    p.Attach(l);
    // Two inches are 2 x 96 = 192 pixels, and 2 x 144 = 288 once the provider's DPI has changed.
    // The length must ask for its factors anew and not keep the first result.
    ParseLength(QStringLiteral("2in"), &l);
    EXPECT_EQ(l.Pixels(), 192);
    p.DPI = 144;
    EXPECT_EQ(l.Pixels(), 288);

    TSVGLength half;
    ParseRangedLength(QStringLiteral("50%"), &half, 0, 1);
    EXPECT_FLOAT_EQ(half.Value(), 0.5f);
    // The percentage is held as the fraction 0.5 and mapped to the range on reading: 0.5 of 0 to
    // 400 is 200. When the handler clears DoRange, the bare fraction comes back, whatever limits
    // it has set.
    half.OnRange = [](TSVGLength *, float &Min, float &Max, bool &) { Min = 0, Max = 400; };
    EXPECT_FLOAT_EQ(half.Value(), 200);
    half.OnRange = [](TSVGLength *, float &Min, float &Max, bool &DoRange) { Min = 0, Max = 400, DoRange = false; };
    EXPECT_FLOAT_EQ(half.Value(), 0.5f);

    // A pixel value written to a percentage makes it absolute.
    half.SetValue(30);
    EXPECT_FALSE(half.IsPercent());
    EXPECT_EQ(half.aUnit(), TSVGUnit::suPixels);
    EXPECT_EQ(half.Value(), 30);
}

TEST(SvgLength, WritingPixelsAndUnits)
{
    TSVGLength l(1, false, TSVGUnit::suInches);
    Provider p;
    p.Attach(l);
    // One inch is already 96 pixels, so this write changes nothing and must not notify. The next
    // one, 100 pixels, stores 100 / 96 inches and counts as the first change.
    l.SetPixels(96);
    EXPECT_EQ(l.Raw(), 1);
    EXPECT_EQ(p.Changes, 0);
    l.SetPixels(100);
    EXPECT_FLOAT_EQ(l.Raw(), 100.0f / 96);
    EXPECT_EQ(p.Changes, 1);

    TSVGLength mm(10, false, TSVGUnit::suMillimeters);
    // With no provider attached the length falls back on its built-in factors, 3.78 pixels to a
    // millimetre and 37.8 to a centimetre, as used below.
    mm.SetPixels(10);
    EXPECT_FLOAT_EQ(mm.Raw(), 10 / 3.78f);

    TSVGLength in(1, false, TSVGUnit::suInches);
    // Changing the unit keeps the size and converts the number: 96 pixels / 37.8 gives about 2.54
    // centimetres, still 96 pixels.
    in.SetaUnit(TSVGUnit::suCentimeters);
    EXPECT_NEAR(in.Raw(), 96 / 37.8, 1e-5);
    EXPECT_FLOAT_EQ(in.Pixels(), 96);
    // The percent unit and the percent flag go together: choosing the unit sets the flag.
    in.SetaUnit(TSVGUnit::suPercent);
    EXPECT_TRUE(in.IsPercent());

    struct Case
    {
        float Raw;
        bool Percent;
        TSVGUnit Unit;
        const char *Text;
    } cases[] = {
        {0.5f, true, TSVGUnit::suPercent, "50%"},
        {12, false, TSVGUnit::suPixels, "12"},
        {3, false, TSVGUnit::suMillimeters, "3mm"},
        {1.5f, false, TSVGUnit::suFontSize, "1.5em"},
    };
    // The range 0 to 100 is passed for the percentage case, whose raw number is a fraction: 0.5 is
    // written as 50%. Pixels are written without a suffix.
    for (const Case &c : cases)
        EXPECT_EQ(TSVGLength(c.Raw, c.Percent, c.Unit).ToString(QStringLiteral("0.###"), 0, 100),
                  QString::fromLatin1(c.Text));
}

TEST(SvgLength, AssignCloneAndClear)
{
    TSVGLength a(4, true, TSVGUnit::suPercent), b;
    Provider p;
    p.Attach(b);
    b.Assign(&a);
    // Assigning the same values again still notifies, so the count is two. SetPixels, by contrast,
    // is silent when nothing changes.
    b.Assign(&a);
    EXPECT_EQ(p.Changes, 2);
    EXPECT_TRUE(b.DefaultIsPercent());
    // Leaves the percent default that came with the assignment in place. Clear then goes back to
    // that default, not to a plain number: raw 0, percent, no unit.
    b.SetParsed(3, TSVGUnit::suMillimeters);
    b.Clear();
    EXPECT_EQ(b.Raw(), 0);
    EXPECT_TRUE(b.IsPercent());
    EXPECT_EQ(b.aUnit(), TSVGUnit::suNone);

    // A clone takes the values but not the handlers, so a change of the copy is never reported to
    // the owner of the original.
    std::unique_ptr<TSVGLength> c = b.Clone();
    EXPECT_FALSE(c->OnChange);
    EXPECT_FALSE(c->OnUnitFactors);

    TSVGStylePropertyAutoLength kerning(TSVGStyleProperty::ipKerning);
    kerning.SetAutomatic(false);
    // Cloning through the base type must keep the derived class together with its style property
    // and automatic flag; a plain length here would lose both.
    std::unique_ptr<TSVGLength> k = kerning.Clone();
    auto *kc = qobject_cast<TSVGStylePropertyAutoLength *>(k.get());
    ASSERT_TRUE(kc);
    EXPECT_EQ(kc->StyleProperty(), TSVGStyleProperty::ipKerning);
    EXPECT_FALSE(kc->Automatic());

    QObject other;
    TStringList notALength;
    // A source that is not a length is refused with an exception and not ignored.
    EXPECT_THROW(b.Assign(&notALength), EConvertError);

    TSVGLengths list;
    list.Add(std::make_unique<TSVGLength>(1, false, TSVGUnit::suNone));
    list.Add(kerning.Clone());
    TSVGLengths dest;
    dest.Add(std::make_unique<TSVGLength>());
    // Cloning into a list replaces what it held: one entry before, two from the source, two
    // afterwards and not three. Each entry keeps its own class.
    list.Clone(&dest);
    ASSERT_EQ(dest.Count(), 2);
    EXPECT_TRUE(qobject_cast<TSVGStylePropertyAutoLength *>(dest[1]));
    EXPECT_EQ(TSVGLengths().Clone()->Count(), 0);
}

TEST(SvgLength, StylePropertyLengthsFollowTheirParent)
{
    TSVGStylePropertyLength parent(TSVGStyleProperty::ipLetterSpacing);
    parent.SetPixels(4);
    TSVGStylePropertyLength child(TSVGStyleProperty::ipLetterSpacing);
    // The parent is looked up through this handler; the child holds no pointer of its own to it.
    child.OnGetParent = [&](TSVGStylePropertyLength *, TSVGStylePropertyLength *&P) { P = &parent; };
    child.SetParentValue(true);
    child.SetPixels(9);
    child.SetParentValue(true);
    // The child was given 9 of its own in between, but while it inherits, Value answers with the
    // parent's 4.
    EXPECT_EQ(child.Value(), 4);

    // Its own number equal to the parent's: setting that value keeps it inherited.
    child.SetPixels(4);
    child.SetParentValue(true);
    child.SetValue(4);
    EXPECT_TRUE(child.ParentValue());
    // Now the child's own number is 0, so writing 4 differs from it and ends the inheritance,
    // although the parent's value is 4 too. The test for a change is made against the child's own
    // number and not against the inherited one.
    child.SetPixels(0);
    child.SetParentValue(true);
    child.SetValue(4);
    EXPECT_FALSE(child.ParentValue());
    EXPECT_EQ(child.Value(), 4);
    child.SetParentValue(true);
    child.SetValue(5);
    EXPECT_FALSE(child.ParentValue());
    EXPECT_EQ(child.Value(), 5);

    // The inherit flag kept by the owner.
    bool flag = true;
    // With these handlers attached the flag lives with the owner: ParentValue reads it there, and
    // a write of a new value clears it there through OnSetInherited.
    child.OnGetInherited = [&](TSVGStylePropertyLength *, bool &I) { I = flag; };
    child.OnSetInherited = [&](TSVGStylePropertyLength *, bool I) { flag = I; };
    EXPECT_TRUE(child.ParentValue());
    child.SetValue(6);
    EXPECT_FALSE(flag);

    TSVGStylePropertyAutoLength autoParent(TSVGStyleProperty::ipKerning), autoChild(TSVGStyleProperty::ipKerning);
    autoParent.SetAutomatic(false);
    autoChild.OnGetParent = [&](TSVGStylePropertyLength *, TSVGStylePropertyLength *&P) { P = &autoParent; };
    autoChild.SetParentValue(true);
    // The automatic flag is inherited like the value: the parent's is false, so the child answers
    // false. Writing true to the child ends the inheritance.
    EXPECT_FALSE(autoChild.Automatic());
    autoChild.SetAutomatic(true);
    EXPECT_FALSE(autoChild.ParentValue());
    EXPECT_TRUE(autoChild.Automatic());

    TSVGBaselineShiftLength shift;
    // The parent handed over here is a kerning length and not a baseline shift, so it has no shift
    // to inherit and asking for one throws.
    shift.OnGetParent = [&](TSVGStylePropertyLength *, TSVGStylePropertyLength *&P) { P = &autoParent; };
    shift.SetParentValue(true);
    EXPECT_THROW(shift.Shift(), EConvertError);
}

TEST(SvgViewBox, NotificationsAndEdges)
{
    TSVGViewBox box;
    int changes = 0;
    box.OnChange = [&](TSVGViewBox *) { ++changes; };
    EXPECT_FALSE(box.Specified());
    // A write to a single side is enough to make the whole box count as specified, and it reaches
    // the box's own OnChange.
    box.Width()->SetValue(5);
    EXPECT_TRUE(box.Specified());
    EXPECT_EQ(changes, 1);

    // All four values change but the box notifies once. The corners (10, 20) and (110, 70) give a
    // width of 100 and a height of 50.
    box.SetRect(QRectF(QPointF(10, 20), QPointF(110, 70)));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box.Width()->Value(), 100);
    EXPECT_EQ(box.Height()->Value(), 50);
    EXPECT_EQ(box.Right(), 110);
    box.SetRight(5);
    EXPECT_EQ(box.Width()->Value(), 5);
    EXPECT_EQ(box.ToString(QStringLiteral("0.###"), 0, 100), QStringLiteral("10 20 5 50"));

    box.Clear();
    // SetRight was the third change and Clear is the fourth. Clear also takes back the specified
    // state, which a box of zeros alone would not show.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(box.Specified());
    EXPECT_EQ(box.Rect(), QRectF());

    TSVGViewBox empty;
    // Assign marks the target as specified even when the source is not, so an assigned empty box
    // differs from a cleared one. It notifies as well.
    box.Assign(&empty);
    EXPECT_TRUE(box.Specified());
    EXPECT_EQ(changes, 5);
}

TEST(SvgViewBox, AspectRatioText)
{
    TSVGPreserveAspectRatio r(TSVGAlign::saXMidYMid, false, false);
    int changes = 0;
    r.OnChange = [&](TSVGPreserveAspectRatio *) { ++changes; };
    EXPECT_EQ(r.ToString(false), QStringLiteral("xMidYMid meet"));
    // The argument asks for the short form, which leaves out the default word meet; defer and
    // slice are written in it when set.
    EXPECT_EQ(r.ToString(true), QStringLiteral("xMidYMid"));
    r.SetAlign(TSVGAlign::saXMinYMax);
    r.SetDefer(true);
    r.SetSlice(true);
    EXPECT_EQ(r.ToString(true), QStringLiteral("defer xMinYMax slice"));
    EXPECT_EQ(changes, 3);
    r.Clear();
    // The second Clear has nothing left to change but notifies all the same: three setters and two
    // clears make five.
    r.Clear();
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(r.ToString(false), QStringLiteral("xMidYMid meet"));
}

TEST(SvgUtils, WrapSizes)
{
    struct Case
    {
        float BW, BH, CW, CH;
        TSVGImageWrapMode Mode;
        float Scale;
        QSizeF Expected;
    } cases[] = {
        {100, 50, 200, 200, TSVGImageWrapMode::iwFit, 1, {50, 50}},
        {100, 50, 200, 200, TSVGImageWrapMode::iwStretch, 1, {100, 50}},
        {100, 50, 200, 200, TSVGImageWrapMode::iwOriginal, 2, {400, 400}},
        {100, 50, 0, 10, TSVGImageWrapMode::iwCenter, 1, {100, 50}},
        {100, 50, 10000, 5000, TSVGImageWrapMode::iwOriginal, 1, {8096, 4048}},
        {100, 50, 5000, 10000, TSVGImageWrapMode::iwTile, 1, {4048, 8096}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcWrapSize(c.BW, c.BH, c.CW, c.CH, c.Mode, c.Scale), c.Expected) << int(c.Mode);
}

TEST(SvgUtils, TextHelpers)
{
    // Runs of spaces shrink to one, at the ends as well, where one space is kept. Line breaks are
    // dropped and tabs stay.
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("  a   b  ")), QStringLiteral(" a b "));
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("\na b\n")), QStringLiteral("a b"));
    EXPECT_EQ(NormalizeSpaces(QStringLiteral("a\tb")), QStringLiteral("a\tb"));
    EXPECT_EQ(NormalizeSpaces(QString()), QString());

    TStringList list;
    list.Add(QStringLiteral("kept"));
    // Pieces are added after what the list already holds, and the empty ones between adjoining
    // separators are dropped. Text made only of separators empties the list, as the next call
    // shows.
    SplitToStrings(&list, QStringLiteral(" a, b  c,,"), QStringLiteral(", "));
    EXPECT_EQ(list.ToStringList(), (QStringList{"kept", "a", "b", "c"}));
    SplitToStrings(&list, QStringLiteral("  "), QStringLiteral(", "));
    EXPECT_EQ(list.Count(), 0);

    // Positions count from 1 and 0 means not found. The match at 11 lies inside the quoted id and
    // is skipped, so the attribute at 14 is the answer.
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral(" d"), QStringLiteral("<path id=\" d\" d=\"M\"/>"), 1), 14);
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral(" d"), QStringLiteral("<path id=\"x\"/>"), 1), 0);
    EXPECT_EQ(PosOutsideQuotes(QString(), QStringLiteral("abc"), 1), 0);
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral("c"), QStringLiteral("abc"), 3), 0);
}

TEST(SvgUtils, SplitLinesCutsOnlyPathData)
{
    QString data;
    for (int i = 0; i < 40; ++i)
        data += QStringLiteral("L%1,%2 ").arg(i * 10).arg(i * 7);
    const QString longPath = QStringLiteral("  <path id=\"p\" d=\"M0,0 ") + data + QStringLiteral("Z\" fill=\"red\"/>");
    const QString shortLine = QStringLiteral("<path d=\"M0,0\"/>");
    const QString longOther = QStringLiteral("<rect x=\"") + QString(200, u'1') + QStringLiteral("\"/>");
    TStringList lines;
    // The path stands between two lines that must stay whole, so everything between the first and
    // the last line of the result is a piece of it. The rect is far longer than the limit but has
    // no path data to cut.
    lines.SetStringList({shortLine, longPath, longOther});
    SVGSplitLines(&lines, 60);
    EXPECT_EQ(lines[0], shortLine);
    EXPECT_EQ(lines[lines.Count() - 1], longOther);
    QString joined;
    for (int i = 1; i < lines.Count() - 1; ++i) {
        const QString piece = lines[i];
        joined += piece;
        // Every piece after the first must begin at a separator or at the closing command, so no
        // number is split in two.
        if (i > 1) {
            EXPECT_TRUE(piece.startsWith(u' ') || piece.startsWith(u',') || piece.startsWith(u'Z'))
                << piece.toStdString();
        }
        // The bound is 70 and not the limit of 60, as a cut has to fall on one of those places.
        EXPECT_LE(piece.size(), 70) << piece.toStdString();
    }
    EXPECT_GT(lines.Count(), 4);
    // Joined without anything in between, the pieces give the line back, so no character is lost
    // or added at a cut.
    EXPECT_EQ(joined, longPath);

    // Path data that ends before the limit leaves the line whole.
    const QString shortData = QStringLiteral("<path d=\"M0,0 L1,1\" ") + QString(100, u'x') + QStringLiteral("/>");
    lines.SetStringList({shortData});
    SVGSplitLines(&lines, 60);
    EXPECT_EQ(lines.ToStringList(), QStringList{shortData});
}

TEST(SvgUtils, DataURIImages)
{
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString base64 = QString::fromLatin1(png.toBase64());

    TBitmap bitmap;
    // A line break inside the base64 text must not disturb the decoding.
    LoadDataURIImage(QStringLiteral("data:image/png;base64,") + base64.left(10) + u'\n' + base64.mid(10), &bitmap);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);

    TBitmap untouched;
    // Without the base64 mark, or with a type that is not an image, the call returns quietly and
    // leaves the bitmap as it was.
    LoadDataURIImage(QStringLiteral("data:image/png,") + base64, &untouched);
    LoadDataURIImage(QStringLiteral("data:text/plain;base64,") + base64, &untouched);
    EXPECT_TRUE(untouched.IsEmpty());

    // With no target the function makes a bitmap that the caller owns; a string that is no data
    // URI gives one of 1 x 1.
    std::unique_ptr<TBitmap> made(LoadDataURIImage(QStringLiteral("no uri"), nullptr));
    EXPECT_EQ(made->Width(), 1);
    EXPECT_EQ(made->Height(), 1);

    // The header is right but the three decoded bytes are no PNG. This throws, unlike the quiet
    // refusals above, and SVG data under an image type does the same.
    EXPECT_THROW(LoadDataURIImage(QStringLiteral("data:image/png;base64,AAAA"), &bitmap), EConvertError);
    const QByteArray svg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    EXPECT_THROW(LoadDataURIImage(QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64()),
                                  &bitmap),
                 EConvertError);
    // A header that promises a picture larger than the limit is refused before it is decoded.
    QImage wide(SVGMaxDataURIImageSide + 1, 1, QImage::Format_Mono);
    wide.fill(0);
    QByteArray widePng;
    QBuffer wideBuffer(&widePng);
    wideBuffer.open(QIODevice::WriteOnly);
    wide.save(&wideBuffer, "PNG");
    EXPECT_THROW(LoadDataURIImage(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(widePng.toBase64()),
                                  &bitmap),
                 EConvertError);
    // The failed loads must leave the bitmap with the picture loaded first.
    EXPECT_EQ(bitmap.Width(), 3);
}

TEST(SvgLength, WrittenPropertiesDependOnTheirState)
{
    // Gives the names of those properties the object has and would write, in the order of the list
    // below, so expected lists must follow that order. A property the class lacks is skipped,
    // which lets one helper serve lengths and aspect ratios.
    auto written = [](const QObject *O) {
        QStringList names;
        for (const char *name : {"aUnit", "Raw", "Pixels", "IsPercent", "Automatic", "Align", "Defer", "Slice"})
            if (const TRttiProperty p = GetRttiProperty(O, QString::fromLatin1(name)); p && IsPropertyWritten(O, p))
                names << QString::fromLatin1(name);
        return names;
    };
    TSVGLength plain(0, false, TSVGUnit::suPixels);
    EXPECT_EQ(written(&plain), QStringList());
    TSVGLength mm(3, true, TSVGUnit::suMillimeters);
    // The constructor made percent the default, so the flag now differs from it and is written
    // although it is false.
    mm.SetIsPercent(false);
    EXPECT_EQ(written(&mm), (QStringList{"aUnit", "Raw", "IsPercent"}));

    TSVGStylePropertyAutoLength spacing(TSVGStyleProperty::ipLetterSpacing);
    EXPECT_EQ(written(&spacing), QStringList());
    // Only the flag leaves its default; the number is still zero and is not written.
    spacing.SetAutomatic(false);
    EXPECT_EQ(written(&spacing), QStringList{"Automatic"});

    // The constructor's arguments serve as the defaults, so nothing is written until a setter
    // departs from them.
    TSVGPreserveAspectRatio ratio(TSVGAlign::saXMidYMid, false, false);
    EXPECT_EQ(written(&ratio), QStringList());
    ratio.SetSlice(true);
    EXPECT_EQ(written(&ratio), QStringList{"Slice"});
}
