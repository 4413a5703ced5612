#pragma once
// The animation objects an engineer places in a scheme: TXFloatAnimation (a number, by default the
// parent's rotation), TXColorAnimation (a colour, by default "Fill.Color"), TXPathAnimation (moves
// an object along a scheme path) and TXBitmapListlAnimation (plays a frame strip). Each is an
// engine animation made a design object: a 20 x 20 icon in the designer, hidden while the project
// runs, and switched by a Boolean Value that value links, tags, logic, event commands and scripts
// write (SetOn, SetOff, SetPauseOn, SetPauseOff as published methods).
//
// - Value True starts a run, False stops it at the end value. SetOn and SetOff write True and
//   False on the float and path objects, and the reverse on the colour and frame-strip objects;
//   bound methods rely on that.
// - A link writes Value through IRSetLinkToValue: any value that reads as a Boolean (a number is
//   True unless 0); other text raises EVariantError to the link's caller and nothing changes.
//   IRGetLinkToValue gives Running.
// - Every end of a run (the end of the pass, a stop, an immediate run, the animated object turning
//   invisible) runs the object's child links, then fires OnEnd.
// - The objects never run while designed. Value read from a project text is only stored; the run
//   start (IRAfterRun) writes it again once the object is in its window, so a run begins there.
// - The path object copies LinkPath's current data into its path when Value turns True, and shows
//   a hidden AnimateObject first; while paused, Value True is only stored.
//
// UI thread only; writes from worker threads come through the dispatcher.
#include "BitmapListAnimation.h"
#include "PathAnimation.h"
#include "PropertyAnimation.h"
#include "ShapeDesign.h"
#include "XImage.h"
#include "XLangEvent.h"
#include "XPath.h"
#include "GuardedPtr.h"

// What the four animation objects share: the switch, the end of a run and the design answers.
class TXAnimationSwitch : public TXGraphicsDesign
{
public:
    bool Value() const { return FValue; }
    TXLangEvent OnEnd() const { return FOnEnd.Get(); }
    void SetOnEnd(const TXLangEvent &Value) { FOnEnd.Set(Value); }

    TXClassTypes IDGetClassType() override { return {TXClassType::ctAnimation}; }
    TPelmarkTypes IDGetDesignType() override;
    // Hides the object and writes Value again (RunStart), so a run starts in the window.
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override;

protected:
    TXAnimationSwitch() = default;
    // Called by the constructor of Animation (the object itself, complete by then): its design
    // data, icon and end handler.
    void InitAnimation(TeAnimation *Animation);
    // Stores Value, then starts (True) or stops (False) the animation, unless it is being read.
    virtual void WriteValue(bool Value);
    // Stores Value; false while the object is being read, when nothing may start yet.
    bool StoreValue(bool Value);
    // The run start's steps around writing Value again.
    virtual void BeforeRunValue() {}
    virtual void AfterRunValue() {}
    // The inspector rows that follow AnimateObjectOptions while designing.
    void ShowAnimateObjectRow(TXFAnimateObjectOptions Value);
    // The end of a run: the child links, then OnEnd; nothing while designing.
    void RunEndLinks();
    TeAnimation *Animation() const { return FAnimation; }

private:
    TeAnimation *FAnimation = nullptr;
    bool FValue = false;
    TXEventField FOnEnd;
};

class TXFloatAnimation : public TeFloatAnimation, public TXAnimationSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnEnd READ OnEnd WRITE SetOnEnd STORED false)
    Q_PROPERTY(bool pause READ Pause WRITE SetPause)
    Q_PROPERTY(bool Running READ Running STORED false)
    Q_PROPERTY(TFmxObject *AnimateObject READ AnimateObject WRITE SetAnimateObject)
    Q_PROPERTY(AnimationTypes::TXFAnimateObjectOptions AnimateObjectOptions READ AnimateObjectOptions WRITE SetAnimateObjectOptions)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(float StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(float StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TXFloatAnimation(TComponent *AOwner = nullptr);

    void SetValue(bool Value) { WriteValue(Value); }
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
    Q_INVOKABLE void SetPauseOn() { SetPause(true); }
    Q_INVOKABLE void SetPauseOff() { SetPause(false); }

    // Refuses while designed.
    void Start() override;
    void SetAnimateObjectOptions(TXFAnimateObjectOptions Value) override;

    // "AnimateObject" and "PropertyName": the property picker for numbers.
    bool IDClickPropertyButton(const QString &Value) override;
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    // The rotation of the parent (about Y for a 3D parent), 0 to 360 in 3 s after 0.6 s.
    void IDDoAfterNew() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;

};

class TXColorAnimation : public TeColorAnimation, public TXAnimationSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnEnd READ OnEnd WRITE SetOnEnd STORED false)
    Q_PROPERTY(bool pause READ Pause WRITE SetPause)
    Q_PROPERTY(bool Running READ Running STORED false)
    Q_PROPERTY(TFmxObject *AnimateObject READ AnimateObject WRITE SetAnimateObject)
    Q_PROPERTY(AnimationTypes::TXFAnimateObjectOptions AnimateObjectOptions READ AnimateObjectOptions WRITE SetAnimateObjectOptions)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(quint32 StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(quint32 StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TXColorAnimation(TComponent *AOwner = nullptr);

    void SetValue(bool Value) { WriteValue(Value); }
    // Stops (SetOn) and starts (SetOff).
    Q_INVOKABLE void SetOn() { SetValue(false); }
    Q_INVOKABLE void SetOff() { SetValue(true); }
    Q_INVOKABLE void SetPauseOn() { SetPause(true); }
    Q_INVOKABLE void SetPauseOff() { SetPause(false); }

    // Refuses while designed.
    void Start() override;
    void SetAnimateObjectOptions(TXFAnimateObjectOptions Value) override;

    // "AnimateObject" and "PropertyName": the property picker for colours.
    bool IDClickPropertyButton(const QString &Value) override;
    // "Fill.Color" from green to red in 3 s after 0.6 s.
    void IDDoAfterNew() override;

};

class TXPathAnimation : public TePathAnimation, public TXAnimationSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnEnd READ OnEnd WRITE SetOnEnd STORED false)
    Q_PROPERTY(bool pause READ Pause WRITE SetPause)
    Q_PROPERTY(bool Running READ Running STORED false)
    Q_PROPERTY(TFmxObject *AnimateObject READ AnimateObject WRITE SetAnimateObject)
    Q_PROPERTY(AnimationTypes::TXFAnimateObjectOptions AnimateObjectOptions READ AnimateObjectOptions WRITE SetAnimateObjectOptions)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TXPath *LinkPath READ LinkPath WRITE SetLinkPath)
    Q_PROPERTY(float offsetX READ OffsetX WRITE SetOffsetX)
    Q_PROPERTY(float offsetY READ OffsetY WRITE SetOffsetY)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(bool Rotate READ Rotate WRITE SetRotate)
public:
    explicit TXPathAnimation(TComponent *AOwner = nullptr);

    TXPath *LinkPath() const { return FLinkPathObj; }
    void SetLinkPath(TXPath *Value) { FLinkPathObj = Value; }

    void SetValue(bool Value) { WriteValue(Value); }
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
    Q_INVOKABLE void SetPauseOn() { SetPause(true); }
    Q_INVOKABLE void SetPauseOff() { SetPause(false); }

    // Refuses while designed.
    void Start() override;
    void SetAnimateObjectOptions(TXFAnimateObjectOptions Value) override;

    // "AnimateObject": the object picker.
    bool IDClickPropertyButton(const QString &Value) override;
    // 3 s after 0.6 s.
    void IDDoAfterNew() override;
    // Drops LinkPath when it is about to be deleted.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;

protected:
    void WriteValue(bool Value) override;
    // AnimateObject moves by the offset.
    void BeforeRunValue() override;

private:
    TGuardedPtr<TXPath> FLinkPathObj;
};

class TXBitmapListlAnimation : public TeBitmapListAnimation, public TXAnimationSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnEnd READ OnEnd WRITE SetOnEnd STORED false)
    Q_PROPERTY(TFmxObject *AnimateObject READ AnimateObject WRITE SetAnimateObject)
    Q_PROPERTY(AnimationTypes::TXFAnimateObjectOptions AnimateObjectOptions READ AnimateObjectOptions WRITE SetAnimateObjectOptions)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TXImage *SourceImage READ SourceImage WRITE SetSourceImage)
    Q_PROPERTY(AnimationTypes::TXFAnimateSourceOptions AnimateSourceOptions READ AnimateSourceOptions WRITE SetAnimateSourceOptions)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(int FrameCount READ FrameCount WRITE SetFrameCount)
    Q_PROPERTY(int FrameRowCount READ FrameRowCount WRITE SetFrameRowCount)
public:
    explicit TXBitmapListlAnimation(TComponent *AOwner = nullptr);

    TXImage *SourceImage() const { return FSourceImage; }
    void SetSourceImage(TXImage *Value) { FSourceImage = Value; }
    TXFAnimateSourceOptions AnimateSourceOptions() const { return FAnimateSourceOptions; }
    // aoExternal clears the own Bitmap, soInternal clears SourceImage; while designing the
    // inspector shows the row of the source in use and hides the other.
    void SetAnimateSourceOptions(TXFAnimateSourceOptions Value);

    void SetValue(bool Value) { WriteValue(Value); }
    // Stops (SetOn) and starts (SetOff).
    Q_INVOKABLE void SetOn() { SetValue(false); }
    Q_INVOKABLE void SetOff() { SetValue(true); }
    Q_INVOKABLE void SetPauseOn() { SetPause(true); }
    Q_INVOKABLE void SetPauseOff() { SetPause(false); }

    // Refuses while designed.
    void Start() override;
    void SetAnimateObjectOptions(TXFAnimateObjectOptions Value) override;

    // "AnimateObject" and "PropertyName": the sub-object picker for bitmaps.
    bool IDClickPropertyButton(const QString &Value) override;
    // "Bitmap" in 3 s after 0.6 s.
    void IDDoAfterNew() override;
    // Drops SourceImage when it is about to be deleted.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;

protected:
    // SourceImage's bitmap becomes the strip.
    void AfterRunValue() override;

private:
    TGuardedPtr<TXImage> FSourceImage;
    TXFAnimateSourceOptions FAnimateSourceOptions = TXFAnimateSourceOptions::soInternal;
};
