/*
 * Turns thumb drags and key presses into a value between Min and Max, and lays out the style's
 * track and thumb to show it. Each new value goes through SetTrackValue, which rounds, clamps and
 * reports it. The thumb passes mouse positions to ThumbDragged; PlaceParts works the other way,
 * from value to bounds. The part pointers are set by ApplyStyle and cleared by FreeStyle, so they
 * are checked before use.
 */
#include "TrackBar.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "Shapes.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr double ThumbSize = 12;
constexpr double TrackThickness = 4;
} // namespace

// The part the operator drags. It reports to the track bar it belongs to, found up the parent
// chain, so it works as a part of any style.
class TTrackThumb : public TRectangle
{
public:
    using TRectangle::TRectangle;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        // Remembers where in the thumb it was gripped, so the thumb keeps that point under the
        // mouse instead of jumping to it.
        m_grab = Along(X, Y);
        m_dragging = Button == TMouseButton::Left;
        TRectangle::MouseDown(Button, Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, double X, double Y) override
    {
        // X and Y are local to the thumb, which itself moves, so its current edge is added.
        // Gripped at 5 with the edge at 40, a move to 8 gives 40 + 8 - 5 = 43.
        if (m_dragging && Shift.testFlag(TShiftStateItem::Left))
            if (TTrackBar *bar = Bar())
                bar->ThumbDragged(Lead(bar) + Along(X, Y) - m_grab, false);
        TRectangle::MouseMove(Shift, X, Y);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        if (m_dragging && Button == TMouseButton::Left) {
            m_dragging = false;
            if (TTrackBar *bar = Bar())
                bar->ThumbDragged(Lead(bar) + Along(X, Y) - m_grab, true);
        }
        TRectangle::MouseUp(Button, Shift, X, Y);
    }

private:
    TTrackBar *Bar() const
    {
        for (TFmxObject *p = Parent(); p; p = p->Parent())
            if (auto *bar = qobject_cast<TTrackBar *>(p))
                return bar;
        return nullptr;
    }
    double Along(double X, double Y) const
    {
        const TTrackBar *bar = Bar();
        return bar && bar->Orientation() == TOrientation::Vertical ? Y : X;
    }
    double Lead(const TTrackBar *Bar) const
    {
        // Goes through absolute coordinates, so the style may nest the thumb in other controls.
        const TPointF p = Bar->AbsoluteToLocal(LocalToAbsolute(TPointF(0, 0)));
        return Bar->Orientation() == TOrientation::Vertical ? p.y() : p.x();
    }
    double m_grab = 0;
    bool m_dragging = false;
};

TControl *CreateTrackBarStyle()
{
    auto *root = new TLayout();
    auto *track = new TRectangle();
    track->SetStyleName(QStringLiteral("htrack"));
    // The track lets the mouse through; only the thumb reacts to a press.
    track->SetHitTest(false);
    track->SetXRadius(TrackThickness / 2);
    track->SetYRadius(TrackThickness / 2);
    track->Fill()->SetColor(0xFFFFFFFF);
    track->Stroke()->SetColor(0xFF000000);
    track->SetParent(root);
    auto *thumb = new TTrackThumb();
    thumb->SetStyleName(QStringLiteral("thumb"));
    thumb->SetXRadius(2);
    thumb->SetYRadius(2);
    thumb->Fill()->SetColor(0xFFE4E4E4);
    thumb->Stroke()->SetColor(0xFF808080);
    thumb->SetParent(root);
    return root;
}

TTrackBar::TTrackBar(TComponent *AOwner) : TStyledControl(AOwner)
{
    SetCanFocus(true);
    SetTabStop(true);
}

void TTrackBar::SetMin(double Value)
{
    m_min = Value;
    // The limits must be in order before SetTrackValue runs, as std::clamp requires it. With
    // 0..100, a Min of 150 makes Max 150 and the value 150.
    if (m_max < m_min)
        m_max = m_min;
    SetTrackValue(m_value);
    PlaceParts();
}

void TTrackBar::SetMax(double Value)
{
    m_max = Value;
    if (m_min > m_max)
        m_min = m_max;
    SetTrackValue(m_value);
    // Needed even when the value stays, because SetTrackValue then returns early: 50 lies halfway
    // in 0..100 but a quarter along 0..200.
    PlaceParts();
}

void TTrackBar::SetFrequency(float Value)
{
    m_frequency = std::max(Value, 0.0f);
    SetTrackValue(m_value);
}

void TTrackBar::SetOrientation(TOrientation Value)
{
    if (Value == m_orientation)
        return;
    m_orientation = Value;
    PlaceParts();
}

void TTrackBar::SetTrackValue(double Value)
{
    // NaN would pass through the clamp and differ from every stored value, so it becomes Min.
    double v = std::isnan(Value) ? m_min : Value;
    // Steps count from Min, not from zero: with Min 5 and Frequency 10, 17 becomes 5 + 1 * 10 =
    // 15. Rounding can go past Max, so the clamp comes after it.
    if (m_frequency > 0)
        v = m_min + std::round((v - m_min) / m_frequency) * m_frequency;
    v = std::clamp(v, m_min, m_max);
    // Compared in single precision, as stored; a double such as 0.1 would never equal its float
    // and would report a change each time.
    const float next = float(v);
    if (next == m_value)
        return;
    // Value and parts are up to date before OnChange, so a handler reads the new state, and
    // setting the same value again there ends at the comparison above.
    m_value = next;
    PlaceParts();
    Repaint();
    if (OnChange)
        OnChange(this);
}

double TTrackBar::Length() const
{
    return m_orientation == TOrientation::Vertical ? Height() : Width();
}

double TTrackBar::ThumbLength() const
{
    // On a bar shorter than the thumb, the thumb shrinks to fit, so the travel never becomes
    // negative.
    return std::min(ThumbSize, Length());
}

double TTrackBar::PositionOfValue(double Value) const
{
    // The centre travels from half a thumb inside one end to half a thumb inside the other. With
    // 0..100, a length of 212 and a thumb of 12, 25 lies at 6 + 0.25 * 200 = 56. An empty range
    // puts it at the start.
    const double span = m_max - m_min;
    const double travel = Length() - ThumbLength();
    const double f = span > 0 ? (Value - m_min) / span : 0;
    return ThumbLength() / 2 + std::clamp(f, 0.0, 1.0) * travel;
}

void TTrackBar::ThumbDragged(double Offset, bool Final)
{
    if (!m_tracking && !Final) {
        // The thumb follows the mouse; the value waits for the release.
        const double lead = std::clamp(Offset, 0.0, Length() - ThumbLength());
        if (m_thumb)
            (m_orientation == TOrientation::Vertical ? m_thumb->Position()->SetY(lead) : m_thumb->Position()->SetX(lead));
        return;
    }
    // The inverse of PositionOfValue, for the leading edge: Offset 50 on a travel of 200 in 0..100
    // gives 25.
    const double travel = Length() - ThumbLength();
    const double f = travel > 0 ? std::clamp(Offset / travel, 0.0, 1.0) : 0;
    SetTrackValue(m_min + f * (m_max - m_min));
    // Snaps the thumb back to its step when rounding leaves the value unchanged and SetTrackValue
    // places nothing.
    PlaceParts();
}

void TTrackBar::ApplyStyle()
{
    TStyledControl::ApplyStyle();
    m_track = qobject_cast<TControl *>(FindStyleResource(QStringLiteral("htrack")));
    m_thumb = qobject_cast<TControl *>(FindStyleResource(QStringLiteral("thumb")));
    if (m_thumb)
        m_thumb->SetHitTest(true);
    PlaceParts();
}

void TTrackBar::FreeStyle()
{
    // Cleared before the base class lets go of the style, so a PlaceParts call during that finds
    // no parts.
    m_track = nullptr;
    m_thumb = nullptr;
    TStyledControl::FreeStyle();
}

void TTrackBar::Resize()
{
    TStyledControl::Resize();
    PlaceParts();
}

void TTrackBar::PlaceParts()
{
    const bool vertical = m_orientation == TOrientation::Vertical;
    const double across = vertical ? Width() : Height();
    const double thumb = ThumbLength();
    const double thumbAcross = std::min(across, 2 * ThumbSize);
    const double lead = PositionOfValue(m_value) - thumb / 2;
    const double thick = std::min(TrackThickness, across);
    if (m_track) {
        // The track spans the path of the thumb's centre, hence half a thumb is left free at each
        // end.
        const TRectF r = vertical ? TRectF((across - thick) / 2, thumb / 2, thick, std::max(Height() - thumb, 0.0))
                                  : TRectF(thumb / 2, (across - thick) / 2, std::max(Width() - thumb, 0.0), thick);
        m_track->SetAlign(TAlignLayout::None);
        m_track->SetBoundsRect(r);
    }
    if (m_thumb) {
        const TRectF r = vertical ? TRectF((across - thumbAcross) / 2, lead, thumbAcross, thumb)
                                  : TRectF(lead, (across - thumbAcross) / 2, thumb, thumbAcross);
        m_thumb->SetAlign(TAlignLayout::None);
        m_thumb->SetBoundsRect(r);
    }
}

void TTrackBar::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    const double step = m_frequency > 0 ? m_frequency : 1.0;
    switch (Key) {
    case vkLeft:
    case vkUp:
        SetTrackValue(double(m_value) - step);
        break;
    case vkRight:
    case vkDown:
        SetTrackValue(double(m_value) + step);
        break;
    case vkHome:
        SetTrackValue(m_min);
        break;
    case vkEnd:
        SetTrackValue(m_max);
        break;
    default:
        TStyledControl::KeyDown(Key, KeyChar, Shift);
        return;
    }
    // A zero key tells the caller it was used, even if the value was already at its limit; other
    // keys return above with their code intact.
    Key = 0;
}
