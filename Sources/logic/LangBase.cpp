/*
 * Runs, lays out, paints and turns into text a tree of rung-language elements. Switches such as
 * Track and RunVisible are pushed down to the logic children, while sizes and error texts climb
 * through Parent(). Run steps through the child rungs and may pause after one in TrackWait, which
 * keeps serving UI messages until the static TrackWaitFlag drops. All elements share that flag and
 * the time-out. Marks and hints change only on the UI thread, and AfterPaint draws what the marks
 * say.
 */
#include "LangBase.h"

#include "Canvas.h"
#include "DateUtils.h"
#include "Dispatcher.h"
#include "PathData.h"
#include "SharedDrawing.h"
#include "GuardedPtr.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

std::atomic<bool> TXLangBase::TrackWaitFlag{true};
// At 0 a visible wait ends as soon as one full millisecond has passed.
std::atomic<quint32> TXLangBase::FTrackTimeOut{0};

// qobject_cast passes null through, so callers hand in Parent() without checking it first.
TXLangBase *AsLangElement(QObject *Obj)
{
    return qobject_cast<TXLangBase *>(Obj);
}

namespace {

// Repaints only on the UI thread: a run on another thread shows nothing.
void RepaintShown(TControl *Control)
{
    if (TDispatcher::IsUIThread())
        Control->Repaint();
}

// Visits direct children only. Deeper levels are reached because fn calls the same method on the
// child, so a child that is no logic element ends the descent there.
template <class Fn>
void ForEachLangChild(TFmxObject *Obj, Fn &&fn)
{
    for (TFmxObject *child : Obj->ChildList())
        if (TXLangBase *lang = AsLangElement(child))
            fn(lang);
}

} // namespace

TXLangBase::TXLangBase(TComponent *AOwner)
    : TRectangle(AOwner)
{
    SetTabStop(false);
    SetCanFocus(false);
    TrackWaitFlag = true;
    SetHeight(20);
    // Set without making the margin and padding objects: most logic elements never read them.
    SetMarginSides({2, 0, 2, 0});
    SetPaddingSides({2, 0, 2, 0});
    Stroke()->SetColor(0x60000000);
    FResultValue = QStringLiteral("0");
}

TXLangBase::~TXLangBase()
{
    FTRack = false;
    // The flag is shared, so destroying any element ends whatever wait is in progress, not just
    // one on this element.
    TrackWaitFlag = false;
}

void TXLangBase::SetRemark(bool Value)
{
    FRemark = Value;
    if (Opacity() < 1)
        SetOpacity(1);
    RepaintShown(this);
}

void TXLangBase::SetTrack(bool Value)
{
    FTRack = Value;
    // Goes through the virtual setter, so overrides in the children take part. Children added
    // later get the value in DoAddObject.
    ForEachLangChild(this, [Value](TXLangBase *c) { c->SetTrack(Value); });
}

void TXLangBase::SetRunVisible(bool Value)
{
    FRunVisible = Value;
    ForEachLangChild(this, [Value](TXLangBase *c) { c->SetRunVisible(Value); });
}

void TXLangBase::SetShowExpands(bool Value)
{
    FShowExpands = Value;
    ForEachLangChild(this, [Value](TXLangBase *c) { c->SetShowExpands(Value); });
}

void TXLangBase::ChildIsChangePos()
{
    if (TXLangBase *parent = AsLangElement(Parent()))
        parent->ChildIsChangePos();
}

QString TXLangBase::GetPrefixString() { return {}; }
QString TXLangBase::GetSufixString() { return {}; }
QVariant TXLangBase::GetValue() { return QString(); }
void TXLangBase::SetValue(const QVariant &) {}

void TXLangBase::ResetAll()
{
    // The hint belongs to the UI, but the count is cleared on whichever thread resets. Children
    // are not touched, unlike in ResetPassCounter.
    if (TDispatcher::IsUIThread())
        SetHint(QString());
    FCalcCount = 0;
}

void TXLangBase::ResetPassCounter()
{
    FPassCounter = 0;
    RepaintShown(this);
    ForEachLangChild(this, [](TXLangBase *c) { c->ResetPassCounter(); });
}

void TXLangBase::DoLangError(const QString &Text)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXLangBase *parent = AsLangElement(Parent()))
        parent->DoLangError(Text);
}

float TXLangBase::GetAddPointHeight() { return 0; }

void TXLangBase::StopRun()
{
    // Both steps are needed: the flag ends a Track wait, and the stop state makes each Run in
    // progress leave its loop once the current child returns. Stopped during rung 2 of 5, rung 3
    // is not started.
    TrackWaitFlag = false;
    SetStopState(true);
}

void TXLangBase::ClearTrack()
{
    FTRack = false;
    ForEachLangChild(this, [](TXLangBase *c) { c->ClearTrack(); });
}

// TrackWait raises the flag again when it leaves, so one call during a wait steps on by one rung.
void TXLangBase::TrackNext() { TrackWaitFlag = false; }

void TXLangBase::SelectReferange(TFmxObject *, TFmxObject *) {}

void TXLangBase::SetStopState(bool Value)
{
    FStopState = Value;
    ForEachLangChild(this, [Value](TXLangBase *c) { c->SetStopState(Value); });
}

bool TXLangBase::ShowsRun() const
{
    return FRunVisible && TDispatcher::IsUIThread();
}

void TXLangBase::SetHintText(const QString &Text)
{
    if (!ShowsRun())
        return;
    SetHitTest(true);
    SetShowHint(true);
    SetHint(Text);
}

void TXLangBase::SetMarks(const TXLangMarkTypes &Value)
{
    // Off the UI thread the set is not even stored, so Marks() keeps its last UI state. Value
    // replaces the whole set; to add a mark, start from Marks() as Run does.
    if (!TDispatcher::IsUIThread())
        return;
    FLangMarkState = Value;
    Repaint();
}

void TXLangBase::SetErrorMark()
{
    // Replacing the set also drops mtNone, which would make AfterPaint return before painting the
    // error.
    if (!FLangMarkState.Contains(TXLangMarkType::mtLangError))
        SetMarks({TXLangMarkType::mtLangError});
}

void TXLangBase::ClearAllMarks()
{
    if (!TDispatcher::IsUIThread())
        return;
    BeginUpdate();
    const TXLangMarkTypes none{TXLangMarkType::mtNone};
    std::function<void(TXLangBase *)> clear = [&](TXLangBase *e) {
        // Only elements whose marks really change are repainted.
        if (e->FLangMarkState != none) {
            e->FLangMarkState = none;
            e->Repaint();
        }
        for (int i = 0; i < e->ControlsCount(); ++i)
            if (TXLangBase *c = AsLangElement(e->Controls(i)))
                clear(c);
    };
    clear(this);
    EndUpdate();
}

// --- the run loop

void TXLangBase::Run()
{
    // Cleared on entry, so a stop request counts only for runs already under way.
    FStopState = false;
    const bool uiThread = TDispatcher::IsUIThread();
    const int count = ChildrenCount();
    // A rung may change the child list while it runs. The count taken at the start keeps added
    // children from prolonging the loop, and the live count keeps the index valid: if 5 children
    // shrink to 3, the loop ends at i = 3.
    for (int i = 0; i < count && i < ChildrenCount(); ++i) {
        if (TXLangBase *child = AsLangElement(Children(i))) {
            if (child->Remark() || !child->IsRung())
                continue;
            // This replaces marks left from an earlier run, an error mark included. The rung mark
            // stays after the child returns, showing which rungs were reached.
            if (ShowsRun())
                child->SetMarks({TXLangMarkType::mtMarkRung});
            // Track waits process the UI's messages: they belong to the UI thread.
            const bool track = child->Track() && uiThread;
            if (track) {
                TXLangMarkTypes marks = child->Marks();
                child->SetMarks(marks.Include(TXLangMarkType::mtTrackRung));
            }
            // The child may be deleted by its own run; the guard then turns null and the wait is
            // skipped.
            TGuardedPtr<TXLangBase> guard(child);
            try {
                child->Run();
            } catch (...) {
                // A failing rung gets its wait as well, so it can be seen before the exception
                // travels on and ends this loop.
                if (track && guard)
                    TrackWait(guard);
                throw;
            }
            if (track && guard)
                TrackWait(guard);
        }
        if (FStopState)
            break;
    }
}

void TXLangBase::TrackWait(TXLangBase *Child)
{
    // Messages processed below can delete the child, so it is held by a guard of its own and
    // tested before each use.
    TGuardedPtr<TXLangBase> child(Child);
    FLastTime = Now().Value;
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto start = std::chrono::steady_clock::now();
    while (TrackWaitFlag) {
        // Serving messages here is what lets the user's input reach TrackNext or StopRun while
        // this loop holds the UI thread.
        QCoreApplication::processEvents();
        TDispatcher::ServePending();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Without RunVisible there is no time-out and only a release ends the wait. With a
        // time-out of 3000 the wait goes on at 3000 ms elapsed and ends at 3001, putting the text
        // in this element's hint and passing it up as an error.
        if (elapsed > qint64(FTrackTimeOut.load()) && FRunVisible) {
            const QString text = (child ? child->Name() : QString()) + QStringLiteral(" Track Time Out  ")
                + QString::number(FTrackTimeOut.load()) + QStringLiteral(" ms.");
            SetHintText(text);
            DoLangError(text);
            break;
        }
        // A short pause keeps the wait from spinning a core while the user decides.
        QThread::msleep(1);
    }
    // Armed again however the loop ended; otherwise the next wait would fall through at once.
    TrackWaitFlag = true;
    if (child) {
        TXLangMarkTypes marks = child->Marks();
        marks.Exclude(TXLangMarkType::mtTrackRung);
        child->SetMarks(marks);
    }
}

// --- layout

bool TXLangBase::IsContainer() const
{
    // Classes are matched by name, derived ones included, so renaming one of them in its own file
    // must be followed here.
    return inherits("TXLangBlockBase") || inherits("TXLangRungIF") || inherits("TXLangRungLoop");
}

// Returns the summed heights and vertical margins, without padding. Two rungs 20 high with margins
// of 1 above and below give 44, and with ApplyPositions they land at Y 1 and 23.
float TXLangBase::StackControls(const QList<TControl *> &List, bool ApplyPositions)
{
    float height = 0;
    for (TControl *c : List) {
        // The block's format button sits in its top padding, outside the stack of rungs.
        if (c->inherits("TZCursorD2") || c->inherits("TXLangIFDir") || c->inherits("TXLangLoopDir")
            || c->inherits("TGlyphBase"))
            continue;
        // Controls that fail this test keep their position but still add to the height.
        if (ApplyPositions && QByteArray(c->metaObject()->className()).startsWith("TX")
            && c->Align() == TAlignLayout::None)
            c->Position()->SetPoint({Padding()->Left() + c->Margins()->Left(), height + c->Margins()->Top()});
        height += float(c->Height() + c->Margins()->Top() + c->Margins()->Bottom());
    }
    return height;
}

static QList<TControl *> ControlList(const TControl *Obj)
{
    QList<TControl *> list;
    for (int i = 0; i < Obj->ControlsCount(); ++i)
        list.append(Obj->Controls(i));
    return list;
}

void TXLangBase::FormatRungsBack()
{
    const float h = StackControls(ControlList(this), true) + float(Padding()->Bottom()) + GetAddPointHeight();
    // The own height must be set before climbing, since the parent's stack reads it. The minimum
    // of 14 is the height of the box DrawRungAddPoint places at the bottom edge.
    SetHeight(std::max(14.0f, h));
    if (TXLangBase *parent = AsLangElement(Parent()))
        parent->FormatRungsBack();
}

void TXLangBase::RecalcHeightBack()
{
    TXLangBase *parent = AsLangElement(Parent());
    if (!parent)
        return;
    if (parent->inherits("TXLangThenBlock") || parent->inherits("TXLangElseBlock"))
        parent->SetAlign(TAlignLayout::Top);
    // Sizes the parent, not this element, and moves nothing. Bottom padding is left out here; for
    // block parents the FormatRungsBack call below adds it and places the rungs.
    const float h = parent->StackControls(ControlList(parent), false) + parent->GetAddPointHeight();
    parent->SetHeight(std::max(14.0f, h));
    parent->RecalcHeightBack();
    if (parent->inherits("TXLangBlockBase"))
        parent->FormatRungsBack();
}

// A container is as wide as its widest child reaches, while other elements add their children up:
// padding 2 and 2 with children of 50 and 30 without margins gives 84.
void TXLangBase::RecalcWidthBack()
{
    const bool container = IsContainer();
    double width = Padding()->Left() + Padding()->Right();
    for (int i = 0; i < ControlsCount(); ++i) {
        TControl *c = Controls(i);
        if (c->inherits("TZCursorD2") || c->inherits("TGlyphBase") || !c->Visible())
            continue;
        double extent = c->Width();
        const TAlignLayout a = c->Align();
        // Children aligned this way are stretched to the container, so their own width would keep
        // it from shrinking. Their content is measured instead: an item at X 10, 60 wide with side
        // margins of 2, gives 74.
        if (container && (a == TAlignLayout::Top || a == TAlignLayout::Bottom || a == TAlignLayout::Client)) {
            extent = 0;
            for (int j = 0; j < c->ControlsCount(); ++j) {
                TControl *g = c->Controls(j);
                if (g->Align() == TAlignLayout::None || g->Align() == TAlignLayout::Left)
                    extent = std::max(extent, g->Position()->X() + g->Width() + g->Margins()->Left()
                                                  + g->Margins()->Right());
            }
        }
        const double margins = c->Margins()->Left() + c->Margins()->Right();
        if (container)
            width = std::max(width, extent + c->Position()->X() + margins);
        else
            width += extent + margins;
    }
    if (container)
        width = std::max(width, 140.0);
    SetWidth(width);
    if (TXLangBase *parent = AsLangElement(Parent()))
        parent->RecalcWidthBack();
}

void TXLangBase::CalculateNewRungPosition()
{
    TXLangBase *parent = AsLangElement(Parent());
    if (!parent)
        return;
    const double x = parent->Padding()->Left() + Margins()->Left();
    double bottom = parent->Padding()->Top() + Margins()->Top();
    for (int i = 0; i < parent->ControlsCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (c != this)
            bottom = std::max(bottom, c->Position()->Y() + c->Height());
    }
    double y = Position()->Y();
    // A rung dropped just below the others closes the gap. With bottom 60 and height 20, Y 75
    // becomes 60, while 85 and 40 stay.
    if (y > bottom && y - bottom < Height())
        y = bottom;
    Position()->SetPoint({x, y});
    RecalcWidthBack();
    RecalcHeightBack();
}

void TXLangBase::ReOrderControlsByPosition(TControl *Value, const QString &Position)
{
    if (!AsLangElement(Value))
        return;
    const bool byX = Position == QLatin1String("X");
    if (!byX && Position != QLatin1String("Y"))
        return;
    const int n = Value->ControlsCount();
    auto coord = [byX](TControl *c) { return byX ? c->Position()->X() : c->Position()->Y(); };
    // Bubble sort from the end, so the smallest coordinate reaches the front in each pass: 40, 10,
    // 20 becomes 10, 40, 20, then 10, 20, 40. The strict comparison keeps equal positions in
    // order. Run follows child order, so sorting can change the order of execution.
    for (int pass = 0; pass < n; ++pass) {
        bool moved = false;
        for (int i = n - 1; i >= 1; --i) {
            TControl *a = Value->Controls(i - 1);
            TControl *b = Value->Controls(i);
            if (coord(a) > coord(b)) {
                // The target is a's own index, because i counts controls only.
                b->SetIndex(a->Index());
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

// --- parent and children

void TXLangBase::ParentChanged()
{
    TRectangle::ParentChanged();
    TXLangBase *parent = AsLangElement(Parent());
    if (!parent)
        return;
    SetRunVisible(parent->RunVisible());
    // An X of exactly 0 counts as not yet placed: beside a parent at X 10 and 180 wide, the
    // element goes to 191.
    if (IsDesigning() && Position()->X() == 0)
        Position()->SetX(parent->Position()->X() + parent->Width() + 1);
}

void TXLangBase::DoAddObject(TFmxObject *AObject)
{
    TRectangle::DoAddObject(AObject);
    if (TXLangBase *child = AsLangElement(AObject)) {
        // The virtual setters carry both values through the whole logic subtree being added.
        child->SetShowExpands(FShowExpands);
        child->SetTrack(FTRack);
    }
}

void TXLangBase::Loaded()
{
    TRectangle::Loaded();
    FCloneName = Name();
}

// --- text form

static void AppendText(TFmxObject *Obj, QString &Out)
{
    TXLangBase *lang = AsLangElement(Obj);
    if (lang)
        Out += lang->GetPrefixString();
    // Plain objects add no text but are still descended into, so logic elements below them are
    // included.
    for (TFmxObject *child : Obj->ChildList())
        AppendText(child, Out);
    if (lang)
        Out += lang->GetSufixString();
}

QString TXLangBase::MakeStringRecursive()
{
    QString text;
    AppendText(this, text);
    return text;
}

// --- painting

TRectF TXLangBase::PaintBoundsRect() const
{
    return TRectangle::PaintBoundsRect().adjusted(-10, -10, 10, 10);
}

void TXLangBase::AfterPaint()
{
    TRectangle::AfterPaint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    TBrush fill;
    TStrokeBrush outline;
    outline.SetColor(0xFF000000);
    const TRectF dot(3, 3, 4, 4);
    auto paintDot = [&](TAlphaColor color) {
        fill.SetColor(color);
        canvas->FillRect(dot, 3, 3, AllCorners, 0.5, TCornerType::Round, &fill);
        canvas->DrawRect(dot, 3, 3, AllCorners, 0.6, TCornerType::Round, &outline);
    };
    if (FRemark) {
        paintDot(0xFFFFFFFF);
        return;
    }
    // mtNone wins over any other mark in the set.
    if (FLangMarkState.Contains(TXLangMarkType::mtNone))
        return;
    if (FLangMarkState.Contains(TXLangMarkType::mtMarkRung))
        paintDot(0xFF006400);
    if (FLangMarkState.Contains(TXLangMarkType::mtTrackRung) || FLangMarkState.Contains(TXLangMarkType::mtLangError)) {
        const double t = Stroke()->Thickness();
        // With both marks set, the Track colour hides the error colour.
        fill.SetColor(FLangMarkState.Contains(TXLangMarkType::mtTrackRung) ? 0xFF008000 : 0xFFFF0000);
        canvas->FillRect(LocalRect().adjusted(t, t, -t, -t), 0, 0, AllCorners, 0.5, TCornerType::Round, &fill);
    }
}

static void PaintHandle(TCanvas *Canvas, const TPathData &Glyph, const TRectF &Box, const TBrush *Fill)
{
    const TSharedDrawing *shared = SharedDrawing();
    if (!Canvas || Glyph.IsEmpty() || !shared)
        return;
    // Fitting and moving alter the path, so they work on a copy; the glyph is shared by all
    // elements.
    TPathData path;
    path.Assign(&Glyph);
    path.FitToSize(Box.width(), Box.height());
    path.Translate(Box.left(), Box.top());
    Canvas->FillPath(path, 0.4, Fill);
    Canvas->DrawPath(path, 0.4, shared->RungStroke);
}

// The handles draw the shared marks themselves: an element keeps no copy of them.
void TXLangBase::DrawRungAddPoint()
{
    const TSharedDrawing *shared = SharedDrawing();
    if (!FShowExpands || !shared || !shared->LeftArrowMark)
        return;
    // At height 20 this gives an 8 by 8 box at X 5, Y 8.
    const TRectF box = TRectF(0, Height() - 14, 14, 14).adjusted(3, 3, -3, -3).translated(2, -1);
    PaintHandle(Canvas(), *shared->LeftArrowMark, box, shared->RungAddFill);
}

void TXLangBase::DrawRungMovePoint()
{
    const TSharedDrawing *shared = SharedDrawing();
    if (!FShowExpands || !shared || !shared->DoubleChevronMark)
        return;
    // At 180 by 20 this gives a 12 by 12 box at X 164, Y 4; taller elements stretch it.
    const TRectF box = TRectF(Width() - 20, 0, 20, Height()).adjusted(4, 4, -4, -4);
    PaintHandle(Canvas(), *shared->DoubleChevronMark, box, shared->RungMoveFill);
}

// --- TXLangCalcBase

TXLangCalcBase::TXLangCalcBase(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetXRadius(0);
    SetYRadius(0);
    SetSize(180, 20);
    SetTabStop(false);
}

void TXLangCalcBase::DoAddObject(TFmxObject *AObject)
{
    TXLangBase::DoAddObject(AObject);
    // Set once; further references leave it unchanged.
    if (!FFirstReferangeObject && AObject->inherits("TXLangPropRef"))
        FFirstReferangeObject = AObject;
}
