/*
 * Builds the groups, buttons and step boxes in the constructor and then turns clicks into calls on
 * the current scene. Apart from the two callbacks supplied by the window, clicks pass through
 * OnScene or WithRotationStep, which drop them while there is no scene with an active scheme. The
 * rotation step is read at the click, whereas the move step is handed to the scene when its box
 * changes. Buttons are looked up by object name in FButtons, so the name strings tie their
 * creation to the code that enables them. Nothing here listens to the selection or the clipboard:
 * the owner has to call DesignerSelectComponent and TestClipboardEmpty when these change.
 */
#include "SceneToolBar.h"
#include "DesignIcon.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "NumberFormat.h"
#include "ShowMessage.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Group must already have a layout, as the frames from AddGroup do. The box is a child of Group
// and is deleted with it.
QComboBox *AddCombo(QFrame *Group, const char *Name, const char *Hint, bool Editable, const QStringList &Items)
{
    auto *box = new QComboBox(Group);
    box->setObjectName(QString::fromLatin1(Name));
    box->setToolTip(QString::fromLatin1(Hint));
    box->setEditable(Editable);
    box->addItems(Items);
    box->setFixedHeight(22);
    Group->layout()->addWidget(box);
    return box;
}

} // namespace

// The object is a child of Bar and is deleted with it. The order of the place calls below is the
// order of the groups on screen, and within a group the order of the AddButton and AddCombo calls.
TSceneToolBar::TSceneToolBar(QFrame *Bar, QFrame *Coordinates) : QObject(Bar), FBar(Bar)
{
    auto *layout = qobject_cast<QBoxLayout *>(Bar->layout());
    if (!layout)
        layout = new QHBoxLayout(Bar);
    // The bar clips its groups in a narrow window instead of widening the window.
    Bar->setSizePolicy(QSizePolicy::Ignored, Bar->sizePolicy().verticalPolicy());
    // Run, zoom and grid before the coordinates, the rest after them.
    int insertAt = Coordinates ? std::max(0, layout->indexOf(Coordinates)) : 0;
    // insertAt starts at the index of the coordinates, or at 0 when there are none or they are not
    // in this layout, and grows with each leading group. With the coordinates at index 2, run,
    // zoom and grid go to 2, 3 and 4, and the coordinates end up at 5.
    auto place = [&](QFrame *Group, bool First) {
        if (First)
            layout->insertWidget(insertAt++, Group);
        else {
            // After the coordinates, before a closing stretch.
            int at = layout->count();
            // Checked anew for each group, so a closing stretch stays last: with 8 items and the
            // stretch at 7, the group goes to 7 and the stretch moves to 8.
            if (at > 0 && layout->itemAt(at - 1)->spacerItem())
                --at;
            layout->insertWidget(at, Group);
        }
    };
    QFrame *run = AddGroup("mnuRunCircle");
    place(run, true);
    // The callback is looked up at the click, so the window may assign it after construction. The
    // test is needed because calling an empty std::function throws.
    AddButton(run, "barPrjRun", "Rarrow", "Run Test", [this] {
        if (OnRunTest)
            OnRunTest();
    });

    QFrame *zoom = AddGroup("mnuZoomRectangle");
    place(zoom, true);
    // The scheme is used unchecked in these lambdas because OnScene runs them only when there is
    // an active one.
    AddButton(zoom, "barPrjZoomIn", "ZoomIn", "Zoom In", [this] { OnScene([](TXScene *S) { S->ActiveScheme()->ZoomIn10(); }); });
    AddButton(zoom, "barPrjZoomOut", "ZoomOut", "Zoom Out", [this] { OnScene([](TXScene *S) { S->ActiveScheme()->ZoomOut10(); }); });
    AddButton(zoom, "barPrjZoom", "Zoom11", "Zoom 1:1", [this] { OnScene([](TXScene *S) { S->ActiveScheme()->Zoom100(); }); });

    QFrame *grid = AddGroup("mnuGridRectangle");
    place(grid, true);
    AddButton(grid, "HideDetailsButton", "HideDetails", "Inspectors Show Details", [this] {
        if (OnToggleDetails)
            OnToggleDetails();
    });
    AddButton(grid, "barResetPreparations", "ResetPreparations", "Clear Select,Copy,Clip Board",
              [this] { OnScene([](TXScene *S) { S->ResetPreparations(); }); });
    AddButton(grid, "barPrjSnapToGrid", "SnapToGrid", "Snap To Grid", [this] { barPrjSnapToGridClick(); });

    QFrame *clip = AddGroup("mnuClipboardRectangle");
    place(clip, false);
    AddButton(clip, "barObjectCopy", "xCopy", "Copy  {CTRL+C Key}", [this] { barObjectCopyClick(); });
    AddButton(clip, "barObjectPaste", "xPaste", "Paste  {CTRL+V Key}", [this] { OnScene([](TXScene *S) { S->PasteSelected(); }); });
    AddButton(clip, "barObjectDelete", "xDelete", "Delete {Delete Key}", [this] { OnScene([](TXScene *S) { S->DeleteSelected(); }); });

    QFrame *extract = AddGroup("mnuExtractRectangle");
    place(extract, false);
    AddButton(extract, "barSelectObjectToChangeParent", "SelectToExtract", "Mark Selected Object To Move {CTRL+S}",
              [this] { OnScene([](TXScene *S) { S->SelectObjectToChangeParent(); }); });
    AddButton(extract, "barChangeSelectedObjectParent", "ExtractToSelect", "Move Marked Object In To Selected {CTRL+A}",
              [this] { OnScene([](TXScene *S) { S->ChangeSelectedObjectParent(); }); });

    QFrame *order = AddGroup("mnuFronBackRectangle");
    place(order, false);
    AddButton(order, "barObjectToBack", "SendToBack", "Send To Back", [this] { OnScene([](TXScene *S) { S->SelectedToBack(); }); });
    AddButton(order, "barObjectToFront", "bringToFront", "Bring To Front", [this] { OnScene([](TXScene *S) { S->SelectedToFront(); }); });

    QFrame *rotate = AddGroup("mnuRotateRectangle");
    place(rotate, false);
    // Not editable, so the axis text passed to the scene is one of X, Y and Z. The two step boxes
    // accept typed text and therefore need ReadStep.
    FAxisComboBox = AddCombo(rotate, "AxisComboBox", "Rotate Axis", false, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    FAxisComboBox->setCurrentIndex(0);
    FRotationAngleStepComboBox = AddCombo(rotate, "RotationAngleStepComboBox", "Rotate Angle Step", true,
                                          {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"),
                                           QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60"),
                                           QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("90")});
    FRotationAngleStepComboBox->setCurrentText(QStringLiteral("1"));
    AddButton(rotate, "BarObjectRotalePlus", "xRotateR", "Selected Axis Rotation Angle ++", [this] { BarObjectRotalePlusClick(); });
    AddButton(rotate, "barObjectRotateZero", "xRotate0", "Selected Axis Rotation Angle  = 0 ", [this] { barObjectRotateZeroClick(); });
    AddButton(rotate, "BarObjectRotateMinus", "xRotateL", "Selected Axis Rotation Angle --", [this] { BarObjectRotateMinusClick(); });
    AddButton(rotate, "barObjectAnglesZero", "Rotate", "Rotation Angles (X,Y,Z)=0",
              [this] { OnScene([](TXScene *S) { S->SelectedAnglesZero(); }); });

    QFrame *move = AddGroup("mnuMoveRectangle");
    place(move, false);
    FMoveStepComboEdit = AddCombo(move, "MoveStepComboEdit", "Move Step", true,
                                  {QStringLiteral("0,1"), QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("10"),
                                   QStringLiteral("20")});
    // Set before the change handler is connected: the scene keeps its own step until the box changes.
    FMoveStepComboEdit->setCurrentIndex(1);
    // The signal reports a chosen preset and typed text alike.
    connect(FMoveStepComboEdit, &QComboBox::currentTextChanged, this, [this] { MoveStepComboEditChange(); });
    // The move buttons pass no step; the scene applies the one it holds, last set through
    // MoveStepComboEditChange or its own.
    AddButton(move, "barObjectMoveDown", "MoveDown", "Position Y--   {Down Arrow Key}", [this] { OnScene([](TXScene *S) { S->MoveSelectedDown(); }); });
    AddButton(move, "barObjectMoveUp", "MoveUp", "Position Y++  {Up Arrow Key}", [this] { OnScene([](TXScene *S) { S->MoveSelectedUp(); }); });
    AddButton(move, "barObjectMoveLeft", "MoveLeft", "Position X--  {Left Arrow Key}", [this] { OnScene([](TXScene *S) { S->MoveSelectedLeft(); }); });
    AddButton(move, "barObjectMoveRight", "MoveRight", "Position X++   {Righ Arrow Key}",
              [this] { OnScene([](TXScene *S) { S->MoveSelectedRight(); }); });
    AddButton(move, "barObjectMoveFront", "MoveFront", "Position Z++ {Shift + Up Arrow Key}",
              [this] { OnScene([](TXScene *S) { S->MoveSelectedZFront(); }); });
    AddButton(move, "barObjectMoveBack", "MoveBack", "Position Z--  {Shift + Down Arrow Key}",
              [this] { OnScene([](TXScene *S) { S->MoveSelectedZBack(); }); });
    AddButton(move, "barObjectMoveZero", "Move", "Positions  (X,Y,Z)=0", [this] { OnScene([](TXScene *S) { S->SelectedPositionZero(); }); });

    // The designed start state.
    for (const char *name : {"barObjectCopy", "barObjectDelete", "barObjectToFront", "barObjectToBack", "BarObjectRotalePlus",
                             "barObjectRotateZero", "BarObjectRotateMinus", "barSelectObjectToChangeParent",
                             "barChangeSelectedObjectParent"})
        Button(QString::fromLatin1(name))->setEnabled(false);
}

TSceneToolBar::~TSceneToolBar() = default;

// Makes an empty group as a child of the bar; it gets its position only through place in the
// constructor. The layout has to be created here because AddButton and AddCombo use
// Group->layout() without a check.
QFrame *TSceneToolBar::AddGroup(const char *Name)
{
    auto *group = new QFrame(FBar);
    group->setObjectName(QString::fromLatin1(Name));
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    return group;
}

// Name becomes the object name and thereby the key for Button, so it must be unique in the bar.
// The button is also added to FButtons; one left out of that list could not be found again.
QToolButton *TSceneToolBar::AddButton(QFrame *Group, const char *Name, const char *Picture, const char *Hint,
                                      std::function<void()> Action)
{
    auto *button = new QToolButton(Group);
    button->setObjectName(QString::fromLatin1(Name));
    button->setIcon(DesignIcon(QString::fromLatin1(Picture)));
    button->setToolTip(QString::fromLatin1(Hint));
    button->setFixedSize(24, 22);
    button->setAutoRaise(true);
    // The lambda owns the moved Action, and with this as context the connection ends when the tool
    // bar is destroyed.
    connect(button, &QToolButton::clicked, this, [Action = std::move(Action)] { Action(); });
    Group->layout()->addWidget(button);
    FButtons << button;
    return button;
}

// Linear search by exact, case-sensitive name; the first match wins and an unknown name gives
// nullptr. The callers in this class use the result unchecked, so renaming a button means changing
// its strings there as well. Note the mixed spellings, such as "BarObjectRotalePlus" beside
// "barObjectRotateZero".
QToolButton *TSceneToolBar::Button(const QString &ObjectName) const
{
    for (QToolButton *button : FButtons)
        if (button->objectName() == ObjectName)
            return button;
    return nullptr;
}

// Without a scene or an active scheme the click is dropped silently. Action runs before this
// returns, so it may capture locals by reference.
void TSceneToolBar::OnScene(const std::function<void(TXScene *)> &Action)
{
    if (FScene && FScene->ActiveScheme())
        Action(FScene);
}

// Each comma becomes a point before the conversion: "0,5" gives 0.5, and "1,000" reads as 1, not
// as a thousand. There is thus no thousands separator.
double TSceneToolBar::ReadStep(const QString &Text)
{
    QString text = Text;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return StrToFloat(text, TFormatSettings());
}

// Three cases follow from the selection. With the scheme selected, the listed buttons, copy and
// mark are disabled and the answer is false. With another object selected they are enabled and the
// answer is true. With nothing selected the cast also gives null, so the listed buttons are
// enabled and the answer is true, but copy and mark stay disabled because they need an object.
bool TSceneToolBar::DesignerSelectComponent()
{
    TFmxObject *selected = FScene ? FScene->SelectedObject() : nullptr;
    const bool notScheme = !qobject_cast<TXScheme *>(selected);
    for (const char *name : {"barObjectToBack", "barObjectDelete", "barObjectMoveLeft", "barObjectMoveUp", "barObjectMoveDown",
                             "barObjectMoveFront", "barObjectMoveBack", "barObjectMoveRight", "barObjectToFront",
                             "BarObjectRotalePlus", "barObjectRotateZero", "BarObjectRotateMinus"})
        Button(QString::fromLatin1(name))->setEnabled(notScheme);
    const bool object = selected && notScheme;
    Button(QStringLiteral("barObjectCopy"))->setEnabled(object);
    Button(QStringLiteral("barSelectObjectToChangeParent"))->setEnabled(object);
    TFmxObject *marked = FScene ? FScene->ObjectToChangeParent() : nullptr;
    // An object cannot be moved into itself, so the marked object must differ from the selected
    // one. The scheme is a valid target here, which is why notScheme plays no part.
    Button(QStringLiteral("barChangeSelectedObjectParent"))->setEnabled(marked && marked != selected);
    return notScheme;
}

void TSceneToolBar::TestClipboardEmpty()
{
    QClipboard *clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    Button(QStringLiteral("barObjectPaste"))->setEnabled(!clipboard->text().isEmpty());
}

// The grid takes the new snap value instead of being toggled itself, so after a click both agree
// even if they differed before.
void TSceneToolBar::barPrjSnapToGridClick()
{
    OnScene([](TXScene *S) {
        TXScheme *scheme = S->ActiveScheme();
        scheme->SetSnapToGrid(!scheme->SnapToGrid());
        scheme->SetShowGrid(scheme->SnapToGrid());
    });
}

void TSceneToolBar::barObjectCopyClick()
{
    OnScene([](TXScene *S) { S->CopySelected(); });
    // Copying may have put text on the clipboard, so paste is updated at once.
    TestClipboardEmpty();
}

// The scene is checked before the text is read, so a bad step shows no message when there is
// nothing to rotate. After this check Action may use FScene directly. With axis Y and the text
// "2,5" it is called with "Y" and 2.5.
void TSceneToolBar::WithRotationStep(const std::function<void(const QString &, double)> &Action)
{
    if (!FScene || !FScene->ActiveScheme())
        return;
    double step = 0;
    try {
        step = ReadStep(FRotationAngleStepComboBox->currentText());
    } catch (const Exception &E) {
        ShowMessage(E.Message());
        return;
    }
    // Outside the try block, so an error raised by the rotation itself goes on to the caller and
    // is not reported as a bad step.
    Action(FAxisComboBox->currentText(), step);
}

// Plus and minus pass the same step unchanged; the direction lies in the scene method called.
void TSceneToolBar::BarObjectRotalePlusClick()
{
    WithRotationStep([this](const QString &Axis, double Step) { FScene->SelectedRotatePlus(Axis, Step); });
}

void TSceneToolBar::BarObjectRotateMinusClick()
{
    WithRotationStep([this](const QString &Axis, double Step) { FScene->SelectedRotateMinus(Axis, Step); });
}

// Needs only the axis, so it goes through OnScene and works even when the step box holds no
// number.
void TSceneToolBar::barObjectRotateZeroClick()
{
    OnScene([this](TXScene *S) { S->SelectedRotateZero(FAxisComboBox->currentText()); });
}

// Unlike the buttons, this needs a scene but no active scheme, because the step is set on the
// scene itself.
void TSceneToolBar::MoveStepComboEditChange()
{
    if (!FScene)
        return;
    try {
        // ReadStep runs first, so when it raises, SetMoveStep is not called and the scene keeps
        // its previous step.
        FScene->SetMoveStep(ReadStep(FMoveStepComboEdit->currentText()));
    } catch (const Exception &E) {
        ShowMessage(E.Message());
    }
}
