#pragma once
// TTrackBar: a slider. A thumb moves along a track between Min and Max; the operator drags the
// thumb or uses the keys (arrows step by Frequency, or by 1 without one; Home and End go to the
// ends). A press on the track beside the thumb does nothing. The look comes from the style
// ("trackbarstyle"): a rounded rectangle "htrack" and a "thumb" part that takes the mouse.
//
// Horizontal bars grow to the right, vertical ones downwards. Value is single precision, always
// within Min..Max and, with a Frequency, on its steps from Min.
#include "StyledControl.h"

class TTrackBar : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(double Min READ Min WRITE SetMin)
    Q_PROPERTY(double Max READ Max WRITE SetMax)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(UiTypes::TOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool Tracking READ Tracking WRITE SetTracking)
public:
    explicit TTrackBar(TComponent *AOwner = nullptr);

    double Min() const { return m_min; }
    // A Min above Max moves Max up to it; Value follows into the range.
    void SetMin(double Value);
    double Max() const { return m_max; }
    void SetMax(double Value);
    float Frequency() const { return m_frequency; }
    void SetFrequency(float Value);
    TOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TOrientation Value);
    // Without tracking a drag moves the thumb and sets Value only when the thumb is released.
    bool Tracking() const { return m_tracking; }
    void SetTracking(bool Value) { m_tracking = Value; }

    // The platform value (the published Value belongs to derived classes).
    float TrackValue() const { return m_value; }
    void SetTrackValue(double Value);

    // The style's parts; nullptr before the style is applied.
    TControl *Thumb() const { return m_thumb; }
    TControl *Track() const { return m_track; }
    // Where the thumb's centre lies for a value, along the bar, in local units.
    double PositionOfValue(double Value) const;

    // Value changed (by the operator or by code).
    std::function<void(TFmxObject *Sender)> OnChange;

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void Resize() override;
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;

private:
    friend class TTrackThumb;
    void PlaceParts();
    double ThumbLength() const;
    double Length() const;
    // The thumb was dragged so that its leading edge lies at Offset along the bar.
    void ThumbDragged(double Offset, bool Final);

    double m_min = 0;
    double m_max = 100;
    float m_value = 0;
    float m_frequency = 0;
    TOrientation m_orientation = TOrientation::Horizontal;
    bool m_tracking = true;
    TControl *m_thumb = nullptr;
    TControl *m_track = nullptr;
};

// The parts of "trackbarstyle", for the default style book.
TControl *CreateTrackBarStyle();
