/*
 * Builds a popup list of classes and passes the chosen one to the scene as the class to create
 * next. BuildPopUpsForm creates the form and runs the caller's function, which must add the
 * entries before it calls FormShow, because the size is worked out there from the entry count and
 * the longest text. Class entries carry their class name in Detail, and SelectClick hands that on
 * before hiding the form.
 */
#include "PopUpMenuForm.h"
#include "Canvas.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "CoreRegistries.h"
#include "DrawingHelpers.h"
#include "Form.h"
#include "Image.h"
#include "ListBox.h"
#include "ObjectLookup.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "Text.h"
#include <QPointer>
#include <cmath>

namespace {

constexpr double EntryHeight = 19;
constexpr double MaxMenuHeight = 300;

} // namespace

QString PopUpEntryText(const QString &ClassName)
{
    TStringList *captions = ClassCaptionMap();
    // A null map, an unlisted class and an empty caption all take the same fallback. The caption
    // "Alarm" gives "Alarm.", while "TXTest" without a caption gives "Test".
    const int i = captions ? captions->IndexOfName(ClassName) : -1;
    const QString caption = i >= 0 ? captions->ValueFromIndex(i) : QString();
    if (caption.isEmpty())
        return ClassName.mid(2);
    return caption + QLatin1Char('.');
}

TPopUpMenuForm::TPopUpMenuForm(TComponent *AOwner) : TBaseForm(AOwner), FListBox(new TListBox(this))
{
    SetPopupMode(true);
    // The constructor makes the list box anew for each form, so it is kept out of the stored
    // object text.
    FListBox->SetStored(false);
    FListBox->SetParent(this);
    FListBox->SetAlign(TAlignLayout::Client);
    FListBox->SetImages(SharedImageList());
    // The list box fills the client area, so mouse movement is taken from it to reset the timeout
    // while the user is still pointing at entries.
    FListBox->OnMouseMove = [this](TControl *, TShiftState, double, double) { ResetTimeoutTimer(); };
}

TPopUpMenuForm *TPopUpMenuForm::BuildPopUpsForm(TFmxObject *Sender, float PosX, float PosY, const TAddProc &UserProc)
{
    if (!Sender || !UserProc)
        return nullptr;
    // The window found here becomes the menu's owner, and FormShow later reads Owner() to get the
    // client height.
    TFmxObject *form = qobject_cast<TCommonCustomForm *>(Sender);
    if (!form)
        form = GetMainForm(Sender);
    auto *menu = new TPopUpMenuForm(form);
    menu->SetOpacity(0.9);
    menu->SetTimeOut(2000);
    menu->CloseButton()->SetVisible(true);
    menu->CloseButton()->SetShowHint(false);
    menu->Position()->SetPoint({PosX, PosY});
    menu->SetSenderObject(Sender);
    // The function runs before this call returns, with sender and position already set:
    // AddPopUpsFromChilds reads the sender and FormShow adjusts the position.
    UserProc(menu);
    return menu;
}

void TPopUpMenuForm::CountWidth(const QString &Text)
{
    // The widest text is tracked in characters, not pixels; FormShow turns the count into a width.
    FWidthCounter = std::max(FWidthCounter, double(Text.size()));
}

void TPopUpMenuForm::AddPopUpsFromChilds()
{
    if (!FSenderObject)
        return;
    TStringList children;
    // The look-up uses the sender's run-time class, so a subclass is looked up under its own name.
    GetAllowedChildClasses(QLatin1String(FSenderObject->metaObject()->className()), &children);
    for (int i = 0; i < children.Count(); ++i)
        AddPopUp(children[i]);
}

void TPopUpMenuForm::AddPopUp(const QString &ClassName)
{
    const QString text = PopUpEntryText(ClassName);
    CountWidth(text);
    FListBox->BeginUpdate();
    TListBoxItem *item = FListBox->AddItem(text);
    item->SetImageIndex(SharedImageIndex(ClassName));
    // The visible text may be a caption, from which the class could not be recovered, so the class
    // name travels in Detail.
    item->SetDetail(ClassName);
    item->OnClick = [this](TControl *Sender) { SelectClick(Sender); };
    FListBox->EndUpdate();
}

TListBoxItem *TPopUpMenuForm::AddCustomPopUp(const QString &MenuText, const QString &ImageName)
{
    CountWidth(MenuText);
    FListBox->BeginUpdate();
    TListBoxItem *item = FListBox->AddItem(MenuText);
    item->SetImageIndex(SharedImageIndex(ImageName));
    FListBox->EndUpdate();
    return item;
}

void TPopUpMenuForm::SetEntryFontColor(TListBoxItem *Item, TAlphaColor Color)
{
    // A null Item, or a style without a TText named "text", leaves the colour unchanged.
    if (auto *text = Item ? qobject_cast<TText *>(Item->FindStyleResource(QStringLiteral("text"))) : nullptr)
        text->TextSettings()->SetFontColor(Color);
}

void TPopUpMenuForm::SelectClick(TFmxObject *Sender)
{
    if (auto *item = qobject_cast<TListBoxItem *>(Sender)) {
        if (auto *scene = qobject_cast<IXSceneCreation *>(GetSceneControl(this)))
            scene->SetNewComponentClassName(item->Detail());
    }
    // The menu is hidden even when the sender is not a list item and nothing was chosen.
    FormHide();
}

void TPopUpMenuForm::FormShow()
{
    if (FSenderObject)
        SetText(FSenderObject->Name() + QStringLiteral(" : ") + QLatin1String(FSenderObject->metaObject()->className()));
    // The title counts towards the width too, so it must be set before the size is computed.
    CountWidth(Text());
    // Five entries give 5 * 19 + 30 = 125; fifteen would give 315 and are held at 300.
    const double height = std::min(MaxMenuHeight, std::round(FListBox->Count() * EntryHeight) + 30);
    // The letter "A" stands for the average character: 10 characters at a measured width of 8 give
    // 80 + 20 = 100.
    const double width = std::round(FWidthCounter * MeasureTextWidth(QStringLiteral("A"), Font())) + 20;
    TRectangle::SetSize(width, height);
    // At Y 500 with height 125 in a client height of 600, the bottom would be 625, so Y becomes
    // 375.
    if (auto *form = qobject_cast<TCommonCustomForm *>(Owner())) {
        // Near the bottom of the window the menu opens upwards.
        if (Position()->Y() + height > form->ClientHeight())
            Position()->SetY(Position()->Y() - std::round(height));
    }
    // Any class chosen earlier is withdrawn on opening, so closing the menu without a choice
    // leaves nothing to create.
    if (auto *scene = qobject_cast<IXSceneCreation *>(GetSceneControl(this)))
        scene->SetNewComponentClassName(QString());
    TBaseForm::FormShow();
}

void ShowChildClassesPopUp(TFmxObject *Sender, float PosX, float PosY)
{
    // The mode is tested first, so outside the designer no window is looked up and a sender
    // without one raises nothing.
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(Sender, PosX, PosY, [](TPopUpMenuForm *Menu) {
        Menu->AddPopUpsFromChilds();
        Menu->FormShow();
    });
}

void ShowClassesPopUp(TFmxObject *Sender, float PosX, float PosY, const QStringList &ClassNames)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(Sender, PosX, PosY, [ClassNames](TPopUpMenuForm *Menu) {
        for (const QString &name : ClassNames)
            Menu->AddPopUp(name);
        Menu->FormShow();
    });
}
