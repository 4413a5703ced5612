#pragma once
// TSVGDocument: an SVG document, the root "svg" element of its tree (a nested "svg" is a document
// of its own, owned by the outer one: its descendants are in its own id table, its options are
// the outer one's). It owns its elements, its style rules and its id table, fires the events
// below, and reads SVG text, files and XML trees.
//
// Loading is outside input. The text is read by TXMLDocument: no DTD or entity is fetched, an
// entity expands to at most 1 MiB, and the XML errors read "XML error in line %d, column %d: %s".
// Limits, checked while the XML is read and before the document is touched: "SVG text is larger
// than 64 MiB" (before or after entity expansion), "SVG elements are nested deeper than 256
// levels", "SVG document has more than 1000000 elements". An undeclared "xlink" prefix is read as
// declared. Then: "Empty XML document" (no document element) and "Not a valid SVG" (a root that
// is not "svg") also leave the document as it was. Once the tree is read, a load clears the
// document, fires OnLoading, reads the tree, applies the style sheet, fires OnLoaded (also when
// reading failed) and, when its update bracket closes, one OnChange with no sender.
// Under opExceptInvalidXML (in the default options 731 and the scene's 603) unsupported
// elements are kept as placeholders and children their parent refuses are dropped; without it
// they fail the load with "Unknown SVG element <%s> in document: %s" or the child-type error,
// and the document keeps what was read until then.
//
// Threads: one thread at a time per document; documents share nothing.
#include "SVGGlyphs.h"
#include "SVGViewBoxElement.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

class TXMLDocument;
class QIODevice;
class TSVGCustomGradient;
class TSVGMarker;
class TSVGPattern;

// The options as their set value: 731 for a document, 603 for the scene's document object.
inline constexpr quint32 SVGDefaultOptions = 731;
inline constexpr quint32 SVGSceneOptions = 603;
TSVGOptions SVGOptionsOf(quint32 Bits);
quint32 SVGOptionsBits(const TSVGOptions &Options);

// The element classes by element type: the class a node of that tag becomes; nullptr for the
// types that make no element (desc, title, style, comment). Shapes and text enter theirs at start.
using TSVGElementFactory = TSVGElement *(*)(TSVGDocument *aOwner);
void RegisterSVGElementClass(TSVGElementType Type, TSVGElementFactory Factory);
TSVGElementFactory SVGClasses(TSVGElementType Type);
// A new element of Type's class owned by aOwner; nullptr when the type has no class.
TSVGElement *NewSVGElement(TSVGElementType Type, TSVGDocument *aOwner);
// The class of that name (class names compared exactly); nullptr when none.
TSVGElementFactory FindElementClass(const QString &Name);

class TSVGDocument : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGDocument, etDoc)
    // The root's transform is read like any element's, but a written one is ignored.
    Q_PROPERTY(QString TransformMatrix READ TransformMatrix WRITE SetRootTransformMatrix)
    Q_PROPERTY(int DPI READ DPI WRITE SetDPI)
    Q_PROPERTY(QString FormatStr READ FormatStr WRITE SetFormatStr)
    Q_PROPERTY(QString PreferredLanguage READ PreferredLanguage WRITE SetPreferredLanguage)

public:
    explicit TSVGDocument(TSVGDocument *aOwner = nullptr);
    ~TSVGDocument() override;

    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }

    // Options: the owner's for a nested document.
    TSVGOptions GetOptions() const override;
    void SetOptions(const TSVGOptions &Value);
    int DPI() const { return FDPI; }
    // Below 10 is taken as 10.
    void SetDPI(int Value);
    // Pixels in one unit of each TSVGUnit at the document's DPI.
    const std::array<float, 10> &UnitFactors() const { return FUnitFactors; }
    const QString &FormatStr() const { return FFormatStr; }
    // Raises when the number formatter refuses the pattern, keeping the old one.
    void SetFormatStr(const QString &Value);
    void SetRootTransformMatrix(const QString &Value) { Q_UNUSED(Value); }
    QString PreferredLanguage() const { return FPreferredLanguages->CommaText(); }
    void SetPreferredLanguage(const QString &Value) { FPreferredLanguages->SetCommaText(Value); }
    TSVGColorInterpolation DefaultColorInterpolation() const { return FDefaultColorInterpolation; }
    TSVGColorRendering DefaultColorRendering() const { return FDefaultColorRendering; }
    TSVGShapeRendering DefaultShapeRendering() const { return FDefaultShapeRendering; }
    TSVGTextRendering DefaultTextRendering() const { return FDefaultTextRendering; }
    // The folder the document was read from (images are found there); set by LoadFromFile.
    const QString &BaseFolder() const { return FBaseFolder; }
    void SetBaseFolder(const QString &Value) { FBaseFolder = Value; }
    // The aspect ratio that places a document without a view box of its own (xMidYMid meet);
    // setting assigns into the owned object.
    TSVGPreserveAspectRatio *DefaultAspectRatio() const { return FDefaultAspectRatio.get(); }
    void SetDefaultAspectRatio(const TSVGPreserveAspectRatio *Value);

    // The id table and the style sheet (selector -> rule, owned).
    TSVGElementTable &AllItems() { return FAllItems; }
    const TSVGElementTable &AllItems() const { return FAllItems; }
    TCXStringObjectHashTable<TSVGStyle> &Styles() { return FStyles; }
    const TCXStringObjectHashTable<TSVGStyle> &Styles() const { return FStyles; }
    // The gradients, markers and patterns of the id table, in the table's order, as it stands.
    QList<TSVGCustomGradient *> Gradients() const;
    QList<TSVGMarker *> Markers() const;
    QList<TSVGPattern *> Patterns() const;

    // Loading.
    void LoadFromText(const QString &Text);
    void LoadFromBytes(const QByteArray &Bytes);
    void LoadFromStream(QIODevice *Stream);
    void LoadFromFile(const QString &FileName);
    void LoadFromXML(TXMLDocument *XML);
    void LoadFromXML(TXMLNode *Node) override;

    // Saving. The tree as SVG text: an "svg" root declaring the SVG namespace as default and the
    // "xlink" prefix, the view box, x/y/width/height (a 0 left out under opCompactXML) and
    // version "1.1", indented two blanks a level. SplitPathLines above 32 wraps the lines of
    // path data longer than that. SaveToFile replaces the file only once the whole text is
    // written: a failed save leaves the old file as it was.
    void SaveToXML(TXMLDocument *XML);
    using TSVGCustomViewBox::SaveToXML;
    QString SaveToText(int SplitPathLines = 0);
    void SaveToStream(QIODevice *Stream, int SplitPathLines = 0);
    void SaveToFile(const QString &FileName, int SplitPathLines = 0);
    void SaveAttributesToXML(TXMLNode *Node) override;

    // The binary form: the component stream of the document object ("TPF0", "TSVGDocument", its
    // stored properties and its children's, nested). The style sheet is not part of it: the
    // elements carry the values it gave them. Loading clears the document first and fires no
    // load events; a stream for another class raises "Stream read error: %s does not match
    // expected %s class name", a damaged one the stream reader's error, and both leave the
    // document empty; an unknown element class keeps the children read before it. Streams over
    // 64 MiB are refused.
    QByteArray SaveToBinary();
    void LoadFromBinary(const QByteArray &Bytes);
    void SaveToBinaryStream(QIODevice *Stream);
    void LoadFromBinaryStream(QIODevice *Stream);
    void SaveToBinaryFile(const QString &FileName);
    void LoadFromBinaryFile(const QString &FileName);

    // Validation, never raising: strict loads a document, otherwise the root must be "svg".
    static bool IsValidSVG(const QString &FileName, bool StrictVerification);
    static bool IsValidSVG(bool StrictVerification, const QString &Text);
    static bool IsValidSVG(TXMLDocument *XML, bool StrictVerification);

    bool SupportsFeature(const QString &Feature) const;
    bool SupportsLanguage(const QString &Language) const;
    bool ShouldDraw(TSVGElement *Element, bool DoDraw) const;

    // The style sheet. AddStyleRule merges the declarations into the rule of that selector, or
    // makes one; a document of more than 10000 rules is refused with "SVG document has more
    // than 10000 style rules" (the cascade costs rules times elements). ParseStyleSheet reads
    // "selectors { declarations }" blocks; LoadStyleElement a "style" element's CDATA sections,
    // or its text when that is its only child (nothing when its type is other than text/css).
    virtual TSVGStyle *AddStyleRule(const QString &Selector, const QString &Declarations);
    // The rules by the key of their selector's last compound, so that the cascade tries only
    // those that can match an element; made when first asked after the sheet changed. Rules
    // whose selector can match nothing are left out; a malformed selector raises here.
    struct TRuleIndex
    {
        QHash<QString, QList<const TSVGStyle *>> ById, ByClass, ByType;
        QList<const TSVGStyle *> Others;
    };
    const TRuleIndex &RuleIndex() const;
    virtual void ParseStyleSheet(const QString &Text);
    virtual void LoadStyleElement(TXMLNode *Node);

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    // A nested svg without width or height takes 100 % of the viewport it lies in; a width or
    // height given as 0 or less leaves the svg and its content undrawn.
    void LoadAttributesFromXML(TXMLNode *Node) override;
    bool EmptyViewport() const { return FEmptyViewport; }
    // The binary form adds "EmptyViewport" while the svg is left undrawn (a stream without it
    // draws, as streams written before it did).
    void DefineProperties(TFiler *Filer) override;
    void Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    using TSVGCustomViewBox::Draw;

    // Events, see the contract above; handlers run on the document's thread.
    std::function<void(TSVGElement *Sender)> OnChange;
    std::function<void(TSVGDocument *Sender)> OnLoading;
    std::function<void(TSVGDocument *Sender)> OnLoaded;
    std::function<void(TSVGElement *Sender, TXMLNode *Node)> OnParsingNode;
    std::function<void(TSVGDocument *Sender, TSVGElement *Element)> OnParsedNode;
    std::function<void(TSVGElement *Sender, TSVGElement *Element)> OnAddElement;
    std::function<void(TSVGElement *Sender, TSVGElement *Element)> OnRemoveElement;
    std::function<void(TSVGElement *Sender, bool &DoDraw)> OnShouldDraw;
    std::function<void(TSVGDocument *Sender, TSVGGraphicElement *&Element)> OnElementFound;
    std::function<void(TSVGDocument *Sender, TSVGElement *Element, TXMLNode *Node, bool &DoSave)> OnSavingElement;
    std::function<void(TSVGDocument *Sender, TSVGElement *Element, TXMLNode *Node)> OnSavedElement;
    std::function<void(TSVGDocument *Sender, TSVGStyle *aStyle)> OnAddStyle;
    std::function<void(TSVGDocument *Sender, TSVGStyle *aStyle)> OnRemoveStyle;
    // Drawing: OnDrawing may refuse an element's own shape (its children are still drawn),
    // OnDrawn follows every element drawn, OnDisableAppearance may refuse the grey look of a
    // disabled element.
    using TDrawingEvent = std::function<void(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                             TCanvas *Canvas, const TRectF &aRect, bool &Answer)>;
    TDrawingEvent OnDrawing;
    TDrawingEvent OnDisableAppearance;
    std::function<void(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                       const TRectF &aRect)>
        OnDrawn;

    // A nested document drawn through a use takes the use's width and height where it has them.
    float GetWidth() const override;
    float GetHeight() const override;

    // Parts of the picture. DrawElement: Element and its subtree alone, with every ancestor's
    // transform and clip, where it stands in the picture. DrawBeforeElement: what is painted
    // before Element (and Element's subtree with IncludeElement); DrawAfterElement: what is
    // painted after it (and it with IncludeElement). The forms without a matrix take the view
    // matrix for aRect. The document's drawing events see what is let through.
    void DrawElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    void DrawElement(TSVGGraphicElement *Element, TCanvas *Canvas, const TRectF &aRect)
    {
        DrawElement(Element, GetViewMatrix(aRect), Canvas, aRect);
    }
    using TSVGCustomViewBox::DrawElement;
    void DrawBeforeElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                           bool IncludeElement);
    void DrawBeforeElement(TSVGGraphicElement *Element, TCanvas *Canvas, const TRectF &aRect, bool IncludeElement)
    {
        DrawBeforeElement(Element, GetViewMatrix(aRect), Canvas, aRect, IncludeElement);
    }
    void DrawAfterElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                          bool IncludeElement);
    void DrawAfterElement(TSVGGraphicElement *Element, TCanvas *Canvas, const TRectF &aRect, bool IncludeElement)
    {
        DrawAfterElement(Element, GetViewMatrix(aRect), Canvas, aRect, IncludeElement);
    }

    // The view matrix of the root: its view box placed in aRect by its aspect ratio.
    TMatrix GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const override;
    using TSVGCustomViewBox::GetViewMatrix;
    // One drawing of the tree counts its elements: past SVGMaxDrawnElements it stops with
    // "SVG drawing stopped after 1000000 elements" (the canvas is restored on the way out).
    void BeginDrawing();
    void EndDrawing();
    void CountDrawnElement();
    // Whether a drawing of the document is under way (its elements are being counted).
    bool IsDrawing() const { return FDrawDepth > 0; }
    // The glyph outlines its texts were laid out with, kept while the document holds its
    // elements: every text shares the outlines of the characters it repeats.
    TSVGGlyphOutlines &GlyphOutlines() { return FGlyphOutlines; }

    // For a container of many children, each graphic child's HitReach (an empty box for the
    // other children), measured when first asked for and kept until anything in the document
    // changes; nullptr when hit tests walk every element (SetIndexedHitTests false), or when the
    // document changed while they were measured. Answers are the same either way.
    const std::vector<TSVGHitBox> *HitBoxes(TSVGGraphicElement *Container);
    void SetIndexedHitTests(bool Value) { FIndexedHitTests = Value; }
    // Where the elements' notifications end.
    void Changed(TSVGElement *Sender) override;
    void DocumentItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action);
    void BeginReading(TSVGElement *Sender, TXMLNode *Node) override;
    void EndReading(TSVGElement *Sender) override;
    // True while the XML being read is the document's own: a read part can be freed.
    bool FreesXMLAsRead() const { return FFreesXMLAsRead; }
    // The own OnElementFound, then a nested document's outer ones.
    TSVGGraphicElement *ElementFound(TSVGGraphicElement *Element) override;
    bool BeginWriting(TSVGElement *Sender, TXMLNode *Node) override;
    void EndWriting(TSVGElement *Sender, TXMLNode *Node) override;

protected:
    void ItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action) override;
    virtual void DoLoading();
    virtual void DoLoaded();

private:
    void LoadOwnXML(TXMLDocument *XML);
    void StylesNotify(TSVGStyle *aStyle, TCXNotification Action);
    void FireElementEvent(TSVGElement *Parent, TSVGElement *Item, TCXNotification Action, bool BeforeBase);

    TSVGElementTable FAllItems;
    TCXStringObjectHashTable<TSVGStyle> FStyles;
    std::unique_ptr<TStringList> FPreferredLanguages;
    std::unique_ptr<TSVGPreserveAspectRatio> FDefaultAspectRatio;
    quint32 FOptions = SVGDefaultOptions;
    int FDPI = 96;
    std::array<float, 10> FUnitFactors{};
    QString FFormatStr = QStringLiteral("0.###");
    QString FBaseFolder;
    quint64 FNextStyleIndex = 0;
    mutable std::unique_ptr<TRuleIndex> FRuleIndex;
    TSVGColorInterpolation FDefaultColorInterpolation = TSVGColorInterpolation::sciSRGB;
    TSVGColorRendering FDefaultColorRendering = TSVGColorRendering::clrnAuto;
    TSVGShapeRendering FDefaultShapeRendering = TSVGShapeRendering::srnGeometricPrecision;
    TSVGTextRendering FDefaultTextRendering = TSVGTextRendering::txrnAuto;
    bool FEmptyViewport = false;
    int FDrawDepth = 0;
    qint64 FDrawnElements = 0;
    TSVGGlyphOutlines FGlyphOutlines;
    // While the document reads a tree of its own making: each part is freed once read.
    bool FFreesXMLAsRead = false;
    bool FIndexedHitTests = true;
    // Every change counts; kept hit boxes are of one count.
    quint64 FChanges = 0;
    struct THitBoxes;
    std::unique_ptr<THitBoxes> FHitBoxes;
};

inline constexpr qint64 SVGMaxDrawnElements = 1000000;

