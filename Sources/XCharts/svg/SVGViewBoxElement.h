#pragma once
// TSVGCustomViewBox: the base of every element that sets up a new viewport (the document root,
// "symbol", and later markers, patterns and images). It holds children like a group and a view
// box that counts only when specified (the element had a "viewBox" attribute, or the box was
// set since). TSVGSymbol is the view-box element of "symbol": without a view box of its own its
// content is placed unscaled, and without a size its bounds are its content's.
#include "SVGGroup.h"

class TSVGPreserveAspectRatio;

class TSVGCustomViewBox : public TSVGCustomGroup
{
    Q_OBJECT
public:
    explicit TSVGCustomViewBox(TSVGDocument *aOwner);
    ~TSVGCustomViewBox() override;

    // Alignment and meet/slice of the view box in the viewport (xMidYMid meet unless set).
    TSVGPreserveAspectRatio *AspectRatio() const { return FAspectRatio.get(); }
    void SetAspectRatio(TSVGPreserveAspectRatio *Value);

    // Scale and placement of the view box in aRect. The caller sets TX, TY to aRect's top-left
    // and SX, SY to 1; the scales are always set, TX and TY only by the alignments that move
    // them. A view box side of 0 or less scales by 1.
    void CalcViewBoxTransform(const TRectF &aRect, const TSVGPreserveAspectRatio *Ratio, float &TX, float &TY,
                              float &SX, float &SY) const;
    // The matrix that maps the content into aRect: the view box placed by the aspect ratio;
    // without a view box and with align none only the scale of OldTransformation is kept.
    TMatrix GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const override;
    using TSVGElement::GetViewMatrix;
    // The element's own rectangle; an element without a size takes its content's bounds.
    TRectF GetBoundsRect() const override;
    using TSVGCustomGroup::GetBoundsRect;
    // The rectangle the content is placed in: the view box of a root that has one, else the
    // element's own rectangle.
    TRectF ViewportRect() const;

    // The own rectangle under the element's transform and aMatrix (the content is not visited).
    TRectF GetBoundsRect(const TMatrix &aMatrix) const override;
    void Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    using TSVGCustomGroup::Draw;
    // The content hit through the viewport transform; the element's own pointer-events and
    // enabled state play no part, its conditions do.
    TSVGGraphicElement *ElementAtPos(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                     const TSVGSelectOptions &Options) override;
    using TSVGCustomGroup::ElementAtPos;
    TSVGHitBox HitReach(TSVGHitReachWalk &Walk) override;
    void GetAccumulatedMatrix(TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // Clips the canvas to the element's clip rectangle under aMatrix when its overflow is hidden
    // and the options ask for clipping; the clip lasts until the caller restores the canvas.
    virtual void ApplyViewportClip(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    // The graphic element's placing, then the children's matrix through the viewport transform.
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;

    bool ViewBoxSpecified() const { return FViewBoxSpecified; }
    TRectF ViewBoxRect() const { return FViewBox; }
    // Sets the box and marks it specified.
    void SetViewBox(const TRectF &Value);

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    // The graphic element's attributes, then "viewBox" when the box is specified.
    void SaveAttributesToXML(TXMLNode *Node) override;
    // The binary form adds "ViewBox" (four numbers, while specified) and "ViewBoxSpecified".
    void DefineProperties(TFiler *Filer) override;

protected:
    // A viewport's overflow is hidden unless said otherwise.
    bool ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const override;

    TRectF FViewBox;
    bool FViewBoxSpecified = false;
    std::unique_ptr<TSVGPreserveAspectRatio> FAspectRatio;
};

class TSVGSymbol : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGSymbol, etSymbol)
public:
    using TSVGCustomViewBox::TSVGCustomViewBox;
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    // A symbol is drawn and hit only through a use (which it stands under meanwhile), never
    // where it stands.
    bool IsRenderable() const override;
};
