#pragma once
// The jobs of the SVG worker thread (SVGServerThread.h): loading a document and painting one
// into a bitmap, off the UI thread.
//
// Nothing a running job touches is reachable from another thread. A job owns what it works on:
// its document (SVG) and, for a paint job, its bitmap; whoever keeps them takes them out
// (TakeSVG, TakeBitmap), and destroying a job frees what is left. A load job builds a new
// document; given the worker's copy (WorkerCopy), it also leaves there a copy of what it read,
// which paint jobs without a document of their own draw: the document itself goes to the UI
// thread, and a presentation change never has to copy a large document there.
//
// Each job carries the key of the document it stems from (jobs on one document replace each
// other in the worker's pick) and the generation of the source it was queued in (a finished
// job of an older generation is dropped unseen).
//
// Execute runs on the worker. It never raises: an error while loading or painting ends in a
// false result. Interrupted, when set, is asked between the elements of a load or a paint; once
// it answers true the work stops there and Execute answers false.
//
// Errors of the constructors (on the caller's thread): a file that cannot be opened raises
// EFOpenError "Cannot open file "%s". %s".
#include "Persistent.h"
#include "SVGDocument.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class TBitmap;

// What a document gets before it is loaded or painted: the placement of a document without a
// view box, the options and the resolution.
struct TSVGDocumentSettings
{
    TSVGAlign Align = TSVGAlign::saXMidYMid;
    bool Defer = false;
    bool Slice = false;
    quint32 Options = SVGDefaultOptions;
    int DPI = 96;

    void ApplyTo(TSVGDocument *Document) const;
};

// The copy of the last loaded document that the worker keeps for painting, with the key of the
// document it copies. Only the worker thread touches it.
struct TSVGWorkerCopy
{
    quint64 Key = 0;
    std::unique_ptr<TSVGDocument> Document;
};

class TSVGServerJob : public TPersistent
{
    Q_OBJECT
public:
    explicit TSVGServerJob(std::unique_ptr<TSVGDocument> SVG = nullptr);
    ~TSVGServerJob() override;

    TSVGDocument *SVG() const { return FSVG.get(); }
    // Frees the document held before.
    void SetSVG(std::unique_ptr<TSVGDocument> Value);
    std::unique_ptr<TSVGDocument> TakeSVG();

    quint64 DocumentKey() const { return FDocumentKey; }
    void SetDocumentKey(quint64 Value) { FDocumentKey = Value; }
    quint64 Generation() const { return FGeneration; }
    void SetGeneration(quint64 Value) { FGeneration = Value; }

    // The base does nothing and answers true.
    virtual bool Execute();

    std::function<bool()> Interrupted;
    TSVGWorkerCopy *WorkerCopy = nullptr;

private:
    std::unique_ptr<TSVGDocument> FSVG;
    quint64 FDocumentKey = 0;
    quint64 FGeneration = 0;
};

// Reads SVG from its stream into SVG, a new document (with Settings) when the job holds none,
// and leaves a copy of it in WorkerCopy. A failed load leaves the document empty. Without a
// stream Execute only drops WorkerCopy's document and answers true.
class TSVGLoadJob : public TSVGServerJob
{
    Q_OBJECT
public:
    TSVGLoadJob(std::unique_ptr<QIODevice> Stream, std::unique_ptr<TSVGDocument> SVG = nullptr);
    // Opens the file for reading; its folder is where the document finds the pictures it names.
    TSVGLoadJob(const QString &FileName, std::unique_ptr<TSVGDocument> SVG = nullptr);
    ~TSVGLoadJob() override;

    // SVG text, read as text (an encoding named in its declaration is not applied again).
    static std::unique_ptr<TSVGLoadJob> FromText(const QString &Text);

    QIODevice *Stream() const { return FStream.get(); }
    const QString &BaseFolder() const { return FBaseFolder; }

    TSVGDocumentSettings Settings;

    bool Execute() override;

private:
    bool Load();

    std::unique_ptr<QIODevice> FStream;
    QString FBaseFolder;
    bool FIsText = false;
};

// Paints the document, or the graphic element of it whose id is SVGRootID, into Bitmap at the
// size CalcWrapSize gives for (DefaultWidth, DefaultHeight), WrapMode and ScaleFactor. The
// document is SVG, or without one WorkerCopy's when that copies the job's document key; the
// Settings given are applied to it first.
//
// Execute answers true, painting nothing, when DefaultWidth times DefaultHeight is not positive;
// false, leaving Bitmap as it is, without a document or without a graphic element of that id.
// Otherwise it makes a bitmap when it has none, gives it the size and paints the element cleared
// to transparent.
class TSVGPaintJob : public TSVGServerJob
{
    Q_OBJECT
public:
    TSVGPaintJob(std::unique_ptr<TSVGDocument> SVG, float DefaultWidth, float DefaultHeight);
    ~TSVGPaintJob() override;

    float DefaultHeight() const { return FDefaultHeight; }
    // Negative becomes 0.
    void SetDefaultHeight(float Value);
    TBitmap *Bitmap() const { return FBitmap.get(); }
    void SetBitmap(std::unique_ptr<TBitmap> Value);
    std::unique_ptr<TBitmap> TakeBitmap();
    float ScaleFactor() const { return FScaleFactor; }
    // 0 or less becomes 0.01, 100 or more becomes 100.
    void SetScaleFactor(float Value);
    float DefaultWidth() const { return FDefaultWidth; }
    // Negative becomes 0.
    void SetDefaultWidth(float Value);
    TSVGImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TSVGImageWrapMode Value) { FWrapMode = Value; }
    const QString &SVGRootID() const { return FSVGRootID; }
    void SetSVGRootID(const QString &Value) { FSVGRootID = Value; }

    std::optional<TSVGDocumentSettings> Settings;

    bool Execute() override;

private:
    TSVGDocument *Document() const;
    TSVGGraphicElement *FindRoot(TSVGDocument *Document) const;

    float FDefaultHeight;
    std::unique_ptr<TBitmap> FBitmap;
    float FScaleFactor = 1;
    float FDefaultWidth;
    TSVGImageWrapMode FWrapMode = TSVGImageWrapMode::iwFit;
    QString FSVGRootID;
};
