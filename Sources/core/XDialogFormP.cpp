/*
 * Runs a timed message box whose routes in (the value, a link, the timer, direct calls) all end in
 * Show or Hide. Show moves the box into the scene, restarts the timer and makes it visible; Hide
 * stops the timer and clears the value and any drag. While designing, SetValue only stores, and
 * moves are recorded in FShowPosition, which IRAfterRun copies back to Position for the run. The
 * outline comes from FPathObj while one is set, and notifications refresh or drop it. Dragging is
 * handed to FDsignImplObject, which holds the mouse state between press and release.
 */
#include "XDialogFormP.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "Image.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "Timer.h"
#include "Variants.h"
#include "XPathSource.h"

namespace {

// Leaves the present outline alone when there is no shared drawing or it has no unit square.
void SetSharedSquare(TPath *Box)
{
    if (const TSharedDrawing *shared = SharedDrawing())
        if (shared->UnitSquare)
            Box->SetData(shared->UnitSquare);
}

} // namespace

TXDialogFormP::TXDialogFormP(TComponent *AOwner)
    : TPath(AOwner), FFont(new TFont(this)), FShowPosition(new TPosition(this, {10, 10})), FTimer(new TTimer(this))
{
    FShowPosition->SetPoint({10, 10});
    SetSize(190, 130);
    SetTabStop(false);
    SetCanFocus(true);
    Stroke()->SetThickness(1);
    SetSharedSquare(this);
    // Font hands out the object itself, so its settings can change without SetFont; the repaint
    // therefore hangs on Changed.
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
    // The selection frame reports a move before it places the box: follow the place itself.
    connect(Position(), &TPosition::Changed, this, [this] {
        // Loading is excluded so that a Position read from the project cannot overwrite the stored
        // FShowPosition.
        if (IsDesigning() && !IsLoading())
            IDDoAfterMove();
    });

    FTimer->SetStored(false);
    FTimer->SetEnabled(false);
    // Hide also disables the timer, so each showing times out once.
    FTimer->OnTimer = [this](TTimer *) { Hide(); };

    FDsignImplObject = new TDesignImplClass(this);
    FMyIcon = FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->SetMinSize({100, 80});
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    // The outline is edited through Path (or kept as stored); the inspector shows no raw data.
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Data"));
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    quick->Add(QStringLiteral("Value"));
    quick->Add(QStringLiteral("Text"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDialogFormP::~TXDialogFormP()
{
    // The callback captures this and calls Hide, which uses FDsignImplObject; it must be cut off
    // before that object is deleted.
    FTimer->OnTimer = nullptr;
    FTimer->SetEnabled(false);
    delete FDsignImplObject;
}

void TXDialogFormP::SetValue(bool Value)
{
    // There is no test for an unchanged value: a repeated True calls Show again and restarts the
    // time-out. With TimeOut 3000, a second True after 2000 ms hides the box at 5000 ms.
    FValue = Value;
    if (IsDesigning() || IsLoading())
        return;
    if (Value)
        Show();
    else
        Hide();
}

void TXDialogFormP::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    FText = Value;
    Repaint();
}

void TXDialogFormP::SetFont(TFont *Value)
{
    FFont->Assign(Value);
}

void TXDialogFormP::SetFontColor(TAlphaColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    Repaint();
}

void TXDialogFormP::SetShowPosition(TPosition *Value)
{
    FShowPosition->Assign(Value);
}

void TXDialogFormP::SetShowPositionManuel(bool Value)
{
    // The flag is stored in every mode, but the inspector is touched only in the designer. With
    // False the ShowPosition row disappears, because IDDoAfterMove then fills it from the box's
    // place.
    FShowPositionManuel = Value;
    if (!IsDesigning() || !IsDesignerProgram())
        return;
    if (Value)
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("ShowPosition"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ShowPosition"));
}

void TXDialogFormP::Show()
{
    // The parent comes first because BringToFront orders the box among the children of its current
    // parent.
    SetParent(GetScene<TControl>(this));
    BringToFront();
    // Switching the timer off and on makes the full interval count from this call, even if the box
    // was already showing.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FTimeOut);
    FTimer->SetEnabled(true);
    SetVisible(true);
}

void TXDialogFormP::Hide()
{
    FTimer->SetEnabled(false);
    // The field is written directly: SetValue(false) would call Hide again without end.
    FValue = false;
    // The box can time out in the middle of a drag, so the capture and the pressed state are
    // dropped here as well as in MouseUp.
    ReleaseCapture();
    FDsignImplObject->SetMouseIsDown(false);
    SetVisible(false);
}

void TXDialogFormP::SetPathObj(TFmxObject *Value)
{
    const bool designing = IsDesigning() && IsDesignerProgram();
    // Data stays hidden either way; only Fill comes and goes with the path.
    AssignPathSource(FPathObj, Value, this, designing ? FDsignImplObject : nullptr, {QStringLiteral("Fill")});
    // FPathObj is empty here after a null or refused object. The box then returns to the unit
    // square, except while loading, when that would replace outline data read from the project.
    if (FPathObj)
        CopyPath();
    else if (!IsLoading())
        SetSharedSquare(this);
    Repaint();
}

void TXDialogFormP::CopyPath()
{
    // A part the source does not have leaves the box's own outline or fill in place.
    if (IXPathSource *source = GetPathSource(FPathObj.data())) {
        if (source->Data())
            SetData(source->Data());
        if (source->Fill())
            SetFill(source->Fill());
    }
}

QString TXDialogFormP::IDGetShortInfo()
{
    return QStringLiteral("T=") + QString::number(FTimeOut) + QStringLiteral("ms.");
}

void TXDialogFormP::IDDoAfterNew()
{
    Stroke()->SetColor(0x60000000);
    SetText(QLatin1Char('<') + Name() + QLatin1Char('>'));
    // Tan at the bottom, WhiteSmoke at the top.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFD2B48C, 1, 1, 0, 1, 0, 0);
}

void TXDialogFormP::IDDoAfterMove()
{
    // In manual mode moving the box leaves FShowPosition alone, so the box may be designed in one
    // place and shown in another.
    if (!FShowPositionManuel)
        FShowPosition->SetPoint(Position()->Point());
}

void TXDialogFormP::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // The null test matters: without it a null CurrObject would equal an empty FPathObj and pass.
    if (!CurrObject || CurrObject != FPathObj)
        return;
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        SetPath(nullptr);
    else if (NType == TXNotificationType::ntRefreshPaths) {
        CopyPath();
        Repaint();
    }
}

void TXDialogFormP::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("Path"), FPathObj, this, Value);
}

void TXDialogFormP::IRAfterRun()
{
    FTimer->SetEnabled(false);
    SetVisible(false);
    if (FMyIcon)
        FMyIcon->SetVisible(false);
    Position()->SetPoint(FShowPosition->Point());
}

void TXDialogFormP::IRSetLinkToValue(const QVariant &value)
{
    SetValue(VarToBool(value));
}

bool TXDialogFormP::PointInObject(double X, double Y) const
{
    // While designing, the whole rectangle can be hit, including parts the outline does not cover.
    if (IsDesigning())
        return LocalRect().contains(AbsoluteToLocal({X, Y}));
    // Since a modal box claims every point, MouseDown has to tell inside from beside by the
    // rectangle.
    if (FModal)
        return true;
    return TPath::PointInObject(X, Y);
}

void TXDialogFormP::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseDown(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    const bool inside = LocalRect().contains(QPointF(X, Y));
    if (FModal && !inside) {
        BeepSound();
        return;
    }
    if (FDontMove)
        return;
    // With the mouse captured, the release reaches MouseUp even when the pointer has left the box.
    Capture();
    FDsignImplObject->SetMouseDownPos({X, Y});
    FDsignImplObject->SetMouseIsDown(true);
}

void TXDialogFormP::MouseMove(TShiftState Shift, double X, double Y)
{
    TPath::MouseMove(Shift, X, Y);
    if (IsDesigning() || FDontMove || !LocalRect().contains(QPointF(X, Y)))
        return;
    // Moving over the box starts its time-out afresh, so it does not vanish under the operator's
    // hand. A box with DontMove set has returned above and keeps its original time-out.
    if (Visible() && FTimer->IsRunning()) {
        FTimer->SetEnabled(false);
        FTimer->SetEnabled(true);
    }
    Capture();
    FDsignImplObject->NewMousePosition(float(X), float(Y), Shift, this);
}

void TXDialogFormP::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseUp(Button, Shift, X, Y);
    if (IsDesigning() || FDontMove)
        return;
    ReleaseCapture();
    FDsignImplObject->SetMouseIsDown(false);
}

void TXDialogFormP::Paint()
{
    TPath::Paint();
    TCanvas *c = Canvas();
    // An outline of four points or fewer, an empty one included, gets a border so that the box can
    // be found on the scheme.
    if (IsDesigning() && Data()->Data().size() < 5)
        PaintDesignBorder(LocalRect(), c);
    if (FText.isEmpty())
        return;
    c->Font()->Assign(FFont);
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->SetColor(FFontColor);
    c->FillText(LocalRect(), FText, false, 1, {}, TTextAlign::Center, TTextAlign::Leading);
}

void TXDialogFormP::AfterPaint()
{
    TPath::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
