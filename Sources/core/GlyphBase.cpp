/*
 * Draws one picture of an image list, centred in the control, and caches whether that picture
 * exists. A change of list, index or pictures arrives through the image link, whose Change calls
 * ImagesChanged; that refreshes the cache, fires OnChanged and repaints, or only marks the change
 * as pending. Loaded and the outermost EndUpdate replay a pending change. An attached action feeds
 * the same path by setting the list and the index.
 */
#include "GlyphBase.h"
#include "Bitmap.h"
#include "Canvas.h"
#include <QGraphicsScene>
#include <QGraphicsView>
#include <cmath>

TGlyphImageLinkEx::TGlyphImageLinkEx(TGlyphBase *Glyph) : TGlyphImageLink(Glyph), FGlyph(Glyph) {}

void TGlyphImageLinkEx::Change()
{
    TGlyphImageLink::Change();
    if (!FGlyph || FGlyph->IsDestroying())
        return;
    // While loading, the cached flag stays as it is and ImagesChanged only records the change;
    // Loaded then works out both.
    if (!FGlyph->IsLoading())
        FGlyph->FBitmapExists = BitmapExists();
    FGlyph->ImagesChanged();
}

TGlyphBase::TGlyphBase(TComponent *AOwner) : TControl(AOwner), FImageLink(std::make_unique<TGlyphImageLinkEx>(this))
{
    SetHitTest(false);
    SetTabStop(false);
    SetSize(16, 16);
    FBitmapExists = FImageLink->BitmapExists();
}

TGlyphBase::~TGlyphBase()
{
    // Set first, because the image link is destroyed after this body: a Change arriving from then
    // on sees the state and returns early.
    SetState(TComponentStateFlag::csDestroying);
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
}

void TGlyphBase::SetAction(TAction *Value)
{
    if (Value == FAction)
        return;
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = Value;
    // Clearing the action keeps the last list and index, so the glyph goes on showing the same
    // picture.
    if (!Value)
        return;
    connect(Value, &TAction::ActionChanged, this, [this] { ActionChanged(); });
    // The signal reports later changes only, so the current picture is taken over here.
    ActionChanged();
}

void TGlyphBase::ActionChanged()
{
    if (!FAction)
        return;
    TActionList *list = FAction->ActionList();
    SetImages(list ? list->Images() : nullptr);
    SetImageIndex(FAction->ImageIndex());
}

void TGlyphBase::SetImageIndex(int Value)
{
    if (Value != FImageLink->ImageIndex())
        FImageLink->SetImageIndex(Value);
}

void TGlyphBase::SetImages(TCustomImageList *Value)
{
    FImageLink->SetImages(Value);
}

void TGlyphBase::SetStretch(bool Value)
{
    if (FStretch == Value)
        return;
    FStretch = Value;
    Repaint();
}

void TGlyphBase::SetDisableInterpolation(bool Value)
{
    if (FDisableInterpolation == Value)
        return;
    FDisableInterpolation = Value;
    Repaint();
}

void TGlyphBase::BeginUpdate()
{
    ++FUpdating;
    TControl::BeginUpdate();
}

void TGlyphBase::EndUpdate()
{
    TControl::EndUpdate();
    // Updates nest: after two BeginUpdate calls only the second EndUpdate brings the counter to 0
    // and replays the change. A surplus EndUpdate cannot push it below 0.
    if (FUpdating > 0 && --FUpdating == 0 && FIsChanged)
        ImagesChanged();
}

void TGlyphBase::ImagesChanged()
{
    // An OnChanged handler that sets another index comes back here and is stopped, which prevents
    // endless recursion. The new picture still appears, since Repaint runs after the handler.
    if (FIsChanging)
        return;
    if (IsLoading() || IsDestroying() || FUpdating > 0) {
        FIsChanged = true;
        return;
    }
    FIsChanging = true;
    struct TReset
    {
        TGlyphBase *g;
        // Runs on every way out, also when OnChanged throws; a flag left set would block all later
        // changes.
        ~TReset() { g->FIsChanged = g->FIsChanging = false; }
    } reset{this};
    FBitmapExists = FImageLink->BitmapExists();
    if (OnChanged)
        OnChanged(this);
    Repaint();
}

void TGlyphBase::Loaded()
{
    TControl::Loaded();
    FBitmapExists = FImageLink->BitmapExists();
    if (FIsChanged)
        ImagesChanged();
}

void TGlyphBase::Paint()
{
    if (IsLoading() || IsDestroying())
        return;
    TCanvas *canvas = Canvas();
    TCustomImageList *images = Images();
    // The picture goes into the local rectangle with its edges on whole units.
    const TRectF local = LocalRect();
    const TRectF rect(std::round(local.left()), std::round(local.top()), std::round(local.width()),
                      std::round(local.height()));
    const int index = ImageIndex();
    bool drawn = false;
    if (images && !images->IsLoading() && !images->IsDestroying() && index != -1 && rect.width() >= 1
        && rect.height() >= 1) {
        // The scale of the view that shows the scene, so pictures stay sharp when zoomed.
        double scale = 1;
        if (QGraphicsScene *scene = Scene(); scene && !scene->views().isEmpty())
            scale = scene->views().first()->transform().m11();
        // Size in device pixels: a 16 x 16 glyph in a view zoomed to 2 asks for 32 x 32. Without
        // Stretch the list's best size replaces it.
        TSizeF size(std::round(rect.width() * scale), std::round(rect.height() * scale));
        if (!FStretch)
            size = images->BestSize(index, size);
        const QImage picture = images->Bitmap(size, index);
        if (!picture.isNull()) {
            TBitmap bitmap;
            bitmap.SetImage(picture);
            // Back to scene units: at zoom 2 a 24 pixel picture covers 12 units, which leaves 2
            // units free on each side of a 16 unit glyph.
            const TSizeF shown(picture.width() / scale, picture.height() / scale);
            const TRectF target(rect.center().x() - shown.width() / 2, rect.center().y() - shown.height() / 2,
                                shown.width(), shown.height());
            canvas->DrawBitmap(bitmap, TRectF(0, 0, picture.width(), picture.height()), target, AbsoluteOpacity(),
                               FDisableInterpolation);
            drawn = true;
        }
    }
    // While designing, an empty glyph shows a small mark so that it can be found.
    const int side = std::min(13, int(std::min(rect.width(), rect.height()) / 2)) + 1;
    // The mark needs a shorter edge of at least 4 units: 4 gives side 3, while 3 gives 2 and draws
    // nothing.
    if (!drawn && IsDesigning() && !Locked() && side >= 3) {
        canvas->Fill()->SetKind(TBrushKind::Solid);
        canvas->Fill()->SetColor(0xFF006400);
        canvas->Font()->SetFamily(QStringLiteral("Small Font"));
        canvas->Font()->SetSize(8);
        canvas->FillText(rect.adjusted(0, 2, 0, -2), QStringLiteral("v"), false, 1, {}, TTextAlign::Leading,
                         TTextAlign::Leading);
    }
}
