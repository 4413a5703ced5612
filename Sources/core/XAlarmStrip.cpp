// The strip half of TXAlarm: its labels, fills and design look, the history window and the
// acknowledgement. Everything here runs on the UI thread; the sink half (XAlarm.cpp) hands the
// showing over in ShowState.
#include "BaseForm.h"
#include "Brush.h"
#include "Canvas.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Image.h"
#include "ListBox.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "PathData.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XAlarmLabel.h"
#include "XAlarmMenager.h"
#include <QColor>
#include <QRandomGenerator>
#include <cmath>

namespace {

// A lower-case i: a dot above a stem.
const char *const LetterIPath = "M40,0 L60,0 L60,20 L40,20 Z M40,30 L60,30 L60,100 L40,100 Z";

const QString CounterReset = QStringLiteral("(?) ");
// The room around the counter's text, as a new strip sizes it.
constexpr double CounterPadding = 10;

// The counter's label shows Text whole: it is made as wide as "(?) " needs, and grows (leftwards,
// being aligned right) once a count or state needs more. It does not shrink back.
void ShowCounter(TAlarmLabel *Counter, const QString &Text)
{
    Counter->SetValue(Text);
    // Rounded up so that a fraction of a pixel cannot cut the last character: a text 31.2 wide
    // gives 41.2 with the padding and a label of 42.
    const double width = std::ceil(MeasureTextWidth(Text, Counter->Font()) + CounterPadding);
    if (width > Counter->Width())
        Counter->SetWidth(width);
}

// What the counter and message labels would show, painted on the strip at run time where it has
// no such label: no text reported to a strip is lost to the operator. The count stands at the
// right, the last text (printable, cut with an ellipsis) fills the rest.
void PaintWithoutLabels(TCanvas &Canvas, TRectF Area, const TBrush *Fill, const TXAlarm::TState &State,
                        bool NoCounter, bool NoMessage)
{
    // Stays empty when the counter label exists or nothing has changed yet. A text change gives
    // the count, such as <3>, and a value change gives the state.
    QString counter;
    if (NoCounter && State.LastChange == TXAlarm::TChange::Text)
        counter = QLatin1Char('<') + QString::number(State.Count) + QLatin1Char('>');
    else if (NoCounter && State.LastChange == TXAlarm::TChange::Value)
        counter = State.Value ? QStringLiteral("( ON )") : QStringLiteral("( OFF )");
    const QString message = NoMessage ? State.MessageText : QString();
    if (counter.isEmpty() && message.isEmpty())
        return;
    // The canvas fill is changed below for the text, so the state is saved here and put back at
    // the end.
    const auto saved = Canvas.SaveState();
    // Light text on a dark fill (the error fill is dark red), dark text on a light one.
    const QColor back = QColor::fromRgba(Fill->Color());
    // A missing or mostly transparent fill says little about what lies behind the text, so it gets
    // dark text. Lightness is the mean of the largest and smallest colour channel: the solid info
    // fill 0xFF006400 has 100 and 0, giving 50, and so gets white text.
    const bool dark = Fill->Kind() != TBrushKind::None && back.alpha() > 127 && back.lightness() < 128;
    Canvas.Fill()->SetKind(TBrushKind::Solid);
    Canvas.Fill()->SetColor(dark ? 0xFFFFFFFF : 0xFF000000);
    Area.adjust(4, 0, -4, 0);
    if (!counter.isEmpty()) {
        const double width = Canvas.TextWidth(counter);
        Canvas.FillText(TRectF(QPointF(Area.right() - width, Area.top()), Area.bottomRight()), counter, false, 1, {},
                        TTextAlign::Trailing, TTextAlign::Center);
        // The message gets what the counter leaves, less a gap of 6. On a strip 200 wide the side
        // margins leave 192, and a counter 30 wide leaves 156. A counter that takes up everything
        // leaves no positive width, and the message is then not drawn.
        Area.setRight(Area.right() - width - 6);
    }
    if (!message.isEmpty() && Area.width() > 0)
        Canvas.FillText(Area, message, false, 1, {}, TTextAlign::Leading, TTextAlign::Center, TTextTrimming::Character);
    Canvas.RestoreState(*saved);
}

} // namespace

void TXAlarm::CreateStripParts()
{
    FErrorFill = new TBrush(TBrushKind::Solid, 0xFF8B0000, this);
    FInfoFill = new TBrush(TBrushKind::Solid, 0xFF006400, this);
    FArrowPathData = new TPathData(this);
    // Without the shared drawing the path simply stays empty; the arrow is painted only in the
    // designer, so the running strip does not depend on it.
    if (const TSharedDrawing *shared = SharedDrawing(); shared && shared->CursorArrowMark)
        FArrowPathData->AddPath(*shared->CursorArrowMark);
    FArrowPathData->FitToRect(TRectF(QPointF(2, 4), QPointF(18, 18)));
    FArrowStroke = new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this);
    FArrowStroke->SetThickness(0.6);
    FArrowBrush = new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this);
    FArrowBrush->SetLinearGradient(0xFFDAA520, 0xFFFFFFFF, 1, 1, 0.5, 0, 0.5, 1);
}

void TXAlarm::SetErrorFill(TBrush *Value)
{
    FErrorFill->Assign(Value);
}

void TXAlarm::SetInfoFill(TBrush *Value)
{
    FInfoFill->Assign(Value);
}

TAlarmLabel *TXAlarm::CounterLabel() const
{
    return FCounterText;
}

TAlarmLabel *TXAlarm::MessageLabel() const
{
    return FMessageTextLabel;
}

TXAlarmMenager *TXAlarm::AlarmMenager() const
{
    return FAlarmMenager;
}

void TXAlarm::ShowLabels(const TState &State)
{
    // Only a change of value recolours the strip. A text change leaves the fill as the last value
    // set it.
    if (State.LastChange == TChange::Value)
        Fill()->Assign(State.Value ? FErrorFill : FInfoFill);
    if (FCounterText) {
        if (State.LastChange == TChange::Text)
            ShowCounter(FCounterText, QLatin1Char('<') + QString::number(State.Count) + QLatin1Char('>'));
        else if (State.LastChange == TChange::Value)
            ShowCounter(FCounterText, State.Value ? QStringLiteral("( ON )") : QStringLiteral("( OFF )"));
    }
    if (FMessageTextLabel && State.LastChange != TChange::None) {
        // A text change is written even when the text is empty, which clears the label. A value
        // change without a text keeps the message already there.
        if (State.LastChange == TChange::Text || !State.MessageText.isEmpty())
            FMessageTextLabel->SetValue(State.MessageText);
        FMessageTextLabel->IconImage()->SetVisible(true);
    }
    // A strip without its labels (a hand-written or generated project) paints the texts itself.
    if (!FMessageTextLabel || !FCounterText)
        Repaint();
    // The strip now waits for the operator, and Acknowledge ends that. One waiting strip is enough
    // to make the manager active, so it is set directly, without the recount that acknowledging
    // needs.
    FPending = true;
    if (FAlarmMenager && FActiveLed)
        FAlarmMenager->SetActive(true);
}

void TXAlarm::Acknowledge()
{
    ResetState();
    // Only the counter goes back to its start text; the message label and its icon stay as they
    // are, so the last message can still be read. Without a counter label the strip is repainted,
    // since Paint then draws the count itself.
    if (FCounterText)
        FCounterText->SetValue(CounterReset);
    else
        Repaint();
    if (FAlarmType == TXAlarmType::etAlarmConfirmHide)
        SetVisible(false);
    // Must be cleared before UpdateActive, because the manager asks each strip whether it is still
    // pending and would otherwise count this one again.
    FPending = false;
    if (FAlarmMenager && FActiveLed)
        FAlarmMenager->UpdateActive();
}

void TXAlarm::Click()
{
    TRectangle::Click();
    // In the designer a click serves editing and must not change the alarm's state.
    if (!IsDesigning())
        Acknowledge();
}

void TXAlarm::ShowList()
{
    // The whole window is built inside the dispatched call, because controls may be touched on the
    // UI thread only.
    TDispatcher::Synchronize(this, [this] {
        TControl *scheme = GetSchemeControl(this);
        auto *form = new TBaseForm(this);
        form->SetParent(scheme);
        form->SetText(QStringLiteral("Alarm List"));
        form->SetModal(false);
        form->SetTimeOut(40000);
        form->SetCloseDestroy(true);
        form->CloseButton()->SetVisible(true);
        form->Stroke()->SetThickness(2);
        form->Stroke()->SetColor(SetColorAlpha(Stroke()->Color(), 0.5));
        form->SetHeight(scheme->Height() / 3);

        auto *list = new TListBox(form);
        list->SetParent(form);
        list->SetAlign(TAlignLayout::Client);
        TFont font;
        // Lower limit for the list, so an empty history still opens a window 150 wide, as long as
        // the scheme has that much room.
        double widest = 100;
        // The history is read whole under its lock: never half-way through a line being added.
        const QStringList lines = History();
        for (const QString &line : lines) {
            list->AddItem(line);
            widest = std::max(widest, MeasureTextWidth(line, &font));
        }
        list->SetItemWidth(widest + 15);
        // The list items get 15 more than the widest line and the form 50 more, but never more
        // than the scheme: a widest line of 300 gives items of 315 and a form of 350.
        form->SetWidth(std::min(widest + 50, scheme->Width()));
        // The form is centred and then moved down by a random 0 to 39, so windows opened one after
        // another usually do not cover each other exactly. In a scheme 900 high the form is 300
        // high and its top lies between 300 and 339.
        const double y = QRandomGenerator::global()->bounded(40) + (scheme->Height() - form->Height()) / 2;
        form->Position()->SetPoint({std::round((scheme->Width() - form->Width()) / 2), std::round(y)});
        form->FormShow();
    });
}

void TXAlarm::IRInitialize()
{
    // The labels are searched afresh on each call, so pointers from an earlier search must not
    // survive when a label is no longer there.
    FCounterText = nullptr;
    FMessageTextLabel = nullptr;
    for (int i = 0; i < ControlsCount(); ++i) {
        auto *label = qobject_cast<TXAlarmLabel *>(Controls(i));
        if (!label)
            continue;
        // Alignment alone decides the role: right is the counter, bottom the message, and the
        // title with its client alignment is passed over. If two labels share an alignment, the
        // later one wins.
        if (label->Align() == TAlignLayout::Right) {
            FCounterText = label;
        } else if (label->Align() == TAlignLayout::Bottom) {
            FMessageTextLabel = label;
            label->SetCursor(crHandPoint);
        }
    }
}

void TXAlarm::IRAfterRun()
{
    Padding()->SetLeft(0);
    FAlarmMenager = nullptr;
    // The manager is a scroll box whose content control lies between it and the strip, so it is
    // the parent's parent. Anywhere else the cast gives null, and the strip works without a
    // manager.
    if (TFmxObject *parent = Parent())
        FAlarmMenager = qobject_cast<TXAlarmMenager *>(parent->Parent());
    // A strip whose value is false starts the run hidden.
    SetVisible(Value());
}

void TXAlarm::Resize()
{
    TRectangle::Resize();
    // The pointer is set by IRInitialize, so resizing before that leaves the message label's
    // height alone.
    if (FMessageTextLabel)
        FMessageTextLabel->SetHeight(Height() / 2);
}

void TXAlarm::Paint()
{
    TRectangle::Paint();
    if (!IsDesigning()) {
        // With both labels present this returns without drawing; otherwise it draws just the text
        // whose label is absent.
        PaintWithoutLabels(*Canvas(), LocalRect(), Fill(), State(), !FCounterText, !FMessageTextLabel);
        return;
    }
    Canvas()->FillPath(*FArrowPathData, 1, FArrowBrush);
    Canvas()->DrawPath(*FArrowPathData, 1, FArrowStroke);
}

void TXAlarm::AfterPaint()
{
    TRectangle::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

void TXAlarm::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXAlarm::IDDoAfterNew()
{
    Fill()->SetLinearGradient(0xFFFF8C00, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);
    Stroke()->SetColor(0x60000000);
    FErrorFill->SetLinearGradient(0xFF8B0000, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);
    FInfoFill->SetLinearGradient(0xFF006400, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);
    TComponent *scheme = GetSchemeControl(this);
    auto name = [scheme](const char *ClassName) { return MakeUniqueObjectName(scheme, QLatin1String(ClassName)); };
    // The parts share the strip's owner, or belong to the strip itself when it has none.
    TComponent *owner = Owner() ? Owner() : this;

    auto *glyph = new TXAlarmGliph(owner);
    glyph->SetName(name("TXAlarmGliph"));
    glyph->SetParent(this);
    glyph->SetAlign(TAlignLayout::MostLeft);
    glyph->SetWrapMode(TPathWrapMode::Fit);
    glyph->SetWidth(25);
    // Calls the four margin setters in turn through member pointers, giving 3 on each side.
    for (auto side : {&TBounds::SetLeft, &TBounds::SetTop, &TBounds::SetRight, &TBounds::SetBottom})
        (glyph->Margins()->*side)(3);
    glyph->Data()->SetData(QLatin1String(LetterIPath));

    // The alignment passed in is more than layout: IRInitialize later finds the counter and the
    // message by it, so changing it here would leave the running strip without that label.
    auto makeLabel = [&](TAlignLayout Align) {
        auto *label = new TXAlarmLabel(owner);
        label->SetName(name("TXAlarmLabel"));
        label->SetParent(this);
        label->SetAlign(Align);
        label->Fill()->SetKind(TBrushKind::None);
        label->Stroke()->SetKind(TBrushKind::None);
        return label;
    };
    TXAlarmLabel *counter = makeLabel(TAlignLayout::Right);
    counter->SetValue(CounterReset);
    counter->Font()->SetSize(10);
    // The font size has to be set before this line, since the width is measured with the label's
    // own font. The formula is the one ShowCounter uses, so the start text fits from the
    // beginning.
    counter->SetWidth(MeasureTextWidth(CounterReset, counter->Font()) + CounterPadding);
    counter->SetHeight(18);
    TXAlarmLabel *title = makeLabel(TAlignLayout::Client);
    title->SetValue(title->Name());
    title->SetTextAlignH(TTextAlign::Center);
    TXAlarmLabel *message = makeLabel(TAlignLayout::Bottom);
    message->SetValue(message->Name());
    message->SetTextAlignH(TTextAlign::Leading);
    // The same half height that Resize keeps up once the label has been found.
    message->SetHeight(Height() / 2);
}
