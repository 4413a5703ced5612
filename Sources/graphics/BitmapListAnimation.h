#pragma once
// TeBitmapListAnimation plays a strip of frames: the source bitmap holds FrameCount frames of one
// size laid out left to right, then top to bottom, in FrameRowCount rows; each frame of the run
// cuts the frame for NormalizedTime out of it and draws it into the bitmap property named by
// PropertyName (an image's "Bitmap"), which takes the size of one frame.
//
// The source is the animation's own Bitmap, or an outside bitmap once SetAnimationBitmapRef has
// named one (for the rest of the animation's life). An empty source, a target that is no bitmap
// and a FrameCount below 1 draw nothing; the run goes on and fires its events. Eased times beyond
// 0 to 1 show the first or the last frame.
//
// AnimationLookup names a style resource as the strip; the style book holds no pictures, so it is
// stored and copied and leaves the strip as it is.
//
// UI thread only, as the engine.
#include "PropertyAnimation.h"
#include "GuardedPtr.h"

class TeBitmapListAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(int FrameCount READ FrameCount WRITE SetFrameCount)
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(int FrameRowCount READ FrameRowCount WRITE SetFrameRowCount)
    Q_PROPERTY(QString AnimationLookup READ AnimationLookup WRITE SetAnimationLookup)
public:
    explicit TeBitmapListAnimation(TComponent *AOwner = nullptr);

    int FrameCount() const { return FFrameCount; }
    void SetFrameCount(int Value) { FFrameCount = Value; }
    TBitmap *Bitmap() const { return FBitmap; }
    // Copies Value's pixels.
    void SetBitmap(TBitmap *Value);
    int FrameRowCount() const { return FFrameRowCount; }
    // Below 1 stores 1.
    void SetFrameRowCount(int Value) { FFrameRowCount = std::max(Value, 1); }
    QString AnimationLookup() const { return FAnimationLookup; }
    void SetAnimationLookup(const QString &Value);

    // The outside bitmap when one is set, otherwise the own one.
    TBitmap *GetFrameSource() const;
    // Makes Value the source; nullptr is ignored.
    void SetAnimationBitmapRef(TBitmap *Value);
    // Fills the own bitmap from the style resource AnimationLookup names, at Target's scale.
    void LoadLookupBitmap(TBitmap *Target);

    void AssignTo(TPersistent *Dest) const override;

protected:
    void ApplyProgress() override;

private:
    int FFrameCount = 1;
    TBitmap *FBitmap;
    TGuardedPtr<TBitmap> FAnimationBitmapRef;
    int FFrameRowCount = 1;
    QString FAnimationLookup;
};
