// The threaded SVG image control with its real worker: what it shows, how it presents it (as
// the plain image control does), what clicks and the cursor find, many changes while the worker
// loads and paints, destroying it while the worker is busy, and SVG trees used on another thread
// than the one that made them.
#include "SVGBitmapPresentation.h"
#include "SVGDocumentComponent.h"
#include "SVGGraphicElement.h"
#include "SVGImageControl.h"
#include "SVGPaint.h"
#include "SVGPaintElement.h"
#include "SVGServerThread.h"
#include "SVGThreadImageControl.h"
#include "SVGViewBox.h"
#include "SvgThreadFixtures.h"
#include "WaitUntil.h"

#include "Brush.h"
#include "Canvas.h"
#include "Dispatcher.h"
#include "Render.h"
#include "Strings.h"

#include <QCoreApplication>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Nothing queued, running or waiting to be handed over.
bool Settled(const TCXSVGThreadImage &Image)
{
    // The bitmap is part of the condition, so a control whose root names no element never settles.
    // Where a bitmap from an earlier size may still be installed, callers check its width as well.
    TSVGServerThread *thread = Image.Thread();
    return thread && thread->Jobs().Count() == 0 && thread->OutJobs().Count() == 0 && Image.Bitmap() != nullptr;
}

QImage Screenshot(TControl *Control) { return ControlScreenshot(Control).convertToFormat(QImage::Format_ARGB32); }

} // namespace

TEST(SvgThreadImage, SettingLinesShowsTheDirectDrawingOfTheDocument)
{
    TWarningLog warnings;
    TCXSVGThreadImage image;
    // The size is set before the text, so the first bitmap to arrive already has the size of the
    // direct drawing.
    image.SetSize(200, 100);
    image.Lines()->SetText(TextAndGradient);
    ASSERT_TRUE(WaitUntil([&] { return image.Bitmap() != nullptr; }));
    const QImage direct = DirectPicture(TextAndGradient, 200, 100);
    EXPECT_EQ(image.Bitmap()->Image().size(), direct.size());
    // Of 200 x 100 pixels, fewer than 20 may differ.
    EXPECT_LT(DifferentShare(image.Bitmap()->Image(), direct), 0.001);
    // The point lies in the gradient band, 2 units into its 200, so the colour is about 1 percent
    // on the way from red to blue.
    const QRgb start = Screenshot(&image).pixel(2, 30);
    EXPECT_GT(qRed(start), 200) << "the gradient starts red";
    EXPECT_LT(qBlue(start), 60);
    EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join(u'\n').toStdString();
}

TEST(SvgThreadImage, ThreeQuickResizesEndWithABitmapOfTheLastSize)
{
    TCXSVGThreadImage image;
    image.Lines()->SetText(TwoShapes);
    ASSERT_TRUE(WaitUntil([&] { return image.Bitmap() != nullptr; }));
    image.SetSize(240, 120);
    image.SetSize(300, 150);
    image.SetSize(400, 200);
    // The 100-pixel bitmap of the first paint may stay installed until a new one comes, so the
    // width tells the last paint from it.
    ASSERT_TRUE(WaitUntil([&] { return Settled(image) && image.Bitmap()->Width() == 400; }));
    EXPECT_EQ(image.Bitmap()->Height(), 200);
}

TEST(SvgThreadImage, ItPresentsItsBitmapAsThePlainImageControlDoes)
{
    TCXFmxSVGDocument document;
    document.Lines()->SetText(TwoShapes);
    // Each case gives the same settings to both controls and compares screenshots, so the plain
    // control serves as the reference and no expected pixels are written down.
    const struct
    {
        TSVGImageWrapMode Mode;
        float Scale;
        double Opacity;
    } cases[] = {{TSVGImageWrapMode::iwOriginal, 0.75f, 1},  {TSVGImageWrapMode::iwFit, 1, 1},
                 {TSVGImageWrapMode::iwFit, 1, 0.5},         {TSVGImageWrapMode::iwStretch, 1, 1},
                 {TSVGImageWrapMode::iwTile, 0.3f, 1},       {TSVGImageWrapMode::iwCenter, 0.5f, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Mode));
        TCXSVGImage plain;
        // Quality 1 gives one bitmap pixel per unit, which is what the threaded control uses when
        // nothing is set.
        plain.SetQuality(1);
        // The control is not shaped like the 2:1 picture, so the modes give different results:
        // iwFit makes 150 x 75, while iwStretch fills 150 x 120.
        plain.SetSize(150, 120);
        plain.SetWrapMode(c.Mode);
        plain.SetScaleOriginal(c.Scale);
        plain.SetOpacity(c.Opacity);
        plain.SetSVG(&document);
        TCXSVGThreadImage threaded;
        threaded.SetSize(150, 120);
        threaded.SetWrapMode(c.Mode);
        threaded.SetScaleOriginal(c.Scale);
        threaded.SetOpacity(c.Opacity);
        threaded.Lines()->SetText(TwoShapes);
        ASSERT_TRUE(WaitUntil([&] { return Settled(threaded); }));
        const QImage expected = Screenshot(&plain), shown = Screenshot(&threaded);
        EXPECT_LT(DifferentShare(expected, shown), 0.001);
        // Two blank screenshots would also agree with each other, so the result is compared with
        // an empty image too. At opacity 0.5 the alpha is about 128, still more than the 64 that
        // DifferentShare() lets pass.
        QImage nothing(shown.size(), QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        EXPECT_GT(DifferentShare(shown, nothing), 0.1) << "the picture is there";
    }
}

TEST(SvgThreadImage, ASceneScaleOfZeroPresentsAsOne)
{
    TBitmap picture(40, 20);
    picture.Clear(0xFF0000FF);
    for (const TSVGImageWrapMode mode : {TSVGImageWrapMode::iwOriginal, TSVGImageWrapMode::iwTile})
    {
        TBitmap atZero(100, 100), atOne(100, 100);
        // The same 40 x 20 picture is presented twice on cleared 100 x 100 targets, with nothing
        // but the scene scale changed.
        for (auto [target, scale] : {std::pair{&atZero, 0.0}, std::pair{&atOne, 1.0}}) {
            TCanvas canvas(target);
            ASSERT_TRUE(canvas.BeginScene());
            canvas.Clear(0);
            PresentSVGBitmap(&canvas, picture, mode, 100, 100, scale, 1, false);
            canvas.EndScene();
        }
        EXPECT_EQ(atZero.Image(), atOne.Image()) << int(mode);
        // Equal images could both be blank; the point (30, 10) lies inside the 40 x 20 picture at
        // its own size and must be blue.
        EXPECT_EQ(atOne.Pixel(30, 10), 0xFF0000FFu);
    }
}

TEST(SvgThreadImage, ClicksAndTheCursorFindElementsOfTheWholeDocumentWhateverItShows)
{
    // The replacement works on a temporary copy, so the shared constant keeps its text. Only the
    // circle gets a cursor, which lets the end of the test tell it from r1.
    const QString text =
        QString(TwoShapes).replace(QStringLiteral("<circle "), QStringLiteral("<circle cursor='crosshair' "));
    TCXSVGThreadImage image;
    image.SetSize(200, 100);
    image.SetSVGRootID(QStringLiteral("c1"));
    QStringList clicks;
    image.OnClickElement = [&](QObject *Sender, TSVGGraphicElement *Element) {
        EXPECT_EQ(Sender, &image);
        // A click that hits nothing still calls the handler, with a null element, recorded here as
        // a dash. Without a document the handler is not called at all.
        clicks << (Element ? Element->ID() : QStringLiteral("-"));
    };
    image.MouseUp(TMouseButton::Left, {}, 50, 50);
    EXPECT_TRUE(clicks.isEmpty()) << "nothing loaded yet";
    image.Lines()->SetText(text);
    ASSERT_TRUE(WaitUntil([&] { return Settled(image); }));
    // The 80 x 80 circle fits the control's height of 100 at scale 1.25, so it is 100 wide; the
    // whole document would be 200 wide.
    ASSERT_EQ(image.Bitmap()->Width(), 100) << "only c1 is shown";

    // Points are turned into document coordinates by mode and scale. In iwFit the 200 x 100
    // document matches the control one to one, so (50, 50) finds r1 although it is not drawn. In
    // iwOriginal at 0.5, (75, 25) becomes (150, 50), the centre of c1, and (150, 50) becomes (300,
    // 100), outside the document. In tiles, (175, 75) falls at (75, 25) of the first tile, again
    // c1.
    const struct
    {
        TSVGImageWrapMode Mode;
        float Scale;
        TPointF At;
        const char *Found;
    } cases[] = {
        {TSVGImageWrapMode::iwFit, 1, {50, 50}, "r1"},    {TSVGImageWrapMode::iwFit, 1, {150, 50}, "c1"},
        {TSVGImageWrapMode::iwFit, 1, {195, 5}, "-"},     {TSVGImageWrapMode::iwOriginal, 0.5f, {75, 25}, "c1"},
        {TSVGImageWrapMode::iwOriginal, 0.5f, {150, 50}, "-"},
        // In tiles a point counts where it falls in the first tile (100 x 50 here).
        {TSVGImageWrapMode::iwTile, 0.5f, {225, 25}, "r1"}, {TSVGImageWrapMode::iwTile, 0.5f, {175, 75}, "c1"},
    };
    for (const auto &c : cases) {
        // No wait for the worker is needed here: presentation changes leave the document
        // installed, and the search uses that, not the bitmap.
        image.SetWrapMode(c.Mode);
        image.SetScaleOriginal(c.Scale);
        clicks.clear();
        image.MouseUp(TMouseButton::Left, {}, c.At.x(), c.At.y());
        EXPECT_EQ(clicks.join(u',').toStdString(), c.Found) << int(c.Mode) << " at " << c.At.x() << ", " << c.At.y();
    }

    image.SetWrapMode(TSVGImageWrapMode::iwFit);
    image.SetScaleOriginal(1);
    image.SetCursor(crIBeam);
    image.MouseMove({}, 150, 50);
    // The base class's cursor is the one in effect; Cursor() on the image is the one that was set.
    // Tracking changes the first and leaves the second, as the last two checks show.
    EXPECT_EQ(image.TControl::Cursor(), crIBeam) << "no tracking";
    image.SetCursorTracking(true);
    image.MouseMove({}, 150, 50);
    TSVGElement *c1 = nullptr;
    ASSERT_TRUE(image.SVG()->AllItems().TryGetValue(QStringLiteral("c1"), c1));
    EXPECT_EQ(image.TControl::Cursor(), qobject_cast<TSVGGraphicElement *>(c1)->Cursor());
    EXPECT_NE(image.TControl::Cursor(), crDefault);
    image.MouseMove({}, 50, 50);
    EXPECT_EQ(image.TControl::Cursor(), crDefault) << "r1's own cursor";
    image.MouseMove({}, 195, 5);
    // (195, 5) is about 64 units from the circle's centre, beyond its radius of 40, and r1 ends at
    // 100.
    EXPECT_EQ(image.TControl::Cursor(), crIBeam) << "off every element, the cursor set before";
    EXPECT_EQ(image.Cursor(), crIBeam);
}

TEST(SvgThreadImage, TwoHundredRoundsOfChangesWhileTheWorkerLoadsAndPaints)
{
    TWarningLog warnings;
    TCXSVGThreadImage image;
    const QString texts[] = {TwoShapes, TextAndGradient, LargePicture(60)};
    const QString roots[] = {QString(), QStringLiteral("c1"), QStringLiteral("label"), QStringLiteral("cell7"),
                             QStringLiteral("nothing")};
    for (int round = 0; round < 200; ++round) {
        switch (round % 4) {
        case 0:
            // Text and root advance together every four rounds with cycles of 3 and 5, so the 50
            // groups meet all 15 pairs. Group 8 gives the large picture with cell7; group 1 asks
            // the gradient text for c1, which it lacks.
            image.Lines()->SetText(texts[round / 4 % 3]);
            break;
        case 1:
            image.SetSize(100 + round % 7 * 30, 60 + round % 5 * 20);
            break;
        case 2:
            image.SetDPI(72 + round % 3 * 24);
            break;
        default:
            image.SetSVGRootID(roots[round / 4 % 5]);
            break;
        }
        // Hand-overs come in between the changes, as they would between an operator's clicks.
        QCoreApplication::processEvents();
        if (round % 20 == 19) {
            // These waits come in rounds 19, 39 and so on, where the root just set is "nothing".
            // No bitmap comes of that, so the wait is for the document.
            ASSERT_TRUE(WaitUntil([&] { return image.SVG() != nullptr; })) << "round " << round;
        }
    }
    image.SetSVGRootID(QString());
    image.SetDPI(96);
    image.SetSize(200, 100);
    // The text is set last on purpose: a source change drops the old picture, so the bitmap
    // awaited next comes from this text with the root, DPI and size set above.
    image.Lines()->SetText(TextAndGradient);
    ASSERT_TRUE(WaitUntil([&] { return Settled(image) && image.Bitmap()->Width() == 200; }));
    EXPECT_LT(DifferentShare(image.Bitmap()->Image(), DirectPicture(TextAndGradient, 200, 100)), 0.001);
    EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join(u'\n').toStdString();
}

TEST(SvgThreadImage, DestroyingItWhileTheWorkerLoadsOrPaintsNeitherHangsNorLeaks)
{
    // 3000 cells make 150 rows of rects and labels, work enough to find the worker still busy when
    // the control is destroyed.
    const QString large = LargePicture(3000);
    {
        auto image = std::make_unique<TCXSVGThreadImage>();
        image->Lines()->SetText(large);
        // This wait does not run the event loop, so nothing can be handed over meanwhile. An empty
        // queue means that the worker has taken the load.
        ASSERT_TRUE(WaitWithoutServing([&] { return image->Thread()->Jobs().Count() == 0; })) << "the load was picked";
        image.reset();
    }
    {
        auto image = std::make_unique<TCXSVGThreadImage>();
        image->Lines()->SetText(large);
        ASSERT_TRUE(WaitUntil([&] { return image->SVG() != nullptr; }));
        // The document is installed by now, so the new size asks for a paint, and the control is
        // destroyed during that instead of during a load.
        image->SetSize(900, 900);
        ASSERT_TRUE(WaitWithoutServing([&] { return image->Thread()->Jobs().Count() == 0; })) << "a paint was picked";
        image.reset();
    }
    {
        // A finished job whose hand-over is still posted when the control goes.
        auto image = std::make_unique<TCXSVGThreadImage>();
        image->Lines()->SetText(TwoShapes);
        ASSERT_TRUE(WaitWithoutServing([&] { return image->Thread()->OutJobs().Count() == 1; }));
        image.reset();
        bool marker = false;
        // The marker is posted behind the hand-over of the destroyed control. Waiting for it runs
        // the event loop, so the leftover hand-over gets its turn while the log of failures is
        // still open.
        TDispatcher::Post([&] { marker = true; });
        ASSERT_TRUE(WaitUntil([&] { return marker; }));
    }
}

TEST(SvgThreadAffinity, ATreeMadeOnOneThreadIsUsedOnAnotherAsOnItsOwn)
{
    TWarningLog warnings;
    std::unique_ptr<TSVGDocument> doc;
    std::thread maker([&] {
        doc = std::make_unique<TSVGDocument>();
        doc->LoadFromText(TextAndGradient);
    });
    // After the join the maker's thread has ended, and this thread alone uses the tree from here
    // on.
    maker.join();
    const auto element = [](TSVGDocument &Doc, const char *Id) {
        TSVGElement *found = nullptr;
        Doc.AllItems().TryGetValue(QString::fromLatin1(Id), found);
        return qobject_cast<TSVGGraphicElement *>(found);
    };

    // Here a change of a part is heard at once, as on the thread that made the tree.
    int changes = 0;
    doc->OnChange = [&](TSVGElement *) { ++changes; };
    TSVGGraphicElement *label = element(*doc, "label");
    ASSERT_NE(label, nullptr);
    const auto brushOf = [](TSVGGraphicElement *E) { return E->property("Brush").value<TSVGBrush *>(); };
    brushOf(label)->SetColor(0xFF00FF00);
    // No event loop runs between the change and this check, so the notice must come as a direct
    // call. One queued for the maker's thread would never arrive, since that thread is gone.
    EXPECT_EQ(changes, 1);

    // A copy made here is drawn on another thread, where its parts made on first use join the
    // brush they belong to.
    std::unique_ptr<TSVGDocument> copy(static_cast<TSVGDocument *>(doc->Clone(nullptr)));
    // The painter fills these three through references; they are read only after its join, so no
    // lock is needed.
    TGradient *gradient = nullptr;
    int copyChanges = 0;
    TBitmap picture(200, 100);
    std::thread painter([&] {
        copy->OnChange = [&](TSVGElement *) { ++copyChanges; };
        TSVGBrush *brush = brushOf(element(*copy, "back"));
        // The gradient is created by this first call, on a thread that did not make the brush. Qt
        // refuses a parent from another thread with a warning, hence the parent check and the
        // warning log below.
        gradient = brush->Gradient();
        gradient->SetStyle(TGradientStyle::Radial);
        PaintElementToBitmap(&picture, copy.get(), true, false);
    });
    painter.join();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->parent(), brushOf(element(*copy, "back")));
    // Only the style change counts; neither creating the gradient nor painting the copy reports a
    // change.
    EXPECT_EQ(copyChanges, 1);
    EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join(u'\n').toStdString();
    // The counters were declared after the documents and would be destroyed before them at the end
    // of the test. Deleting the trees here keeps the counters alive for any change reported on the
    // way.
    copy.reset();
    doc.reset();
}
