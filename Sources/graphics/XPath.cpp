/*
 * Keeps a vector path in two forms that are converted into each other: the path data, which is
 * drawn and hit tested, and a list of node controls used while the path is edited in the designer.
 * SetEdit bakes a fitted or stretched view into the data and has CreateNodePoints put a node on
 * every point; MakePathFromPoints turns the node positions back into data. FitAction and
 * StretchAction change the data first and then replace the nodes. The node list keeps the order of
 * the points, and both conversions must use the same node radius and stroke thickness.
 */
#include "XPath.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "GraphicsDesignHooks.h"
#include "ListBox.h"
#include "LogChannel.h"
#include "PopUpMenuForm.h"
#include "PopupMenu.h"
#include "ProgramMode.h"
#include "SharedDrawing.h"
#include "Variants.h"
#include "XPointTest.h"
#include <algorithm>

namespace {

// These texts must equal the published property names, since SetEdit hides and shows the inspector
// rows by them.
const QString kWrapModeRow = QStringLiteral("WrapMode");
const QString kDataRow = QStringLiteral("Data");

QString KindWord(TPathPointKind Kind)
{
    switch (Kind) {
    case TPathPointKind::MoveTo: return QStringLiteral("Move");
    case TPathPointKind::LineTo: return QStringLiteral("Line");
    case TPathPointKind::CurveTo: return QStringLiteral("Curve");
    case TPathPointKind::Close: return QStringLiteral("Close");
    }
    return QStringLiteral("Uncnow");
}

// Colours are alpha, red, green, blue: green for a move, yellow for a line, brown for a curve,
// blue for a close, grey for any other value. CreateNodePoints uses them in the node's gradient.
TAlphaColor KindColor(TPathPointKind Kind)
{
    switch (Kind) {
    case TPathPointKind::MoveTo: return 0xFF008000;
    case TPathPointKind::LineTo: return 0xFFFFFF00;
    case TPathPointKind::CurveTo: return 0xFFA52A2A;
    case TPathPointKind::Close: return 0xFF0000FF;
    }
    return 0xFF808080;
}

// Only builds the exception; PointAt and MakePathFromPoints throw it themselves.
EListError IndexError(qint64 Index)
{
    return EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

TXPath::TXPath(TComponent *AOwner) : TPath(AOwner)
{
    SetSize(100, 100);
    SetTabStop(false);
    InitDesign(this, {QStringLiteral("Size"), QStringLiteral("Position"), QStringLiteral("RotationAngle")},
               {QStringLiteral("EditTools")});
    Stroke()->SetKind(TBrushKind::Solid);

    Fpopup = new TPopupMenu(this);
    // The fit and stretch entries must stay first and second: ClipToolsAction reads their captions
    // by position for its message.
    Fpopup->AddItem(QStringLiteral("Original Fit"), [this](TMenuItem *) { FitAction(); });
    Fpopup->AddItem(QStringLiteral("Original Stretch"), [this](TMenuItem *) { StretchAction(); });
    FEditItem = Fpopup->AddItem(QStringLiteral("Edit "), [this](TMenuItem *) { SetEdit(!FEdit); });
    FEditToolsItem = Fpopup->AddItem(QStringLiteral("Edit Tools"), [this](TMenuItem *) { TransformToolsAction(); });
    // Both tool entries start disabled. In the designer SetEdit then enables one and disables the
    // other, so they are not offered together.
    FEditToolsItem->SetEnabled(false);
    FClipToolsItem = Fpopup->AddItem(QStringLiteral("Clip Tools"), [this](TMenuItem *) { ClipToolsAction(); });
    FClipToolsItem->SetEnabled(false);
}

void TXPath::SetPathSelect(bool Value)
{
    FPathSelect = Value;
    if (!IsLoading() && WrapMode() != TPathWrapMode::Original)
        FPathSelect = false;
}

void TXPath::SetShowFirstPoint(bool Value)
{
    FShowFirstPoint = Value;
    Repaint();
}

// --- point access --------------------------------------------------------------------------------

QVariant TXPath::PointCount()
{
    const int count = Data()->Count();
    if (count == 0)
        throw Exception(Name() + QStringLiteral(" No Point "));
    // Four points give 3, the highest index PointX and PointY accept, so a loop over the points
    // must include this value.
    return count - 1;
}

TPointF TXPath::PointAt(const QVariant &PointNo) const
{
    const int count = Data()->Count();
    // Compared as a variant, before any conversion, and whatever is not clearly less than the
    // count is refused. With four points 3 passes and 4 raises; -1 also passes here and is caught
    // by the index test below. On an empty path even 0 raises, and the text then gives -1 as the
    // last point.
    if (VarCompareValue(PointNo, count) != TVariantRelationship::vrLessThan)
        throw Exception(Name() + QStringLiteral(" Max Point is: ") + QString::number(count - 1));
    const qint64 index = VarToInt64(PointNo);
    if (index < 0)
        throw IndexError(index);
    return Data()->Points(int(index)).Point;
}

QVariant TXPath::PointX(const QVariant &PointNo)
{
    return PointAt(PointNo).x();
}

QVariant TXPath::PointY(const QVariant &PointNo)
{
    return PointAt(PointNo).y();
}

// --- nodes ---------------------------------------------------------------------------------------

void TXPath::CreateNodePoints()
{
    FMaxPointX = Width();
    FMaxPointY = Height();
    // Only forgets the nodes and does not free them, so a caller that replaces existing nodes has
    // to run DeletePoints first.
    FPointLList.clear();
    const double t = Stroke()->Thickness();
    const QVector<TPathPoint> points = Data()->PointList();
    for (int i = 0; i < points.size(); ++i) {
        const TPathPoint &point = points[i];
        auto *node = new TXPoint(this);
        node->SetStored(false);
        if (IsDesigning())
            node->SetState(TComponentStateFlag::csDesigning);
        node->SetParent(this);
        // Half the node's height serves as its radius; it is kept in a field because
        // MakePathFromPoints needs the same value for the way back.
        FNodePointRadius = node->Height() / 2;
        const double r = FNodePointRadius;
        // A position is a top-left corner, so the node is shifted by its radius to sit centred on
        // the point, plus half the stroke thickness. With radius 5 and thickness 1 a point at 50
        // puts the node at 45.5.
        node->Position()->SetPoint({point.Point.x() - r + t / 2, point.Point.y() - r + t / 2});
        node->SetName(Name() + QLatin1Char('P') + QString::number(i));
        node->SetPointKind(point.Kind);
        node->SetShowHint(true);
        node->SetHint(QString::number(i) + QLatin1Char('\r') + KindWord(point.Kind));
        node->Fill()->SetRadialGradient(0xFF808080, KindColor(point.Kind), 1, 1, 0.3, 0.3);
        FPointLList.append(node);
        // Marks the node as made from a path point; MakePathFromPoints passes over nodes that are
        // user defined.
        node->SetUserDefined(false);
        FMaxPointX = std::max<float>(FMaxPointX, node->Position()->X());
        FMaxPointY = std::max<float>(FMaxPointY, node->Position()->Y());
    }
}

void TXPath::MakePathFromPoints()
{
    const double t = Stroke()->Thickness();
    const double r = FNodePointRadius;
    // The exact inverse of the placement in CreateNodePoints: 45.5 + 5 - 0.5 gives 50 again.
    // Change both formulas together, or every rebuild shifts the outline.
    const auto centre = [&](const TXPoint *Node) {
        return TPointF(Node->Position()->X() + r - t / 2, Node->Position()->Y() + r - t / 2);
    };
    TPathData built;
    const int count = int(FPointLList.size());
    int i = 0;
    while (i < count) {
        const TXPoint *node = FPointLList[i];
        if (!node || node->UserDefined()) {
            ++i;
            continue;
        }
        switch (node->PointKind()) {
        case TPathPointKind::MoveTo:
            built.MoveTo(centre(node));
            break;
        case TPathPointKind::LineTo:
            built.LineTo(centre(node));
            break;
        case TPathPointKind::CurveTo: {
            // A curve takes three nodes in a row: two control points and the end point. Both
            // followers are checked before use, so a curve cut short by a deleted node raises
            // instead of reading past the list.
            for (int k = i + 1; k <= i + 2; ++k)
                if (k >= count || !FPointLList[k])
                    throw IndexError(k);
            built.CurveTo(centre(node), centre(FPointLList[i + 1]), centre(FPointLList[i + 2]));
            // Steps over the two nodes just used; the increment at the end of the loop then moves
            // past the curve's first node.
            i += 2;
            break;
        }
        default:
            // A close has no position of its own to rebuild, so it is confirmed against the old
            // data at the same index. This works because the data is not replaced until the loop
            // has ended.
            if (i < Data()->Count() && Data()->Points(i).Kind == TPathPointKind::Close)
                built.ClosePath();
            break;
        }
        ++i;
    }
    // With an empty node list i is still 0 and the existing data stays; otherwise a call without
    // nodes would wipe the outline.
    if (i > 0)
        Data()->SetData(built.Data());
}

void TXPath::DeletePoints()
{
    // A local copy of the list, because deleting a child changes the live one.
    const QList<TFmxObject *> children = ChildList();
    for (qsizetype k = children.size() - 1; k >= 0; --k)
        if (qobject_cast<TXPoint *>(children[k]))
            delete children[k];
    FPointLList.clear();
}

// Deleted nodes are skipped, and the data is rebuilt once after all nodes have changed, so no
// half-moved outline is stored.
void TXPath::ForEachNode(const std::function<void(TXPoint *Node)> &Change)
{
    if (!FEdit)
        return;
    for (TXPoint *node : std::as_const(FPointLList))
        if (node)
            Change(node);
    MakePathFromPoints();
}

void TXPath::FlipH()
{
    // Swaps top and bottom by changing Y only: in a box 100 high, a node at 20 goes to 80. FlipV
    // does the same with X and the width.
    ForEachNode([this](TXPoint *n) { n->Position()->SetY(Height() - n->Position()->Y()); });
}

void TXPath::FlipV()
{
    ForEachNode([this](TXPoint *n) { n->Position()->SetX(Width() - n->Position()->X()); });
}

void TXPath::MoveL(float Offset)
{
    ForEachNode([Offset](TXPoint *n) { n->Position()->SetX(n->Position()->X() - Offset); });
}

void TXPath::MoveR(float Offset)
{
    ForEachNode([Offset](TXPoint *n) { n->Position()->SetX(n->Position()->X() + Offset); });
}

void TXPath::MoveU(float Offset)
{
    // Y grows downwards, so moving up subtracts.
    ForEachNode([Offset](TXPoint *n) { n->Position()->SetY(n->Position()->Y() - Offset); });
}

void TXPath::MoveD(float Offset)
{
    ForEachNode([Offset](TXPoint *n) { n->Position()->SetY(n->Position()->Y() + Offset); });
}

void TXPath::StrechPathToBoundRectangle()
{
    FitPathToSize(Data(), Width(), Height());
}

// --- node edit mode and the actions --------------------------------------------------------------

void TXPath::SetEdit(bool Value)
{
    HideActivePopUp();
    if (IsDesigning()) {
        TDesignImplClass *design = IDGetDesignImplementObject();
        if (Value) {
            // Nodes are placed at raw data coordinates, so the data must first take the shape the
            // wrap mode was showing. Only then can the mode become Original without the figure
            // jumping, and only then may CreateNodePoints run.
            if (WrapMode() == TPathWrapMode::Stretch)
                StrechPathToBoundRectangle();
            else if (WrapMode() == TPathWrapMode::Fit)
                Data()->FitToRect(LocalRect());
            SetWrapMode(TPathWrapMode::Original);
            if (FEditToolsItem)
                FEditToolsItem->SetEnabled(true);
            if (FClipToolsItem)
                FClipToolsItem->SetEnabled(false);
            // While nodes stand for the outline, its wrap mode and data are not offered for direct
            // editing; leaving the mode brings the rows back.
            design->SetInvisiblePeProperty(kWrapModeRow);
            design->SetInvisiblePeProperty(kDataRow);
            CreateNodePoints();
        } else {
            if (FEditToolsItem)
                FEditToolsItem->SetEnabled(false);
            if (FClipToolsItem)
                FClipToolsItem->SetEnabled(true);
            design->SetVisiblePeProperty(kWrapModeRow);
            design->SetVisiblePeProperty(kDataRow);
            DeletePoints();
        }
        PostLogMessage(QStringLiteral("RBI"));
    }
    // Outside the designer this flag and the repaint are all that changes; no nodes are made
    // there.
    FEdit = Value;
    Repaint();
}

void TXPath::FitAction()
{
    HideActivePopUp();
    Data()->FitToRect(LocalRect());
    SetWrapMode(TPathWrapMode::Original);
    // The nodes still sit on the old points. They are freed before new ones are made, as otherwise
    // the old ones would remain as children bearing the same names.
    if (FEdit) {
        DeletePoints();
        CreateNodePoints();
    }
    PostLogMessage(QStringLiteral("RBI"));
}

void TXPath::StretchAction()
{
    HideActivePopUp();
    StrechPathToBoundRectangle();
    SetWrapMode(TPathWrapMode::Original);
    if (FEdit) {
        DeletePoints();
        CreateNodePoints();
    }
    PostLogMessage(QStringLiteral("RBI"));
}

void TXPath::ClipToolsAction()
{
    HideActivePopUp();
    if (WrapMode() == TPathWrapMode::Original) {
        if (ShowPathClipperDialog(this, Name() + QStringLiteral("  Clipper  ")))
            AfterDialog();
        return;
    }
    // The menu is gone after run start, and the message needs its first two captions, so without
    // it nothing is reported.
    if (Fpopup && Fpopup->ItemsCount() > 2) {
        const QString use = QStringLiteral("\r\t\t");
        PostLogMessageFrom(this,
                           Name() + QStringLiteral(": Need Wrap mode = Original.") + use + QStringLiteral("Use:") + use
                               + Fpopup->Items(0)->Text() + use + Fpopup->Items(1)->Text(),
                           true);
    }
}

void TXPath::TransformToolsAction()
{
    HideActivePopUp();
    if (ShowPathTransformDialog(this, Name() + QStringLiteral("  Transform ")))
        AfterDialog();
}

void TXPath::AfterDialog()
{
    emit Data()->Changed();
    Loaded();
}

void TXPath::HideActivePopUp()
{
    if (FActivePopUpMenuForm && FActivePopUpMenuForm->Visible())
        FActivePopUpMenuForm->FormHide();
}

// --- design interface ----------------------------------------------------------------------------

void TXPath::IDSetPopUp(float PosX, float PosY)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(this, PosX, PosY, [this](TPopUpMenuForm *Menu) {
        // Stored before the entries are added, so that the action behind an entry can close this
        // form through HideActivePopUp.
        FActivePopUpMenuForm = Menu;
        Menu->AddCustomPopUp(QStringLiteral(" Original Fit."), QStringLiteral("fit"))->OnClick =
            [this](TControl *) { FitAction(); };
        Menu->AddCustomPopUp(QStringLiteral(" Original Stretch."), QStringLiteral("strech"))->OnClick =
            [this](TControl *) { StretchAction(); };
        // The entries follow the edit state at the time the form is built: transform tools during
        // node editing, clip tools otherwise.
        if (FEdit)
            Menu->AddCustomPopUp(QStringLiteral(" Edit Tools."), QStringLiteral("edittool"))->OnClick =
                [this](TControl *) { TransformToolsAction(); };
        else
            Menu->AddCustomPopUp(QStringLiteral(" Clip Tools"), QStringLiteral("clip"))->OnClick =
                [this](TControl *) { ClipToolsAction(); };
        TListBoxItem *edit = Menu->AddCustomPopUp(
            FEdit ? QStringLiteral(" Stop Node Edit.") : QStringLiteral(" Start Node Edit."), QStringLiteral("edit"));
        edit->OnClick = [this](TControl *) { SetEdit(!FEdit); };
        TPopUpMenuForm::SetEntryFontColor(edit, 0xFFFF0000);
        Menu->FormShow();
    });
}

void TXPath::IDDoAfterNew()
{
    ApplyNewShapeLook(this);
    // A closed octagon with its corners about 45 from the centre (50, 50), which leaves a margin
    // of 5 in the 100 by 100 box set by the constructor.
    Data()->SetData(QStringLiteral(
        "M5,50 L18.19,18.19 L50,5 L81.80,18.19 L95,50 L81.80,81.80 L50,95 L18.19,81.80 Z  "));
    SetWrapMode(TPathWrapMode::Original);
}

void TXPath::IRAfterRun()
{
    SetCursor(crArrow);
    // The menu serves design only. The guarded pointer reads null afterwards, which is why other
    // methods test it before use.
    delete Fpopup.data();
    SetVisible(FRunVisible);
}

// --- painting and hit testing --------------------------------------------------------------------

void TXPath::Paint()
{
    TPath::Paint();
    if (!FEdit)
        return;
    // The control polygons of the curves.
    TCanvas *c = Canvas();
    const auto saved = c->SaveState();
    const QVector<TPathPoint> &points = Data()->PointList();
    const int last = int(points.size()) - 1;
    int i = 0;
    while (i <= last) {
        if (points[i].Kind != TPathPointKind::CurveTo) {
            ++i;
            continue;
        }
        // The thickness is changed on the canvas's own stroke; the state saved above is restored
        // after the loop.
        c->Stroke()->SetThickness(0.8);
        if (i > 0)
            c->DrawLine(points[i].Point, points[i - 1].Point, 0.8);
        if (i != last)
            c->DrawLine(points[i].Point, points[i + 1].Point, 0.8);
        // Steps of two draw each side once. With a move at 0 and curve points 1 to 3, the pass at
        // 1 draws 1-0 and 1-2, and the pass at 3 draws 3-2.
        i += 2;
    }
    c->RestoreState(*saved);
}

void TXPath::AfterPaint()
{
    TPath::AfterPaint();
    if (!IsDesigning())
        return;
    TCanvas *c = Canvas();
    const bool empty = Data()->IsEmpty();
    const TSharedDrawing *shared = SharedDrawing();
    if (!empty && WrapMode() != TPathWrapMode::Original && shared && shared->CornerMark) {
        // The mark is a square of at most 20, less on a small object: a 100 by 12 box gives 12.
        const double a = std::min({Width(), Height(), 20.0});
        TPathData mark;
        // Works on a copy, since fitting changes the path and the shared mark serves other objects
        // too.
        mark.Assign(shared->CornerMark);
        FitPathToSize(&mark, a, a);
        c->FillPath(mark, 0.1, shared->BlackStroke);
        c->DrawPath(mark, 0.3, shared->BlackStroke);
    }
    // An empty path draws nothing itself, so the dashed frame is what shows where it lies.
    if (FEdit || empty) {
        TStrokeBrush frame(TBrushKind::Solid, 0xFF808080);
        frame.SetColor(0xFF808080);
        frame.SetThickness(0.3);
        frame.SetDash(TStrokeDash::Dash);
        c->DrawRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TCornerType::Round, &frame);
    }
    if (FShowFirstPoint && !empty) {
        const TPointF p = Data()->Points(0).Point;
        // Position and size, not two corners: a first point at (5, 50) gives a 5 by 5 square
        // starting at (2.5, 47.5).
        const TRectF square(p.x() - 2.5, p.y() - 2.5, 5, 5);
        TBrush white(TBrushKind::Solid, 0xFFFFFFFF);
        white.SetColor(0xFFFFFFFF);
        TStrokeBrush black(TBrushKind::Solid, 0xFF000000);
        black.SetColor(0xFF000000);
        c->FillRect(square, 2, 2, AllCorners, 1, TCornerType::Round, &white);
        c->DrawRect(square, 2, 2, AllCorners, 0.9, TCornerType::Round, &black);
    }
}

bool TXPath::PointInObject(double X, double Y) const
{
    const TPointF local = AbsoluteToLocal(TPointF(X, Y));
    bool hit = LocalRect().contains(local);
    // The outline result replaces the box result rather than narrowing it, so parts of an outline
    // beyond the box can be hit too. During node editing, and for an empty path, the whole box
    // counts.
    if (FPathSelect && !FEdit && !Data()->IsEmpty() && WrapMode() == TPathWrapMode::Original)
        hit = Data()->PointInPath(local);
    return hit;
}
