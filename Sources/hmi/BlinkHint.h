#pragma once
// TBlinkHint: a small sign a control lays over itself for a moment - the warning triangle that
// instruments and operator controls show when a value given to them is out of range or of the
// wrong type and no error alarm takes the report. A hint is never stored in a project text.
//
// UI thread only: its time-out is a UI timer, and a hint that frees itself on hiding does so
// from the UI queue, after the event that hid it has finished.
#include "PathShape.h"

class TGlyphBase;
class TTimer;
Q_MOC_INCLUDE("GlyphBase.h")

class TBlinkHint : public TPath
{
    Q_OBJECT
    Q_PROPERTY(int TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(bool DontMove READ DontMove WRITE SetDontMove)
    Q_PROPERTY(bool CloseDestroy READ CloseDestroy WRITE SetCloseDestroy)
    Q_PROPERTY(TGlyphBase *CloseButton READ CloseButton STORED false)
    Q_PROPERTY(bool MouseIsDown READ MouseIsDown WRITE SetMouseIsDown STORED false)
    Q_PROPERTY(QPointF MouseDownPos READ MouseDownPos WRITE SetMouseDownPos STORED false)
public:
    static constexpr TAlphaColor WarningColor = 0xFF8B0000;
    static constexpr int WarningTimeOut = 1000;
    // Hints shown this long, or until hidden (0 or less), offer their close button.
    static constexpr int CloseButtonTimeOut = 3000;
    static const char *const WarningPath;

    explicit TBlinkHint(TComponent *AOwner = nullptr);
    ~TBlinkHint() override;

    // The warning sign on Parent (nullptr for a null parent): a triangle in BelColor, 50 x 50 at
    // the parent's top left, hidden, shown for BelTimeOut ms by each BlinkShow, kept on hiding.
    static TBlinkHint *CreateMaxError(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut);
    // The same with a diagonal double arrow and without the size step.
    static TBlinkHint *CreateMoveArrow(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut);

    // Shows the hint on top of its parent's children; each call restarts the full time-out.
    void BlinkShow();
    void BlinkHide();
    void MoveToCenter();
    void SetHintSize(int NewWidth, int NewHeight);
    void SetSizeInParent(int InWidth, int InHeight);

    int TimeOut() const { return FTimeout; }
    void SetTimeOut(int Value) { FTimeout = Value; }
    bool DontMove() const { return FDontMove; }
    void SetDontMove(bool Value) { FDontMove = Value; }
    bool CloseDestroy() const { return FCloseDestroy; }
    void SetCloseDestroy(bool Value) { FCloseDestroy = Value; }
    // The "Cancel" picture of the shared image list at the top right; a click hides the hint.
    // Made, with the shadow, when the hint is first shown or when asked for.
    TGlyphBase *CloseButton();
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool Value) { FMouseIsDown = Value; }
    QPointF MouseDownPos() const { return FMouseDownPos; }
    void SetMouseDownPos(const QPointF &Value) { FMouseDownPos = Value; }
    // The time-out is counting (its timer is made by the first BlinkShow that needs it).
    bool IsTiming() const;

    TRectF PaintBoundsRect() const override;

protected:
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

private:
    static TBlinkHint *CreateOn(TFmxObject *Parent, TAlphaColor BelColor, int BelTimeOut);
    void MakeParts();
    void PlaceCloseButton();

    TGlyphBase *FCloseButton = nullptr;
    bool FClosable = false;
    bool FCloseDestroy = false;
    int FTimeout = 0;
    TTimer *FTimeoutTimer = nullptr;
    bool FMouseIsDown = false;
    QPointF FMouseDownPos;
    bool FDontMove = false;
};
