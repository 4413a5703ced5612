#pragma once
// TBaseForm: a small window drawn inside a scene or a form rather than by the desktop: a rounded
// rectangle with a title strip, an optional close button, a drop shadow, an optional time-out
// after which it hides itself, dragging with the mouse, and a modal or popup mode in which it
// takes every mouse event around it. Message boxes, the alarm history and the design-time popup
// menu are such windows.
//
// A window is created hidden, shown by FormShow and hidden by FormHide; with CloseDestroy (the
// default) it is freed on a later turn of the UI thread, never inside its own click or timer
// handler. UI thread only.
#include "ContainerParts.h"
#include "Shapes.h"
#include <functional>

class TFont;
class TTimer;
Q_MOC_INCLUDE("GlyphBase.h")

class TBaseForm : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(bool CloseDestroy READ CloseDestroy WRITE SetCloseDestroy)
    Q_PROPERTY(TGlyphBase *CloseButton READ CloseButton)
    Q_PROPERTY(bool DontMove READ DontMove WRITE SetDontMove)
    Q_PROPERTY(bool Modal READ Modal WRITE SetModal)
    Q_PROPERTY(bool PopupMode READ PopupMode WRITE SetPopupMode)
    Q_PROPERTY(bool MouseIsDown READ MouseIsDown WRITE SetMouseIsDown)
    Q_PROPERTY(QPointF MouseDownPos READ MouseDownPos WRITE SetMouseDownPos)
public:
    // With an owner, the owner is also the parent.
    explicit TBaseForm(TComponent *AOwner = nullptr);
    ~TBaseForm() override;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TFont *Font() const { return FFont; }
    // Copies the settings of Value; the window keeps its own font.
    void SetFont(TFont *Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    // Milliseconds until the window hides itself after FormShow; 0: never.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int Value) { FTimeOut = Value; }
    bool CloseDestroy() const { return FCloseDestroy; }
    void SetCloseDestroy(bool Value) { FCloseDestroy = Value; }
    THeaderButton *CloseButton() const { return FCloseButton; }
    bool DontMove() const { return FDontMove; }
    void SetDontMove(bool Value) { FDontMove = Value; }
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }
    bool PopupMode() const { return FPopupMode; }
    void SetPopupMode(bool Value) { FPopupMode = Value; }
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool Value) { FMouseIsDown = Value; }
    QPointF MouseDownPos() const { return FMouseDownPos; }
    void SetMouseDownPos(const QPointF &Value) { FMouseDownPos = Value; }
    TTimer *TimeOutTimer() const { return FTimer; }

    Q_INVOKABLE virtual void FormHide();
    Q_INVOKABLE virtual void FormShow();
    void ResetTimeoutTimer();
    // Centres the window in its parent form or control (rounded); nothing for other parents.
    void MoveToCenter();
    void SetSize(int NewWidth, int NewHeight);
    // The parent's size less InWidth and InHeight.
    void SetSizeInParent(int InWidth, int InHeight);

    // A message box in ParentObject; nothing when ParentObject is null. Returns the window.
    static TBaseForm *BuildMessageIn(TFmxObject *ParentObject, TAlphaColor FormColor, const QString &Caption,
                                     const QString &MessageStr, int FormWidth, int FormHeight, int FormTimeOut,
                                     bool FModalMode);

    bool PointInObject(double X, double Y) const override;

    // Fired first by FormHide.
    std::function<void()> OnHide;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void Paint() override;
    bool IsModalOrPopup() const { return FModal || FPopupMode; }
    // The size of the parent form's client area or of the parent control; false for others.
    bool ParentSize(double &Width, double &Height) const;

private:
    QString FText;
    TFont *FFont;
    TAlphaColor FFontColor = 0xFF000000;
    int FTimeOut = 0;
    bool FCloseDestroy = true;
    THeaderButton *FCloseButton;
    bool FDontMove = false;
    bool FModal = false;
    bool FPopupMode = false;
    bool FMouseIsDown = false;
    QPointF FMouseDownPos;
    TTimer *FTimer;
};
