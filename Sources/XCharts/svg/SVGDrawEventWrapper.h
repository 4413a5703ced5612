#pragma once
// TSVGDrawEventWrapper: takes over a document's OnDrawing, OnDrawn and OnShouldDraw for one
// drawing, so that only the part of the picture before an element, the element alone, or the
// part after it is painted; the document's own handlers are still called for what is let
// through, and they are the document's again when the wrapper goes (or is set to deReset).
//
// deDrawBefore paints everything before the element (the element's subtree too with
// IncludeElement) and then ends the drawing with EAbort, which the document's
// DrawBeforeElement absorbs. deDraw paints the element's subtree alone and ends the drawing
// after it. deDrawAfter vetoes every shape until the element (its own shape and children let
// through with IncludeElement) and paints everything after it. A hidden element ends the part
// before it and starts the part after it at the next drawing event.
#include "Component.h"
#include "SVGDocument.h"

class TSVGDrawEventWrapper : public TComponent
{
    Q_OBJECT
public:
    enum class TDrawEvent : quint8 { deReset, deDrawBefore, deDraw, deDrawAfter };
    using TDrawnEvent = decltype(TSVGDocument::OnDrawn);
    using TShouldDrawEvent = decltype(TSVGDocument::OnShouldDraw);

    TSVGDrawEventWrapper(TComponent *AOwner, TDrawEvent aDrawEvent, TSVGDocument *Doc, TSVGGraphicElement *aElement,
                         bool aIncludeElement);
    ~TSVGDrawEventWrapper() override;

    TSVGDocument *Document() const { return FDocument; }
    TSVGGraphicElement *Element() const { return FElement; }
    bool IncludeElement() const { return FIncludeElement; }
    bool DoDrawAfter() const { return FDoDrawAfter; }
    TDrawEvent DrawEvent() const { return FDrawEvent; }
    // Leaving deReset saves the document's handlers and installs the wrapper's; deReset puts
    // the saved ones back.
    void SetDrawEvent(TDrawEvent Value);
    const TSVGDocument::TDrawingEvent &OldDrawing() const { return FOldDrawing; }
    const TDrawnEvent &OldDrawn() const { return FOldDrawn; }
    const TShouldDrawEvent &OldShouldDraw() const { return FOldShouldDraw; }

protected:
    virtual void DrawingElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                TCanvas *Canvas, const TRectF &aRect, bool &DoDraw);
    virtual void DrawnElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                              TCanvas *Canvas, const TRectF &aRect);
    virtual void ShouldDrawElement(TSVGElement *Sender, bool &DoDraw);
    virtual void DrawingBeforeElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                      TCanvas *Canvas, const TRectF &aRect, bool &DoDraw);
    virtual void DrawnBeforeElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                    TCanvas *Canvas, const TRectF &aRect);
    virtual void DrawingAfterElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                     TCanvas *Canvas, const TRectF &aRect, bool &DoDraw);
    virtual void DrawnAfterElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                   TCanvas *Canvas, const TRectF &aRect);

private:
    void PassDrawing(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                     const TRectF &aRect, bool &DoDraw);
    void PassDrawn(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                   const TRectF &aRect);

    bool FIncludeElement;
    TDrawnEvent FOldDrawn;
    TSVGDocument::TDrawingEvent FOldDrawing;
    bool FDoDrawAfter = false;
    TSVGGraphicElement *FElement;
    TSVGDocument *FDocument;
    TDrawEvent FDrawEvent = TDrawEvent::deReset;
    TShouldDrawEvent FOldShouldDraw;
    bool FFoundElement = false;
};
