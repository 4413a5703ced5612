/*
 * Runs a top-level window as a pair: a view that receives the system's events and a form that
 * holds the state, the children and the handlers. Mouse and key events go from the view through
 * the form to its input router, while resize, move and show events lead to a new frame measurement
 * or layout. Outer bounds are kept in the form, and the view gets what the frame leaves over. One
 * shared list orders the forms by activation and decides which is active. Closing, hiding and
 * destroying a form all end its modal loop, if one runs.
 */
#include "Form.h"
#include "Control.h"
#include "ControlItem.h"
#include "Exception.h"
#include "Dispatcher.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Render.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGraphicsView>
#include "GuardedPtr.h"
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Every living form, in the order they were last shown or activated (the last is the active
// one). UI thread only, like the forms.
QList<TCommonCustomForm *> &FormList()
{
    static QList<TCommonCustomForm *> list;
    return list;
}

// Buttons other than right and middle, the side buttons included, count as the left one.
TMouseButton ButtonOf(Qt::MouseButton B)
{
    switch (B) {
    case Qt::RightButton: return TMouseButton::Right;
    case Qt::MiddleButton: return TMouseButton::Middle;
    default: return TMouseButton::Left;
    }
}

} // namespace

// The window and its client area in one widget: a view that shows the form's scene at view
// coordinates, never scrolls or scales, and hands the system's input to the form.
class TFormView : public QGraphicsView
{
public:
    TFormView(TCommonCustomForm *Form, QGraphicsScene *Scene) : QGraphicsView(Scene), m_form(Form)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTransformationAnchor(QGraphicsView::NoAnchor);
        setResizeAnchor(QGraphicsView::NoAnchor);
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Input is routed by the control tree, not by the scene's items.
        setInteractive(false);
    }

protected:
    void drawBackground(QPainter *Painter, const QRectF &Rect) override { m_form->PaintBackground(Painter, Rect); }
    // Input, painting and window events come from the event loop, which an exception must not
    // unwind: a failing handler is reported and the window goes on.
    bool event(QEvent *Event) override
    {
        return GuardEventHandler([&] { return QGraphicsView::event(Event); }, true);
    }
    bool viewportEvent(QEvent *Event) override
    {
        return GuardEventHandler([&] { return QGraphicsView::viewportEvent(Event); }, true);
    }
    void resizeEvent(QResizeEvent *Event) override
    {
        QGraphicsView::resizeEvent(Event);
        m_form->ClientResized();
    }
    void moveEvent(QMoveEvent *Event) override
    {
        QGraphicsView::moveEvent(Event);
        m_form->ReadFrame();
    }
    void showEvent(QShowEvent *Event) override
    {
        QGraphicsView::showEvent(Event);
        m_form->ReadFrame();
    }
    void focusInEvent(QFocusEvent *Event) override
    {
        QGraphicsView::focusInEvent(Event);
        m_form->Activate();
    }
    void closeEvent(QCloseEvent *Event) override
    {
        // Ignoring the event keeps the window open, which is how a refused or minimizing close
        // reaches the system.
        if (m_form->CloseFromWindow())
            Event->accept();
        else
            Event->ignore();
    }
    void mousePressEvent(QMouseEvent *E) override
    {
        m_form->MouseDown(ButtonOf(E->button()), ShiftStateFromQt(E->modifiers(), E->buttons()), E->position().x(),
                          E->position().y());
        // The cursor is read after the event was routed, so it reflects what the handlers have
        // just changed.
        UpdateCursor();
    }
    void mouseMoveEvent(QMouseEvent *E) override
    {
        m_form->MouseMove(ShiftStateFromQt(E->modifiers(), E->buttons()), E->position().x(), E->position().y());
        UpdateCursor();
    }
    void mouseReleaseEvent(QMouseEvent *E) override
    {
        m_form->MouseUp(ButtonOf(E->button()), ShiftStateFromQt(E->modifiers(), E->buttons()), E->position().x(),
                        E->position().y());
        UpdateCursor();
    }
    void mouseDoubleClickEvent(QMouseEvent *E) override
    {
        m_form->MouseDoubleClick(ButtonOf(E->button()), ShiftStateFromQt(E->modifiers(), E->buttons()),
                                 E->position().x(), E->position().y());
    }
    void wheelEvent(QWheelEvent *E) override
    {
        // A wheel that moves only sideways is passed on as if it were vertical: (120, 0) gives
        // 120, while (120, -120) gives -120.
        const int delta = E->angleDelta().y() != 0 ? E->angleDelta().y() : E->angleDelta().x();
        E->setAccepted(m_form->MouseWheel(ShiftStateFromQt(E->modifiers(), E->buttons()), delta,
                                          E->position().x(), E->position().y()));
    }
    void leaveEvent(QEvent *E) override
    {
        QGraphicsView::leaveEvent(E);
        m_form->MouseLeave();
    }
    void keyPressEvent(QKeyEvent *E) override { Key(E, true); }
    void keyReleaseEvent(QKeyEvent *E) override { Key(E, false); }
    bool focusNextPrevChild(bool) override { return false; } // Tab belongs to the control tree

private:
    void Key(QKeyEvent *E, bool Down)
    {
        // A held key repeats its key-downs only: the releases some systems send between them
        // would tell the controls that it went up (a held Enter would toggle a check box on and
        // off, a held Delete delete one object after another).
        if (!Down && E->isAutoRepeat())
            return;
        int key = VirtualKeyFromQt(E->key(), E->modifiers() & Qt::KeypadModifier);
        QChar ch = E->text().isEmpty() ? QChar() : E->text().at(0);
        // An event with neither a key code nor a character has nothing to tell the controls.
        if (ch.isNull() && key == 0)
            return;
        const TShiftState shift = ShiftStateFromQt(E->modifiers());
        if (Down)
            m_form->KeyDown(key, ch, shift);
        else
            m_form->KeyUp(key, ch, shift);
    }
    void UpdateCursor()
    {
        const TCursor c = m_form->InputRouter()->CurrentCursor();
        if (c == crDefault)
            viewport()->unsetCursor();
        else if (c == crNone)
            viewport()->setCursor(Qt::BlankCursor);
        else
            viewport()->setCursor(CursorShapeOf(c));
    }

    TCommonCustomForm *m_form;
};

// --- construction ------------------------------------------------------------------------------

TCommonCustomForm::TCommonCustomForm(TComponent *AOwner)
    : TFmxObject(AOwner), m_fill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this))
{
    AssertUiThread("Creating a window");
    m_scene = new TControlScene(this);
    m_view = new TFormView(this, m_scene);
    m_view->setAttribute(Qt::WA_DontShowOnScreen, false);
    // The fill is painted by the view, not by a scene item, so a changed brush has to ask the
    // viewport for a repaint.
    connect(m_fill, &TBrush::Changed, this, [this] { m_view->viewport()->update(); });
    ApplyWindowFlags();
    ApplyGeometry();
    FormList().append(this);
}

TCommonCustomForm::~TCommonCustomForm()
{
    // Comes before the children go, because Realign and DoRemoveObject test IsDestroying to avoid
    // laying out a form that is being torn down.
    Destroying();
    FormList().removeOne(this);
    // ShowModal is still on the stack below: it wakes with mrCancel, finds its guarded pointer
    // empty and returns without touching the form.
    if (m_modalLoop)
        m_modalLoop->exit(mrCancel);
    // The controls go first: their items leave the scene before it goes.
    DeleteChildren();
    delete m_view;
    m_view = nullptr;
    delete m_scene;
    // ClientResized tests this pointer, so a late call does nothing.
    m_scene = nullptr;
}

TCommonCustomForm *TCommonCustomForm::FormOf(const TFmxObject *Obj)
{
    return Obj ? qobject_cast<TCommonCustomForm *>(Obj->Root()) : nullptr;
}

QWidget *TCommonCustomForm::Handle() const { return m_view; }
QGraphicsView *TCommonCustomForm::View() const { return m_view; }
QGraphicsScene *TCommonCustomForm::Scene() const { return m_scene; }

QString TCommonCustomForm::Caption() const { return m_view->windowTitle(); }
void TCommonCustomForm::SetCaption(const QString &Value) { m_view->setWindowTitle(Value); }

// --- geometry ----------------------------------------------------------------------------------

void TCommonCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    m_left = ALeft;
    m_top = ATop;
    m_width = std::max(0, AWidth);
    m_height = std::max(0, AHeight);
    ApplyGeometry();
}

void TCommonCustomForm::ApplyGeometry()
{
    // An embedded form cannot place itself: ClientResized overwrites the stored bounds with those
    // of the widget.
    if (m_embedded) {
        ClientResized();
        return;
    }
    // While minimized or maximized only the stored bounds change; SetWindowState applies them when
    // the window returns to normal.
    if (m_windowState != TWindowState::wsNormal)
        return;
    // With a frame of 8 pixels on the left and right, an outer width of 640 leaves a client width
    // of 624, placed 8 pixels right of m_left.
    const int cw = std::max(0, m_width - FrameWidth());
    const int ch = std::max(0, m_height - FrameHeight());
    m_view->setGeometry(m_left + m_frameLeft, m_top + m_frameTop, cw, ch);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is
    // brought up to date here; a later event of the same size changes nothing.
    ClientResized();
}

void TCommonCustomForm::ReadFrame()
{
    if (m_embedded)
        return;
    // The frame is known once the window exists; the outer size is kept and the client area
    // gives way to it.
    QWindow *w = m_view->windowHandle();
    // Qt creates the native window only when it is needed, so a form that was not shown yet
    // usually has none.
    if (!w)
        return;
    const QMargins m = w->frameMargins();
    // Stops the circle: ApplyGeometry moves the view, the move event calls ReadFrame again, and
    // equal margins end it there.
    if (m.left() == m_frameLeft && m.top() == m_frameTop && m.right() == m_frameRight && m.bottom() == m_frameBottom)
        return;
    m_frameLeft = m.left();
    m_frameTop = m.top();
    m_frameRight = m.right();
    m_frameBottom = m.bottom();
    ApplyGeometry();
}

int TCommonCustomForm::ClientWidth() const { return m_view->width(); }
int TCommonCustomForm::ClientHeight() const { return m_view->height(); }
// The setter works on the outer size: with 16 pixels of frame in all, a client width of 600 stores
// a width of 616.
void TCommonCustomForm::SetClientWidth(int Value) { SetWidth(Value + FrameWidth()); }
void TCommonCustomForm::SetClientHeight(int Value) { SetHeight(Value + FrameHeight()); }
TRectF TCommonCustomForm::ClientRect() const { return {0, 0, double(ClientWidth()), double(ClientHeight())}; }

void TCommonCustomForm::SetEmbeddedParent(QWidget *Parent)
{
    AssertUiThread("Embedding a window");
    // Set before the widget changes its parent, so that events raised by the change already see
    // the new mode.
    m_embedded = Parent != nullptr;
    m_frameLeft = m_frameTop = m_frameRight = m_frameBottom = 0;
    // Qt hides a widget whose parent is set, and nothing here shows it again: that is left to the
    // caller.
    m_view->setParent(Parent, Parent ? Qt::Widget : Qt::Window);
    if (!Parent)
        ApplyWindowFlags();
    ClientResized();
}

void TCommonCustomForm::ClientResized()
{
    if (!m_scene)
        return;
    if (m_embedded) {
        // The parent's layout placed the widget: the bounds follow it.
        const QPoint p = m_view->pos();
        m_left = p.x();
        m_top = p.y();
        m_width = m_view->width();
        m_height = m_view->height();
    }
    const QRectF r = ClientRect();
    // The scene rectangle alone does not prove that the children were laid out, because Realign
    // does nothing while the form loads. The size of the last layout must match too before the
    // work is skipped.
    if (m_scene->sceneRect() == r && m_lastAlignSize == r.size())
        return;
    // The view gets the rectangle as well: otherwise it would follow the scene, and (0, 0) need
    // not stay in the top left corner.
    m_scene->setSceneRect(r);
    m_view->setSceneRect(r);
    // The children are aligned before OnResize runs, so its handler finds them in their new
    // places.
    Realign();
    Resize();
}

void TCommonCustomForm::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TCommonCustomForm::Realign()
{
    if (IsLoading() || IsDestroying())
        return;
    AlignObjects(ChildList(), ClientRect(), nullptr, m_lastAlignSize);
}

void TCommonCustomForm::ChildAlignChanged(TFmxObject *)
{
    Realign();
}

void TCommonCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (Value == m_borderStyle)
        return;
    m_borderStyle = Value;
    ApplyWindowFlags();
}

void TCommonCustomForm::SetTransparency(bool Value)
{
    if (Value == m_transparency)
        return;
    m_transparency = Value;
    ApplyWindowFlags();
}

void TCommonCustomForm::ApplyWindowFlags()
{
    // Border style and transparency set while embedded are only stored; SetEmbeddedParent calls
    // this again when the form becomes a window.
    if (m_embedded)
        return;
    const bool shown = m_view->isVisible();
    Qt::WindowFlags f = Qt::Window;
    // Transparency wins over the border style: a transparent tool window becomes frameless and
    // does not get the tool flag.
    if (m_borderStyle == TFormBorderStyle::None || m_transparency)
        f |= Qt::FramelessWindowHint;
    else if (m_borderStyle == TFormBorderStyle::ToolWindow || m_borderStyle == TFormBorderStyle::SizeToolWin)
        f |= Qt::Tool;
    m_view->setWindowFlags(f);
    // The window, the viewport and the style can each paint an opaque background, so all of them
    // are switched together.
    m_view->setAttribute(Qt::WA_TranslucentBackground, m_transparency);
    m_view->viewport()->setAutoFillBackground(!m_transparency);
    m_view->setStyleSheet(m_transparency ? QStringLiteral("background: transparent") : QString());
    if (f & Qt::FramelessWindowHint)
        m_frameLeft = m_frameTop = m_frameRight = m_frameBottom = 0;
    ApplyGeometry();
    if (shown)
        m_view->show(); // changing the flags hides a window
    ReadFrame();
}

void TCommonCustomForm::SetWindowState(TWindowState Value)
{
    // Stored even when nothing can be done yet: Show reads it to choose how the window appears. It
    // must also precede ApplyGeometry, which acts only in the normal state.
    m_windowState = Value;
    if (m_embedded || !m_view->isVisible())
        return;
    switch (Value) {
    case TWindowState::wsNormal: m_view->showNormal(); ApplyGeometry(); break;
    case TWindowState::wsMinimized: m_view->showMinimized(); break;
    case TWindowState::wsMaximized: m_view->showMaximized(); break;
    }
}

void TCommonCustomForm::PaintBackground(QPainter *Painter, const QRectF &Rect)
{
    if (m_transparency) {
        Painter->save();
        // Painting a transparent colour in the default mode would leave the old pixels; the source
        // mode replaces them.
        Painter->setCompositionMode(QPainter::CompositionMode_Source);
        Painter->fillRect(Rect, Qt::transparent);
        Painter->restore();
        return;
    }
    // The brush is made for the whole client area and not for the exposed part, so a fill that
    // depends on the area does not shift in a partial repaint.
    Painter->fillRect(Rect, m_fill->ToQBrush(ClientRect()));
}

QImage TCommonCustomForm::PaintTo(double Scale) const
{
    const TRectF r = ClientRect();
    // Rounded up so that no part of a pixel is cut off: 101 units at scale 1.5 give 152 pixels.
    const int w = int(std::ceil(r.width() * Scale)), h = int(std::ceil(r.height() * Scale));
    // An empty client area still gives an image of one pixel, since a painter cannot draw on an
    // image without size.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const_cast<TCommonCustomForm *>(this)->PaintBackground(&painter, QRectF(0, 0, image.width(), image.height()));
    // Rendering the scene leaves out the background the view draws, hence the separate call before
    // it. The aspect ratio is ignored so that the scene fills the rounded-up image to its edges.
    m_scene->render(&painter, QRectF(0, 0, image.width(), image.height()), r, Qt::IgnoreAspectRatio);
    return image;
}

// --- the children ------------------------------------------------------------------------------

void TCommonCustomForm::DoAddObject(TFmxObject *AObject)
{
    // The base class goes first because Restack walks the list of children and has to find the new
    // one there.
    TFmxObject::DoAddObject(AObject);
    auto *c = qobject_cast<TControl *>(AObject);
    if (!c)
        return;
    AssertUiThread("Adding a control to a window");
    m_scene->addItem(c->GraphicsItem());
    Restack();
    if (c->Align() != TAlignLayout::None)
        Realign();
}

void TCommonCustomForm::DoRemoveObject(TFmxObject *AObject)
{
    if (auto *c = qobject_cast<TControl *>(AObject)) {
        // The item is taken out only if it still exists and still belongs to this scene; Qt warns
        // when asked to remove an item of another one.
        if (c->GraphicsItem() && c->GraphicsItem()->scene() == m_scene)
            m_scene->removeItem(c->GraphicsItem());
        if (c->Align() != TAlignLayout::None && !IsDestroying())
            Realign();
    }
    TFmxObject::DoRemoveObject(AObject);
}

void TCommonCustomForm::ChildrenReordered(TFmxObject *)
{
    Restack();
    Realign();
}

void TCommonCustomForm::Restack()
{
    // The children's order is the stacking order of their top-level items.
    QGraphicsItem *next = nullptr;
    // Goes from the topmost child down, putting each item directly under the one handled before:
    // for A, B, C, first B goes below C, then A below B. Children that are not controls have no
    // item and are passed over.
    for (int k = ChildrenCount() - 1; k >= 0; --k) {
        auto *c = qobject_cast<TControl *>(Children(k));
        if (!c)
            continue;
        if (next)
            c->GraphicsItem()->stackBefore(next);
        next = c->GraphicsItem();
    }
}

// --- showing and closing -----------------------------------------------------------------------

bool TCommonCustomForm::Visible() const { return m_view->isVisible(); }

void TCommonCustomForm::SetVisible(bool Value)
{
    if (Value)
        Show();
    else
        Hide();
}

void TCommonCustomForm::Show()
{
    AssertUiThread("Showing a window");
    // A visible form is only brought to the front of the activation order; OnShow does not run
    // again.
    if (m_view->isVisible()) {
        Activate();
        return;
    }
    // Centring is repeated whenever a hidden form is shown, so a place the user gave it is lost.
    // The other positions keep the stored left and top.
    if (m_position == TFormPosition::ScreenCenter || m_position == TFormPosition::DesktopCenter) {
        const TRectF area = m_position == TFormPosition::ScreenCenter ? TRectF(QPointF(), TScreen::Size())
                                                                      : TScreen::WorkAreaRect();
        // A work area starting at 60 and 1860 wide puts a form 640 wide at 60 + 1220 / 2 = 670.
        m_left = int(std::lround(area.left() + (area.width() - m_width) / 2));
        m_top = int(std::lround(area.top() + (area.height() - m_height) / 2));
        ApplyGeometry();
    }
    switch (m_windowState) {
    case TWindowState::wsNormal: m_view->show(); break;
    case TWindowState::wsMinimized: m_view->showMinimized(); break;
    case TWindowState::wsMaximized: m_view->showMaximized(); break;
    }
    // The native window exists by now, so its margins can be read and the client area fitted to
    // them.
    ReadFrame();
    Shown();
}

void TCommonCustomForm::Shown()
{
    Activate();
    if (OnShow)
        OnShow(this);
}

void TCommonCustomForm::Hide()
{
    if (!m_view->isVisible())
        return;
    m_view->hide();
    if (OnHide)
        OnHide(this);
    // However the form came to be hidden, its modal loop ends here. A result set before wins, and
    // without one the answer is mrCancel.
    if (m_modalLoop)
        m_modalLoop->exit(m_modalResult != mrNone ? m_modalResult : mrCancel);
}

void TCommonCustomForm::Activate()
{
    QList<TCommonCustomForm *> &list = FormList();
    // Focus events arrive often; a form that is last already must not run its handlers again.
    if (!list.isEmpty() && list.constLast() == this)
        return;
    // Looked up before the list changes, since afterwards this form itself could be the answer.
    // The old form then hears of the loss before this one hears of the gain.
    TCommonCustomForm *old = ActiveForm();
    list.removeOne(this);
    list.append(this);
    if (old && old != this && old->OnDeactivate)
        old->OnDeactivate(old);
    if (OnActivate)
        OnActivate(this);
}

TCommonCustomForm *TCommonCustomForm::ActiveForm()
{
    const QList<TCommonCustomForm *> &list = FormList();
    // Hidden forms keep their place in the list, so the search runs back from the end to the first
    // visible one.
    for (qsizetype k = list.size() - 1; k >= 0; --k)
        if (list[k]->Visible())
            return list[k];
    return nullptr;
}

TModalResult TCommonCustomForm::ShowModal()
{
    AssertUiThread("Showing a modal window");
    if (m_modalLoop)
        throw EComponentError(QStringLiteral("%1 is shown modally already").arg(Name()));
    // A result left from an earlier showing would otherwise end this one at once.
    m_modalResult = mrNone;
    QEventLoop loop;
    // Set before Show, so that an OnShow handler that sets ModalResult finds the form modal and
    // closes it.
    m_modalLoop = &loop;
    TGuardedPtr<TCommonCustomForm> self(this);
    m_view->setWindowModality(Qt::ApplicationModal);
    Show();
    // If OnShow has set a result already, the loop must not start: an exit asked of a loop that is
    // not running is lost, and exec would wait on.
    const int result = m_modalResult != mrNone ? m_modalResult : loop.exec();
    if (!self)
        return result;
    // Cleared before Hide, which would otherwise address the loop that has just finished.
    m_modalLoop = nullptr;
    m_view->setWindowModality(Qt::NonModal);
    // Normally the form was hidden to end the loop; it can still be visible when something else
    // ended it, such as the application quitting.
    if (m_view->isVisible())
        Hide();
    // A form closed without a result had mrNone stored; now ModalResult agrees with the value
    // returned.
    m_modalResult = result;
    return result;
}

void TCommonCustomForm::SetModalResult(TModalResult Value)
{
    // Stored before closing because Hide passes it to the modal loop. If a close is under way,
    // Close returns at once and that close picks the value up.
    m_modalResult = Value;
    if (Value != mrNone && m_modalLoop)
        Close();
}

bool TCommonCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCommonCustomForm::DoClose(TCloseAction &Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCommonCustomForm::Close()
{
    CloseFromWindow();
}

bool TCommonCustomForm::CloseFromWindow()
{
    // A close handler that closes again (a scheme's Close runs its close phase and closes the
    // window, whose handler runs it once more) must not recurse.
    if (m_closing)
        return false;
    m_closing = true;
    // The handlers may free the form, so no member is touched after them until this pointer has
    // been tested.
    TGuardedPtr<TCommonCustomForm> self(this);
    // Stays caNone when CloseQuery refuses, which gives a refusal there and one from OnClose the
    // same path below.
    TCloseAction action = TCloseAction::caNone;
    try {
        if (CloseQuery()) {
            action = TCloseAction::caHide;
            DoClose(action);
        }
    } catch (...) {
        // Without this reset a handler that threw once would leave the form impossible to close.
        if (self)
            m_closing = false;
        throw;
    }
    // A form its handler has freed counts as closed.
    if (!self)
        return true;
    m_closing = false;
    // The refused close takes its result back: the modal loop goes on, and a later close without a
    // result returns mrCancel instead of the old value.
    if (m_modalLoop && action == TCloseAction::caNone)
        m_modalResult = mrNone;
    switch (action) {
    case TCloseAction::caNone: return false;
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: Minimize(); return false;
    case TCloseAction::caFree:
        // Hiding comes first, so the window vanishes and the modal loop is told to end now, while
        // the deletion waits for a later turn.
        Hide();
        Release();
        break;
    }
    return true;
}

void TCommonCustomForm::Release()
{
    // The timer holds the guarded pointer and not the form: if the form is gone by then, or
    // Release was called twice, null is deleted, which does nothing.
    TGuardedPtr<TCommonCustomForm> self(this);
    QTimer::singleShot(0, qApp, [self] { delete self.data(); });
}

// --- input -------------------------------------------------------------------------------------

void TCommonCustomForm::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    InputRouter()->MouseDown({X, Y}, Button, Shift);
}

void TCommonCustomForm::MouseMove(TShiftState Shift, double X, double Y)
{
    InputRouter()->MouseMove({X, Y}, Shift);
}

void TCommonCustomForm::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    InputRouter()->MouseUp({X, Y}, Button, Shift);
}

void TCommonCustomForm::MouseDoubleClick(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    InputRouter()->MouseDoubleClick({X, Y}, Button, Shift);
}

bool TCommonCustomForm::MouseWheel(TShiftState Shift, int WheelDelta, double X, double Y)
{
    return InputRouter()->MouseWheel({X, Y}, WheelDelta, Shift);
}

void TCommonCustomForm::MouseLeave()
{
    InputRouter()->MouseLeave();
}

void TCommonCustomForm::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, KeyChar, Shift);
    // The handler can change both values, and the key is held back only when both are empty.
    // Clearing Key alone still lets the character through, as it must for input that has a
    // character but no key code.
    if (Key != 0 || !KeyChar.isNull())
        InputRouter()->KeyDown(Key, KeyChar, Shift);
}

void TCommonCustomForm::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, KeyChar, Shift);
    if (Key != 0 || !KeyChar.isNull())
        InputRouter()->KeyUp(Key, KeyChar, Shift);
}

TControl *TCommonCustomForm::Focused() const
{
    // The cast is needed because InputRouter cannot be called on a const form.
    return const_cast<TCommonCustomForm *>(this)->InputRouter()->Focused();
}

// --- the screen --------------------------------------------------------------------------------

TSizeF TScreen::Size()
{
    QScreen *s = QGuiApplication::primaryScreen();
    // Without a screen the size is empty, and WorkAreaRect likewise gives an empty rectangle.
    return s ? TSizeF(s->geometry().size()) : TSizeF();
}

TRectF TScreen::WorkAreaRect()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? TRectF(s->availableGeometry()) : TRectF();
}

int TScreen::FormCount()
{
    // Hidden forms count too, since a form is listed from its construction to its destruction.
    return int(FormList().size());
}

TCommonCustomForm *TScreen::Forms(int Index)
{
    // The index follows the order of activation, so the same number can mean another form after a
    // window is shown or activated.
    if (Index < 0 || Index >= FormList().size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FormList().at(Index);
}
