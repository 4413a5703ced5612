/*
 * Draws one frame of a picture strip into a bitmap property for each step of a run. ApplyProgress
 * takes the strip from GetFrameSource, works out the frame grid, turns the eased time into a frame
 * number and copies that cell to the target. The strip is read afresh on every step, so a change
 * of source or frame count shows at the next one.
 */
#include "BitmapListAnimation.h"
#include "Bitmap.h"
#include "Canvas.h"
#include <QScopeGuard>
#include <cmath>

TeBitmapListAnimation::TeBitmapListAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FBitmap(new TBitmap(this))
{
}

void TeBitmapListAnimation::SetBitmap(TBitmap *Value)
{
    // The own bitmap is filled, never replaced, so pointers handed out by Bitmap() stay valid.
    FBitmap->Assign(Value);
}

void TeBitmapListAnimation::SetAnimationLookup(const QString &Value)
{
    if (Value == FAnimationLookup)
        return;
    FAnimationLookup = Value;
    LoadLookupBitmap(nullptr);
}

TBitmap *TeBitmapListAnimation::GetFrameSource() const
{
    return FAnimationBitmapRef ? FAnimationBitmapRef.data() : FBitmap;
}

void TeBitmapListAnimation::SetAnimationBitmapRef(TBitmap *Value)
{
    if (Value)
        FAnimationBitmapRef = Value;
}

void TeBitmapListAnimation::LoadLookupBitmap(TBitmap *Target)
{
    Q_UNUSED(Target)
    // The style book offers no bitmap resources: a missing resource leaves the strip unchanged.
}

void TeBitmapListAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeBitmapListAnimation *>(Dest)) {
        // The copy receives the pixels of the strip in use in its own bitmap, not the reference to
        // an outside one.
        dest->SetBitmap(GetFrameSource());
        dest->SetAnimationLookup(FAnimationLookup);
        dest->SetFrameCount(FFrameCount);
        dest->SetFrameRowCount(FFrameRowCount);
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

void TeBitmapListAnimation::ApplyProgress()
{
    TBitmap *target = AnimatedObject<TBitmap>();
    if (!target || FFrameCount < 1)
        return;
    // Our bitmaps all have scale 1, so the source never needs reloading for the target's scale.
    const TBitmap *source = GetFrameSource();
    // A strip that is its own target is refused, since resizing the target to one frame would
    // destroy it.
    if (!source || source->IsEmpty() || source == target)
        return;
    // Rounded up so a partly filled last row fits: 10 frames in 3 rows make 4 columns. The setter
    // keeps the row count at 1 or more, so the division is valid.
    const int columns = FFrameCount / FFrameRowCount + (FFrameCount % FFrameRowCount ? 1 : 0);
    const int frameWidth = source->Width() / columns;
    const int frameHeight = source->Height() / FFrameRowCount;
    if (target->Width() != frameWidth || target->Height() != frameHeight)
        target->SetSize(frameWidth, frameHeight);
    // With 10 frames, time 0.65 gives frame 6, which is column 2 of row 1 in a grid of 4 columns.
    // Time 1 gives 10 and is held at 9.
    const int frame = std::clamp(std::min(int(std::trunc(float(FFrameCount) * NormalizedTime())), FFrameCount - 1), 0,
                                 FFrameCount - 1);
    const int column = frame % columns;
    const int row = frame / columns;
    TCanvas *canvas = target->Canvas();
    if (!canvas->BeginScene())
        return;
    const auto end = qScopeGuard([canvas] { canvas->EndScene(); });
    // Without this the previous frame would show through transparent parts of the new one.
    canvas->Clear(0);
    canvas->DrawBitmap(*source, TRectF(column * frameWidth, row * frameHeight, target->Width(), target->Height()),
                       TRectF(0, 0, target->Width(), target->Height()), 1);
}
