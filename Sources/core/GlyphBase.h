#pragma once
// TGlyphBase: a small control that draws one picture of an image list (the icons and buttons in
// the headers of containers, in-scene windows, logic blocks and charts). Its owner points it at
// the shared image list and picks the picture by index; it stays visible whether or not the
// picture exists. Created by code, never placed from a palette or streamed. UI thread only.
#include "Control.h"
#include "ImageList.h"
#include <functional>
#include <memory>

class TGlyphBase : public TControl
{
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TCustomImageList *Images READ Images WRITE SetImages)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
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
    std::unique_ptr<TGlyphImageLink> FImageLink;
    bool FIsChanging = false;
    bool FIsChanged = false;
    bool FBitmapExists = false;
    bool FStretch = true;
    bool FDisableInterpolation = false;
    int FUpdating = 0;
};
