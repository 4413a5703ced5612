/*
 * Splits a drawing pass of a document at a chosen element, so that only the part before it, the
 * element itself or the part after it is painted. The wrapper takes over the document's draw
 * events and puts the old handlers back when it is destroyed; the partial drawing methods create
 * it around a call of Draw. Its handlers stop the pass with EAbort or switch painting through
 * DoDraw. FDoDrawAfter is only ever set, so each pass needs a new wrapper.
 */
#include "SVGDrawEventWrapper.h"

#include "Exception.h"

TSVGDrawEventWrapper::TSVGDrawEventWrapper(TComponent *AOwner, TDrawEvent aDrawEvent, TSVGDocument *Doc,
                                           TSVGGraphicElement *aElement, bool aIncludeElement)
    : TComponent(AOwner), FIncludeElement(aIncludeElement), FElement(aElement), FDocument(Doc)
{
    SetDrawEvent(aDrawEvent);
}

// Also runs when an exception leaves Draw, so the document does not keep lambdas that point to a
// dead wrapper.
TSVGDrawEventWrapper::~TSVGDrawEventWrapper() { SetDrawEvent(TDrawEvent::deReset); }

void TSVGDrawEventWrapper::SetDrawEvent(TDrawEvent Value)
{
    if (Value == FDrawEvent)
        return;
    const TDrawEvent previous = FDrawEvent;
    FDrawEvent = Value;
    if (!FDocument)
        return;
    using namespace std::placeholders;
    // The old handlers are saved only on leaving deReset. On a change from deDrawBefore to deDraw
    // the document holds the wrapper's own lambdas; saved as old ones, they would make PassDrawing
    // call itself without end.
    if (previous == TDrawEvent::deReset) {
        FOldDrawing = FDocument->OnDrawing;
        FOldDrawn = FDocument->OnDrawn;
        FOldShouldDraw = FDocument->OnShouldDraw;
        FDocument->OnShouldDraw = [this](TSVGElement *Sender, bool &DoDraw) { ShouldDrawElement(Sender, DoDraw); };
    }
    const auto install = [this](auto Drawing, auto Drawn) {
        FDocument->OnDrawing = [this, Drawing](TSVGDocument *S, TSVGGraphicElement *E, const TMatrix &M, TCanvas *C,
                                               const TRectF &R, bool &D) { (this->*Drawing)(S, E, M, C, R, D); };
        FDocument->OnDrawn = [this, Drawn](TSVGDocument *S, TSVGGraphicElement *E, const TMatrix &M, TCanvas *C,
                                           const TRectF &R) { (this->*Drawn)(S, E, M, C, R); };
    };
    switch (Value) {
    case TDrawEvent::deDrawBefore:
        install(&TSVGDrawEventWrapper::DrawingBeforeElement, &TSVGDrawEventWrapper::DrawnBeforeElement);
        break;
    case TDrawEvent::deDraw:
        install(&TSVGDrawEventWrapper::DrawingElement, &TSVGDrawEventWrapper::DrawnElement);
        break;
    case TDrawEvent::deDrawAfter:
        install(&TSVGDrawEventWrapper::DrawingAfterElement, &TSVGDrawEventWrapper::DrawnAfterElement);
        break;
    case TDrawEvent::deReset:
        FDocument->OnDrawing = FOldDrawing;
        FDocument->OnDrawn = FOldDrawn;
        FDocument->OnShouldDraw = FOldShouldDraw;
        break;
    }
}

// The old handler runs last and gets DoDraw by reference, so it can overrule the wrapper's choice.
void TSVGDrawEventWrapper::PassDrawing(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                       TCanvas *Canvas, const TRectF &aRect, bool &DoDraw)
{
    if (FOldDrawing)
        FOldDrawing(Sender, Element, aMatrix, Canvas, aRect, DoDraw);
}

void TSVGDrawEventWrapper::PassDrawn(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                     TCanvas *Canvas, const TRectF &aRect)
{
    if (FOldDrawn)
        FOldDrawn(Sender, Element, aMatrix, Canvas, aRect);
}

// Covers a hidden element: FFoundElement becomes true when the walk asks about FElement while it
// is not visible, and later events act on that flag. A visible one is recognised by comparing
// Element.
void TSVGDrawEventWrapper::ShouldDrawElement(TSVGElement *Sender, bool &DoDraw)
{
    Q_UNUSED(DoDraw);
    if (Sender == FElement)
        FFoundElement = !FElement->Visible();
}

// With siblings A, B, C and B chosen but excluded, A is painted and B's own event stops the pass.
// If B is included, DrawnBeforeElement stops it after B. If B is hidden, the next event, such as
// C's, does.
void TSVGDrawEventWrapper::DrawingBeforeElement(TSVGDocument *Sender, TSVGGraphicElement *Element,
                                                const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                                                bool &DoDraw)
{
    if (FFoundElement || (Element == FElement && !FIncludeElement))
        throw EAbort();
    PassDrawing(Sender, Element, aMatrix, Canvas, aRect, DoDraw);
}

void TSVGDrawEventWrapper::DrawnBeforeElement(TSVGDocument *Sender, TSVGGraphicElement *Element,
                                              const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (FFoundElement || (Element == FElement && FIncludeElement))
        throw EAbort();
    PassDrawn(Sender, Element, aMatrix, Canvas, aRect);
}

void TSVGDrawEventWrapper::DrawingElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                          TCanvas *Canvas, const TRectF &aRect, bool &DoDraw)
{
    if (Element == FElement)
        FDoDrawAfter = true;
    else if (FFoundElement)
        throw EAbort();
    // False until FElement is reached, then true for it and its descendants; DrawnElement ends the
    // pass after them.
    DoDraw = FDoDrawAfter;
    PassDrawing(Sender, Element, aMatrix, Canvas, aRect, DoDraw);
}

void TSVGDrawEventWrapper::DrawnElement(TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &aMatrix,
                                        TCanvas *Canvas, const TRectF &aRect)
{
    if (Element == FElement)
        throw EAbort();
    PassDrawn(Sender, Element, aMatrix, Canvas, aRect);
}

void TSVGDrawEventWrapper::DrawingAfterElement(TSVGDocument *Sender, TSVGGraphicElement *Element,
                                               const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                                               bool &DoDraw)
{
    // With siblings A, B, C and B excluded, A, B and B's children get false, because
    // DrawnAfterElement sets the flag only when B is finished; C gets true. If B is included, its
    // own event sets the flag, so B and its children are painted too.
    DoDraw = FDoDrawAfter || FFoundElement;
    if (Element == FElement && FIncludeElement) {
        FDoDrawAfter = true;
        DoDraw = true;
    }
    PassDrawing(Sender, Element, aMatrix, Canvas, aRect, DoDraw);
}

void TSVGDrawEventWrapper::DrawnAfterElement(TSVGDocument *Sender, TSVGGraphicElement *Element,
                                             const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (Element == FElement || FFoundElement)
        FDoDrawAfter = true;
    PassDrawn(Sender, Element, aMatrix, Canvas, aRect);
}

// ---- the document's partial drawing ----

void TSVGDocument::DrawElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                               const TRectF &aRect)
{
    if (Element && IsRendered() && Element->Visible())
        Element->DrawElement(aMatrix, Canvas, aRect);
}

void TSVGDocument::DrawBeforeElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                                     const TRectF &aRect, bool IncludeElement)
{
    // The document is the root of the walk, so without it nothing is left to paint.
    if (!IsRendered() || (Element == this && !IncludeElement))
        return;
    // No owner is given, as the block ends the wrapper's life. An Element the walk never reaches
    // does not stop it, so everything is painted.
    const TSVGDrawEventWrapper wrapper(nullptr, TSVGDrawEventWrapper::TDrawEvent::deDrawBefore, this, Element,
                                       IncludeElement);
    try {
        Draw(aMatrix, Canvas, aRect);
    } catch (const EAbort &) {
        // The drawing stopped at the element, as asked.
    }
}

void TSVGDocument::DrawAfterElement(TSVGGraphicElement *Element, const TMatrix &aMatrix, TCanvas *Canvas,
                                    const TRectF &aRect, bool IncludeElement)
{
    if (!IsRendered() || (Element == this && !IncludeElement))
        return;
    const TSVGDrawEventWrapper wrapper(nullptr, TSVGDrawEventWrapper::TDrawEvent::deDrawAfter, this, Element,
                                       IncludeElement);
    // The after handlers throw no EAbort; the walk runs to its end. For an Element it never
    // reaches, they leave DoDraw false throughout.
    Draw(aMatrix, Canvas, aRect);
}
