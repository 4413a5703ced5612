#pragma once
// TPopUpMenuForm: the design-time context menu of a design object. It lists classes the object
// may hold (from the allowed-children map, or a fixed list) and, when one is chosen, tells the
// scene to create an object of that class at its next click. Designer only; UI thread only.
//
// The popup operation of a design object is always:
//     TPopUpMenuForm::BuildPopUpsForm(this, PosX, PosY, [](TPopUpMenuForm *Menu) {
//         Menu->AddPopUpsFromChilds();
//         Menu->FormShow();
//     });
#include "BaseForm.h"
#include <QStringList>
#include <QtPlugin>

class TListBox;
class TListBoxItem;

// What the popup asks of the scene it belongs to: create an object of ClassName at the next
// click (an empty name withdraws a pending one).
class IXSceneCreation
{
public:
    virtual ~IXSceneCreation() = default;
    virtual void SetNewComponentClassName(const QString &ClassName) = 0;
};
#define IXSceneCreation_iid "Torvik8.IXSceneCreation"
Q_DECLARE_INTERFACE(IXSceneCreation, IXSceneCreation_iid)

class TPopUpMenuForm : public TBaseForm
{
    Q_OBJECT
    Q_PROPERTY(TFmxObject *SenderObject READ SenderObject WRITE SetSenderObject)
public:
    using TAddProc = std::function<void(TPopUpMenuForm *Menu)>;

    explicit TPopUpMenuForm(TComponent *AOwner = nullptr);

    TFmxObject *SenderObject() const { return FSenderObject; }
    void SetSenderObject(TFmxObject *Value) { FSenderObject = Value; }
    TListBox *ListBox() const { return FListBox; }
    // The most characters among the entry texts and the title.
    double WidthCounter() const { return FWidthCounter; }

    // Builds the menu of Sender at (PosX, PosY) in its window and hands it to UserProc, which adds
    // the entries and shows it. Nothing unless both are given; raises "GlobalFunction.GetMainForm()
    // Not Found." when Sender is in no window. Returns the menu.
    static TPopUpMenuForm *BuildPopUpsForm(TFmxObject *Sender, float PosX, float PosY, const TAddProc &UserProc);

    // One entry for every class the allowed-children map lets SenderObject's class hold.
    void AddPopUpsFromChilds();
    void AddPopUp(const QString &ClassName);
    // An entry with its own text and image; the caller gives it its click (and a colour with
    // SetEntryFontColor).
    TListBoxItem *AddCustomPopUp(const QString &MenuText, const QString &ImageName);
    static void SetEntryFontColor(TListBoxItem *Item, TAlphaColor Color);
    void FormShow() override;

private:
    void SelectClick(TFmxObject *Sender);
    void CountWidth(const QString &Text);

    TFmxObject *FSenderObject = nullptr;
    TListBox *FListBox;
    double FWidthCounter = 0;
};

// The text of a class entry: the class's caption followed by ".", or the class name without its
// first two characters when it has no caption.
QString PopUpEntryText(const QString &ClassName);

// The designer's context menu of Sender with an entry for each class the allowed-children map
// lets it hold; the runner has no design menus.
void ShowChildClassesPopUp(TFmxObject *Sender, float PosX, float PosY);
// The same with an entry for each of ClassNames, in that order.
void ShowClassesPopUp(TFmxObject *Sender, float PosX, float PosY, const QStringList &ClassNames);
