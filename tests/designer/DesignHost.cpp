/*
 * Drives a designer window from test code by turning calls into Qt mouse and key events, and
 * records what the designer reports back in lists and counters. Click, Drag and Place are built
 * from smaller mouse steps that meet in Send; key calls meet in SendKey. The form hands mouse
 * input to its scene after its own handling, and holds it back while the scene loads or deletes.
 * The handlers installed at construction capture the host's address, so its destructor takes them
 * out again.
 */
#include "DesignHost.h"
#include "ClassRegistry.h"
#include "ShowMessage.h"
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

// --- the window ----------------------------------------------------------------------------------

TDesignHostForm::TDesignHostForm()
    : FProject(new TXProject(this)), FCommands([this](QObject *Sender, const QString &Text) {
          TXScheme *Scheme = Scene() ? Scene()->ActiveScheme() : nullptr;
          if (Sender || !Scheme)
              return;
          if (Text == QLatin1String("DSS"))
              Scheme->SetDisableSelect(true);
          else if (Text == QLatin1String("ESS"))
              Scheme->SetDisableSelect(false);
      })
{
}

TXScene *TDesignHostForm::Scene() const
{
    return FProject ? FProject->MainScene() : nullptr;
}

bool TDesignHostForm::Busy() const
{
    return !Scene() || Scene()->InDelete() || Scene()->InLoad();
}

void TDesignHostForm::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TForm::MouseDown(Button, Shift, X, Y);
    // A press also needs an active scheme with selection enabled. Moves and releases skip that
    // test, so a drag under way when selection is disabled still gets its release.
    if (!Busy() && Scene()->ActiveScheme() && !Scene()->ActiveScheme()->DisableSelect())
        Scene()->OnMouseDown(Button, Shift, X, Y);
}

void TDesignHostForm::MouseMove(TShiftState Shift, double X, double Y)
{
    TForm::MouseMove(Shift, X, Y);
    if (!Busy())
        Scene()->onMouseMove(Shift, X, Y);
}

void TDesignHostForm::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TForm::MouseUp(Button, Shift, X, Y);
    if (!Busy())
        Scene()->onMouseUp(Button, Shift, X, Y);
}

// --- the design box ------------------------------------------------------------------------------

TDesignBox::TDesignBox(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}

TDesignBox::~TDesignBox()
{
    delete FDsignImplObject;
}

// --- the host ------------------------------------------------------------------------------------

TDesignHost::TDesignHost()
    : FLog([this](QObject *Sender, const QString &Text) { (Sender ? Messages : Commands) << Text; })
{
    RegisterClass<TDesignBox>();
    SetShowMessageHandler([this](const QString &Text) { Shown << Text; });
    SetNestingDialog([this](const TNestingDialogRequest &Request) { NestingDialogs << Request; });
    SetBeepHandler([this] { ++Beeps; });
    Form.SetBounds(0, 0, 640, 480);
    Form.SetClientWidth(640);
    Form.SetClientHeight(480);
    Form.Show();
    TXScene *S = Scene();
    S->SetPrjPropertyInspector(&PropertyInspector);
    S->SetPrjObjectInspector(&ObjectInspector);
    // The inspectors are set first, so calls made to them while the scheme is created are recorded
    // too.
    S->NewSheme();
    Scheme()->SetSize(400, 300);
    S->ResetPreparations();
    S->SetNeedSave(false);
}

TDesignHost::~TDesignHost()
{
    if (FButtons != Qt::NoButton)
        Release({0, 0}, Qt::LeftButton);
    // The inspectors are declared after Form and so are destroyed before it; without this the
    // scene would hold dangling pointers while the form is torn down.
    Scene()->SetPrjPropertyInspector(nullptr);
    Scene()->SetPrjObjectInspector(nullptr);
    SetShowMessageHandler(nullptr);
    SetNestingDialog(nullptr);
    SetBeepHandler(nullptr);
}

TPointF TDesignHost::HandleAt(TZCursorD2::THandle Handle) const
{
    return At(Frame(), Frame()->HandleRect(Handle).center());
}

void TDesignHost::Send(QEvent::Type Type, const TPointF &P, Qt::MouseButton Button, Qt::KeyboardModifiers Mods)
{
    QWidget *Viewport = Form.View()->viewport();
    QMouseEvent Event(Type, P, Viewport->mapToGlobal(P), Button, FButtons, Mods);
    QApplication::sendEvent(Viewport, &Event);
}

void TDesignHost::Hover(const TPointF &P)
{
    Send(QEvent::MouseMove, P, Qt::NoButton, {});
}

void TDesignHost::Press(const TPointF &P, Qt::MouseButton Button, Qt::KeyboardModifiers Mods)
{
    // The held set changes before the event goes out, as Qt reports it: a lone left press carries
    // Left in its buttons, and the matching release carries none.
    FButtons |= Button;
    Send(QEvent::MouseButtonPress, P, Button, Mods);
}

void TDesignHost::MoveTo(const TPointF &P, Qt::KeyboardModifiers Mods)
{
    Send(QEvent::MouseMove, P, Qt::NoButton, Mods);
}

void TDesignHost::Release(const TPointF &P, Qt::MouseButton Button)
{
    FButtons &= ~Qt::MouseButtons(Button);
    Send(QEvent::MouseButtonRelease, P, Button, {});
}

void TDesignHost::Click(const TPointF &P, Qt::MouseButton Button)
{
    Press(P, Button);
    Release(P, Button);
}

void TDesignHost::Drag(const TPointF &From, const TPointF &To, Qt::KeyboardModifiers Mods)
{
    Hover(From);
    Press(From, Qt::LeftButton, Mods);
    MoveTo(To, Mods);
    Release(To);
}

void TDesignHost::SendKey(QEvent::Type Type, int QtKey, Qt::KeyboardModifiers Mods, bool AutoRepeat)
{
    // Letters carry their character as a keyboard would (a control character with Control).
    QString Text;
    // Qt's letter codes run in alphabetical order, so C has offset 2: plain it gives 'a' + 2,
    // which is 'c', and with Control 2 + 1, character 3. Other keys go out with empty text.
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        Text = Mods.testFlag(Qt::ControlModifier) ? QString(QChar(QtKey - Qt::Key_A + 1))
                                                  : QString(QChar(QtKey - Qt::Key_A + 'a'));
    QKeyEvent Event(Type, QtKey, Mods, Text, AutoRepeat);
    QApplication::sendEvent(Form.View(), &Event);
}

void TDesignHost::KeyPress(int QtKey, Qt::KeyboardModifiers Mods, bool AutoRepeat)
{
    SendKey(QEvent::KeyPress, QtKey, Mods, AutoRepeat);
}

void TDesignHost::KeyRelease(int QtKey, Qt::KeyboardModifiers Mods, bool AutoRepeat)
{
    SendKey(QEvent::KeyRelease, QtKey, Mods, AutoRepeat);
}

void TDesignHost::Key(int QtKey, Qt::KeyboardModifiers Mods)
{
    KeyPress(QtKey, Mods);
    KeyRelease(QtKey, Mods);
}

TFmxObject *TDesignHost::Place(const QString &ClassName, TControl *In, const TPointF &Local)
{
    const int Before = Scheme()->ComponentCount();
    Scene()->SetNewComponentClassName(ClassName);
    Click(At(In, Local));
    // Indexes start at zero, so the old count is the index of the first component added: with 3
    // before, the new object is at 3. Null when the click added nothing.
    return Scheme()->ComponentCount() > Before ? qobject_cast<TFmxObject *>(Scheme()->Components(Before)) : nullptr;
}

TDesignBox *TDesignHost::AddBox(const TRectF &Bounds, TPelmarkTypes Flags)
{
    auto *Box = new TDesignBox(Scheme());
    // The number is the scheme's component count, not a count of boxes, so numbers can skip.
    Box->SetName(QStringLiteral("Box%1").arg(Scheme()->ComponentCount()));
    // Set before the parent, so a query of the design type during parenting already sees them.
    Box->Flags = Flags;
    Box->SetParent(Scheme());
    Box->SetBoundsRect(Bounds);
    Box->SetStateDeep(TComponentStateFlag::csDesigning, true);
    return Box;
}
