#pragma once
// TCXSVGImage: a control that shows the document of a TCXFmxSVGDocument, or the graphic element
// whose id is SVGRootID, and turns mouse positions into elements.
//
// Painting goes through a cached bitmap rendered at Quality times the control's size (or the
// content's size times ScaleOriginal for the unscaled wrap modes) whenever the picture is
// buffered: Buffered, an absolute opacity below 1, or iwTile. The bitmap is rendered lazily, at
// the next paint or read of Bitmap, after anything that changes the picture marked it stale;
// growing past its pixel size in iwFit or iwStretch marks it, shrinking does not. Unbuffered, the
// element is drawn straight onto the control's canvas.
//
// A mouse-up reports the element under the pointer (or none) to OnClickElement; with
// CursorTracking, mouse moves set the control's cursor to the element's, or back to the cursor
// last set through the Cursor property. In iwTile a point is folded into the first tile.
//
// The control is a viewer of its document component: it follows every change of the document
// and drops the component when the component goes first. No document, no element of that id or a
// non-graphic one: nothing is drawn and clicks find nothing. UI thread only.
#include "Control.h"
#include "SVGDocumentComponent.h"
#include "SVGTypes.h"
#include "GuardedPtr.h"
#include <functional>
#include <memory>

class TBitmap;
class TSVGGraphicElement;

Q_MOC_INCLUDE("SVGDocumentComponent.h")

class TCXSVGImage : public TControl, public ISVGViewer
{
    Q_OBJECT
    Q_INTERFACES(ISVGViewer)
    Q_PROPERTY(int Quality READ Quality WRITE SetQuality)
    Q_PROPERTY(bool Buffered READ Buffered WRITE SetBuffered)
    Q_PROPERTY(TCXFmxSVGDocument *SVG READ SVG WRITE SetSVG)
    Q_PROPERTY(QString SVGRootID READ SVGRootID WRITE SetSVGRootID)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool CursorTracking READ CursorTracking WRITE SetCursorTracking)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
    Q_PROPERTY(float ScaleOriginal READ ScaleOriginal WRITE SetScaleOriginal)
    Q_PROPERTY(TSVGSelectOptions SelectOptions READ SelectOptions WRITE SetSelectOptions)
    Q_PROPERTY(SVGTypes::TSVGImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)

public:
    using TElementEvent = std::function<void(QObject *Sender, TSVGGraphicElement *Element)>;

    Q_INVOKABLE explicit TCXSVGImage(TComponent *AOwner = nullptr);
    ~TCXSVGImage() override;

    // 1 to 8.
    int Quality() const { return FQuality; }
    void SetQuality(int Value);
    bool Buffered() const { return FBuffered; }
    void SetBuffered(bool Value);
    TCXFmxSVGDocument *SVG() const { return FSVGDocument; }
    // Registers this control as a viewer of Value (and leaves the previous component).
    void SetSVG(TCXFmxSVGDocument *Value);
    QString SVGRootID() const { return FSVGRootID; }
    void SetSVGRootID(const QString &Value);
    TCursor Cursor() const { return TControl::Cursor(); }
    // Also the cursor shown off every element while tracking.
    void SetCursor(TCursor Value);
    bool CursorTracking() const { return FCursorTracking; }
    void SetCursorTracking(bool Value) { FCursorTracking = Value; }
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool Value) { FDisableInterpolation = Value; }
    // 0.01 to 100.
    float ScaleOriginal() const { return FScaleOriginal; }
    void SetScaleOriginal(float Value);
    TSVGSelectOptions SelectOptions() const { return FSelectOptions; }
    void SetSelectOptions(const TSVGSelectOptions &Value) { FSelectOptions = Value; }
    TSVGImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TSVGImageWrapMode Value);
    bool DrawElementInPlace() const { return FDrawElementInPlace; }
    void SetDrawElementInPlace(bool Value);

    // The element shown: the whole document for an empty SVGRootID.
    TSVGGraphicElement *SVGRoot() const { return FSVGRoot; }
    // The cached picture, rendered first when it is stale.
    TBitmap *Bitmap();
    // Whether the next use of the bitmap renders it.
    bool NeedsBitmapUpdate() const { return FNeedBitmapUpdate; }

    TElementEvent OnClickElement;

    // ISVGViewer
    TComponent *GetComponent() override { return this; }
    void SVGChanged(QObject *Sender) override;

protected:
    virtual TSVGGraphicElement *FindSVGRoot();
    // Reports the element under P (control coordinates), or none, to OnClickElement.
    virtual void ClickElement(const TPointF &P);
    virtual void UpdateBitmap();
    virtual bool IsBuffered() const;
    // The rectangle the picture takes in the control and the matrix that maps the shown element
    // onto it.
    TRectF PictureRect() const;
    TMatrix PictureMatrix(const TRectF &R) const;

    void Notification(TComponent *AComponent, TOperation Operation) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void Paint() override;
    void Resize() override;

    // Marks the bitmap stale and repaints.
    void Invalidate();

private:
    // The element drawn under P, for clicks and the cursor alike.
    TSVGGraphicElement *ElementUnder(const TPointF &P);
    // The element's cursor under P, or the one last set through Cursor.
    void UpdateCursor(const TPointF &P);

    std::unique_ptr<TBitmap> FBitmap;
    TSVGImageWrapMode FWrapMode = TSVGImageWrapMode::iwFit;
    bool FDisableInterpolation = false;
    QString FSVGRootID;
    TGuardedPtr<TCXFmxSVGDocument> FSVGDocument;
    TSVGGraphicElement *FSVGRoot = nullptr;
    float FScaleOriginal = 1;
    bool FBuffered = true;
    TSVGSelectOptions FSelectOptions;
    TCursor FDefaultCursor = crDefault;
    bool FCursorTracking = false;
    bool FNeedBitmapUpdate = true;
    int FQuality = 2;
    bool FDrawElementInPlace = false;
};
