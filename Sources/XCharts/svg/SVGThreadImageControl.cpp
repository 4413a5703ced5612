/*
 * Takes a picture through a worker thread in two steps and shows the outcome. Setters that affect
 * the picture end in SourceChanged, which drops the bitmap and has ReloadSVG queue a load, or in
 * UpdateBitmap, which has QueuePaintJob queue a paint. JobComplete collects the finished jobs: a
 * load hands over FSVG and leads to a paint, a paint hands over FBitmap for Paint to show.
 * FGeneration ties results to the current source, FDocumentKey ties paints to the loaded document,
 * and FLoadPending keeps a paint request from starting a second load.
 */
#include "SVGThreadImageControl.h"

#include "Bitmap.h"
#include "CXPlatform.h"
#include "Canvas.h"
#include "SVGBitmapPresentation.h"
#include "SVGGraphicElement.h"
#include "SVGPaintElement.h"
#include "SVGServerJob.h"
#include "SVGServerThread.h"
#include "SVGViewBox.h"
#include "Strings.h"

#include <QIODevice>

#include <QScopeGuard>
#include <cmath>

TCXSVGThreadImage::TCXSVGThreadImage(TComponent *AOwner)
    : TControl(AOwner), FLines(std::make_unique<TStringList>()),
      FDefaultAspectRatio(std::make_unique<TSVGPreserveAspectRatio>()), FOptions(SVGOptionsOf(SVGDefaultOptions))
{
    SetSize(100, 100);
    FLines->OnChange = [this](TStringList *) { LinesChanged(); };
    FDefaultAspectRatio->OnChange = [this](TSVGPreserveAspectRatio *) { SourceChanged(); };
}

TCXSVGThreadImage::~TCXSVGThreadImage()
{
    // Detached first, so that nothing done to these members during teardown can reach
    // SourceChanged and queue another load.
    FLines->OnChange = nullptr;
    FDefaultAspectRatio->OnChange = nullptr;
    if (FThread) {
        QueueJob(nullptr);
        // Stops, wakes and joins the worker and frees the jobs it still holds.
        FThread.reset();
    }
}

// ---- properties ----

void TCXSVGThreadImage::SetDefaultAspectRatio(TSVGPreserveAspectRatio *Value) { FDefaultAspectRatio->Assign(Value); }

void TCXSVGThreadImage::SetDPI(int Value)
{
    if (Value == FDPI)
        return;
    // A value of 5 is stored as 10. Paint jobs carry the DPI in their settings, so the source is
    // not loaded again.
    FDPI = std::max(Value, 10);
    UpdateBitmap();
}

void TCXSVGThreadImage::SetSVGRootID(const QString &Value)
{
    if (Value == FSVGRootID)
        return;
    FSVGRootID = Value;
    UpdateBitmap();
}

void TCXSVGThreadImage::SetFilename(const QString &Value)
{
    if (Value == FFilename)
        return;
    FFilename = Value;
    if (!FFilename.isEmpty()) {
        // The lines have to go before SourceChanged runs, since it clears FFilename while there
        // are any. Their handler is muted meanwhile; otherwise clearing them would start a load of
        // its own ahead of the one below.
        auto handler = std::exchange(FLines->OnChange, nullptr);
        const auto restore = qScopeGuard([&] { FLines->OnChange = std::move(handler); });
        FLines->Clear();
    }
    SourceChanged();
}

TStrings *TCXSVGThreadImage::Lines() const { return FLines.get(); }

void TCXSVGThreadImage::SetLines(TStrings *Value) { FLines->Assign(Value); }

void TCXSVGThreadImage::SetQuality(int Value)
{
    // Clamped before the comparison, so setting 12 while the quality is 8 changes nothing and
    // queues no paint.
    Value = std::clamp(Value, 1, 8);
    if (Value == FQuality)
        return;
    FQuality = Value;
    UpdateBitmap();
}

void TCXSVGThreadImage::SetCursor(TCursor Value)
{
    TControl::SetCursor(Value);
    FDefaultCursor = Value;
}

void TCXSVGThreadImage::SetOptions(const TSVGOptions &Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    SourceChanged();
}

void TCXSVGThreadImage::SetScaleOriginal(float Value)
{
    if (Value == FScaleOriginal)
        return;
    // Zero and negative values become 0.01, and 250 becomes 100.
    FScaleOriginal = Value <= 0 ? 0.01f : Value >= 100 ? 100.0f : Value;
    UpdateBitmap();
}

void TCXSVGThreadImage::SetWrapMode(TSVGImageWrapMode Value)
{
    if (Value == FWrapMode)
        return;
    FWrapMode = Value;
    UpdateBitmap();
}

// ---- the jobs ----

TSVGDocumentSettings TCXSVGThreadImage::Settings() const
{
    // A copy of the values as they are now; a job keeps its own, so later property changes do not
    // reach it.
    TSVGDocumentSettings settings;
    settings.Align = FDefaultAspectRatio->Align();
    settings.Defer = FDefaultAspectRatio->Defer();
    settings.Slice = FDefaultAspectRatio->Slice();
    settings.Options = SVGOptionsBits(FOptions);
    settings.DPI = FDPI;
    return settings;
}

void TCXSVGThreadImage::CreateThread()
{
    // Both are made on first use; made here, the worker only reads them.
    FillSystemFonts();
    SystemFontsService()->GetFonts();
    for (const TSVGGenericFontFamily family :
         {TSVGGenericFontFamily::gffSerif, TSVGGenericFontFamily::gffSansSerif, TSVGGenericFontFamily::gffCursive,
          TSVGGenericFontFamily::gffFantasy, TSVGGenericFontFamily::gffMonospace})
        SVGGenericFont(family);
    InstallThread(std::make_unique<TSVGServerThread>(this), true);
}

void TCXSVGThreadImage::InstallThread(std::unique_ptr<TSVGServerThread> Thread, bool Start)
{
    FThread = std::move(Thread);
    // Set before the start, so that the first finished job already finds its handler.
    FThread->OnJobComplete = [this](TSVGServerThread *Sender) { JobComplete(Sender); };
    if (Start)
        FThread->Start();
}

// Needs FThread: ReloadSVG makes it beforehand, and the destructor checks for it.
void TCXSVGThreadImage::QueueJob(TSVGServerJob *Job) { QueueSVGJob(FThread->Jobs(), Job); }

void TCXSVGThreadImage::ReloadSVG()
{
    const bool hasSource = !FFilename.isEmpty() || FLines->Count() > 0;
    if (!hasSource && !FThread)
        return;
    if (!FThread)
        CreateThread();
    // All old state goes before the job is made, because opening the file may raise an exception.
    // FLoadPending is false by then, so a later paint request tries the load again instead of
    // waiting for one that was never queued.
    QueueJob(nullptr);
    FSVG.reset();
    FDocumentKey = 0;
    ++FGeneration;
    FLoadPending = false;
    // Without a source the load only has the worker drop its copy of the last picture.
    std::unique_ptr<TSVGLoadJob> job =
        !hasSource               ? std::make_unique<TSVGLoadJob>(std::unique_ptr<QIODevice>())
        : FFilename.isEmpty()    ? TSVGLoadJob::FromText(FLines->Text())
                                 : std::make_unique<TSVGLoadJob>(FFilename);
    job->Settings = Settings();
    // Keys count up from 1 and are not reused, which leaves 0 to mean that no document is loaded.
    job->SetDocumentKey(++FLastKey);
    job->SetGeneration(FGeneration);
    QueueJob(job.release());
    FLoadPending = hasSource;
}

void TCXSVGThreadImage::QueuePaintJob()
{
    if (InState(TComponentStateFlag::csReading) || IsLoading()) {
        FPaintPending = true;
        return;
    }
    if (!FSVG) {
        // The finished load queues the paint, with the settings of then.
        if (!FLoadPending)
            ReloadSVG();
        return;
    }
    // The worker paints its own copy of the document (made there after the load): a large
    // picture is never copied on the UI thread. The control's document takes the same settings,
    // so that clicks measure what is drawn.
    Settings().ApplyTo(FSVG.get());
    // The size is in bitmap pixels: a control 200 wide at Quality 2 asks for 400. The null
    // document leaves the key below to say which one to paint.
    auto job = std::make_unique<TSVGPaintJob>(nullptr, float(Width() * FQuality), float(Height() * FQuality));
    job->Settings = Settings();
    job->SetScaleFactor(FScaleOriginal);
    job->SetWrapMode(FWrapMode);
    job->SetSVGRootID(FSVGRootID);
    job->SetDocumentKey(FDocumentKey);
    job->SetGeneration(FGeneration);
    QueueJob(job.release());
}

void TCXSVGThreadImage::UpdateBitmap() { QueuePaintJob(); }

void TCXSVGThreadImage::SourceChanged()
{
    if (InState(TComponentStateFlag::csReading) || IsLoading()) {
        FSourcePending = true;
        return;
    }
    FSourcePending = false;
    // A finished load queues a paint itself, which covers one still waiting.
    FPaintPending = false;
    // Lines win when both sources are set.
    if (FLines->Count() > 0)
        FFilename.clear();
    // The old picture disappears at once, before ReloadSVG, which may raise an exception.
    FBitmap.reset();
    Repaint();
    ReloadSVG();
}

void TCXSVGThreadImage::LinesChanged() { SourceChanged(); }

void TCXSVGThreadImage::Loaded()
{
    // Comes first, because SourceChanged and QueuePaintJob merely mark themselves pending again
    // while IsLoading holds.
    TControl::Loaded();
    if (FSourcePending)
        SourceChanged();
    else if (std::exchange(FPaintPending, false))
        UpdateBitmap();
}

void TCXSVGThreadImage::JobComplete(TSVGServerThread *Sender)
{
    std::unique_ptr<TSVGServerJob> job;
    {
        // The list stays locked just long enough to take one job; installing the result and
        // repainting happen after the block has released it.
        const TSVGJobList::TLocked finished = Sender->OutJobs().LockList();
        if (finished->isEmpty())
            return;
        job.reset(finished->takeFirst());
    }
    // A load queued under generation 3 that finishes after a new file has started generation 4
    // ends here, and job frees it along with its result.
    if (job->Generation() != FGeneration)
        return;
    if (auto *load = qobject_cast<TSVGLoadJob *>(job.get())) {
        FSVG = load->TakeSVG();
        FDocumentKey = load->DocumentKey();
        FLoadPending = false;
        if (FSVG)
            QueuePaintJob();
    } else if (auto *paint = qobject_cast<TSVGPaintJob *>(job.get())) {
        FBitmap = paint->TakeBitmap();
        Repaint();
    }
}

// ---- the mouse ----

TSVGGraphicElement *TCXSVGThreadImage::ElementUnder(const TPointF &P)
{
    // Callers check FSVG first; it is null while a new source loads.
    TSVGDocument *document = FSVG.get();
    const TRectF r = GetElementDrawRect(document, TRectF(0, 0, Width(), Height()), FWrapMode, FScaleOriginal);
    return document->ElementAtPos(Canvas(), FoldIntoFirstTile(P, r, FWrapMode), r, FSelectOptions);
}

void TCXSVGThreadImage::ClickElement(const TPointF &P)
{
    // Without a handler the hit test is spared.
    if (!FSVG || !OnClickElement)
        return;
    OnClickElement(this, ElementUnder(P));
}

void TCXSVGThreadImage::UpdateCursor(const TPointF &P)
{
    if (!FSVG)
        return;
    // Past the Cursor property, so the cursor set there stays the one to return to.
    TSVGGraphicElement *element = ElementUnder(P);
    TControl::SetCursor(element ? TCursor(element->Cursor()) : FDefaultCursor);
}

void TCXSVGThreadImage::MouseMove(TShiftState Shift, double X, double Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (FCursorTracking)
        UpdateCursor(TPointF(X, Y));
}

void TCXSVGThreadImage::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    // Reported for whichever button was released.
    ClickElement(TPointF(X, Y));
}

// ---- showing ----

void TCXSVGThreadImage::Paint()
{
    TControl::Paint();
    if (!FBitmap)
        return;
    TCanvas *canvas = Canvas();
    PresentSVGBitmap(canvas, *FBitmap, FWrapMode, Width(), Height(), canvas ? canvas->Scale() : 1, AbsoluteOpacity(),
                     FDisableInterpolation);
}

void TCXSVGThreadImage::Resize()
{
    TControl::Resize();
    // The other modes do not paint again on a resize. In these two, the bitmap's own pixels set
    // the limit: painted 400 wide for a control of 200 at Quality 2, it still serves at 300, and a
    // width of 450 queues a new paint.
    if (FWrapMode != TSVGImageWrapMode::iwFit && FWrapMode != TSVGImageWrapMode::iwStretch)
        return;
    // Without a bitmap yet, the paint under way may be for an older size.
    if (FBitmap ? Width() > FBitmap->Width() || Height() > FBitmap->Height() : FSVG != nullptr)
        UpdateBitmap();
}
