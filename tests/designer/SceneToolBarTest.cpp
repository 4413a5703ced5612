// The tool bar over the scene, driven with clicks on its named buttons: which buttons the
// selection enables, snapping, the step boxes under either decimal separator, rotation.
#include "DesignDataModule.h"
#include "DesignHost.h"
#include "FormatSettings.h"
#include "SceneToolBar.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test builds its own fixture. Host is declared before Bar, so it is constructed first and
// destroyed last, and the scene outlives the widgets under Bar.
struct ToolBarHost
{
    ToolBarHost()
    {
        auto *layout = new QHBoxLayout(&Bar);
        Coordinates = new QFrame(&Bar);
        layout->addWidget(Coordinates);
        layout->addStretch(1);
        // Coordinates is already in the layout when the tool bar is constructed with it. The first
        // test relies on this when it looks for one group at a lower layout index than the frame
        // and another at a higher one.
        Tools = new TSceneToolBar(&Bar, Coordinates);
        Tools->SetScene(Host.Scene());
        // This callback is how a later SetSelectedObject reaches the buttons. It captures this, so
        // a fixture must stay at the address where it was built. The direct call on the next line
        // sets the buttons before anything has been selected.
        Host.Scene()->OnDesignerSelectComponent = [this](QObject *) { Tools->DesignerSelectComponent(); };
        Tools->DesignerSelectComponent();
        Box = Host.AddBox({50, 50, 90, 90});
        Other = Host.AddBox({150, 50, 190, 90});
    }
    // ASSERT_TRUE leaves only this function: an unknown name is reported and nothing is clicked,
    // but the calling test runs on. Qt delivers no mouse clicks to a disabled button, so a click
    // takes effect only if the selection has enabled the button.
    void Click(const char *Name)
    {
        QToolButton *button = Tools->Button(QString::fromLatin1(Name));
        ASSERT_TRUE(button) << Name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Unlike Click, this uses the result of the lookup unchecked, so the name must belong to an
    // existing button.
    bool Enabled(const char *Name) const { return Tools->Button(QString::fromLatin1(Name))->isEnabled(); }

    TDesignHost Host;
    QFrame Bar;
    QFrame *Coordinates;
    TSceneToolBar *Tools;
    TDesignBox *Box, *Other;
};

// These depend on the selection alone. Paste is left out because copying enables it, and
// barChangeSelectedObjectParent because it also needs a marked object. The strings are lookup
// keys, so their spelling and capitals must match the button names exactly.
const char *const kObjectButtons[] = {"barObjectDelete", "barObjectCopy", "barObjectToBack", "barObjectToFront",
                                      "BarObjectRotalePlus", "barObjectRotateZero", "BarObjectRotateMinus",
                                      "barObjectMoveLeft", "barObjectMoveRight", "barObjectMoveUp", "barObjectMoveDown",
                                      "barObjectMoveFront", "barObjectMoveBack", "barSelectObjectToChangeParent"};

TEST(SceneToolBar, TheSelectionEnablesTheObjectButtonsAndTheMarkedObjectCannotMoveIntoItself)
{
    ToolBarHost T;
    // Groups on either side of the coordinates.
    auto *layout = static_cast<QBoxLayout *>(T.Bar.layout());
    EXPECT_LT(layout->indexOf(T.Bar.findChild<QFrame *>(QStringLiteral("mnuGridRectangle"))), layout->indexOf(T.Coordinates));
    EXPECT_GT(layout->indexOf(T.Bar.findChild<QFrame *>(QStringLiteral("mnuMoveRectangle"))), layout->indexOf(T.Coordinates));
    EXPECT_EQ(T.Tools->Button(QStringLiteral("barObjectMoveRight"))->toolTip(), QStringLiteral("Position X++   {Righ Arrow Key}"));

    // The scheme counts as no object to work on: its selection disables the whole list, and
    // DesignerSelectComponent returns false.
    T.Host.Scene()->SetSelectedObject(T.Host.Scheme());
    for (const char *name : kObjectButtons)
        EXPECT_FALSE(T.Enabled(name)) << name;
    EXPECT_FALSE(T.Tools->DesignerSelectComponent());
    T.Host.Scene()->SetSelectedObject(T.Box);
    for (const char *name : kObjectButtons)
        EXPECT_TRUE(T.Enabled(name)) << name;
    // An object is selected but none is marked yet, so there is nothing to move.
    EXPECT_FALSE(T.Enabled("barChangeSelectedObjectParent"));

    // The click stores Box in the scene as the marked object, and the mark stays while the
    // selection moves on to the future parent.
    T.Click("barSelectObjectToChangeParent");
    ASSERT_EQ(T.Host.Scene()->ObjectToChangeParent(), T.Box);
    T.Host.Scene()->SetSelectedObject(T.Other);
    EXPECT_TRUE(T.Enabled("barChangeSelectedObjectParent"));
    // Marked and selected are now the same object, which would make Box its own parent.
    T.Host.Scene()->SetSelectedObject(T.Box);
    EXPECT_FALSE(T.Enabled("barChangeSelectedObjectParent"));
    // The order sets the direction: the object marked first becomes the child, the one selected at
    // the click becomes the parent.
    T.Host.Scene()->SetSelectedObject(T.Other);
    T.Click("barChangeSelectedObjectParent");
    EXPECT_EQ(T.Box->Parent(), T.Other);
}

// Both flags are set afresh for each of the four combinations. From off/off the first press gives
// on/on and the second off/off again.
TEST(SceneToolBar, SnapTwiceRestoresEqualFlagsAndTheFirstPressAlignsTheGrid)
{
    ToolBarHost T;
    TXScheme *scheme = T.Host.Scheme();
    for (bool snap : {false, true})
        for (bool grid : {false, true}) {
            scheme->SetSnapToGrid(snap);
            scheme->SetShowGrid(grid);
            T.Click("barPrjSnapToGrid");
            EXPECT_EQ(scheme->SnapToGrid(), !snap);
            EXPECT_EQ(scheme->ShowGrid(), !snap);
            T.Click("barPrjSnapToGrid");
            EXPECT_EQ(scheme->SnapToGrid(), snap);
            // When the flags start unequal, the first press has already overwritten the grid flag.
            // With snap off and grid on, for example, only the snap flag is checked after the
            // second press.
            if (snap == grid)
                EXPECT_EQ(scheme->ShowGrid(), grid);
        }
}

TEST(SceneToolBar, TheMoveStepReadsCommaAndPointUnderEitherSeparatorAndABadTextChangesNothing)
{
    for (QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        TFormatSettings settings;
        settings.DecimalSeparator = separator;
        // The pin is made before the fixture and outlives it, so the tool bar is both built and
        // used under this separator.
        TFormatSettingsPin pin(settings);
        for (const QString &text : {QStringLiteral("0,5"), QStringLiteral("0.5")}) {
            SCOPED_TRACE((QString(separator) + QLatin1Char(' ') + text).toStdString());
            ToolBarHost T;
            // With snapping off, the grid has no part in a move of half a unit.
            T.Host.Scheme()->SetSnapToGrid(false);
            // Going through 20 first makes the next text a real change, so the 0.5 read below must
            // come from parsing that text.
            T.Tools->MoveStepComboEdit()->setCurrentText(QStringLiteral("20"));
            T.Tools->MoveStepComboEdit()->setCurrentText(text);
            // 0.5 has an exact binary form, so plain equality is enough here.
            EXPECT_EQ(T.Host.Scene()->MoveStep(), 0.5);
            T.Host.Scene()->SetSelectedObject(T.Box);
            const double x = T.Box->Position()->X();
            T.Click("barObjectMoveRight");
            EXPECT_DOUBLE_EQ(T.Box->Position()->X(), x + 0.5);

            // Text that is no number keeps the last good step and leaves an entry in Host.Shown.
            T.Tools->MoveStepComboEdit()->setCurrentText(QStringLiteral("abc"));
            EXPECT_EQ(T.Host.Scene()->MoveStep(), 0.5);
            EXPECT_FALSE(T.Host.Shown.isEmpty());
        }
    }
}

TEST(SceneToolBar, RotationTakesTheStepBoxAndABadStepRotatesNothing)
{
    ToolBarHost T;
    T.Host.Scene()->SetSelectedObject(T.Box);
    T.Tools->AxisComboBox()->setCurrentText(QStringLiteral("Y"));
    T.Tools->RotationAngleStepComboBox()->setCurrentText(QStringLiteral("30"));
    // Two presses of 30 add up to 60, and the minus button takes one step back to 30.
    T.Click("BarObjectRotalePlus");
    T.Click("BarObjectRotalePlus");
    EXPECT_EQ(T.Box->RotationAngle(), 60);
    T.Click("BarObjectRotateMinus");
    EXPECT_EQ(T.Box->RotationAngle(), 30);
    // The step is not a number, so the angle stays at 30. Exactly one entry in Shown also proves
    // that the three good presses reported nothing.
    T.Tools->RotationAngleStepComboBox()->setCurrentText(QStringLiteral("x1"));
    T.Click("BarObjectRotalePlus");
    EXPECT_EQ(T.Box->RotationAngle(), 30);
    EXPECT_EQ(T.Host.Shown.size(), 1);
    // The box still holds the bad step, yet the reset works, because it needs no step.
    T.Click("barObjectRotateZero");
    EXPECT_EQ(T.Box->RotationAngle(), 0);
}

TEST(SceneToolBar, CopyEnablesPasteFromTheClipboardAndDeleteRemovesTheSelection)
{
    ToolBarHost T;
    // Paste is switched off by hand, so that finding it enabled later can only be the effect of
    // the copy.
    T.Tools->Button(QStringLiteral("barObjectPaste"))->setEnabled(false);
    T.Host.Scene()->SetSelectedObject(T.Box);
    T.Click("barObjectCopy");
    EXPECT_TRUE(T.Enabled("barObjectPaste"));
    T.Host.Scene()->SetSelectedObject(T.Other);
    T.Click("barObjectDelete");
    // Other serves only as an address to look for and is not dereferenced after the deletion.
    EXPECT_EQ(T.Host.Scheme()->ChildList().indexOf(T.Other), -1);
}

} // namespace

TEST(SceneToolBar, EveryButtonShowsThePictureOfItsName)
{
    // The module is created before the fixture, so its images exist when the tool bar constructor
    // sets up the buttons.
    TDesignDataModule *Module = CreateDesignDataModule();
    ToolBarHost T;
    T.Bar.resize(900, 26);
    // The bar must be shown and laid out first, as the pixel check below uses the real button
    // positions.
    T.Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&T.Bar));
    const std::pair<const char *, const char *> Pictures[] = {
        {"barPrjRun", "Rarrow"},
        {"barPrjZoomIn", "ZoomIn"},
        {"barPrjZoomOut", "ZoomOut"},
        {"barPrjZoom", "Zoom11"},
        {"HideDetailsButton", "HideDetails"},
        {"barResetPreparations", "ResetPreparations"},
        {"barPrjSnapToGrid", "SnapToGrid"},
        {"barObjectCopy", "xCopy"},
        {"barObjectPaste", "xPaste"},
        {"barObjectDelete", "xDelete"},
        {"barSelectObjectToChangeParent", "SelectToExtract"},
        {"barChangeSelectedObjectParent", "ExtractToSelect"},
        {"barObjectToBack", "SendToBack"},
        {"barObjectToFront", "bringToFront"},
        {"BarObjectRotalePlus", "xRotateR"},
        {"barObjectRotateZero", "xRotate0"},
        {"BarObjectRotateMinus", "xRotateL"},
        {"barObjectAnglesZero", "Rotate"},
        {"barObjectMoveDown", "MoveDown"},
        {"barObjectMoveUp", "MoveUp"},
        {"barObjectMoveLeft", "MoveLeft"},
        {"barObjectMoveRight", "MoveRight"},
        {"barObjectMoveFront", "MoveFront"},
        {"barObjectMoveBack", "MoveBack"},
        {"barObjectMoveZero", "Move"},
    };
    // A button added without a row in the table fails here, so the table stays complete.
    EXPECT_EQ(T.Bar.findChildren<QToolButton *>().size(), std::size(Pictures));
    const QImage Shot = T.Bar.grab().toImage();
    // The top right corner serves as the background colour, so the bar must be wide enough to keep
    // buttons away from it.
    const QRgb Background = Shot.pixel(Shot.width() - 1, 0);
    for (const auto &[Name, Picture] : Pictures) {
        SCOPED_TRACE(Name);
        QToolButton *Button = T.Tools->Button(QString::fromLatin1(Name));
        ASSERT_NE(Button, nullptr);
        ASSERT_FALSE(Button->icon().isNull());
        const QImage Expected = Module->GetImage(Module->GetImageIdex(QString::fromLatin1(Picture)));
        ASSERT_FALSE(Expected.isNull());
        // The icon is asked for at the picture's own size and converted to its format, so the
        // comparison is about pixels and not about scaling or storage.
        EXPECT_EQ(Button->icon().pixmap(Expected.size()).toImage().convertToFormat(Expected.format()), Expected);
        // Something is drawn inside the button, disabled or not.
        const QRect Area(Button->mapTo(&T.Bar, QPoint(0, 0)) * Shot.devicePixelRatio(),
                         Button->size() * Shot.devicePixelRatio());
        // The grab is in device pixels, hence the scaled area. At a ratio of 2, a button at x 30
        // with width 24 covers 60 to 107; right() and bottom() are the last pixels inside, so the
        // loops include them.
        int Drawn = 0;
        for (int y = Area.top(); y <= Area.bottom(); ++y)
            for (int x = Area.left(); x <= Area.right(); ++x)
                Drawn += Shot.pixel(x, y) != Background;
        EXPECT_GT(Drawn, 10);
    }
}
