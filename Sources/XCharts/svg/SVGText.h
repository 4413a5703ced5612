#pragma once
// SVG text: the text, tspan, tref and textPath elements. A text element and its text content
// descendants form one character sequence: each element's own text followed by its children's
// sequences, in child order. Characters are code points (a surrogate pair is one character with
// one list position). The x, y, dx, dy and rotate lists of an element are indexed by position in
// its own sequence; a character whose element's list does not reach it takes the value of its
// text parent at its position there (rotate repeats the list's last value first).
//
// Reading keeps the runs in document order: only runs before every child element are the
// element's own text; a later run becomes an anonymous tspan at its place, written back as a
// tspan. White space is read as SVG's default rule has it (line breaks and tabs are blanks, blanks
// collapse, also across elements, and the text does not start with one) unless xml:space is
// "preserve".
//
// Layout: the text element turns the sequence into chunks (a chunk starts at every character with
// an absolute position), places each character's glyph outline (SVGGlyphs.h) at the pen, which
// advances by the glyph's width (its height when turned by 90 or 270 degrees) plus the kerning
// length and the letter or word spacing, anchors each chunk on its ink box, and leaves the
// outlines in the shapes of the elements that hold the characters; each element then paints its
// own with its own fill and stroke. The outlines and the chunks with their placement are rebuilt
// only after a change of an element of the text.
//
// With opUseFillText the elements draw their characters of the same chunks through the canvas's
// text operation instead: a piece of an element's characters in one call where nothing places
// them one by one, else glyph by glyph; the text's content children are drawn after their parent,
// each with its own paint.
//
// textPath walks the referenced path flattened at 0.25 and sets each character's middle on it,
// turned along it; characters whose middle falls off the path are not drawn but still advance.
// The positions it computes are layout: they are not written back.
#include "SVGGraphicElement.h"
#include "SVGGlyphs.h"
#include "SVGLength.h"

#include <string>
#include <vector>

class TSVGCustomText;
class TSVGText;
class TSVGPath;
class TCXPathData;

// One character of a laid-out text. A text keeps one for each of its characters as long as it is
// laid out, so the matrix is kept as its six numbers (an affine one; the glyph's scale and turn
// in single precision), not as a full transform.
struct TSVGCharChunk
{
    float X = 0;
    float Y = 0;
    float DX = 0;
    float DY = 0;
    float Rotate = 0;
    // Set by the layout: the size the glyph is shown at and the character as the font variant
    // shows it.
    float Size = 0;
    char32_t Shown = 0;
    bool XIsSpecified = false;
    bool YIsSpecified = false;
    bool IsClipped = false;
    TSVGCustomText *Element = nullptr;
    // Set by the layout: the matrix that maps the glyph (origin on the baseline, in pixels of
    // Size) into the element.
    TMatrix Matrix() const { return TMatrix(M11, M12, M21, M22, Dx, Dy); }
    void SetMatrix(const TMatrix &M)
    {
        M11 = float(M.m11());
        M12 = float(M.m12());
        M21 = float(M.m21());
        M22 = float(M.m22());
        Dx = M.dx();
        Dy = M.dy();
    }

private:
    float M11 = 1, M12 = 0, M21 = 0, M22 = 1;
    double Dx = 0, Dy = 0;
};
using TSVGCharChunks = std::vector<TSVGCharChunk>;

struct TSVGTextChunk
{
    std::u32string Text;
    TSVGCharChunks Chars;
    // The element of the chunk's first character: its text-anchor anchors the whole chunk.
    TSVGCustomText *Anchor = nullptr;
    // The move the layout gave the chunk to anchor it.
    TPointF AnchorMove;
    void Clear()
    {
        Text.clear();
        Chars.clear();
    }
};
using TSVGTextChunks = std::vector<TSVGTextChunk>;

class TSVGCustomText : public TSVGGraphicElement
{
    Q_OBJECT
public:
    explicit TSVGCustomText(TSVGDocument *aOwner);
    ~TSVGCustomText() override;

    TSVGElementTypes ChildSVGTypes() const override;

    // The own text.
    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString &Value);
    // The own text followed by the LineText of every text content child.
    QString LineText() const;
    // The own text as code points.
    std::u32string Chars() const { return GetText().toStdU32String(); }

    TSVGLengths &X() { return FX; }
    TSVGLengths &Y() { return FY; }
    TSVGLengths &DX() { return FDX; }
    TSVGLengths &DY() { return FDY; }
    const std::vector<float> &Rotate() const { return FRotate; }
    void SetRotate(const std::vector<float> &Value);
    // The list setters copy the items.
    void SetXList(const TSVGLengths &Value);
    void SetYList(const TSVGLengths &Value);
    void SetDXList(const TSVGLengths &Value);
    void SetDYList(const TSVGLengths &Value);
    QString XStr() const;
    void SetXStr(const QString &Value);
    QString YStr() const;
    void SetYStr(const QString &Value);
    QString DXStr() const;
    void SetDXStr(const QString &Value);
    QString DYStr() const;
    void SetDYStr(const QString &Value);
    QString RotateStr() const;
    void SetRotateStr(const QString &Value);

    // The single-number x and y: the first list value when there is one.
    float GetX() const override;
    float GetY() const override;
    void SetX(float Value) override;
    void SetY(float Value) override;

    // Per character of the own sequence, with the text parent's fallback (see above).
    virtual float GetCharX(int i) const;
    virtual float GetCharY(int i) const;
    virtual float GetCharDX(int i) const;
    virtual float GetCharDY(int i) const;
    virtual float GetCharRotate(int i) const;
    virtual bool IsCharXSpecified(int i) const;
    virtual bool IsCharYSpecified(int i) const;
    virtual bool IsCharClipped(int i) const;
    bool UseFillText() const;
    // Whether the canvas-text road may draw a piece of the element's characters in one call: no
    // per-character positions or turns, no small capitals or title case, no spacing or kerning
    // lengths, not vertical nor turned, and so for its text parent; never with
    // opDontAllAtOneText, nor on a path.
    virtual bool ShouldDrawTextAllAtOnce();

    // The current text position (the pen) and the running count of placed characters.
    TPointF GetCurrentTextPosition() const;
    void SetCurrentTextPosition(const TPointF &P);
    int CurrentTextIndex() const { return FCurrentTextIndex; }

    TSVGCustomText *GetTextParent() const;
    // Whether the element's characters take part in the text's layout: not when it is declared
    // display none, nor for text on a path without a path.
    virtual bool TakesPlace();
    // The text element at the top of this text.
    TSVGText *GetTextRoot() const;

    // The anchor of the element's characters.
    virtual TSVGTextAlign GetTextAnchor() const;
    TSVGWritingMode WritingMode() const override;
    // The own text's size in its font, and its children's added in width; cached until a change.
    TSizeF MeasureText();
    // The own text as shown by the font variant.
    QString DisplayText() const;

    // Chunks: appends the own characters and then the children's.
    virtual void BuildChunks(TSVGTextChunks &Chunks);
    virtual void BuildChildChunks(TSVGTextChunks &Chunks);
    // The pen after a character of advance box Box (its width and its height).
    TPointF NextTextPosition(const TPointF &OldPosition, const TPointF &Box, char32_t aChar, bool AutomaticSpacing,
                             float aSpacing) const;
    TSVGGlyphOrientationHorizontal GetGlyphOrientation(char32_t aChar) const;
    TMatrix GetGlyphMatrix(char32_t aChar, float aRotate, const TPointF &Center) const;
    // The point of a glyph (its outline with the line's top at 0) that sits on the pen.
    virtual TPointF GetGlyphOffset(TSVGCustomText *Element, char32_t aChar);
    TPointF GetDecorationPoint(const TPointF &P) const;
    // (advance, ascent + descent) of one character in Font.
    static TSizeF MeasureChar(char32_t aChar, const TSVGFont &Font);
    static TSizeF MeasureChar(char32_t aChar, const TSVGGlyphFace &Face, double Size);
    // Moves one piece of a chunk by the anchor; returns the move.
    virtual TPointF AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path, const QRectF &ChunkRect,
                                    const TPointF &ChunkOffset);
    // The outline of a whole string in the element's font with its baseline at Y, placed by
    // TextAlign on X, with bars for the element's line-through, underline and overline.
    void TextToPath(TCXPathData *Path, const QString &AText, float X, float Y, TSVGTextAlign TextAlign);

    // The whole outline of the last layout: the placed glyphs and the decorations.
    TCXPathData *GetShape() override;
    void Clear() override;
    void Reset() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    void PropertyChanged(TSVGElement *Sender) override;

protected:
    friend class TSVGText;
    friend class TSVGTextPath;
    int CreateChildFromNode(TXMLNode *Node) override;
    void EndReading(TSVGElement *Sender) override;
    // Lays the text out when an element of it changed, before the document is asked.
    bool DoDrawing(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // Paints the outlines; where they are empty (a font without outlines) the characters are
    // drawn through the canvas's text operation.
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;

    // The canvas-text road (opUseFillText), in place of the drawing steps: the element's own
    // characters of its text's chunks, then its text content children. Other children are not
    // drawn there.
    void DoDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // One text content element and its descendants, on the canvas-text road.
    void DrawChildText(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, const TSVGTextChunks &Chunks);
    // The element's own characters found in Chunks, where the layout placed them: each piece in
    // one FillText call when ShouldDrawTextAllAtOnce, else each character on its own; then the
    // element's decoration lines. Whether anything was drawn.
    bool DrawChunks(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, const TSVGTextChunks &Chunks);
    // DrawChildText of every text content child, in child order.
    void DrawTextChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, const TSVGTextChunks &Chunks);
    // Text in the element's font and fill with its anchor point at (X, Y) of the element's
    // coordinates under aMatrix: the text's box, as wide as the canvas measures it and as high as
    // its line, stands 0.85 of that height above Y and 0.15 below, placed by TextAlign.
    void FillText(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, const QString &Text, float X, float Y,
                  TSVGTextAlign TextAlign);
    // The own text position and count set back before a layout.
    void PrepareLayout();
    // Whether this element or a text content descendant changed since the last layout.
    bool LayoutChanged() const;
    // Empties the shapes of the element and its text content descendants.
    void ResetTextShapes();
    void AdvanceTextIndex(int n);
    std::unique_ptr<TSVGLength> CreateXLength() const;
    std::unique_ptr<TSVGLength> CreateYLength() const;
    // A list value in pixels, a percentage of the nearest view box's width or height.
    float ListValue(const TSVGLengths &List, int i, bool Horizontal) const;
    // The index the text parent gives character i of this element.
    int ParentIndex(int i) const;

    float FTextWidth = -1;
    float FTextHeight = -1;
    QString FText;
    TPointF FCurrentTextPosition;
    bool FCurrentTextPositionSpecified = false;
    int FCurrentTextIndex = 0;
    std::vector<float> FRotate;
    TSVGLengths FX, FY, FDX, FDY;
    bool FPreserveSpaces = false;
    bool FAnonymous = false;
    // The element's decoration outlines of the last layout (also in its shape).
    std::unique_ptr<TCXPathData> FDecorations;

    // One glyph the layout placed: its outline (origin on the baseline, shared by every use of
    // the same character, face and size) and its character in the text's chunks, whose matrix
    // places it. A text keeps these rather than the outlines laid out: a long text costs a
    // placement per character, and a drawing paints only the glyphs that meet what shows.
    struct TGlyphPlacement
    {
        QPainterPath Outline;
        const TSVGCharChunk *Char = nullptr;
    };
    std::vector<TGlyphPlacement> FGlyphs;
    // The characters the text's chunks took so far (kept by the text root while it builds them).
    qint64 FCollectedChars = 0;
    // The placed glyphs' bounds in the element's coordinates.
    QRectF FGlyphBounds;
    // Whether the shape holds the glyph outlines too (made for those who ask for the whole shape).
    bool FGlyphsInShape = false;
    // The shape without the placed glyphs (the decorations).
    TCXPathData *OwnShape();
    // Paints the placed glyphs that can show, with the decorations, as one outline.
    bool PaintGlyphs(const TMatrix &aMatrix, TCanvas *Canvas);
};

class TSVGText : public TSVGCustomText
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGText, etText)
    Q_PROPERTY(QString XStr READ XStr WRITE SetXStr)
    Q_PROPERTY(QString YStr READ YStr WRITE SetYStr)
    Q_PROPERTY(QString DXStr READ DXStr WRITE SetDXStr)
    Q_PROPERTY(QString DYStr READ DYStr WRITE SetDYStr)
    Q_PROPERTY(QString RotateStr READ RotateStr WRITE SetRotateStr)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit TSVGText(TSVGDocument *aOwner);
    ~TSVGText() override;

    TSVGElementTypes ChildSVGTypes() const override;
    TRectF GetBoundsRect() const override;
    using TSVGGraphicElement::GetBoundsRect;

    // Rebuilds the chunks with their placement and the outlines of the whole text.
    void BuildTextShape();
    void LayoutGlyphs(TSVGTextChunks &Chunks);
    // The chunks of the last layout, their characters placed.
    const TSVGTextChunks &Chunks() const { return FChunks; }
    // Rebuilds when an element of the text changed.
    void UpdateLayout();

    // A text control shows a copy of the element under the road's matrix; a path control takes
    // the outlines (SVGControlRoadText.cpp).
    void AssignTo(QObject *Dest) override;
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;

protected:
    struct TPiece
    {
        TSVGCustomText *Element;
        QPainterPath Path;
        // The piece's characters in the chunk.
        size_t Begin, End;
        bool Decoration;
    };
    // Anchors one chunk whose glyphs' ink on the line is ChunkRect.
    void AlignChunk(std::vector<TPiece> &Pieces, TSVGTextChunk &Chunk, const QRectF &ChunkRect,
                    const TPointF &ChunkOffset);

private:
    TSVGTextChunks FChunks;
    bool FLaidOut = false;
};

class TSVGCustomTextContentChild : public TSVGCustomText
{
    Q_OBJECT
public:
    using TSVGCustomText::TSVGCustomText;
    // Content elements are placed by the text: a transform of theirs is not read.
    void LoadAttributesFromXML(TXMLNode *Node) override;
    TSVGTextAlign GetTextAnchor() const override;
    TPointF GetGlyphOffset(TSVGCustomText *Element, char32_t aChar) override;
    TPointF AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path, const QRectF &ChunkRect,
                            const TPointF &ChunkOffset) override;
};

class TSVGTextSpan : public TSVGCustomTextContentChild
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGTextSpan, etTSpan)
    Q_PROPERTY(QString XStr READ XStr WRITE SetXStr)
    Q_PROPERTY(QString YStr READ YStr WRITE SetYStr)
    Q_PROPERTY(QString DXStr READ DXStr WRITE SetDXStr)
    Q_PROPERTY(QString DYStr READ DYStr WRITE SetDYStr)
    Q_PROPERTY(QString RotateStr READ RotateStr WRITE SetRotateStr)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit TSVGTextSpan(TSVGDocument *aOwner) : TSVGCustomTextContentChild(aOwner) {}
    ~TSVGTextSpan() override;
    TSVGElementTypes ChildSVGTypes() const override;
};

class TSVGTextRef : public TSVGCustomTextContentChild
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGTextRef, etTRef)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
    Q_PROPERTY(QString XStr READ XStr WRITE SetXStr)
    Q_PROPERTY(QString YStr READ YStr WRITE SetYStr)
    Q_PROPERTY(QString DXStr READ DXStr WRITE SetDXStr)
    Q_PROPERTY(QString DYStr READ DYStr WRITE SetDYStr)
    Q_PROPERTY(QString RotateStr READ RotateStr WRITE SetRotateStr)
public:
    explicit TSVGTextRef(TSVGDocument *aOwner) : TSVGCustomTextContentChild(aOwner) {}
    ~TSVGTextRef() override;
    TSVGElementTypes ChildSVGTypes() const override;

    // The referenced text element's own text; the own text when the reference names no text.
    QString GetText() const override;
    const QString &Reference() const { return FReference; }
    void SetReference(const QString &Value);

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    QString FReference;
};

class TSVGTextPath : public TSVGCustomTextContentChild
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGTextPath, etTextPath)
    Q_PROPERTY(SVGTypes::TSVGTextPathMethod Method READ Method WRITE SetMethod)
    Q_PROPERTY(TCXPathData *Path READ Path WRITE SetPath)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
    Q_PROPERTY(TSVGLength *StartOffset READ StartOffset WRITE SetStartOffset)
    Q_PROPERTY(SVGTypes::TSVGTextPathSpacing Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(QString Text READ GetText WRITE SetText)
public:
    explicit TSVGTextPath(TSVGDocument *aOwner);
    ~TSVGTextPath() override;
    TSVGElementTypes ChildSVGTypes() const override;

    TSVGTextPathMethod Method() const { return FMethod; }
    void SetMethod(TSVGTextPathMethod Value);
    TSVGTextPathSpacing Spacing() const { return FSpacing; }
    void SetSpacing(TSVGTextPathSpacing Value);
    // The referenced path's outline in its parent's coordinates, refreshed after it changed.
    TCXPathData *Path();
    void SetPath(TCXPathData *Value);
    const QString &Reference() const { return FReference; }
    void SetReference(const QString &Value);
    TSVGLength *StartOffset() const { return FStartOffset.get(); }
    void SetStartOffset(TSVGLength *Value) { FStartOffset->Assign(Value); }
    // The length of the flattened path of the last layout.
    double PathLength() const { return FLength; }

    TSVGPath *GetPathElement() const;
    bool TakesPlace() override;
    bool ShouldDrawTextAllAtOnce() override { return false; }
    void UpdatePath();
    // Places the own characters along the path.
    void LayoutOnPath(TSVGTextChunks &Chunks);
    // Places a descendant's character; returns the dy accumulated over its chunk.
    float PlaceCharOnPath(TSVGTextChunk &Chunk, int Index, float AccumulatedDY);

    float GetCharX(int i) const override;
    float GetCharY(int i) const override;
    float GetCharDX(int i) const override;
    float GetCharDY(int i) const override;
    float GetCharRotate(int i) const override;
    bool IsCharXSpecified(int i) const override;
    bool IsCharYSpecified(int i) const override;
    bool IsCharClipped(int i) const override;
    TPointF GetGlyphOffset(TSVGCustomText *Element, char32_t aChar) override;
    TPointF AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path, const QRectF &ChunkRect,
                            const TPointF &ChunkOffset) override;
    void BuildChunks(TSVGTextChunks &Chunks) override;
    void BuildChildChunks(TSVGTextChunks &Chunks) override;

    void NotifyOwner(TSVGElement *Sender) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    // Moves the walk forward to distance d; the point there and the direction's angle.
    void WalkTo(double d, QPointF &P1, double &Angle);

    QString FReference;
    double FCharDistance = 0;
    TSVGTextPathMethod FMethod = TSVGTextPathMethod::tpmAlign;
    TSVGTextPathSpacing FSpacing = TSVGTextPathSpacing::tpsExact;
    double FLength = 0;
    std::unique_ptr<TCXPathData> FPath;
    bool FUpdatePath = true;
    QVector<QVector<QPointF>> FPolygons;
    QVector<QVector<double>> FDistances;
    std::unique_ptr<TSVGLength> FStartOffset;
    int FPolygonIndex = 0;
    int FPointIndex = 0;
    // The layout's positions of the own characters (never written back).
    std::vector<float> FPathX, FPathY, FPathRotate, FCharDistances;
};

void RegisterSVGTextClasses();
// The element of that id in the document's id table; nullptr for none.
TSVGElement *SVGElementById(const TSVGDocument *Doc, const QString &Id);
