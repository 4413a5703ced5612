#pragma once
// TXLayout: an invisible container that groups and aligns other objects of a scheme. It takes
// hits (so it can be picked and dragged), and shows a grey frame only while designed. UI thread
// only.
#include "Layout.h"
#include "ShapeDesign.h"

class TXLayout : public TLayout, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // The control's properties it publishes again, in this order.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
public:
    explicit TXLayout(TComponent *AOwner = nullptr);

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IRAfterRun() override;

protected:
    void Paint() override;

private:
};
