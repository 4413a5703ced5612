/*
 * Supplies parts that container controls share: header strips, header buttons with pictures from
 * the global image list, a hover shadow, and moves between a home parent and the scheme.
 * MoveOutToScheme returns the home parent, which MoveHome needs to bring the control back. The two
 * position objects remember the place in one parent while the control is in the other.
 */
#include "ContainerParts.h"
#include "Effects.h"
#include "GlobalDataModule.h"
#include "ImageList.h"
#include "GlyphBase.h"
#include "Layout.h"
#include "ObjectLookup.h"
#include "Position.h"

TLayout *MakeHeaderLayout(TControl *Parent, double LeftMargin)
{
    auto *layout = new TLayout(Parent);
    layout->SetStored(false);
    layout->SetParent(Parent);
    layout->SetAlign(TAlignLayout::Top);
    layout->SetHeight(22);
    layout->Margins()->SetLeft(LeftMargin);
    // Lets the mouse pass through the strip to what lies behind it.
    layout->SetHitTest(false);
    return layout;
}

THeaderButton *MakeHeaderButton(TFmxObject *Owner, TFmxObject *Parent, const QString &ImageName, const QString &Hint)
{
    auto *button = new THeaderButton(Owner);
    button->SetStored(false);
    button->SetParent(Parent);
    button->SetWidth(18);
    button->SetStretch(false);
    button->SetHitTest(true);
    button->SetHint(Hint);
    button->SetShowHint(true);
    SetSharedButtonImage(button, ImageName);
    AddHoverShadow(button);
    return button;
}

void AddHoverShadow(TControl *Control)
{
    auto *shadow = new TShadowEffect(Control);
    shadow->SetStored(false);
    shadow->SetParent(Control);
    // Off at first; the trigger switches it with the mouse.
    shadow->SetEnabled(false);
    shadow->SetTrigger(QStringLiteral("IsMouseOver=True"));
}

void MoveHome(TControl *Self, TFmxObject *HomeParent, TPosition *HomePosition, TPosition *SchemePosition)
{
    // Saved before the home position overwrites it.
    SchemePosition->Assign(Self->Position());
    Self->SetParent(HomeParent);
    Self->Position()->Assign(HomePosition);
}

TFmxObject *MoveOutToScheme(TControl *Self, TPosition *HomePosition, TPosition *SchemePosition)
{
    // Both parents are looked up before SetParent, since the search starts from where the control
    // is now.
    TFmxObject *scheme = GetSchemeControl(Self);
    TFmxObject *home = FindDesignParent(Self);
    HomePosition->Assign(Self->Position());
    Self->SetParent(scheme);
    Self->Position()->Assign(SchemePosition);
    return home;
}

TCustomImageList *SharedImageList()
{
    TGlobalDataModule *module = GlobalDataModule();
    return module ? module->xImageList() : nullptr;
}

int SharedImageIndex(const QString &Name)
{
    TGlobalDataModule *module = GlobalDataModule();
    // Without the module the index is -1, which selects no image.
    return module ? module->GetImageIdex(Name) : -1;
}

void SetSharedButtonImage(THeaderButton *Button, const QString &ImageName)
{
    Button->SetImages(SharedImageList());
    Button->SetImageIndex(SharedImageIndex(ImageName));
}
