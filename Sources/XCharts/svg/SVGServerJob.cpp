/*
 * Turns loading and painting into jobs that report failure as a false result, with the exceptions
 * caught inside each job. A load job fills its document from a stream and clones it into the
 * worker's copy under its document key; a later paint job without a document draws that clone if
 * the keys agree. Both put a watch on the document's events, so an interruption is thrown through
 * the engine and ends in the job's own catch.
 */
#include "SVGServerJob.h"

#include "Bitmap.h"
#include "Dispatcher.h"
#include "SVGPaintElement.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// While it lives, an interruption stops the document's load or paint at its next element (the
// engine unwinds from its event handlers like from any error).
class TInterruptionWatch
{
public:
    TInterruptionWatch(TSVGDocument *Document, const std::function<bool()> &Interrupted) : m_document(Document)
    {
        if (!Interrupted)
            return;
        // The callback is captured by reference, so both handlers ask the job's own Interrupted
        // member and must be gone before it is changed or destroyed.
        const auto check = [&Interrupted] {
            if (Interrupted())
                throw EThreadStopping();
        };
        m_document->OnParsingNode = [check](TSVGElement *, TXMLNode *) { check(); };
        m_document->OnDrawing = [check](TSVGDocument *, TSVGGraphicElement *, const TMatrix &, TCanvas *,
                                        const TRectF &, bool &) { check(); };
    }
    ~TInterruptionWatch()
    {
        // The document outlives the watch, in the job, with whoever takes it or as the worker's
        // copy, so handlers left here would call a callback that is no longer set.
        m_document->OnParsingNode = nullptr;
        m_document->OnDrawing = nullptr;
    }
    TInterruptionWatch(const TInterruptionWatch &) = delete;
    TInterruptionWatch &operator=(const TInterruptionWatch &) = delete;

private:
    TSVGDocument *m_document;
};

} // namespace

void TSVGDocumentSettings::ApplyTo(TSVGDocument *Document) const
{
    TSVGPreserveAspectRatio *ratio = Document->DefaultAspectRatio();
    ratio->SetAlign(Align);
    ratio->SetDefer(Defer);
    ratio->SetSlice(Slice);
    Document->SetOptions(SVGOptionsOf(Options));
    Document->SetDPI(DPI);
}

// ---- TSVGServerJob ----

TSVGServerJob::TSVGServerJob(std::unique_ptr<TSVGDocument> SVG) : FSVG(std::move(SVG)) {}

TSVGServerJob::~TSVGServerJob() = default;

void TSVGServerJob::SetSVG(std::unique_ptr<TSVGDocument> Value) { FSVG = std::move(Value); }

std::unique_ptr<TSVGDocument> TSVGServerJob::TakeSVG() { return std::move(FSVG); }

bool TSVGServerJob::Execute() { return true; }

// ---- TSVGLoadJob ----

TSVGLoadJob::TSVGLoadJob(std::unique_ptr<QIODevice> Stream, std::unique_ptr<TSVGDocument> SVG)
    : TSVGServerJob(std::move(SVG)), FStream(std::move(Stream))
{
}

TSVGLoadJob::TSVGLoadJob(const QString &FileName, std::unique_ptr<TSVGDocument> SVG) : TSVGServerJob(std::move(SVG))
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file->errorString()));
    FStream = std::move(file);
    FBaseFolder = QFileInfo(FileName).absolutePath();
}

TSVGLoadJob::~TSVGLoadJob() = default;

std::unique_ptr<TSVGLoadJob> TSVGLoadJob::FromText(const QString &Text)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(Text.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    auto job = std::make_unique<TSVGLoadJob>(std::move(buffer));
    job->FIsText = true;
    return job;
}

bool TSVGLoadJob::Execute()
{
    // Without a stream there is nothing to read: resetting the copy also puts its key back to 0,
    // so it no longer stands for the document it copied.
    if (!FStream) {
        if (WorkerCopy)
            *WorkerCopy = {};
        return true;
    }
    const bool loaded = Load();
    if (!WorkerCopy)
        return loaded;
    // The copy it replaces goes first: two large pictures are not held at once.
    *WorkerCopy = {};
    // A failed load goes on past this test with its emptied document, so the copy becomes empty
    // under the new key and paint jobs do not draw the previous picture. An interrupted load stops
    // here and leaves no copy at all.
    if (!SVG() || (Interrupted && Interrupted()))
        return false;
    try {
        WorkerCopy->Document.reset(static_cast<TSVGDocument *>(SVG()->Clone(nullptr)));
        WorkerCopy->Key = DocumentKey();
    } catch (...) {
        *WorkerCopy = {};
        return false;
    }
    return loaded;
}

bool TSVGLoadJob::Load()
{
    try {
        // Only a document made here gets Settings; one handed to the job keeps its own.
        if (!SVG()) {
            auto document = std::make_unique<TSVGDocument>();
            Settings.ApplyTo(document.get());
            SetSVG(std::move(document));
        }
        TSVGDocument *document = SVG();
        if (!FBaseFolder.isEmpty())
            document->SetBaseFolder(FBaseFolder);
        // Declared inside the try, the watch is destroyed while the exception unwinds, so its
        // handlers are off the document before the catch below clears it.
        const TInterruptionWatch watch(document, Interrupted);
        if (FIsText)
            document->LoadFromText(QString::fromUtf8(FStream->readAll()));
        else
            document->LoadFromStream(FStream.get());
        return true;
    } catch (...) {
        // Half a picture is none: the document goes out empty.
        try {
            if (SVG())
                SVG()->Clear();
        } catch (...) {
            // If even clearing fails, a fresh document with the same Settings replaces the damaged
            // one, and the job still ends with an empty document.
            auto empty = std::make_unique<TSVGDocument>();
            Settings.ApplyTo(empty.get());
            SetSVG(std::move(empty));
        }
        return false;
    }
}

// ---- TSVGPaintJob ----

TSVGPaintJob::TSVGPaintJob(std::unique_ptr<TSVGDocument> SVG, float DefaultWidth, float DefaultHeight)
    : TSVGServerJob(std::move(SVG)), FDefaultHeight(DefaultHeight), FDefaultWidth(DefaultWidth)
{
}

TSVGPaintJob::~TSVGPaintJob() = default;

void TSVGPaintJob::SetDefaultHeight(float Value) { FDefaultHeight = std::max(Value, 0.0f); }

void TSVGPaintJob::SetDefaultWidth(float Value) { FDefaultWidth = std::max(Value, 0.0f); }

void TSVGPaintJob::SetBitmap(std::unique_ptr<TBitmap> Value) { FBitmap = std::move(Value); }

std::unique_ptr<TBitmap> TSVGPaintJob::TakeBitmap() { return std::move(FBitmap); }

void TSVGPaintJob::SetScaleFactor(float Value) { FScaleFactor = Value <= 0 ? 0.01f : Value >= 100 ? 100.0f : Value; }

TSVGDocument *TSVGPaintJob::Document() const
{
    if (SVG())
        return SVG();
    // The keys must be equal: with a copy of document 7, a job for document 8 gets null, and
    // Execute answers false instead of painting the wrong picture.
    if (WorkerCopy && WorkerCopy->Key == DocumentKey())
        return WorkerCopy->Document.get();
    return nullptr;
}

// An empty id stands for the whole document. An unknown id gives null, and so does the id of an
// element that is not graphic, through the cast.
TSVGGraphicElement *TSVGPaintJob::FindRoot(TSVGDocument *document) const
{
    if (!document || FSVGRootID.isEmpty())
        return document;
    TSVGElement *found = nullptr;
    if (!document->AllItems().TryGetValue(FSVGRootID, found))
        return nullptr;
    return qobject_cast<TSVGGraphicElement *>(found);
}

bool TSVGPaintJob::Execute()
{
    if (FDefaultWidth * FDefaultHeight <= 0)
        return true;
    TSVGDocument *document = Document();
    if (!document)
        return false;
    try {
        // On the worker's copy these settings stay after the job, so a later paint job without
        // Settings draws with the ones applied last.
        if (Settings)
            Settings->ApplyTo(document);
        TSVGGraphicElement *root = FindRoot(document);
        if (!root)
            return false;
        const TInterruptionWatch watch(document, Interrupted);
        // The bounds are taken under the identity matrix, so they are the element's natural size,
        // which the wrap mode then fits to the default size.
        const TRectF content = root->GetBoundsRect(TMatrix());
        const TSizeF size = CalcWrapSize(FDefaultWidth, FDefaultHeight, float(content.width()), float(content.height()),
                                         FWrapMode, FScaleFactor);
        if (!FBitmap)
            FBitmap = std::make_unique<TBitmap>(1, 1);
        // Rounds to the nearest whole pixel: 99.4 gives 99 and 99.5 gives 100. The 1 by 1 bitmap
        // made above is only a start for this call.
        FBitmap->SetSize(int(std::lround(size.width())), int(std::lround(size.height())));
        PaintElementToBitmap(FBitmap.get(), root, true, false);
        return true;
    } catch (...) {
        // By now the bitmap may already be resized or partly painted; false is the only sign that
        // its content is not complete.
        return false;
    }
}
