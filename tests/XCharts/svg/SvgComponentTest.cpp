// The document component (its three sources, the change order told to viewers, the end of either
// side, the embedded form in a component text) and the image control (clamped settings, buffered
// against direct pictures, when the bitmap is rendered again, what a click finds and the cursor
// shown while tracking).
#include "Bitmap.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "InputRouter.h"
#include "Render.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGImageControl.h"
#include "SVGViewBox.h"
#include "Strings.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {

// A blue square r1 on the left half and a green circle c1 on the right half of 100 x 50.
const QString TwoShapes = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
    "<rect id='r1' x='0' y='0' width='50' height='50' fill='#0000FF'/>"
    "<circle id='c1' cx='75' cy='25' r='20' fill='#008000'/></svg>");

// Setting the lines loads the document at once, so a text that does not parse throws out of this
// call.
void SetText(TCXFmxSVGDocument &Doc, const QString &Text) { Doc.Lines()->SetText(Text); }

// Looks the id up in the table of the loaded document. The element found is dropped, as just the
// answer is wanted.
bool Has(TCXFmxSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    return Doc.SVG()->AllItems().TryGetValue(Id, e);
}

// A viewer that records what it was told into a shared log.
class TRecordingImage : public TCXSVGImage
{
public:
    // The log is held by reference and must outlive the viewer. Several viewers write to the same
    // one, which is what makes their order visible.
    TRecordingImage(QStringList &Log, QString Tag) : m_log(Log), m_tag(std::move(Tag)) {}
    void SVGChanged(QObject *Sender) override
    {
        m_log << m_tag;
        // The base class does the control's own work on a change; without this call the viewer
        // would log the change but not follow it.
        TCXSVGImage::SVGChanged(Sender);
    }

private:
    QStringList &m_log;
    QString m_tag;
};

// The share of pixels of two same-sized pictures that differ by more than 64 in a channel.
double DifferentShare(const QImage &A, const QImage &B)
{
    // Both pictures must have the same size and not be empty, since B is read at the coordinates
    // of A and the count is divided by the area.
    int different = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            // Alpha counts as well, so a pixel painted in one picture and clear in the other is
            // found even where the colours agree.
            if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                std::abs(qBlue(a) - qBlue(b)) > 64 || std::abs(qAlpha(a) - qAlpha(b)) > 64)
                ++different;
        }
    return double(different) / (A.width() * A.height());
}

} // namespace

// Takes one component through its sources in turn. Setting one source must drop the other together
// with what it had loaded, and each step starts from the state the last one left.
TEST(SvgDocumentComponent, LinesAndFilenameAreExclusiveSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("picture.svg"));
    {
        // The inner scope closes the file, so its bytes are written out before the component opens
        // it by name.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='fromFile' width='5' height='5'/></svg>")
                    .toUtf8());
    }
    TCXFmxSVGDocument doc;
    // Switched on before the text is set, so that the check below can show the text switching it
    // off.
    doc.SetEmbedSVGAsBinary(true);
    SetText(doc, TwoShapes);
    EXPECT_TRUE(Has(doc, QStringLiteral("c1")));
    EXPECT_FALSE(doc.EmbedSVGAsBinary()) << "new text leaves the embedded state";

    doc.SetFilename(file);
    EXPECT_EQ(doc.Lines()->Count(), 0);
    EXPECT_EQ(doc.Filename(), file);
    EXPECT_TRUE(Has(doc, QStringLiteral("fromFile")));
    EXPECT_FALSE(Has(doc, QStringLiteral("c1")));

    doc.SetFilename(QString());
    EXPECT_EQ(doc.Lines()->Count(), 0);
    EXPECT_EQ(doc.SVG()->Count(), 0) << "an empty name clears and loads nothing";

    SetText(doc, TwoShapes);
    EXPECT_TRUE(doc.Filename().isEmpty());
    // Emptying the lines is a change of source as well, so the shapes loaded from them go too.
    doc.Lines()->Clear();
    EXPECT_EQ(doc.SVG()->Count(), 0);
    EXPECT_FALSE(doc.EmbedSVGAsBinary());

    // A text that does not parse reaches the writer, with the document already cleared.
    SetText(doc, TwoShapes);
    EXPECT_ANY_THROW(SetText(doc, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect")));
    EXPECT_FALSE(Has(doc, QStringLiteral("r1")));
}

TEST(SvgDocumentComponent, ChangesReachOnChangingTheViewersInOrderThenOnChange)
{
    // Declared first so that it outlives the document and the viewers, which hold references to
    // it.
    QStringList log;
    TCXFmxSVGDocument doc;
    // Both handlers check the sender too: a wrong one logs a question mark and breaks the
    // comparison.
    doc.OnChanging = [&](QObject *Sender) { log << (Sender == &doc ? "changing" : "?"); };
    doc.OnChange = [&](QObject *Sender) { log << (Sender == &doc ? "change" : "?"); };
    SetText(doc, TwoShapes);
    EXPECT_EQ(log, (QStringList{"changing", "change"})) << "one change per load";

    TRecordingImage second(log, QStringLiteral("second")), first(log, QStringLiteral("first"));
    // The viewer tagged second is attached before the one tagged first, so the expected log shows
    // that viewers are told in the order they were attached.
    second.SetSVG(&doc);
    first.SetSVG(&doc);
    // Entries made while attaching are dropped, so the log holds the next load alone.
    log.clear();
    SetText(doc, TwoShapes);
    EXPECT_EQ(log, (QStringList{"changing", "second", "first", "change"}));
    ASSERT_NE(first.SVGRoot(), nullptr);
    // With no root id set, a viewer shows the whole document.
    EXPECT_EQ(first.SVGRoot(), doc.SVG());
}

// The outer image outlives the document, and the inner one is freed before it, so both orders of
// destruction are covered.
TEST(SvgDocumentComponent, WhicheverSideGoesFirstTheOtherLetsGo)
{
    auto image = std::make_unique<TCXSVGImage>();
    {
        auto doc = std::make_unique<TCXFmxSVGDocument>();
        SetText(*doc, TwoShapes);
        image->SetSVGRootID(QStringLiteral("c1"));
        // The root id was set while there was no document; it is looked up once the document
        // arrives.
        image->SetSVG(doc.get());
        ASSERT_NE(image->SVGRoot(), nullptr);
        auto other = std::make_unique<TCXSVGImage>();
        other->SetSVG(doc.get());
        EXPECT_EQ(doc->Viewers().Count(), 2);
        other.reset();
        EXPECT_EQ(doc->Viewers().Count(), 1) << "a freed viewer leaves the list";
    }
    // After the block these must be null instead of pointing into the freed document, and the
    // picture rendered from it has to be gone as well.
    EXPECT_EQ(image->SVG(), nullptr);
    EXPECT_EQ(image->SVGRoot(), nullptr);
    EXPECT_TRUE(image->Bitmap()->IsEmpty());
}

TEST(SvgDocumentComponent, AnEmbeddedDocumentRoundTripsThroughAComponentTextWithOneOnLoaded)
{
    TComponent root;
    root.SetName(QStringLiteral("Root"));
    auto *doc = new TCXFmxSVGDocument(&root);
    doc->SetName(QStringLiteral("Doc1"));
    SetText(*doc, TwoShapes);
    // Must follow the text, because new text switches the flag off again.
    doc->SetEmbedSVGAsBinary(true);
    const QString text = ComponentToText(&root);
    // With the flag set the content goes out as one SVGX block, and neither of the other two
    // sources is written beside it.
    EXPECT_TRUE(text.contains(QStringLiteral("SVGX = {"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Lines.Strings")));
    EXPECT_FALSE(text.contains(QStringLiteral("Filename")));

    // Read into a fresh component the way a project does.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    ASSERT_NE(copy, nullptr);
    // The component found belongs to the tree that was read and is freed with it.
    auto *read = qobject_cast<TCXFmxSVGDocument *>(copy->FindComponent(QStringLiteral("Doc1")));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->EmbedSVGAsBinary());
    ASSERT_EQ(read->SVG()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read->SVG()->Item(i)->ID(), doc->SVG()->Item(i)->ID());
        // Equal bounds show that the geometry survived the trip and not just the ids.
        EXPECT_EQ(read->SVG()->Item(i)->GetBoundsRect(), doc->SVG()->Item(i)->GetBoundsRect());
    }
    EXPECT_TRUE(Has(*read, QStringLiteral("c1")));

    // OnLoaded fires from Loaded, once, with the document as sender.
    TCXFmxSVGDocument target;
    int loaded = 0;
    // The right sender adds 1 and a wrong one 100, so a final 1 proves both a single call and its
    // sender.
    target.SVG()->OnLoaded = [&](TSVGDocument *Sender) { loaded += Sender == target.SVG() ? 1 : 100; };
    target.SetEmbedSVGAsBinary(true);
    // Called by hand, as no reader is at work on this component to finish its loading.
    target.Loaded();
    EXPECT_EQ(loaded, 1);
}

TEST(SvgImageControl, SettingsAreClampedIntoTheirRanges)
{
    TCXSVGImage image;
    // A row holds each value set and the one expected back: quality 9 becomes 8 and -3 becomes 1,
    // scale 250 becomes 100 and 0 becomes 0.01, while 4 and 2.5 lie in range and stay as they are.
    const struct
    {
        int Quality, StoredQuality;
        float Scale, StoredScale;
    } cases[] = {{0, 1, 0, 0.01f}, {9, 8, 250, 100}, {-3, 1, -1, 0.01f}, {4, 4, 2.5f, 2.5f}};
    for (const auto &c : cases) {
        image.SetQuality(c.Quality);
        image.SetScaleOriginal(c.Scale);
        EXPECT_EQ(image.Quality(), c.StoredQuality) << c.Quality;
        EXPECT_FLOAT_EQ(image.ScaleOriginal(), c.StoredScale) << c.Scale;
    }
    EXPECT_EQ(image.Width(), 100);
    EXPECT_EQ(image.WrapMode(), TSVGImageWrapMode::iwFit);
}

TEST(SvgImageControl, TheBufferedPictureMatchesTheDirectDrawing)
{
    TCXFmxSVGDocument doc;
    SetText(doc, TwoShapes);
    TCXSVGImage image;
    image.SetSize(200, 100);
    image.SetSVG(&doc);
    // In this format a pixel reads as alpha, red, green, blue, so 0xFF0000FF below is opaque blue.
    const QImage buffered = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.Bitmap()->Width(), 400) << "quality 2";
    image.SetBuffered(false);
    const QImage direct = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(buffered.size(), direct.size());
    EXPECT_LT(DifferentShare(buffered, direct), 0.03) << "edges only";
    // The picture itself: blue left, green right, fitted into 200 x 100.
    EXPECT_EQ(buffered.pixel(50, 50), 0xFF0000FFu);
    EXPECT_EQ(buffered.pixel(150, 50), 0xFF008000u);
    // The circle spans x 55 to 95 and y 5 to 45 in the document, doubled here to 110 to 190 and 10
    // to 90, so this corner point lies outside it.
    EXPECT_EQ(qAlpha(buffered.pixel(195, 5)), 0);

    // An element alone fills the control.
    image.SetBuffered(true);
    image.SetSVGRootID(QStringLiteral("c1"));
    const QImage circle = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
    // Alone, c1 measures 40 x 40 and fits into 200 x 100 at a scale of 2.5: a disc from x 50 to
    // 150. Its centre is green, and x 10 is clear.
    EXPECT_EQ(circle.pixel(100, 50), 0xFF008000u);
    EXPECT_EQ(qAlpha(circle.pixel(10, 50)), 0);
    // An id that is not found leaves no root, and the control then shows nothing instead of
    // falling back to the whole document.
    image.SetSVGRootID(QStringLiteral("nothing"));
    EXPECT_EQ(image.SVGRoot(), nullptr);
    EXPECT_TRUE(image.Bitmap()->IsEmpty());
    EXPECT_EQ(qAlpha(ControlScreenshot(&image).pixel(100, 50)), 0);
}

TEST(SvgImageControl, UnbufferedItRendersNoBitmapUnlessTranslucentOrTiled)
{
    TCXFmxSVGDocument doc;
    SetText(doc, TwoShapes);
    TCXSVGImage image;
    // Buffering goes off before the document arrives; otherwise a bitmap rendered on attaching
    // could upset the check for an empty one.
    image.SetBuffered(false);
    image.SetSVG(&doc);
    EXPECT_TRUE(image.Bitmap()->IsEmpty());
    image.SetOpacity(0.5);
    image.SetSVGRootID(QStringLiteral("r1"));
    EXPECT_FALSE(image.Bitmap()->IsEmpty()) << "an opacity below 1 paints through the bitmap";
    // Back to full opacity, so the tile mode alone has to account for the bitmap checked next.
    image.SetOpacity(1);
    image.SetWrapMode(TSVGImageWrapMode::iwTile);
    EXPECT_FALSE(image.Bitmap()->IsEmpty());
    EXPECT_EQ(image.Bitmap()->Width(), 50) << "a tile takes the size of r1";
}

TEST(SvgImageControl, GrowingPastTheBitmapRendersAgainShrinkingDoesNot)
{
    TCXFmxSVGDocument doc;
    SetText(doc, TwoShapes);
    TCXSVGImage image;
    image.SetSVG(&doc);
    image.SetSize(100, 50);
    // A width of 100 at quality 2 gives 200. Asking for the bitmap also renders it, which is why
    // no update is due afterwards.
    EXPECT_EQ(image.Bitmap()->Width(), 200);
    EXPECT_FALSE(image.NeedsBitmapUpdate());
    // At quality 2 this size would call for 380 x 190, yet the bitmap is kept: what counts is
    // whether the control outgrows the bitmap itself.
    image.SetSize(190, 95);
    EXPECT_FALSE(image.NeedsBitmapUpdate()) << "still inside the 200 x 100 bitmap";
    image.SetSize(60, 30);
    EXPECT_FALSE(image.NeedsBitmapUpdate());
    EXPECT_EQ(image.Bitmap()->Width(), 200);
    image.SetSize(220, 110);
    // Asked before Bitmap(), which renders on demand and would settle the mark. 220 is past the
    // old width of 200, and the new bitmap is 2 x 220 = 440 wide.
    EXPECT_TRUE(image.NeedsBitmapUpdate());
    EXPECT_EQ(image.Bitmap()->Width(), 440);
    // A change of the document marks it too, and a reload finds the element again by its id.
    image.SetSVGRootID(QStringLiteral("c1"));
    SetText(doc, TwoShapes);
    ASSERT_NE(image.SVGRoot(), nullptr);
    EXPECT_EQ(image.SVGRoot()->ID(), QStringLiteral("c1"));
    EXPECT_TRUE(image.NeedsBitmapUpdate());
}

TEST(SvgImageControl, AClickReportsTheElementUnderItOrNone)
{
    TCXFmxSVGDocument doc;
    SetText(doc, TwoShapes);
    TCXSVGImage image;
    // Three times as wide as the picture and equally high, so fitting leaves empty sides and
    // tiling shows three copies.
    image.SetSize(300, 50);
    image.SetSVG(&doc);
    QStringList clicks;
    image.OnClickElement = [&](QObject *Sender, TSVGGraphicElement *Element) {
        // A click that hits no element still raises the event, with a null element, and is logged
        // as none.
        clicks << (Sender != &image ? QStringLiteral("?") : Element ? Element->ID() : QStringLiteral("none"));
    };
    auto click = [&](double X, double Y) {
        image.InputRouter()->MouseDown(TPointF(X, Y));
        image.InputRouter()->MouseUp(TPointF(X, Y));
    };
    // In every wrap mode a click names what the picture shows at that point: r1 on blue, c1 on
    // green, nothing on empty pixels. Points near an edge are skipped: the bitmap of a tile keeps
    // its last row and column clear, so its picture is a pixel smaller than the one clicked.
    image.SetBuffered(false);
    for (const QString &root : {QString(), QStringLiteral("c1")})
        for (TSVGImageWrapMode mode : {TSVGImageWrapMode::iwOriginal, TSVGImageWrapMode::iwFit,
                                       TSVGImageWrapMode::iwStretch, TSVGImageWrapMode::iwTile,
                                       TSVGImageWrapMode::iwCenter}) {
            image.SetSVGRootID(root);
            image.SetWrapMode(mode);
            // The screenshot decides what is right: the colour at a point says which id a click
            // there must report.
            const QImage picture = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
            int named = 0;
            for (int y = 1; y < 50; y += 6)
                for (int x = 1; x < 300; x += 6) {
                    // Turns a pixel into the id it shows. A blended colour gives an empty string,
                    // which marks the point as unusable, and clamping keeps the probes around the
                    // point inside the 300 x 50 picture.
                    const auto shownAt = [&](int X, int Y) {
                        const QRgb px = picture.pixel(std::clamp(X, 0, 299), std::clamp(Y, 0, 49));
                        return px == 0xFF0000FFu ? QStringLiteral("r1")
                               : px == 0xFF008000u ? QStringLiteral("c1")
                               : qAlpha(px) == 0   ? QStringLiteral("none")
                                                   : QString();
                    };
                    const QString shown = shownAt(x, y);
                    // A point is used just when the four pixels two steps off diagonally show the
                    // same as it does, which keeps clicks away from edges.
                    if (shown.isEmpty() || shown != shownAt(x - 2, y - 2) || shown != shownAt(x + 2, y - 2)
                        || shown != shownAt(x - 2, y + 2) || shown != shownAt(x + 2, y + 2))
                        continue;
                    clicks.clear();
                    // The half pixel aims at the centre of the pixel that was read.
                    click(x + 0.5, y + 0.5);
                    ASSERT_EQ(clicks, QStringList{shown}) << root.toStdString() << " mode " << int(mode) << " at " << x
                                                          << ", " << y;
                    named += shown != QLatin1String("none");
                }
            // Without this a mode that painted nothing would pass, as its points would agree on
            // none.
            EXPECT_GT(named, 10) << "mode " << int(mode);
        }

    // Tiled at the picture's size, the third tile answers as the first.
    image.SetSVGRootID(QString());
    image.SetWrapMode(TSVGImageWrapMode::iwTile);
    clicks.clear();
    // The third tile starts at x 200. So 225 is 25 in the picture and hits r1, 275 is 75 and hits
    // c1, and 252 at height 2 is right of the square and outside the circle.
    for (const TPointF &p : {TPointF(225, 25), TPointF(275, 25), TPointF(252, 2)})
        click(p.x(), p.y());
    EXPECT_EQ(clicks, (QStringList{"r1", "c1", "none"}));

    image.SetSVGRootID(QStringLiteral("nothing"));
    click(150, 25);
    EXPECT_EQ(clicks.size(), 3) << "no element shown, no click reported";
}

TEST(SvgImageControl, TrackingShowsTheElementsCursorAndOffEveryElementTheOneLastSet)
{
    TCXFmxSVGDocument doc;
    // Gives the circle a cursor of its own and leaves the square without one; the last check needs
    // that difference.
    SetText(doc, QString(TwoShapes).replace(QStringLiteral("<circle "), QStringLiteral("<circle cursor='pointer' ")));
    TCXSVGImage image;
    image.SetSize(100, 50);
    image.SetSVG(&doc);
    image.SetCursor(crCross);
    TInputRouter *router = image.InputRouter();
    router->MouseMove(TPointF(75, 25));
    EXPECT_EQ(image.Cursor(), crCross) << "not tracking";

    image.SetCursorTracking(true);
    router->MouseMove(TPointF(76, 25));
    EXPECT_EQ(image.Cursor(), crHandPoint);
    // This point lies between the two shapes, so the cursor set on the image comes back.
    router->MouseMove(TPointF(52, 2));
    EXPECT_EQ(image.Cursor(), crCross);
    router->MouseMove(TPointF(75, 26));
    // Set while the circle's cursor is showing. It has to be remembered as the image's own, or
    // leaving the circle would bring back the old cross.
    image.SetCursor(crIBeam);
    router->MouseMove(TPointF(75, 25));
    EXPECT_EQ(image.Cursor(), crHandPoint);
    // 23 to the right of and 23 below the centre of the circle, which is beyond its radius of 20.
    router->MouseMove(TPointF(98, 48));
    EXPECT_EQ(image.Cursor(), crIBeam) << "the cursor set last";
    router->MouseMove(TPointF(25, 25));
    // Over an element the image's own cursor does not apply, even if the element names none; that
    // cursor is for points off the shapes.
    EXPECT_EQ(image.Cursor(), crDefault) << "r1 declares no cursor of its own";
}

TEST(SvgDocumentComponent, TheDefaultAspectRatioPlacesADocumentWithoutViewBox)
{
    TCXFmxSVGDocument doc;
    SetText(doc, TwoShapes);
    TCXSVGImage image;
    image.SetBuffered(false);
    image.SetWrapMode(TSVGImageWrapMode::iwStretch);
    image.SetSVG(&doc);
    QImage picture = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
    // The control is 100 x 100 and the picture 100 x 50. Even when stretched it keeps its ratio
    // and fills rows 25 to 75, so row 10 is clear and row 50 is blue.
    EXPECT_EQ(qAlpha(picture.pixel(25, 10)), 0) << "centred: the 50 rows start at 25";
    EXPECT_EQ(picture.pixel(25, 50), 0xFF0000FFu);

    QStringList log;
    doc.OnChange = [&](QObject *) { log << "change"; };
    // Aligned to the top, the picture moves to rows 0 to 50: row 10 turns blue and row 60 clear.
    TSVGPreserveAspectRatio top(TSVGAlign::saXMinYMin, false, false);
    doc.SetDefaultAspectRatio(&top);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(doc.SVG()->DefaultAspectRatio()->Align(), TSVGAlign::saXMinYMin);
    picture = ControlScreenshot(&image).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture.pixel(25, 10), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(picture.pixel(25, 60)), 0);
}
