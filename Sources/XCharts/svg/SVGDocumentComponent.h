#pragma once
// TCXFmxSVGDocument: a component that owns one TSVGDocument and tells its viewers (the image
// controls that show it) of every change.
//
// Sources: SVG text in Lines, a file named by Filename, or the element tree embedded in the
// component stream ("SVGX", written only while EmbedSVGAsBinary is set; Filename and Lines are
// then not written). Changing Lines empties Filename, clears EmbedSVGAsBinary and parses the text;
// setting Filename empties Lines and loads the file (while the component is being read, in
// Loaded). Parse and file errors reach the caller; the document has been cleared by then.
//
// Each change of the document fires OnChanging, then SVGChanged on every viewer in the order
// they were added, then OnChange. A viewer destroyed first leaves the list; a component destroyed
// first tells each viewer (Notification, opRemove) before the document goes.
//
// UI thread only.
#include "CXGenericsCollections.h"
#include "Component.h"
#include "SVGTypes.h"
#include <functional>
#include <memory>

Q_MOC_INCLUDE("SVGViewBox.h")

class TSVGDocument;
class TCXFmxSVGDocument;
class TSVGPreserveAspectRatio;
class TStringList;
class TStrings;

// What shows a document component. The component calls SVGChanged after every change of its
// document and watches the viewer's component for its end.
class ISVGViewer
{
public:
    virtual ~ISVGViewer() = default;
    // The component that implements the interface.
    virtual TComponent *GetComponent() = 0;
    virtual void SVGChanged(QObject *Sender) = 0;
};

class TSVGGraphicElement;

// What a viewer shows of Component: its whole document for an empty RootID, else the graphic
// element of that id; nothing without a component or for an id that names no graphic element.
TSVGGraphicElement *FindSVGViewerRoot(TCXFmxSVGDocument *Component, const QString &RootID);

#define ISVGViewer_iid "{D28D19B3-B081-4AE9-BC08-651FD2F23943}"
Q_DECLARE_INTERFACE(ISVGViewer, ISVGViewer_iid)

class TCXFmxSVGDocument : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TSVGPreserveAspectRatio *DefaultAspectRatio READ DefaultAspectRatio WRITE SetDefaultAspectRatio)
    Q_PROPERTY(int DPI READ DPI WRITE SetDPI)
    Q_PROPERTY(bool EmbedSVGAsBinary READ EmbedSVGAsBinary WRITE SetEmbedSVGAsBinary)
    Q_PROPERTY(QString Filename READ Filename WRITE SetFilename)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TSVGOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(QString PreferredLanguage READ PreferredLanguage WRITE SetPreferredLanguage)

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    Q_INVOKABLE explicit TCXFmxSVGDocument(TComponent *AOwner = nullptr);
    ~TCXFmxSVGDocument() override;

    TSVGDocument *SVG() const { return FSVG.get(); }
    // The document's own: reading and writing go to it.
    TSVGPreserveAspectRatio *DefaultAspectRatio() const;
    void SetDefaultAspectRatio(TSVGPreserveAspectRatio *Value);
    int DPI() const;
    void SetDPI(int Value);
    bool EmbedSVGAsBinary() const { return FEmbedSVGAsBinary; }
    // Only decides what is written.
    void SetEmbedSVGAsBinary(bool Value) { FEmbedSVGAsBinary = Value; }
    QString Filename() const { return FFilename; }
    void SetFilename(const QString &Value);
    TStrings *Lines() const;
    void SetLines(TStrings *Value);
    TSVGOptions Options() const;
    void SetOptions(const TSVGOptions &Value);
    QString PreferredLanguage() const;
    void SetPreferredLanguage(const QString &Value);

    // The viewers in the order they were added; setting copies the given list.
    TCXAssignList<ISVGViewer *> &Viewers() { return FViewers; }
    void SetViewers(const TCXAssignList<ISVGViewer *> &Value) { FViewers.Assign(Value); }

    // Clears the document and, when Strings holds a line, reads it as SVG text.
    void LoadSVGFromStrings(const TStrings *Strings);

    void Loaded() override;
    void DefineProperties(TFiler *Filer) override;

    // With the component as sender. The document's own events are the document's (SVG()).
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    virtual void DocumentChanged();
    virtual void LinesChanged();
    virtual std::unique_ptr<TSVGDocument> CreateSVGDocument();
    virtual void ViewersNotify(ISVGViewer *Item, TCXNotification Action);

private:
    void WriteBinary(QIODevice &Stream);
    void ReadBinary(QIODevice &Stream);

    std::unique_ptr<TSVGDocument> FSVG;
    QString FFilename;
    TCXAssignList<ISVGViewer *> FViewers;
    std::unique_ptr<TStringList> FLines;
    bool FEmbedSVGAsBinary = false;
};
