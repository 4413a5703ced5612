#pragma once
// TeAnimator: class functions that start and stop the animations placed in an object and that
// animate one of its properties with a fire-and-forget animation. Every animation they make is a
// hidden child of Target (so it resolves its property on Target and never takes Target's clicks)
// and starts from the property's current value. The plain forms hand it to the destroyer, which
// frees it once it finishes; the wait forms run a local event loop until it has finished and free
// it then (UI thread only). Durations and delays are seconds. Target is assumed to live while its
// animations run: they are its children and go with it.
#include "AnimationTypes.h"
#include "UiTypes.h"
#include <QString>

class TFmxObject;

class TeAnimator
{
public:
    TeAnimator() = delete;

    // Starts (stops) each animation among Target's children whose name is AName (any case).
    static void StartAnimation(TFmxObject *Target, const QString &AName);
    static void StopAnimation(TFmxObject *Target, const QString &AName);
    // Stops each property animation among Target's children that animates APropertyName (any case).
    static void StopPropertyAnimation(TFmxObject *Target, const QString &APropertyName);

    static void AnimateFloat(TFmxObject *Target, const QString &APropertyName, float NewValue, double Duration = 0.2,
                             TAnimationType AType = TAnimationType::In,
                             TInterpolationType AInterpolation = TInterpolationType::Linear);
    // As AnimateFloat after Delay, and without stopping other animations of the property first.
    static void AnimateFloatDelay(TFmxObject *Target, const QString &APropertyName, float NewValue,
                                  double Duration = 0.2, double Delay = 0.0, TAnimationType AType = TAnimationType::In,
                                  TInterpolationType AInterpolation = TInterpolationType::Linear);
    static void AnimateFloatWait(TFmxObject *Target, const QString &APropertyName, float NewValue,
                                 double Duration = 0.2, TAnimationType AType = TAnimationType::In,
                                 TInterpolationType AInterpolation = TInterpolationType::Linear);
    static void AnimateInt(TFmxObject *Target, const QString &APropertyName, int NewValue, double Duration = 0.2,
                           TAnimationType AType = TAnimationType::In,
                           TInterpolationType AInterpolation = TInterpolationType::Linear);
    static void AnimateIntWait(TFmxObject *Target, const QString &APropertyName, int NewValue, double Duration = 0.2,
                               TAnimationType AType = TAnimationType::In,
                               TInterpolationType AInterpolation = TInterpolationType::Linear);
    static void AnimateColor(TFmxObject *Target, const QString &APropertyName, TAlphaColor NewValue,
                             double Duration = 0.2, TAnimationType AType = TAnimationType::In,
                             TInterpolationType AInterpolation = TInterpolationType::Linear);
};
