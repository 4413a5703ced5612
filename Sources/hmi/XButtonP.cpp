/*
 * Turns left clicks and the Enter key into a two-valued signal and draws the button that gives it.
 * Both inputs end in Press and Release, which switch FMouseIsDown, run the value links if the
 * mouse action asks for it and then fire the events; Value picks its text by that flag. The
 * pressed look is kept apart from the flag: ShowPressed only sets the stroke, measured from the
 * thickness SaveRunLook stored. ApplyShape chooses between the borrowed and the built-in outline,
 * and runs again when the path reference or the lending object changes.
 */
#include "XButtonP.h"
#include "DrawingHelpers.h"
#include "OperatorControl.h"
#include "PathData.h"
#include "InstrumentDesign.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "XPathSource.h"
#include "ReferenceTree.h"

TXButtonP::TXButtonP(TComponent *AOwner)
    : TPath(AOwner), FSelectStroke(CreateSelectStroke(2.5)), FFont(new TFont(this)),
      FDownValue(QStringLiteral("True")), FUpValue(QStringLiteral("False"))
{
    SetCanFocus(true);
    // SetFont calls no Repaint of its own, so a changed font reaches the screen through this
    // connection.
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Text"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Enabled"));
    FDsignImplObject->AddFastProperty(QStringLiteral("DisableClick"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    ApplyShape();
}

TXButtonP::~TXButtonP()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

QVariant TXButtonP::Value() const
{
    return BooleanTextToVariant(FMouseIsDown ? FDownValue : FUpValue);
}

void TXButtonP::SetText(const QString &Value)
{
    FText = Value;
    Repaint();
}

void TXButtonP::SetFont(TFont *Value)
{
    if (Value)
        FFont->Assign(Value);
}

void TXButtonP::SetColor(TAlphaColor Value)
{
    FFontColor = Value;
    Repaint();
}

void TXButtonP::SetPathObj(TFmxObject *Value)
{
    // A path object that goes clears its reference, and the square comes back.
    AssignPathSource(FPathObj, Value, this, FDsignImplObject, {QStringLiteral("Fill"), QStringLiteral("Data")});
    ApplyShape();
}

void TXButtonP::SetFocusEffect(bool Value)
{
    FFocusEffect = Value;
    Repaint();
}

TPathData *TXButtonP::StoredData() const
{
    return FPathObj ? nullptr : TPath::Data();
}

void TXButtonP::SetData(TPathData *Value)
{
    if (Value)
        TPath::SetData(Value);
}

void TXButtonP::ApplyShape()
{
    const TSharedDrawing *shared = SharedDrawing();
    // Without a shared drawing the built-in outline is passed as null.
    ShowBorrowedOrBuiltIn(this, FPathObj.data(), shared ? shared->UnitSquare : nullptr);
    Repaint();
}

// With PathSelect on, the point is brought into local coordinates and tested against the outline
// as drawn, so a click beside the shape but inside the control's rectangle misses.
bool TXButtonP::PointInObject(double X, double Y) const
{
    if (!FPathSelect)
        return TPath::PointInObject(X, Y);
    return DrawnPath().contains(AbsoluteToLocal(TPointF(X, Y)));
}

TRectF TXButtonP::PaintBoundsRect() const
{
    // The focus frame is counted in whether or not it is showing, so gaining or losing the focus
    // does not change the bounds.
    return TPath::PaintBoundsRect().united(FocusFrameBounds(Width(), Height(), Scale()->X()));
}

void TXButtonP::SaveRunLook()
{
    FOldStrokeThicknes = Stroke()->Thickness();
    FRunLookSaved = true;
}

void TXButtonP::ShowPressed(bool Pressed)
{
    if (IsDesigning())
        return;
    // A button that never saw the start of a run keeps the thickness it had at its first press.
    if (!FRunLookSaved)
        SaveRunLook();
    // Set from the saved thickness, not from the current one, so repeated calls do not add up: a
    // saved 1 gives 2 on each pressed call and 1 again on release.
    Stroke()->SetThickness(Pressed ? FOldStrokeThicknes + 1 : FOldStrokeThicknes);
}

void TXButtonP::Press()
{
    SetFocus();
    ShowPressed(true);
    if (IsDesigning())
        return;
    // The flag must change before the links run, since they read Value: set later, a press would
    // still pass on UpValue.
    FMouseIsDown = true;
    if (FMouseAction == TXMouseAction::mcDown || FMouseAction == TXMouseAction::mcUpDown)
        FDsignImplObject->AllLinkValueRun(this);
    FOnMouseDown.Fire();
    FOnMouseChange.Fire();
}

void TXButtonP::Release()
{
    ShowPressed(false);
    if (IsDesigning())
        return;
    // Cleared before the links for the same reason: the value they read is now UpValue. With
    // mcDown no link runs here, so the receiver keeps DownValue after the release.
    FMouseIsDown = false;
    if (FMouseAction == TXMouseAction::mcUp || FMouseAction == TXMouseAction::mcUpDown)
        FDsignImplObject->AllLinkValueRun(this);
    FOnMouseUp.Fire();
    FOnMouseChange.Fire();
}

void TXButtonP::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::Left)
        Press();
}

void TXButtonP::MouseMove(TShiftState Shift, double X, double Y)
{
    TPath::MouseMove(Shift, X, Y);
    // The mouse stays captured while held: moving off looks released, yet the button stays down.
    if (FMouseIsDown && !PointerOver(this, X, Y))
        ShowPressed(false);
}

void TXButtonP::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseUp(Button, Shift, X, Y);
    // A release away from the button leaves it down until a left release over it.
    if (Button == TMouseButton::Left && FMouseIsDown && PointerOver(this, X, Y))
        Release();
}

void TXButtonP::DoMouseLeave()
{
    TPath::DoMouseLeave();
    // Only the look changes. FMouseIsDown stays as it was, so Value still reads DownValue if the
    // button was held.
    ShowPressed(false);
}

void TXButtonP::DoExit()
{
    TPath::DoExit();
    ShowPressed(false);
    Repaint();
}

void TXButtonP::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TPath::KeyDown(Key, KeyChar, Shift);
    // Auto-repeat: a held key presses once.
    if (FKeyIsDown)
        return;
    FKeyIsDown = true;
    if (IsEnterKey(Key))
        Press();
}

void TXButtonP::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TPath::KeyUp(Key, KeyChar, Shift);
    FKeyIsDown = false;
    // Only a button that went down comes up: an Enter pressed elsewhere runs no up links here.
    if (IsEnterKey(Key) && FMouseIsDown)
        Release();
}

void TXButtonP::EnabledChanged()
{
    // Dimming belongs to the run only. A change skipped while loading is made good by IRAfterRun,
    // which calls this method again.
    if (IsDesigning() || IsLoading())
        return;
    SetOpacity(Enabled() ? 1.0 : 0.6);
}

void TXButtonP::Paint()
{
    TPath::Paint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    {
        // The caption changes the canvas's font and fill, so the state is saved and put back
        // before the markers or the focus frame are drawn.
        const auto saved = canvas->SaveState();
        canvas->Font()->Assign(FFont);
        canvas->Fill()->SetKind(TBrushKind::Solid);
        canvas->Fill()->SetColor(FFontColor);
        canvas->FillText(LocalRect(), FText, false, 1);
        canvas->RestoreState(*saved);
    }
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
    else if (FFocusEffect && IsFocused())
        PaintFocusFrame(canvas, *TPath::Data(), Width(), Height(), FSelectStroke.get());
}

QString TXButtonP::IDGetShortInfo()
{
    // Indexed by the number of the mouse action, so the order must follow the enumeration; a new
    // action without an entry here would read past the end.
    static const char *const actions[] = {" mcUp", " mcDown", " mcUpDown"};
    return QStringLiteral("U=") + DoubleQuoted(FUpValue) + QStringLiteral(" D=") + DoubleQuoted(FDownValue)
        + QLatin1Char(' ') + QLatin1String(actions[int(FMouseAction)]);
}

void TXButtonP::IDSetPopUp(float PosX, float PosY)
{
    // Its allowed children: an event command, a value link and a property reference.
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXButtonP::IDDoAfterNew()
{
    SetSize(90, 30);
    Stroke()->SetColor(0x60000000);
    SetText(Name());
    // Opaque black. The field itself starts at 0, whose alpha is zero, so without this a new
    // button's caption would be invisible.
    SetColor(0xFF000000);
    FPathSelect = false;
    // DarkOrange at the bottom, WhiteSmoke at the top.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFFF8C00, 1, 1, 0, 1, 0, 0);
}

void TXButtonP::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // The null test comes first because an empty path reference would otherwise compare equal to a
    // null sender.
    if (!CurrObject || CurrObject != FPathObj)
        return;
    // The reference is dropped while the object still exists, and SetPathObj then brings the
    // built-in square back.
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        SetPathObj(nullptr);
    else if (NType == TXNotificationType::ntRefreshPaths)
        ApplyShape();
}

void TXButtonP::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("Path"), FPathObj, this, Value);
}

void TXButtonP::IRAfterRun()
{
    SetCursor(crHandPoint);
    // The thickness at this moment becomes the base for the pressed look for the rest of the run.
    SaveRunLook();
    EnabledChanged();
}
