#pragma once
// TXImage: a picture in a scheme that reports presses. It holds its own bitmap (stored in the
// project text) or mirrors the bitmap of another image named in ImageReferange, so one picture
// loaded once shows in many places; a mirroring image stores no pixels. The copy is taken when the
// reference is set (also when a project text is read) and when the designer announces that the
// referenced image's bitmap was edited (ntRefreshImages): a bitmap the referenced image gets at
// run time shows here only after that.
//
// OnMouseDown and OnMouseUp fire after a button goes down and up on the image, each followed by
// OnMouseChange; event commands bind them to published methods of other objects.
//
// UI thread only.
#include "Image.h"
#include "ShapeDesign.h"
#include "XLangEvent.h"
#include <QPointer>

class TXImage : public TImage, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnMouseDown READ OnMouseDownEvent WRITE SetOnMouseDownEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseUp READ OnMouseUpEvent WRITE SetOnMouseUpEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseChange READ OnMouseChange WRITE SetOnMouseChange STORED false)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TXImage *ImageReferange READ ImageReferange WRITE SetImageReferange)
public:
    explicit TXImage(TComponent *AOwner = nullptr);

    TXLangEvent OnMouseDownEvent() const { return FOnMouseDown.Get(); }
    void SetOnMouseDownEvent(const TXLangEvent &Value) { FOnMouseDown.Set(Value); }
    TXLangEvent OnMouseUpEvent() const { return FOnMouseUp.Get(); }
    void SetOnMouseUpEvent(const TXLangEvent &Value) { FOnMouseUp.Set(Value); }
    TXLangEvent OnMouseChange() const { return FOnMouseChange.Get(); }
    void SetOnMouseChange(const TXLangEvent &Value) { FOnMouseChange.Set(Value); }
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TXImage *ImageReferange() const { return FImageReferange; }
    // The own bitmap becomes a copy of Value's, or empty without one; while designed or read, the
    // inspector hides the "Bitmap" row as long as a reference is set. An image cannot mirror itself
    // (it would store no pixels and lose its picture): that reference is refused, nothing changes.
    void SetImageReferange(TXImage *Value);

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

    // Offers an event command.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override {}
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;

protected:
    void Paint() override;

private:
    bool FRunVisible = true;
    TXEventField FOnMouseDown;
    TXEventField FOnMouseUp;
    TXEventField FOnMouseChange;
    QPointer<TXImage> FImageReferange;
};
