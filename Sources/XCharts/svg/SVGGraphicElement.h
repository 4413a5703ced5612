#pragma once
// TSVGGraphicElement: the base of every element that paints or carries presentation properties
// (groups, the document, shapes, gradients, text...). It adds to TSVGElement the SVG 1.1
// presentation properties with their defaults and their inheritance, the element's own
// declarations (its presentation attributes and "style"), the transform and the geometry.
//
// Resolution: while a property's member is in Inherits and the element has a graphic parent, the
// parent's resolved value counts; otherwise the element's own. Visible follows the parent only
// while both display and visibility are inherited. Setters store the value, take the property
// out of Inherits and notify, and do nothing when the value is unchanged.
//
// Reading a node keeps the presentation attributes and "style" as the element's own
// declarations, applied later by the cascade; only the geometry and the transform are taken at
// once. A transform that does not parse raises "Invalid transformation: ..." unless the options
// hold opExceptInvalidXML, which keeps the identity.
#include "CXGraphics.h"
#include "SVGDrawFrames.h"
#include "SVGElement.h"
#include "SVGLength.h"
#include "SVGStyle.h"

#include <QPainterPath>
#include <array>
#include <limits>

class TCanvas;
class TCanvasSaveState;
class TCXPathData;
class TSVGBrush;
class TSVGPen;
class TSVGFont;
struct TSVGMarkerVertex;
Q_MOC_INCLUDE("SVGPaint.h")

// Whether paint inside Bounds (in the canvas's current coordinates), with the canvas's stroke
// around it (its thickness times StrokeScale), can reach what the canvas still shows; shapes that
// cannot are skipped.
bool SVGMeetsCanvas(const QRectF &Bounds, const TCanvas *Canvas, double StrokeScale = 1);
// Whether M keeps shapes as they are up to one scale, a turn and a mirror (a stroke then has
// one width on the device).
bool SVGIsSimilarity(const TMatrix &M);

// Where a hit test can answer, as a box in some space: empty when nothing there is ever hit,
// everything when it cannot be told.
struct TSVGHitBox
{
    static constexpr double Inf = std::numeric_limits<double>::infinity();
    double Left = Inf, Top = Inf, Right = -Inf, Bottom = -Inf;

    static TSVGHitBox Everything() { return {-Inf, -Inf, Inf, Inf}; }
    static TSVGHitBox Of(const QRectF &R);
    bool IsEmpty() const { return !(Left <= Right && Top <= Bottom); }
    bool IsEverything() const { return Left == -Inf && Top == -Inf && Right == Inf && Bottom == Inf; }
    void Unite(const TSVGHitBox &B);
    // The box holding this one's corners mapped by M; everything stays everything.
    TSVGHitBox Mapped(const TMatrix &M) const;
    TSVGHitBox Grown(double D) const;
    bool Holds(const QPointF &P, double Margin) const
    {
        return P.x() >= Left - Margin && P.x() <= Right + Margin && P.y() >= Top - Margin && P.y() <= Bottom + Margin;
    }
};

// What measuring a subtree's reach carries down: how far the matrices from the measured space
// on may stretch one direction against another, and how deep it went (a reference cycle is
// everything).
struct TSVGHitReachWalk
{
    double Condition = 1;
    int Depth = 0;
};

// How far M stretches one direction against another (1 for a similarity, infinity when it
// flattens or is not affine).
double SVGMatrixCondition(const TMatrix &M);

// An element's own transform, which takes no room while it is the identity: most elements of a
// drawing have none, and a matrix is the size of ten numbers.
class TSVGElementTransform
{
public:
    TSVGElementTransform() = default;
    TSVGElementTransform(const TSVGElementTransform &Other) { *this = Other; }
    TSVGElementTransform &operator=(const TSVGElementTransform &Other) { return *this = Other.Get(); }
    TSVGElementTransform &operator=(const TMatrix &M)
    {
        if (M.isIdentity())
            m_matrix.reset();
        else if (m_matrix)
            *m_matrix = M;
        else
            m_matrix = std::make_unique<TMatrix>(M);
        return *this;
    }
    const TMatrix &Get() const
    {
        static const TMatrix identity;
        return m_matrix ? *m_matrix : identity;
    }
    operator const TMatrix &() const { return Get(); }

private:
    std::unique_ptr<TMatrix> m_matrix;
};
inline TMatrix operator*(const TSVGElementTransform &A, const TMatrix &B) { return A.Get() * B; }

// A presentation value resolved through the inherit rule, with its setter.
#define XS_SVG_INHERITED_VALUE(Type, Name, Property)                                                            \
    Type Name() const { return Resolve(TSVGStyleProperty::Property, F##Name, &TSVGGraphicElement::Name); }      \
    void Set##Name(Type Value) { Store(TSVGStyleProperty::Property, F##Name, Value, &TSVGGraphicElement::Name); }

class TSVGGraphicElement : public TSVGElement
{
    Q_OBJECT
    Q_PROPERTY(bool ParentPreferredStyles READ ParentPreferredStyles WRITE SetParentPreferredStyles)
    Q_PROPERTY(SVGTypes::TSVGDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(SVGTypes::TSVGAlignmentBaseline AlignmentBaseline READ AlignmentBaseline WRITE SetAlignmentBaseline)
    Q_PROPERTY(SVGTypes::TSVGDominantBaseline DominantBaseline READ DominantBaseline WRITE SetDominantBaseline)
    Q_PROPERTY(SVGTypes::TSVGGlyphOrientationHorizontal GlyphOrientationHorizontal READ GlyphOrientationHorizontal WRITE SetGlyphOrientationHorizontal)
    Q_PROPERTY(SVGTypes::TSVGGlyphOrientationVertical GlyphOrientationVertical READ GlyphOrientationVertical WRITE SetGlyphOrientationVertical)
    Q_PROPERTY(SVGTypes::TSVGWritingMode WritingMode READ WritingMode WRITE SetWritingMode)
    Q_PROPERTY(QString ClipURI READ ClipURI WRITE SetClipURI)
    Q_PROPERTY(SVGTypes::TSVGFillRule ClipRule READ ClipRule WRITE SetClipRule)
    Q_PROPERTY(SVGTypes::TSVGFillRule FillRule READ FillRule WRITE SetFillRule)
    Q_PROPERTY(TSVGBrush *Brush READ GetBrush WRITE SetBrush)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(SVGTypes::TSVGColorInterpolation ColorInterpolation READ ColorInterpolation WRITE SetColorInterpolation)
    Q_PROPERTY(SVGTypes::TSVGColorRendering ColorRendering READ ColorRendering WRITE SetColorRendering)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(SVGTypes::TSVGPointerEvents PointerEvents READ PointerEvents WRITE SetPointerEvents)
    Q_PROPERTY(TSVGFont *Font READ GetFont WRITE SetFont)
    Q_PROPERTY(SVGTypes::TSVGTextAlign TextAlign READ TextAlign WRITE SetTextAlign)
    Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(SVGTypes::TSVGUnit OpacityPreferredUnit READ OpacityPreferredUnit WRITE SetOpacityPreferredUnit)
    Q_PROPERTY(bool Overflow READ Overflow WRITE SetOverflow)
    Q_PROPERTY(bool EnableBackground READ EnableBackground WRITE SetEnableBackground)
    Q_PROPERTY(TSVGPen *Pen READ GetPen WRITE SetPen)
    Q_PROPERTY(TSVGStyle *Style READ Style WRITE SetStyle)
    Q_PROPERTY(SVGTypes::TSVGVectorEffect VectorEffect READ VectorEffect WRITE SetVectorEffect)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Displayed READ Displayed WRITE SetDisplayed)
    Q_PROPERTY(QString FilterURI READ FilterURI WRITE SetFilterURI)
    Q_PROPERTY(QString MarkerStartURI READ MarkerStartURI WRITE SetMarkerStartURI)
    Q_PROPERTY(QString MarkerMidURI READ MarkerMidURI WRITE SetMarkerMidURI)
    Q_PROPERTY(QString MarkerEndURI READ MarkerEndURI WRITE SetMarkerEndURI)
    Q_PROPERTY(SVGTypes::TSVGShapeRendering ShapeRendering READ ShapeRendering WRITE SetShapeRendering)
    Q_PROPERTY(SVGTypes::TSVGTextRendering TextRendering READ TextRendering WRITE SetTextRendering)
    Q_PROPERTY(QString TransformMatrix READ TransformMatrix WRITE SetTransformMatrix)
    Q_PROPERTY(TSVGBaselineShiftLength *BaselineShift READ BaselineShift WRITE SetBaselineShift)
    Q_PROPERTY(TSVGStylePropertyAutoLength *LetterSpacing READ LetterSpacing WRITE SetLetterSpacing)
    Q_PROPERTY(TSVGStylePropertyAutoLength *Kerning READ Kerning WRITE SetKerning)
    Q_PROPERTY(TSVGStylePropertyAutoLength *WordSpacing READ WordSpacing WRITE SetWordSpacing)
    // The geometry in pixels, streamed in the binary form.
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    explicit TSVGGraphicElement(TSVGDocument *aOwner);
    ~TSVGGraphicElement() override;

    // The parent when it is a graphic element.
    TSVGGraphicElement *GetGraphicParent() const;

    // The properties taken from the parent; 0x0077FF33FFF1C7F1 after construction.
    const TSVGStyleProperties &Inherits() const { return FInherits; }
    void SetInherits(const TSVGStyleProperties &Value);
    bool IsInherited(TSVGStyleProperty Property) const { return FInherits.Contains(Property); }
    // The element's own declarations, made when first asked for; OwnStyle reads them without
    // making any (most groups of a drawing carry no attribute).
    TSVGStyle *Style() const;
    void SetStyle(TSVGStyle *Value) { Style()->Assign(Value); }
    const TSVGStyle &OwnStyle() const;
    const TSVGStyleProperties &PreferredStyles() const;

    // Shown: displayed, and visible by the visibility it has or inherits. Setting it sets both
    // display and visibility.
    bool Visible() const;
    void SetVisible(bool Value);
    // display is not "none" (the parent's answer while display is inherited). An element not
    // displayed draws nothing of its subtree; one displayed but hidden by visibility leaves its
    // own shape out while its children show by the visibility they have or inherit.
    bool Displayed() const;
    void SetDisplayed(bool Value);
    // visibility is "visible" (the parent's answer while visibility is inherited).
    bool VisibilityShown() const;
    float Opacity() const;
    void SetOpacity(float Value);
    // The opacity times the graphic ancestors' own, each counted once.
    virtual float GetAbsoluteOpacity() const;
    quint32 Color() const;
    void SetColor(quint32 Value);
    TSVGFillRule FillRule() const;
    void SetFillRule(TSVGFillRule Value);
    TSVGFillRule ClipRule() const;
    void SetClipRule(TSVGFillRule Value);
    bool Overflow() const;
    void SetOverflow(bool Value);
    TSVGPointerEvents PointerEvents() const;
    void SetPointerEvents(TSVGPointerEvents Value);
    TSVGVectorEffect VectorEffect() const;
    void SetVectorEffect(TSVGVectorEffect Value);
    int Cursor() const;
    void SetCursor(int Value);
    const QString &ClipURI() const { return OwnReference(TReference::Clip); }
    void SetClipURI(const QString &Value);
    bool ParentPreferredStyles() const { return FParentPreferredStyles; }
    void SetParentPreferredStyles(bool Value) { FParentPreferredStyles = Value; }
    TSVGUnit OpacityPreferredUnit() const { return FOpacityPreferredUnit; }
    void SetOpacityPreferredUnit(TSVGUnit Value) { FOpacityPreferredUnit = Value; }
    XS_SVG_INHERITED_VALUE(TSVGDirection, Direction, ipDirection)
    XS_SVG_INHERITED_VALUE(TSVGAlignmentBaseline, AlignmentBaseline, ipAlignmentBaseline)
    XS_SVG_INHERITED_VALUE(TSVGDominantBaseline, DominantBaseline, ipDominantBaseline)
    XS_SVG_INHERITED_VALUE(TSVGGlyphOrientationHorizontal, GlyphOrientationHorizontal, ipGlyphOrientationHorizontal)
    XS_SVG_INHERITED_VALUE(TSVGGlyphOrientationVertical, GlyphOrientationVertical, ipGlyphOrientationVertical)
    XS_SVG_INHERITED_VALUE(TSVGColorInterpolation, ColorInterpolation, ipColorInterpolation)
    XS_SVG_INHERITED_VALUE(TSVGColorRendering, ColorRendering, ipColorRendering)
    XS_SVG_INHERITED_VALUE(TSVGTextAlign, TextAlign, ipTextAnchor)
    XS_SVG_INHERITED_VALUE(bool, EnableBackground, ipEnableBackground)
    XS_SVG_INHERITED_VALUE(TSVGShapeRendering, ShapeRendering, ipShapeRendering)
    XS_SVG_INHERITED_VALUE(TSVGTextRendering, TextRendering, ipTextRendering)
    // The references to a filter and to markers, resolved as the values above; kept in a block
    // made with the first one (most elements name none).
    QString FilterURI() const { return ResolvedReference(TSVGStyleProperty::ipFilter, TReference::Filter, &TSVGGraphicElement::FilterURI); }
    void SetFilterURI(QString Value) { StoreReference(TSVGStyleProperty::ipFilter, TReference::Filter, Value, &TSVGGraphicElement::FilterURI); }
    QString MarkerStartURI() const
    {
        return ResolvedReference(TSVGStyleProperty::ipMarkerStart, TReference::MarkerStart, &TSVGGraphicElement::MarkerStartURI);
    }
    void SetMarkerStartURI(QString Value)
    {
        StoreReference(TSVGStyleProperty::ipMarkerStart, TReference::MarkerStart, Value, &TSVGGraphicElement::MarkerStartURI);
    }
    QString MarkerMidURI() const
    {
        return ResolvedReference(TSVGStyleProperty::ipMarkerMid, TReference::MarkerMid, &TSVGGraphicElement::MarkerMidURI);
    }
    void SetMarkerMidURI(QString Value)
    {
        StoreReference(TSVGStyleProperty::ipMarkerMid, TReference::MarkerMid, Value, &TSVGGraphicElement::MarkerMidURI);
    }
    QString MarkerEndURI() const
    {
        return ResolvedReference(TSVGStyleProperty::ipMarkerEnd, TReference::MarkerEnd, &TSVGGraphicElement::MarkerEndURI);
    }
    void SetMarkerEndURI(QString Value)
    {
        StoreReference(TSVGStyleProperty::ipMarkerEnd, TReference::MarkerEnd, Value, &TSVGGraphicElement::MarkerEndURI);
    }
    // Read through a virtual getter: text content changes the rule.
    virtual TSVGWritingMode WritingMode() const
    {
        return Resolve(TSVGStyleProperty::ipWritingMode, FWritingMode, &TSVGGraphicElement::WritingMode);
    }
    void SetWritingMode(TSVGWritingMode Value)
    {
        Store(TSVGStyleProperty::ipWritingMode, FWritingMode, Value, &TSVGGraphicElement::WritingMode);
    }

    // The text spacing lengths. Each resolves its own inheritance: while its property is in
    // Inherits it reads the parent's length of the same property. Spacings are "normal"/"auto"
    // (Automatic) unless given; a percentage of a spacing counts against the nearest view box's
    // width. The setters copy the given length.
    // The lengths are made when first asked for: only text reads them.
    TSVGBaselineShiftLength *BaselineShift() const;
    void SetBaselineShift(TSVGBaselineShiftLength *Value);
    TSVGStylePropertyAutoLength *LetterSpacing() const;
    void SetLetterSpacing(TSVGStylePropertyAutoLength *Value);
    TSVGStylePropertyAutoLength *Kerning() const;
    void SetKerning(TSVGStylePropertyAutoLength *Value);
    TSVGStylePropertyAutoLength *WordSpacing() const;
    void SetWordSpacing(TSVGStylePropertyAutoLength *Value);
    // The length of a spacing property (letter-spacing, kerning, word-spacing) or of
    // baseline-shift the element resolves to, for reading: its own when made, else the parent's
    // while the property is inherited, else one of the defaults; none is made.
    const TSVGStylePropertyAutoLength *ResolvedSpacing(TSVGStyleProperty Property) const;
    const TSVGBaselineShiftLength *ResolvedBaselineShift() const;

    const TMatrix &Matrix() const { return FMatrix; }
    void SetMatrix(const TMatrix &Value);
    QString TransformMatrix() const;
    void SetTransformMatrix(const QString &Value);

    // Geometry in pixels; negative sizes are taken as 0.
    virtual float GetX() const { return FX; }
    virtual float GetY() const { return FY; }
    virtual float GetWidth() const { return FWidth; }
    virtual float GetHeight() const { return FHeight; }
    virtual void SetX(float Value);
    virtual void SetY(float Value);
    virtual void SetWidth(float Value);
    virtual void SetHeight(float Value);
    TRectF GetBoundsRect() const override;
    void SetBoundsRect(const TRectF &Value) override;
    using TSVGElement::GetBoundsRect;

    void SetParent(TSVGElement *Value) override;
    void Clear() override;
    void Reset() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;

    // The style sheet. Matches: the selector's specificity for this element, -1 when it does not
    // match. ApplyStyles lays over the element, in this order, its presentation attributes, the
    // enabled rules of the document that match by ascending specificity (at equal specificity
    // the later rule of the sheet wins), then the declarations of its "style" attribute, and
    // goes on to the children. ApplyStyle copies one declaration set into the fields: each
    // property on its own ("inherit" sets its inherit flag, an empty text keeps everything, a
    // text that does not parse keeps the value), no setter runs, one change follows.
    int Matches(const QString &Selector) const override;
    void ApplyStyles() override;
    virtual void ApplyStyle(const TSVGStyle *aStyle);
    // The declarations of the "style" attribute, as the own set holds them now.
    void ApplyStyleAttribute();
    // The element's own (not inherited) presentation values as declarations into Dest, in the
    // texts attribute-value selectors compare with.
    void AssignToStyle(TSVGStyle *Dest) const;

    // Controls (SVGControlRoad.cpp). AssignTo a control: visibility, cursor, opacity, no clipping,
    // and for a shape the resolved fill and stroke; a declaration set: AssignToStyle. Placing a
    // control: the path control's data is moved into the road's coordinates and the control
    // sized to hold it; another control is sized from the element's transformed bounds; a
    // shape's stroke gets the element's width under the matrix (at least 0.1) and its dashes.
    void AssignTo(QObject *Dest) override;
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;
    // The names of the declarations the "style" attribute gave, which the cascade applies last.
    const QStringList &StyleAttributeNames() const { return FStyleAttributeNames; }

    // Writing: the core attributes, then the presentation values that differ from their
    // defaults (as attributes, or in "style" for the preferred ones), then the transform; the
    // children as elements of the SVG namespace.
    void SaveAttributesToXML(TXMLNode *Node) override;
    void SaveChildrenToXML(TXMLNode *Node) override;

    // The binary form adds "InheritedProperties" (when Inherits is not the default set) and
    // "PreferredStyleProperties" (when the element's own set is not empty): under
    // opSaveBinaryProperties a list of the members' ordinals, else the members' names joined by
    // ", ". Reading takes either; an ordinal outside the vocabulary raises the stream reader's
    // error.
    void DefineProperties(TFiler *Filer) override;

    // The change flags: the resolved paints and the cached shape are rebuilt when set.
    bool ShapeCacheChanged() const { return FShapeCacheChanged; }

    // Drawing. Matrices map the element's own coordinates to the device; in A * B, A applies
    // first, so an element's transform goes in front of its parent's. The canvas's own matrix is
    // left alone: geometry is transformed before it is painted.
    // Draw with the element's view matrix for aRect.
    void Draw(TCanvas *Canvas, const TRectF &aRect);
    // Draws the element and its subtree when it is rendered.
    virtual void Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The element and its subtree alone, with every ancestor's transform, as it stands in the
    // whole picture; the canvas state is restored on every way out.
    void DrawElement(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // Own x parent x ... x topmost x aMatrix.
    TMatrix GetTransformationMatrix(const TMatrix &aMatrix) const;
    // Folds the transforms into the geometry of the subtree; the element's own becomes identity.
    void BakeTransformation(const TMatrix &aMatrix);
    // The matrix of the rendered ancestors and the element, topmost applied first.
    virtual void GetAccumulatedMatrix(TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The cached outline in the element's own coordinates (rebuilt when stale); nullptr for an
    // element without an outline of its own (a group, a view box).
    virtual TCXPathData *GetShape();
    // The element's bounds grown by 1 on every side (the parent's while the clip is inherited).
    TRectF GetClipRect() const;
    // The region of the clip path the element names (its own reference, or its parent's while
    // clip-path is inherited): owned by the clip path element; nullptr when it names none.
    virtual TCXPathData *GetClipPath(TCanvas *Canvas);
    // The clip path element's region for this element drawn under aMatrix, in device
    // coordinates with its fill rule; false when the element names no clip path.
    bool ClipRegion(const TMatrix &aMatrix, QPainterPath &Region);
    // Adds the element's outline and its visible children's, under its transform and aMatrix,
    // each by its clip-rule, to a clip region being built.
    virtual void GetClipShape(QPainterPath &Path, const TMatrix &aMatrix, const TRectF &aRect);

    // The bounds under aMatrix: the own rectangle under the element's transform and aMatrix.
    TRectF GetBoundsRect(const TMatrix &aMatrix) const override;

    // Hit testing: the element under Pt (device coordinates) when the element is drawn with
    // aMatrix onto aRect: the topmost in drawing order whose area counts under its
    // pointer-events, passed through the document's OnElementFound; nullptr for none. Fill
    // areas are tested by the element's fill rule, strokes as a band at least 3 device units
    // wide. The canvas is handed on unused (nullptr will do) and nothing is drawn. A hit test
    // counts its elements against the drawing limit ("SVG drawing stopped after 1000000
    // elements").
    TSVGGraphicElement *ElementAtPos(TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                     const TSVGSelectOptions &Options);
    virtual TSVGGraphicElement *ElementAtPos(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                             const TRectF &aRect, const TSVGSelectOptions &Options);
    // Where ElementAtPos can answer, in the space of the matrix it is handed: a box holding the
    // bounds HitTest tests (grown by the stroke), the lines a line's band covers, the markers
    // placed on the vertices and what a use shows, of the element and its subtree; the band of
    // 1.5 device units around the bounds is the caller's to add. Containers of many children
    // keep their children's (TSVGDocument::HitBoxes) and ask only those whose box holds the point.
    virtual TSVGHitBox HitReach(TSVGHitReachWalk &Walk);
    // The reach of the children and of HitTest, in the element's space, mapped by Local.
    TSVGHitBox ContentHitReach(const TMatrix &Local, TSVGHitReachWalk &Walk);

    // The fill, stroke and font as declared, with the members the element inherits taken from
    // the parent's resolved ones. GetBrush, GetPen and GetFont without arguments hand out the
    // element's own objects to write into; each is made when first asked for (most elements of
    // a drawing declare none of them). ResolvedBrush and ResolvedPen only read: an element
    // without a fill or stroke of its own that takes all of it from its parent answers with the
    // parent's, one without a parent with the defaults, and makes none.
    const TSVGBrush *GetBrush(const TMatrix &aMatrix, const TRectF &BoundingRect, const TRectF &ViewportRect);
    TSVGBrush *GetBrush();
    const TSVGPen *GetPen(const TMatrix &aMatrix, const TRectF &aRect);
    TSVGPen *GetPen();
    const TSVGBrush *ResolvedBrush();
    const TSVGPen *ResolvedPen();
    TSVGFont *GetFont();
    // The font the element resolves to, for reading: the same values as GetFont's, but an element
    // without a font of its own that takes all of it from its parent answers with the parent's
    // and makes none.
    const TSVGFont &ResolvedFont();
    // Copy into the element's own fill, stroke and font (the members it inherits stay inherited).
    void SetBrush(TSVGBrush *Value);
    void SetPen(TSVGPen *Value);
    void SetFont(TSVGFont *Value);
    // The font size in pixels the element resolves to: the parent's while font-size is
    // inherited, else its own; also while the element is being read.
    float ResolvedFontSize() const;
    // What em, ex, percentages and the relative keywords of font-size count in: the parent's
    // resolved size, the default size without a parent.
    float FontSizeReference() const;
    // The document's unit factors with em as the resolved font size and ex as half of it.
    TSVGUnitFactors GetRenderingDefaults() const override;
    // A change of the element's paints, font or inherit set: the resolved paints of the element
    // and of its subtree are rebuilt.
    void PropertyChanged(TSVGElement *Sender) override;

protected:
    // The steps of the hit test. FindElementAt asks the children from the last to the first,
    // then HitTest the element itself: its bounds (grown by the stroke where the stroke counts),
    // then ContainsPoint on its outline. The marker steps ask the markers on the vertices of a
    // path or point list, as they are drawn there.
    virtual TSVGGraphicElement *FindElementAt(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                              const TRectF &aRect, const TSVGSelectOptions &Options);
    virtual TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                        const TRectF &aRect, const TSVGSelectOptions &Options);
    virtual TSVGGraphicElement *ContainsPoint(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                              const TRectF &aRect, const TCXPathData &Path,
                                              const TSVGSelectOptions &Options);
    // Where HitTest alone can answer, in the element's space: its bounds grown by its stroke.
    virtual TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk);
    // The reach of the markers on these vertices.
    TSVGHitBox MarkersHitReach(const std::vector<TSVGMarkerVertex> &Vertices, TSVGHitReachWalk &Walk);
    TSVGGraphicElement *PathMarkerAtPos(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas,
                                        const TPointF &Pt, const TRectF &aRect, const TSVGSelectOptions &Options);
    TSVGGraphicElement *VertexMarkerAtPos(const TCanvasPoints &Points, const TMatrix &aMatrix, TCanvas *Canvas,
                                          const TPointF &Pt, const TRectF &aRect, const TSVGSelectOptions &Options);
    // Intersects the canvas clip with the region of the element's own clip path under aMatrix.
    void ApplyClipPath(const TMatrix &aMatrix, TCanvas *Canvas);

    // The steps of one element's drawing, in this order: BeginDraw prepares the canvas and asks
    // the document; DrawShape paints (when allowed); DrawChildren; EndDraw tells the document
    // and restores the canvas, also when a step raises.
    virtual void DoDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The steps of DoDraw on Canvas as it is.
    void DrawSteps(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual bool BeginDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // True for a shape that changes nothing of the canvas but its fill, stroke and font, which
    // whatever paints after it prepares afresh (no children, clip path or markers), drawn inside
    // its parent's drawing, which puts the canvas back; the document hears nothing of the
    // drawing, and neither it nor its parent paints with a paint server. Such a shape saves no
    // canvas state.
    bool PaintsOnPreparedCanvas() const;
    // A basic shape or a path, line, polyline or polygon that names no marker.
    bool IsShapeWithoutMarkers() const;
    virtual bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual void DrawChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual void EndDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // Puts back the canvas state BeginDraw saved.
    void RestoreCanvas(TCanvas *Canvas);
    void UpdateShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual void RebuildShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual void ApplyDisabledAppearance(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    virtual void DoBakeTransformation(const TMatrix &aMatrix);
    // Rewrites the element's own coordinates by aMatrix; shapes that can do so replace it.
    virtual void BakeGeometry(const TMatrix &aMatrix) { Q_UNUSED(aMatrix); }
    virtual void BakeChildren(const TMatrix &aMatrix);
    // Fills and strokes Path under aMatrix with the canvas's fill and stroke, by the
    // element's fill rule and opacities.
    void PaintShape(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas);
    // PaintShape for an axis-aligned rectangle with area and no stroke under a matrix that
    // keeps it one, without building its outline; false (nothing done) otherwise.
    bool PaintFilledRect(const TRectF &Rect, const TMatrix &aMatrix, TCanvas *Canvas);
    // Round and square caps of the subpaths that never leave their start.
    void PaintZeroLengthCaps(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas, double Opacity);
    // Sets the canvas fill, stroke and font from the element's resolved paints.
    void PrepareFill(TCanvas *Canvas, const TMatrix &aMatrix, const TRectF &Bounds, const TRectF &Viewport);
    // The canvas stroke for drawing under aMatrix: the width follows the matrix's scale along y
    // unless Scale is false (non-scaling stroke); at least 0.1.
    void PrepareStroke(TCanvas *Canvas, const TMatrix &aMatrix, bool Scale);
    // The controls of the markers on the vertices of a path or point list, made inside Control
    // (SVGControlRoadMarkers.cpp).
    void GeneratePathMarkerControls(TControl *Control, const TCXPathData &Path, const TMatrix &aMatrix,
                                    const TRectF &aRect, const TSVGControlElementEvent &Callback);
    void GenerateMarkerControls(TControl *Control, const TCanvasPoints &Points, const TMatrix &aMatrix,
                                const TRectF &aRect, const TSVGControlElementEvent &Callback);
    // The width PrepareStroke gives the canvas stroke for Pen: its thickness (a percentage of
    // the nearest view box's normalised diagonal), scaled along y by aMatrix unless Scale is
    // false, at least 0.1. Factor receives the matrix's scale, Diagonal that diagonal (0 without
    // a view box).
    double StrokeWidthUnder(const TSVGPen *Pen, const TMatrix &aMatrix, bool Scale, double *Factor = nullptr,
                            double *Diagonal = nullptr) const;
    // Markers on the vertices of a path or point list; placed by the marker elements.
    void DrawPathMarkers(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    void DrawVertexMarkers(const TCanvasPoints &Points, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The document's drawing events; True without a document or handler. Run at the end of
    // BeginDraw: an element that prepares itself for drawing does so here, before asking.
    virtual bool DoDrawing(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    void DoDrawn(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    bool DoDisableAppearance(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The paint declarations of one set (fill, stroke and their sub-properties) into the
    // element's brush and pen; the inherit flags are the caller's.
    void ApplyPaintStyle(const TSVGStyle *aStyle, const TSVGUnitFactors &Factors);
    // The font declarations of one set into the element's font, with their inherit flags.
    void ApplyFontStyle(const TSVGStyle *aStyle, const TSVGUnitFactors &Factors);
    // font-size from the element's own declarations, at once when a node is read.
    void ReadFontSize();
    // The own font values that differ from their defaults, as attributes or style.
    void SaveFontAttributes(TXMLNode *Node);
    // The own paint values that differ from their defaults, as attributes or style.
    void SavePaintAttributes(TXMLNode *Node);

    // The spacing lengths' share of Clear, AssignProperties, the cascade and writing
    // (SVGGraphicElementSpacing.cpp); SetUpSpacingLength gives a new length its hooks.
    void SetUpSpacingLength(TSVGStylePropertyLength *Length) const;
    void ClearSpacingLengths();
    void AssignSpacingLengths(const TSVGGraphicElement *Source);
    void ApplySpacingStyle(const TSVGStyle *aStyle);
    void SpacingToStyle(TSVGStyle *Dest) const;
    void SaveSpacingAttributes(TXMLNode *Node);

    // Containers with an opacity of their own below 1 draw their subtree into a transparent
    // layer that is composited once, so overlapping children do not show through each other.
    virtual bool DrawsInLayer() const;
    // Whether the element drawn with an opacity multiplied into its paints looks as a layer of it
    // drawn at that opacity would: a shape, a container of one such child, or a container that
    // draws in a layer of its own.
    bool TakesOpacityFactor() const;
    // Adds to Reach the canvas rectangle the element's drawing under aMatrix can touch, strokes
    // and edge coverage included. False where that is not known (markers, text, references,
    // viewports, more than Budget elements): the layer then covers all that shows.
    bool LayerReach(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, QRectF &Reach, int &Budget);
    // Whether no two of the children can touch one device pixel, each taking the opacity as a
    // factor: then no layer is needed.
    bool ChildrenApart(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);

    std::unique_ptr<TCanvasSaveState> FCanvasState;
    std::unique_ptr<TCXPathData> FShape;
    // Set while the element's subtree is drawn into its layer: the layer applies its opacity.
    bool FLayered = false;
    std::unique_ptr<TSVGBrush> FBrush;
    std::unique_ptr<TSVGPen> FPen;
    // Null until the element's own font is first written or handed out.
    std::unique_ptr<TSVGFont> FFont;
    // While the element has no font: the font it resolves to, kept until FFontChanged.
    const TSVGFont *FInheritedFont = nullptr;
    // The own font, made with its hooks on first use.
    TSVGFont *OwnFont();
    // The own fill and stroke, made with their hooks on first use, and their values (the
    // defaults while the element has none).
    TSVGBrush *OwnBrush();
    TSVGPen *OwnPen();
    const TSVGBrush &OwnBrushValues() const;
    const TSVGPen &OwnPenValues() const;
    // The own font's values: the defaults while the element has none.
    const TSVGFont &OwnFontValues() const;
    mutable std::unique_ptr<TSVGBaselineShiftLength> FBaselineShift;
    mutable std::unique_ptr<TSVGStylePropertyAutoLength> FLetterSpacing;
    mutable std::unique_ptr<TSVGStylePropertyAutoLength> FKerning;
    mutable std::unique_ptr<TSVGStylePropertyAutoLength> FWordSpacing;

    void Changed(TSVGElement *Sender) override;
    // Marks the resolved font of the subtree stale after the element's own font was written.
    void FontChanged();
    void EnabledChanged() override;
    void LoadChildrenFromXML(TXMLNode *Node) override;
    // x, y, width and height as the node gives them, in pixels; a percentage is taken of the
    // nearest specified view box, else of the nearest viewport's size, and at the root it counts
    // as not given.
    void ReadGeometryFromXML(TXMLNode *Node);
    // What a percentage length counts against: the width of the viewport it lies in (x, width),
    // its height (y, height) or its normalised diagonal, sqrt((w² + h²) / 2) (radii).
    enum class TPercentAxis { Horizontal, Vertical, Diagonal };
    // One length attribute in pixels, a percentage resolved against the nearest viewport: its
    // view box when it has one, else its own size; false when the node lacks the attribute or a
    // percentage has nothing to refer to.
    bool ReadLengthAttribute(TXMLNode *Node, const QString &Name, TPercentAxis Axis, float &Pixels) const;
    bool ReadLengthAttribute(TXMLNode *Node, const QString &Name, bool Horizontal, float &Pixels) const
    {
        return ReadLengthAttribute(Node, Name, Horizontal ? TPercentAxis::Horizontal : TPercentAxis::Vertical, Pixels);
    }
    // The extent 100 % stands for; below 0 when no viewport gives one.
    float PercentExtent(TPercentAxis Axis) const;
    // Makes the child element a node stands for; its index among the children, -1 for none.
    virtual int CreateChildFromNode(TXMLNode *Node);
    // Appends a new element of Type's class; -1 when the class table has none.
    int AddChildOfType(TSVGElementType Type);
    void MarkAllChanged();
    // Whether a presentation value is written: it differs from the property's default text.
    virtual bool ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const;
    // One property through WriteStyleProperty, with the element's preferred and inherit flags.
    void WriteProperty(TXMLNode *Node, TSVGStyleProperty Property, const QString &Value);
    // "x", "y", "width" and "height", each left out at 0 under opCompactXML.
    void SaveGeometryToXML(TXMLNode *Node);
    // A value property: when inherited from a graphic parent, the parent's; else the own field.
    template <class T>
    T Resolve(TSVGStyleProperty Property, T Own, T (TSVGGraphicElement::*Getter)() const) const
    {
        const TSVGGraphicElement *p = FInherits.Contains(Property) ? GetGraphicParent() : nullptr;
        if (!p)
            return Own;
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(quint64)) {
            // A parent being drawn answers once for all its children.
            if (TSVGDrawFrame *f = SVGDrawFrameOf(p)) {
                T value;
                if (!f->Kept(int(Property), value)) {
                    value = (p->*Getter)();
                    f->Keep(int(Property), value);
                }
                return value;
            }
        }
        return (p->*Getter)();
    }
    // A stream being read gives the resolved values and then the inherit set: a value is only
    // stored, the set is left to the stream.
    template <class T>
    bool StoreWhileReading(T &Field, const T &Value)
    {
        if (!HasState(TSVGElementStateItem::esReading))
            return false;
        Field = Value;
        return true;
    }
    // The common setter step: stores and notifies when the value differs from the own field or,
    // while inherited, from the resolved one.
    template <class T>
    void Store(TSVGStyleProperty Property, T &Field, const T &Value, T (TSVGGraphicElement::*Getter)() const)
    {
        if (StoreWhileReading(Field, Value))
            return;
        if (Value == Field && !(FInherits.Contains(Property) && Value != (this->*Getter)()))
            return;
        Field = Value;
        FInherits.Exclude(Property);
        Changed(this);
    }

    // The element's own references (clip path, filter, markers): empty while it names none.
    enum class TReference : quint8 { Clip, Filter, MarkerStart, MarkerMid, MarkerEnd };
    const QString &OwnReference(TReference R) const
    {
        static const QString none;
        return FReferences ? (*FReferences)[size_t(R)] : none;
    }
    QString &OwnReferenceSlot(TReference R)
    {
        if (!FReferences)
            FReferences = std::make_unique<std::array<QString, 5>>();
        return (*FReferences)[size_t(R)];
    }
    QString ResolvedReference(TSVGStyleProperty Property, TReference R, QString (TSVGGraphicElement::*Getter)() const) const
    {
        return Resolve(Property, OwnReference(R), Getter);
    }
    // The setter's step for a reference: the block is made only for a change.
    void StoreReference(TSVGStyleProperty Property, TReference R, const QString &Value,
                        QString (TSVGGraphicElement::*Getter)() const)
    {
        if (Value == OwnReference(R) && !(FInherits.Contains(Property) && Value != (this->*Getter)())
            && !HasState(TSVGElementStateItem::esReading))
            return;
        Store(Property, OwnReferenceSlot(R), Value, Getter);
    }

    mutable std::unique_ptr<TSVGStyle> FStyle;
    QStringList FStyleAttributeNames;
    TSVGStyleProperties FInherits;
    TSVGStyleProperties FPreferredStyles;
    bool FParentPreferredStyles = true;
    // visibility "visible"; display not "none".
    bool FVisible = true;
    bool FDisplayed = true;
    float FOpacity = 1;
    quint32 FColor = 0;
    int FCursor = 0;
    TSVGFillRule FFillRule = TSVGFillRule::frNonZero;
    TSVGFillRule FClipRule = TSVGFillRule::frNonZero;
    bool FOverflow = true;
    TSVGPointerEvents FPointerEvents = TSVGPointerEvents::peVisiblePainted;
    TSVGVectorEffect FVectorEffect = TSVGVectorEffect::veNone;
    TSVGUnit FOpacityPreferredUnit = TSVGUnit::suNone;
    TSVGDirection FDirection = TSVGDirection::dirLeftToRight;
    TSVGAlignmentBaseline FAlignmentBaseline = TSVGAlignmentBaseline::abAuto;
    TSVGDominantBaseline FDominantBaseline = TSVGDominantBaseline::dbAuto;
    TSVGGlyphOrientationHorizontal FGlyphOrientationHorizontal = TSVGGlyphOrientationHorizontal::oh0Deg;
    TSVGGlyphOrientationVertical FGlyphOrientationVertical = TSVGGlyphOrientationVertical::ovAuto;
    TSVGWritingMode FWritingMode = TSVGWritingMode::wmLeftRight_TopBottom;
    TSVGColorInterpolation FColorInterpolation = TSVGColorInterpolation::sciSRGB;
    TSVGColorRendering FColorRendering = TSVGColorRendering::clrnAuto;
    TSVGShapeRendering FShapeRendering = TSVGShapeRendering::srnAuto;
    TSVGTextRendering FTextRendering = TSVGTextRendering::txrnAuto;
    TSVGTextAlign FTextAlign = TSVGTextAlign::staLeading;
    bool FEnableBackground = false;
    std::unique_ptr<std::array<QString, 5>> FReferences;
    TSVGElementTransform FMatrix;
    float FX = 0;
    float FY = 0;
    float FWidth = 0;
    float FHeight = 0;
    bool FFontChanged = true;
    bool FClippingChanged = true;
    bool FShapeCacheChanged = true;
};

// The properties taken from the parent by default.
const TSVGStyleProperties &SVGDefaultInherits();
