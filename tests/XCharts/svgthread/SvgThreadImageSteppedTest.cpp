// The threaded SVG image control with its worker held still: the test runs the worker's steps
// on its own thread, so what is queued, dropped and installed can be looked at between them.
#include "SVGServerJob.h"
#include "SVGServerThread.h"
#include "SVGThreadImageControl.h"
#include "SVGViewBox.h"
#include "SvgThreadFixtures.h"
#include "WaitUntil.h"

#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Layout.h"
#include "Render.h"
#include "Strings.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Control whose jobs stay queued until a test calls Step(). A load step ends with the document
// installed and its paint queued; a paint step ends with the bitmap installed.
class TSteppedImage : public TCXSVGThreadImage
{
public:
    using TCXSVGThreadImage::TCXSVGThreadImage;

    // One step of the worker here; a finished job is handed over as the event loop does it.
    TSVGServerThread::TStep Step()
    {
        const TSVGServerThread::TStep step = Thread()->Step();
        if (step == TSVGServerThread::TStep::Ran) {
            // Waiting serves the event loop, which delivers the finished job and empties the out
            // list. Tests that need the job still undelivered call Thread()->Step() directly.
            // EXPECT is used because ASSERT cannot stand in a function that returns a value.
            EXPECT_TRUE(WaitUntil([&] { return Thread()->OutJobs().Count() == 0; }));
        }
        return step;
    }
    // Steps until the worker has nothing left.
    void RunAll()
    {
        // A load queues its paint during the hand-over, so one call carries a new source all the
        // way to its bitmap.
        while (Step() == TSVGServerThread::TStep::Ran) {
        }
    }
    int Queued() const { return Thread() ? Thread()->Jobs().Count() : 0; }
    template <class T>
    T *Last() const
    {
        // The lock ends with this call but the pointer lives on, so read it before the next step
        // or setter, which may drop the job. A worker must exist already. The result is null for
        // an empty list and for a last job of another type.
        const TSVGJobList::TLocked jobs = Thread()->Jobs().LockList();
        return jobs->isEmpty() ? nullptr : qobject_cast<T *>(jobs->last());
    }
    // -1 means no document at all, while 0 means a document without elements, as a failed load
    // leaves.
    int SVGCount() const { return SVG() ? SVG()->Count() : -1; }

protected:
    // This replaces the self-running worker; the job counts in these tests hold only because
    // nothing takes a job between two setters.
    void CreateThread() override { InstallThread(std::make_unique<TSVGServerThread>(this), false); }
};

bool Has(const TSVGDocument *Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    return Doc && Doc->AllItems().TryGetValue(Id, e);
}

bool AllTransparent(const QImage &Image)
{
    // An image without pixels passes as transparent, since the loops never run.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qAlpha(Image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

TEST(SvgThreadImageSteps, LinesSetThreeTimesBeforeThePickLeaveOneLoadOfTheLastText)
{
    TSteppedImage image;
    EXPECT_EQ(image.Thread(), nullptr) << "no worker before there is something to load";
    image.Lines()->SetText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='first'/></svg>"));
    image.Lines()->SetText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='second'/></svg>"));
    image.Lines()->SetText(TwoShapes);
    // Each new text replaces the load still waiting, so three settings leave one job, and no
    // document is installed before it has run.
    EXPECT_EQ(image.Queued(), 1);
    EXPECT_NE(image.Last<TSVGLoadJob>(), nullptr);
    EXPECT_EQ(image.SVG(), nullptr);

    ASSERT_EQ(image.Step(), TSVGServerThread::TStep::Ran);
    EXPECT_TRUE(Has(image.SVG(), QStringLiteral("c1")));
    EXPECT_FALSE(Has(image.SVG(), QStringLiteral("first")));
    EXPECT_NE(image.Last<TSVGPaintJob>(), nullptr) << "the installed document is painted next";
    EXPECT_EQ(image.Bitmap(), nullptr);
    ASSERT_EQ(image.Step(), TSVGServerThread::TStep::Ran);
    ASSERT_NE(image.Bitmap(), nullptr);
    // The control is 100 x 100 by default, so iwFit scales by 0.5 and gives 100 x 50.
    EXPECT_EQ(image.Bitmap()->Width(), 100) << "the 200 x 100 picture fitted into 100 x 100";
    EXPECT_EQ(image.Bitmap()->Height(), 50);
    EXPECT_EQ(image.Step(), TSVGServerThread::TStep::Idle);
}

TEST(SvgThreadImageSteps, TenResizesLeaveOnePaintWithTheLastSize)
{
    TSteppedImage image;
    image.SetQuality(2);
    image.Lines()->SetText(TwoShapes);
    image.Step(); // the load
    // The remaining job is the paint that the installed document asked for; the resizes below must
    // replace it, not add to it.
    ASSERT_EQ(image.Queued(), 1);
    for (int i = 1; i <= 10; ++i)
        image.SetSize(100 + 20 * i, 50 + 10 * i);
    EXPECT_EQ(image.Queued(), 1);
    auto *paint = image.Last<TSVGPaintJob>();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->DefaultWidth(), 600) << "300 x 150 at quality 2";
    EXPECT_EQ(paint->DefaultHeight(), 300);
    image.RunAll();
    ASSERT_NE(image.Bitmap(), nullptr);
    EXPECT_EQ(image.Bitmap()->Width(), 600);

    // Shrinking, or growing while the control stays inside the bitmap's pixels, reuses it;
    // growing past them paints again, in iwFit and iwStretch only.
    image.SetSize(200, 100);
    // The control's own size is compared with the bitmap's pixels, without the quality factor: 590
    // x 295 lies inside 600 x 300, though painting it afresh at quality 2 would give 1180 x 590.
    image.SetSize(590, 295);
    EXPECT_EQ(image.Queued(), 0);
    // 610 is more than the bitmap's 600 pixels, so this step up needs a paint.
    image.SetSize(610, 305);
    EXPECT_EQ(image.Queued(), 1);
    image.SetWrapMode(TSVGImageWrapMode::iwCenter);
    image.RunAll();
    // In iwCenter the bitmap does not depend on the control's size, so even 2000 x 1000 queues
    // nothing.
    image.SetSize(2000, 1000);
    EXPECT_EQ(image.Queued(), 0);
}

TEST(SvgThreadImageSteps, PresentationChangesRepaintTheSameDocumentWithTheirSettings)
{
    TSteppedImage image;
    image.Lines()->SetText(TwoShapes);
    image.RunAll();
    // The address is kept to show later that the same document object stayed installed through all
    // the repaints.
    const TSVGDocument *document = image.SVG();
    image.SetDPI(5);
    image.SetScaleOriginal(250);
    image.SetWrapMode(TSVGImageWrapMode::iwOriginal);
    image.SetSVGRootID(QStringLiteral("r1"));
    image.SetQuality(20);
    // The setters clamp: DPI 5 becomes 10, scale 250 becomes 100 and quality 20 becomes 8. The job
    // must carry the clamped values, not the ones passed in.
    EXPECT_EQ(image.DPI(), 10);
    EXPECT_FLOAT_EQ(image.ScaleOriginal(), 100);
    EXPECT_EQ(image.Quality(), 8);
    ASSERT_EQ(image.Queued(), 1);
    auto *paint = image.Last<TSVGPaintJob>();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->SVG(), nullptr) << "the worker paints its own copy";
    ASSERT_TRUE(paint->Settings.has_value());
    EXPECT_EQ(paint->Settings->DPI, 10);
    EXPECT_FLOAT_EQ(paint->ScaleFactor(), 100);
    EXPECT_EQ(paint->WrapMode(), TSVGImageWrapMode::iwOriginal);
    EXPECT_EQ(paint->SVGRootID(), QStringLiteral("r1"));
    // The default width is the control's 100 times quality 8.
    EXPECT_EQ(paint->DefaultWidth(), 800);
    image.SetScaleOriginal(0);
    // Zero is raised to the smallest scale, 0.01, so the scale never reaches 0.
    EXPECT_FLOAT_EQ(image.ScaleOriginal(), 0.01f);
    image.SetScaleOriginal(0.5f);
    image.RunAll();
    EXPECT_EQ(image.SVG(), document) << "painting never reloads";
    ASSERT_NE(image.Bitmap(), nullptr);
    // In iwOriginal neither the control's size nor quality 8 enters the result: r1 is 100 wide,
    // and 100 x 0.5 is 50.
    EXPECT_EQ(image.Bitmap()->Width(), 50) << "r1 at its own size times 0.5";
}

TEST(SvgThreadImageSteps, APaintOfNoGraphicElementLeavesNoBitmap)
{
    TSteppedImage image;
    image.Lines()->SetText(TwoShapes);
    image.RunAll();
    ASSERT_NE(image.Bitmap(), nullptr);
    image.SetSVGRootID(QStringLiteral("nothing"));
    image.RunAll();
    // An unknown root id takes away the bitmap of the earlier paint, so the control does not go on
    // showing the old picture.
    EXPECT_EQ(image.Bitmap(), nullptr);
    EXPECT_TRUE(AllTransparent(ControlScreenshot(&image)));
    image.SetSVGRootID(QStringLiteral("c1"));
    image.RunAll();
    ASSERT_NE(image.Bitmap(), nullptr);
    // The circle's box is 80 x 80, and fitting it into 100 x 100 scales it by 1.25.
    EXPECT_EQ(image.Bitmap()->Width(), 100) << "c1 fitted into the control";
}

TEST(SvgThreadImageSteps, AFailedLoadInstallsAnEmptyDocumentAndShowsNothing)
{
    TSteppedImage image;
    image.Lines()->SetText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='a'/><g>"));
    image.RunAll();
    // The group is never closed, so parsing fails. Not even the rect read before the error is
    // kept, yet a document is installed, hence 0 and not -1.
    EXPECT_EQ(image.SVGCount(), 0);
    EXPECT_TRUE(image.Bitmap() == nullptr || AllTransparent(image.Bitmap()->Image()));
    EXPECT_TRUE(AllTransparent(ControlScreenshot(&image)));
    EXPECT_EQ(image.Queued(), 0) << "no reload comes of it";
}

TEST(SvgThreadImageSteps, WorkCancelledByASourceChangeIsDroppedUnseen)
{
    TSteppedImage image;
    image.Lines()->SetText(TwoShapes);
    // The load has run and waits to be handed over when the source changes.
    ASSERT_EQ(image.Thread()->Step(), TSVGServerThread::TStep::Ran);
    // Changing the source cancels the finished load and queues a new one; the old job is still in
    // the out list and leaves it only when the event loop runs.
    image.Lines()->SetText(TextAndGradient);
    ASSERT_TRUE(WaitUntil([&] { return image.Thread()->OutJobs().Count() == 0; }));
    EXPECT_EQ(image.SVG(), nullptr) << "the old load was dropped";
    EXPECT_EQ(image.Queued(), 1);
    image.RunAll();
    EXPECT_TRUE(Has(image.SVG(), QStringLiteral("label")));

    // The same for a paint under way when the text goes.
    image.SetSize(300, 150);
    // The bare worker step leaves the finished paint undelivered, so Clear() overtakes it and its
    // bitmap must not appear afterwards.
    ASSERT_EQ(image.Thread()->Step(), TSVGServerThread::TStep::Ran);
    image.Lines()->Clear();
    ASSERT_TRUE(WaitUntil([&] { return image.Thread()->OutJobs().Count() == 0; }));
    EXPECT_EQ(image.Bitmap(), nullptr);
    EXPECT_EQ(image.SVG(), nullptr) << "no text, no document";
    auto *forget = image.Last<TSVGLoadJob>();
    ASSERT_NE(forget, nullptr) << "the worker is told to drop its copy";
    // A load job without a stream carries no source. Running it installs no document, not even the
    // empty one that a failed load gives.
    EXPECT_EQ(forget->Stream(), nullptr);
    image.RunAll();
    EXPECT_EQ(image.SVG(), nullptr);
    EXPECT_EQ(image.Bitmap(), nullptr);
}

TEST(SvgThreadImageSteps, FilenameAndLinesAreExclusiveSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plant.svg"));
    {
        // The inner block closes the file, so its text is fully written before the control opens
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TextAndGradient.toUtf8());
    }
    TSteppedImage image;
    image.Lines()->SetText(TwoShapes);
    image.SetFilename(file);
    EXPECT_EQ(image.Lines()->Count(), 0);
    // The load of the lines was still waiting and gave way to the file's load, so the count stays
    // at one.
    EXPECT_EQ(image.Queued(), 1);
    image.RunAll();
    EXPECT_TRUE(Has(image.SVG(), QStringLiteral("label")));
    EXPECT_EQ(image.SVG()->BaseFolder(), QFileInfo(file).absolutePath());

    image.Lines()->SetText(TwoShapes);
    // It works the other way round too: setting lines clears the file name, so just one source is
    // ever set.
    EXPECT_EQ(image.Filename(), QString());
    image.RunAll();
    EXPECT_TRUE(Has(image.SVG(), QStringLiteral("c1")));

    // A file that cannot be opened: the error reaches the setter, the old picture is gone.
    EXPECT_THROW(image.SetFilename(dir.filePath(QStringLiteral("gone.svg"))), EFOpenError);
    // The file is opened inside the setter on the calling thread, which is why the error arrives
    // there. The old picture goes even so, and no job is queued, unlike after Lines()->Clear().
    EXPECT_EQ(image.SVG(), nullptr);
    EXPECT_EQ(image.Bitmap(), nullptr);
    EXPECT_EQ(image.Queued(), 0);
}

TEST(SvgThreadImageSteps, ASourceChangeReloadsWithTheControlsSettings)
{
    TSteppedImage image;
    image.Lines()->SetText(TwoShapes);
    image.RunAll();
    ASSERT_NE(image.Bitmap(), nullptr);
    TSVGOptions options = image.Options();
    // Options() is read into a local set, so the change reaches the control only through
    // SetOptions().
    options.Exclude(TSVGOption::opUseClipping);
    image.SetOptions(options);
    EXPECT_EQ(image.Bitmap(), nullptr) << "a source change drops the picture";
    EXPECT_EQ(image.SVG(), nullptr);
    image.RunAll();
    EXPECT_FALSE(image.SVG()->GetOptions().Contains(TSVGOption::opUseClipping));

    TSVGPreserveAspectRatio top(TSVGAlign::saXMinYMin, false, false);
    image.SetDefaultAspectRatio(&top);
    // The default aspect ratio counts as part of the source, like the options: the document goes
    // at once and comes back with the new alignment after the reload.
    EXPECT_EQ(image.SVG(), nullptr);
    image.RunAll();
    EXPECT_EQ(image.SVG()->DefaultAspectRatio()->Align(), TSVGAlign::saXMinYMin);
}

TEST(SvgThreadImageSteps, AControlReadFromAProjectTextLoadsOnceItIsRead)
{
    TLayout root;
    root.SetName(QStringLiteral("Root"));
    // The root owns the image, so the test does not delete it. The name set next is what
    // FindComponent() looks for in the copy.
    auto *image = new TCXSVGThreadImage(&root);
    image->SetName(QStringLiteral("Picture"));
    image->SetParent(&root);
    image->SetDPI(120);
    image->SetQuality(3);
    image->SetSVGRootID(QStringLiteral("c1"));
    image->Lines()->SetText(TwoShapes);
    const QString text = ComponentToText(&root);
    EXPECT_TRUE(text.contains(QStringLiteral("object Picture: TCXSVGThreadImage"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DPI = 120")));
    EXPECT_FALSE(text.contains(QStringLiteral("ScaleOriginal"))) << "defaults are not written";

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    ASSERT_NE(copy, nullptr);
    auto *read = qobject_cast<TCXSVGThreadImage *>(copy->FindComponent(QStringLiteral("Picture")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DPI(), 120);
    EXPECT_EQ(read->Quality(), 3);
    ASSERT_NE(read->Thread(), nullptr);
    // This control has its own running worker instead of a stepped one, so the test waits for the
    // bitmap rather than calling Step().
    ASSERT_TRUE(WaitUntil([&] { return read->Bitmap() != nullptr; }));
    // The 80 x 80 circle is fitted to 100 x 100, and quality 3 makes that 300 pixels.
    EXPECT_EQ(read->Bitmap()->Width(), 300) << "c1 fitted into 100 x 100 at quality 3";
    EXPECT_EQ(read->SVG()->DPI(), 120);
}
