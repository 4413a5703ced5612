#pragma once
// TCommonCustomForm: a top-level window. Its client area is a QGraphicsView over a scene of its
// own that shows the form's child controls; the view never scrolls or scales, so view coordinates
// ("window coordinates") are the coordinates of the controls placed directly on the form. The
// form is the root of every parent chain it shows and lays out its aligned children in its client
// area. A host keeps what belongs to the window in its TagObject (a project keeps its scene
// there); FormOf finds the form of any object shown in one.
//
// Forms create widgets: they are made, used and freed on the UI thread only.
#include "Brush.h"
#include "FmxObject.h"
#include <QImage>
#include <functional>

class QEventLoop;
class QGraphicsScene;
class QGraphicsView;
class QWidget;
class TControl;
class TFormView;

namespace FormTypes {
Q_NAMESPACE
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)
enum class TFormBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };
Q_ENUM_NS(TFormBorderStyle)
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)
enum class TFormPosition { Designed, Default, DefaultPosOnly, DefaultSizeOnly, ScreenCenter, DesktopCenter };
Q_ENUM_NS(TFormPosition)
} // namespace FormTypes
using FormTypes::TCloseAction;
using FormTypes::TFormBorderStyle;
using FormTypes::TFormPosition;
using FormTypes::TWindowState;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7, mrClose = 8;

class TCommonCustomForm : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth STORED false)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight STORED false)
    Q_PROPERTY(FormTypes::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Transparency READ Transparency WRITE SetTransparency)
    Q_PROPERTY(FormTypes::TFormPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(FormTypes::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible STORED false)
public:
    using TNotifyEvent = std::function<void(TFmxObject *Sender)>;
    using TCloseEvent = std::function<void(TFmxObject *Sender, TCloseAction &Action)>;
    using TCloseQueryEvent = std::function<void(TFmxObject *Sender, bool &CanClose)>;
    using TKeyEvent = std::function<void(TFmxObject *Sender, int &Key, QChar &KeyChar, TShiftState Shift)>;

    explicit TCommonCustomForm(TComponent *AOwner = nullptr);
    ~TCommonCustomForm() override;

    // The form of the window that shows Obj: the root of Obj's parent chain when it is a form
    // (Obj itself when it is one); nullptr otherwise.
    static TCommonCustomForm *FormOf(const TFmxObject *Obj);

    QString Caption() const;
    void SetCaption(const QString &Value);

    // --- the window: outer bounds (frame included) and the client area
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int Value) { SetBounds(Value, m_top, m_width, m_height); }
    void SetTop(int Value) { SetBounds(m_left, Value, m_width, m_height); }
    void SetWidth(int Value) { SetBounds(m_left, m_top, Value, m_height); }
    void SetHeight(int Value) { SetBounds(m_left, m_top, m_width, Value); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    // The client area in window coordinates: (0, 0, ClientWidth, ClientHeight).
    TRectF ClientRect() const;
    // The frame around the client area: outer width minus client width, and so on.
    int FrameWidth() const { return m_frameLeft + m_frameRight; }
    int FrameHeight() const { return m_frameTop + m_frameBottom; }

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // A transparent window shows only what its controls paint.
    bool Transparency() const { return m_transparency; }
    void SetTransparency(bool Value);
    TFormPosition Position() const { return m_position; }
    void SetPosition(TFormPosition Value) { m_position = Value; }
    TWindowState WindowState() const { return m_windowState; }
    void SetWindowState(TWindowState Value);
    TBrush *Fill() const { return m_fill; }
    void SetFill(TBrush *Value) { m_fill->Assign(Value); }

    // --- showing and closing
    bool Visible() const;
    void SetVisible(bool Value);
    void Show();
    void Hide();
    void Minimize() { SetWindowState(TWindowState::wsMinimized); }
    // Shows the form and runs a local event loop until ModalResult becomes non-zero or the form
    // closes; returns the result (mrCancel when it was closed without one).
    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modalResult; }
    // A non-zero result ends ShowModal.
    void SetModalResult(TModalResult Value);
    bool IsModal() const { return m_modalLoop != nullptr; }
    // Asks OnCloseQuery, then OnClose for the action (caHide by default) and carries it out.
    void Close();
    // Frees the form on a later turn of the UI thread (safe from its own handlers).
    void Release();

    // The form shown or activated last that is still visible; nullptr when none.
    static TCommonCustomForm *ActiveForm();
    bool Active() const { return ActiveForm() == this; }
    void Activate();

    // --- input in window coordinates; the window forwards the system's events here. The three
    // mouse handlers route the event to the controls; a window that must see every mouse event
    // (a designer window passing them on to its scene) overrides them and calls these first.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y);
    virtual void MouseMove(TShiftState Shift, double X, double Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y);
    void MouseDoubleClick(TMouseButton Button, TShiftState Shift, double X, double Y);
    bool MouseWheel(TShiftState Shift, int WheelDelta, double X, double Y);
    void MouseLeave();
    // OnKeyDown / OnKeyUp see the key first; then the focused control, unless Key became 0.
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift);
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift);
    TControl *Focused() const;

    // --- embedding: the client area as a child widget of another window (the designer's
    // "Design" tab). The parent's layout sizes it; the form then has no frame and no place of its
    // own, and its bounds follow the widget. Its coordinates stay the window coordinates.
    void SetEmbeddedParent(QWidget *Parent);
    bool Embedded() const { return m_embedded; }

    // --- the client area's widgets and scene
    QWidget *Handle() const;
    QGraphicsView *View() const;
    QGraphicsScene *Scene() const;
    // The client area as it shows now, at Scale pixels per unit.
    QImage PaintTo(double Scale = 1) const;
    // Lays out the aligned children in the client area.
    void Realign();

    TNotifyEvent OnShow, OnHide, OnResize, OnActivate, OnDeactivate;
    // Single replaceable handlers: assigning one replaces the previous one.
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TKeyEvent OnKeyDown, OnKeyUp;

protected:
    virtual void DoClose(TCloseAction &Action);
    virtual bool CloseQuery();
    virtual void Resize();
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;
    void ChildAlignChanged(TFmxObject *Child) override;

private:
    friend class TFormView;
    void ApplyGeometry();
    void ReadFrame();
    void ClientResized();
    void Restack();
    void ApplyWindowFlags();
    void PaintBackground(QPainter *Painter, const QRectF &Rect);
    bool CloseFromWindow();
    void Shown();

    TFormView *m_view;
    QGraphicsScene *m_scene;
    TBrush *m_fill;
    QEventLoop *m_modalLoop = nullptr;
    int m_left = 0, m_top = 0, m_width = 640, m_height = 480;
    int m_frameLeft = 0, m_frameTop = 0, m_frameRight = 0, m_frameBottom = 0;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::Sizeable;
    TFormPosition m_position = TFormPosition::Designed;
    TWindowState m_windowState = TWindowState::wsNormal;
    TModalResult m_modalResult = mrNone;
    bool m_transparency = false;
    bool m_closing = false;
    bool m_embedded = false;
    TSizeF m_lastAlignSize;
};

// The window class a project's window is: a form with nothing more (kept apart so that the
// window kind of a program can grow without touching every form).
class TForm : public TCommonCustomForm
{
    Q_OBJECT
public:
    explicit TForm(TComponent *AOwner = nullptr) : TCommonCustomForm(AOwner) {}
};

// The screen the windows are on.
class TScreen
{
public:
    // The whole primary screen.
    static TSizeF Size();
    // The desktop: the part of the screen windows may use (without panels and docks).
    static TRectF WorkAreaRect();
    static int FormCount();
    static TCommonCustomForm *Forms(int Index);
    static TCommonCustomForm *ActiveForm() { return TCommonCustomForm::ActiveForm(); }
};
