#pragma once
// TCXSVGThreadImage: a control that shows SVG given by text (Lines) or a file (Filename), or the
// graphic element of it whose id is SVGRootID, while the parsing and the painting run on a
// worker thread of its own (SVGServerThread.h), so that a large picture never holds up the UI.
//
// A change of the source (Lines, Filename, Options, DefaultAspectRatio) drops the picture and
// queues a load, cancelling everything queued; a change of what the picture looks like (size,
// Quality, DPI, SVGRootID, ScaleOriginal, WrapMode) queues a paint, replacing a paint still
// queued. The worker runs only the newest job per document. A finished load installs its
// document (an empty one when the load failed) and queues a paint; a finished paint installs its
// bitmap (none when SVGRootID names no graphic element) and repaints. Results of work that a
// later source change cancelled are dropped unseen. The bitmap is rendered at Quality times the
// control's size and presented like TCXSVGImage's (SVGBitmapPresentation.h); in iwFit and
// iwStretch growing past it paints again, shrinking does not.
//
// Nothing is shared while a job runs: a load job builds a new document, which goes to the
// control, and leaves a copy of it with the worker; paint jobs draw that copy, with
// DefaultAspectRatio, Options and DPI applied to it there. The control's own document serves
// only the UI thread: clicks and cursor tracking hit-test it, placed as the whole document
// would be drawn into the control, whatever SVGRootID shows.
//
// A mouse-up reports the element under the pointer (or none) to OnClickElement; with
// CursorTracking, mouse moves set the control's cursor to the element's, or back to the cursor
// last set through Cursor off every element. In iwTile a point is folded into the first tile.
//
// While the control is read from a stream, source changes wait for Loaded. A file that cannot
// be opened raises EFOpenError from the setter (or from Loaded); the queue has been cancelled and
// the old document dropped by then. Destroying the control cancels the queue, stops the worker
// (cutting a running load or paint short at its next element), joins it and frees every job.
//
// UI thread only, but for what the worker does with the jobs.
#include "Control.h"
#include "SVGTypes.h"

#include <functional>
#include <memory>

class TBitmap;
class TStringList;
class TStrings;
class TSVGDocument;
class TSVGGraphicElement;
class TSVGPreserveAspectRatio;
class TSVGServerJob;
class TSVGServerThread;
struct TSVGDocumentSettings;

Q_MOC_INCLUDE("SVGViewBox.h")
Q_MOC_INCLUDE("Strings.h")

class TCXSVGThreadImage : public TControl
{
    Q_OBJECT
    Q_PROPERTY(TSVGPreserveAspectRatio *DefaultAspectRatio READ DefaultAspectRatio WRITE SetDefaultAspectRatio)
    Q_PROPERTY(int DPI READ DPI WRITE SetDPI)
    Q_PROPERTY(QString SVGRootID READ SVGRootID WRITE SetSVGRootID)
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(int Quality READ Quality WRITE SetQuality)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool CursorTracking READ CursorTracking WRITE SetCursorTracking)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
    Q_PROPERTY(TSVGOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(float ScaleOriginal READ ScaleOriginal WRITE SetScaleOriginal)
    Q_PROPERTY(TSVGSelectOptions SelectOptions READ SelectOptions WRITE SetSelectOptions)
    Q_PROPERTY(SVGTypes::TSVGImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)

public:
    using TElementEvent = std::function<void(QObject *Sender, TSVGGraphicElement *Element)>;

    Q_INVOKABLE explicit TCXSVGThreadImage(TComponent *AOwner = nullptr);
    ~TCXSVGThreadImage() override;

    TSVGPreserveAspectRatio *DefaultAspectRatio() const { return FDefaultAspectRatio.get(); }
    void SetDefaultAspectRatio(TSVGPreserveAspectRatio *Value);
    // 10 or more.
    int DPI() const { return FDPI; }
    void SetDPI(int Value);
    QString SVGRootID() const { return FSVGRootID; }
    void SetSVGRootID(const QString &Value);
    QString Filename() const { return FFilename; }
    // A name empties Lines.
    void SetFilename(const QString &Value);
    TStrings *Lines() const;
    // Text empties Filename.
    void SetLines(TStrings *Value);
    // 1 to 8.
    int Quality() const { return FQuality; }
    void SetQuality(int Value);
    TCursor Cursor() const { return TControl::Cursor(); }
    // Also the cursor shown off every element while tracking.
    void SetCursor(TCursor Value);
    bool CursorTracking() const { return FCursorTracking; }
    void SetCursorTracking(bool Value) { FCursorTracking = Value; }
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool Value) { FDisableInterpolation = Value; }
    TSVGOptions Options() const { return FOptions; }
    void SetOptions(const TSVGOptions &Value);
    // 0.01 to 100.
    float ScaleOriginal() const { return FScaleOriginal; }
    void SetScaleOriginal(float Value);
    TSVGSelectOptions SelectOptions() const { return FSelectOptions; }
    void SetSelectOptions(const TSVGSelectOptions &Value) { FSelectOptions = Value; }
    TSVGImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TSVGImageWrapMode Value);

    // The last finished picture; null before the first and after a source change.
    TBitmap *Bitmap() const { return FBitmap.get(); }
    // The last loaded document (for reading: pictures are painted from the worker's copy); null
    // while the load of a new source runs.
    const TSVGDocument *SVG() const { return FSVG.get(); }
    // The worker, made on first need.
    TSVGServerThread *Thread() const { return FThread.get(); }

    // Called with the element under a released mouse button, or none.
    TElementEvent OnClickElement;

    void Loaded() override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

protected:
    // Prepares what the worker would otherwise have to ask the UI thread for (the font
    // families), then makes the worker and starts it.
    virtual void CreateThread();
    virtual void SourceChanged();
    virtual void UpdateBitmap();
    // Takes the first finished job out of the worker's OutJobs and installs what it made.
    virtual void JobComplete(TSVGServerThread *Sender);
    virtual void ReloadSVG();
    virtual void QueuePaintJob();
    // Queues Job by the queuing policy (QueueSVGJob); null cancels everything queued.
    void QueueJob(TSVGServerJob *Job);
    // The worker CreateThread makes; tests keep it from starting to drive it step by step.
    void InstallThread(std::unique_ptr<TSVGServerThread> Thread, bool Start);
    // Reports the element of the whole document under P, or none, to OnClickElement.
    virtual void ClickElement(const TPointF &P);
    // The cursor of the element of the whole document under P, or the one set through
    // Cursor off every element.
    void UpdateCursor(const TPointF &P);

    void Paint() override;
    void Resize() override;

private:
    TSVGDocumentSettings Settings() const;
    // The element of the whole document under P as the whole document would be drawn into
    // the control by WrapMode and ScaleOriginal (in iwTile the point folded into the first tile).
    TSVGGraphicElement *ElementUnder(const TPointF &P);
    void LinesChanged();

    std::unique_ptr<TBitmap> FBitmap;
    bool FDisableInterpolation = false;
    std::unique_ptr<TSVGServerThread> FThread;
    std::unique_ptr<TSVGDocument> FSVG;
    TSVGImageWrapMode FWrapMode = TSVGImageWrapMode::iwFit;
    float FScaleOriginal = 1;
    QString FFilename;
    std::unique_ptr<TStringList> FLines;
    QString FSVGRootID;
    std::unique_ptr<TSVGPreserveAspectRatio> FDefaultAspectRatio;
    TSVGOptions FOptions;
    int FDPI = 96;
    TSVGSelectOptions FSelectOptions;
    TCursor FDefaultCursor = crDefault;
    bool FCursorTracking = false;
    int FQuality = 1;

    // The key of FSVG (jobs on it carry it), the last key given, and the generation of the
    // source: every reload starts a new one, and finished jobs of an older one are dropped.
    quint64 FDocumentKey = 0;
    quint64 FLastKey = 0;
    quint64 FGeneration = 0;
    // A load of the current generation is queued or running.
    bool FLoadPending = false;
    // A source change or a paint arrived while the control was read; Loaded makes up for it.
    bool FSourcePending = false;
    bool FPaintPending = false;
};
