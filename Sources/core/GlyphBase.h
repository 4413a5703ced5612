#pragma once
// TGlyphBase: a small control that draws one picture of an image list (the icons and buttons in
// the headers of containers, in-scene windows, logic blocks and charts). Its owner points it at
// the shared image list and picks the picture by index; it stays visible whether or not the
// picture exists. Created by code, never placed from a palette or streamed. UI thread only.
// ImageIndex is written only while an action drives the glyph or it is not -1.
#include "Action.h"
#include "Control.h"
#include "ImageList.h"
#include "GuardedPtr.h"
#include <functional>
#include <memory>

class TGlyphBase;

// The glyph's link to its image list: a change of the list, the index or the list's pictures
// makes the glyph look again whether the picture exists (not while it is loading) and run its
// images-changed step (not while it is being destroyed).
class TGlyphImageLinkEx : public TGlyphImageLink
{
public:
    explicit TGlyphImageLinkEx(TGlyphBase *Glyph);
    void Change() override;

private:
    TGlyphBase *FGlyph;
};

class TGlyphBase : public TControl
{
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TCustomImageList *Images READ Images WRITE SetImages)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
    // An action drives the glyph: it shows the action's picture from its action list's images.
    Q_PROPERTY(TAction *Action READ Action WRITE SetAction)
public:
    explicit TGlyphBase(TComponent *AOwner = nullptr);
    ~TGlyphBase() override;

    int ImageIndex() const { return FImageLink->ImageIndex(); }
    void SetImageIndex(int Value);
    TCustomImageList *Images() const { return FImageLink->Images(); }
    void SetImages(TCustomImageList *Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool Value);
    // The image list has a picture for the index.
    bool BitmapExists() const { return FBitmapExists; }
    TAction *Action() const { return FAction; }
    // The glyph takes the action's image index and the image list of its action list (none when
    // the action is in no list or the list has none), and follows later changes of the action.
    void SetAction(TAction *Value);

    // Changes of the list or index inside an update are applied once, at its end.
    void BeginUpdate();
    void EndUpdate();
    // The list or the index changed: recompute, fire OnChanged and repaint (deferred while
    // loading, being destroyed or updating).
    void ImagesChanged();
    void Loaded() override;

    std::function<void(TGlyphBase *Sender)> OnChanged;

protected:
    void Paint() override;

private:
    friend class TGlyphImageLinkEx;
    void ActionChanged();

    std::unique_ptr<TGlyphImageLinkEx> FImageLink;
    TGuardedPtr<TAction> FAction;
    bool FIsChanging = false;
    bool FIsChanged = false;
    bool FBitmapExists = false;
    bool FStretch = true;
    bool FDisableInterpolation = false;
    int FUpdating = 0;
};
