// The path designer, driven through its controls, and its opening from the property grid.
#include "DesignDataModule.h"
#include "GlobalDataModule.h"
#include "Layout.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "ModalDriver.h"
#include "PathDataDesigner.h"
#include "PropertyInspector.h"
#include "ShowMessage.h"
#include "WaitUntil.h"
#include "XPath.h"
#include "XScheme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Digits are cut off and not rounded: 7.6389 becomes 7.63 and 2.918 becomes 2.91. Negative numbers
// go towards zero, so -2.9999 becomes -2.99.
TEST(PathDataDesignerTest, RoundPointsCutsEveryFractionToTwoDigitsAndKeepsTheRest)
{
    struct Case
    {
        QString In, Out;
    };
    // The cases cover the ways a number can end: a comma, a blank, a command letter with no gap,
    // and the minus sign of the next number, as in 1.23456-2.9999. Fractions of one or two digits
    // and whole numbers pass unchanged.
    for (const Case &C : {Case{"7.6389,40.5 L 2.918", "7.63,40.5 L 2.91"},
                          Case{"M0 0L7.6389L2.5 1Z", "M0 0L7.63L2.5 1Z"},
                          Case{"M1.23456-2.9999C0.1,0.12,0.123", "M1.23-2.99C0.1,0.12,0.12"},
                          Case{"M10,20 L30,40", "M10,20 L30,40"}})
        EXPECT_EQ(RoundPathNumbers(C.In), C.Out) << C.In.toStdString();

    TPathDataDesigner Form;
    Form.PathDataMemo->setPlainText(QStringLiteral("M0 0L7.6389L2.5 1Z"));
    QTest::mouseClick(Form.RoundPointsButton, Qt::LeftButton);
    EXPECT_EQ(Form.PathDataMemo->toPlainText(), "M0 0L7.63L2.5 1Z");
    Form.PathDataMemo->setPlainText(QStringLiteral("M0.129,0 L10.555,0 L10.5,10.3333"));
    QTest::mouseClick(Form.RoundPointsButton, Qt::LeftButton);
    // The button also reparses the text into the preview. The last point keeps the coordinates
    // 10.5 and 10.33, so this route does not stretch the path to a size.
    ASSERT_EQ(Form.PreviewData()->Count(), 3);
    EXPECT_EQ(Form.PreviewData()->Points(2).Point, QPointF(10.5, 10.33));
}

TEST(PathDataDesignerTest, PointsAndArcsAreAddedWhileThePathIsOpen)
{
    TPathDataDesigner Form;
    Form.show();
    // Clearing empties the text but leaves both add buttons usable, so a path can be built from
    // nothing.
    QTest::mouseClick(Form.ClearButton, Qt::LeftButton);
    EXPECT_TRUE(Form.AddArcButton->isEnabled());
    EXPECT_TRUE(Form.AddDotButton->isEnabled());
    EXPECT_EQ(Form.PathDataMemo->toPlainText(), "");

    QTest::mouseClick(Form.AddArcButton, Qt::LeftButton);
    QTest::mouseClick(Form.AddArcButton, Qt::LeftButton);
    // The pointer is kept across the later click on AddDotButton, so this relies on the form
    // changing its preview data in place.
    const TPathData *Data = Form.PreviewData();
    // One starting point plus three points for each of the two curves makes 7.
    ASSERT_EQ(Data->Count(), 7);
    // The control points lie at thirds of a 10 wide step, such as 10/3, which has no exact binary
    // value, so the comparison allows a small difference.
    auto Near = [](const QPointF &A, const QPointF &B) { return std::abs(A.x() - B.x()) < 1e-4 && std::abs(A.y() - B.y()) < 1e-4; };
    // The first arc (after one point) swings down first, the second (after four) up first.
    EXPECT_TRUE(Near(Data->Points(1).Point, {10.0 / 3, 30}));
    EXPECT_TRUE(Near(Data->Points(2).Point, {20.0 / 3, -30}));
    EXPECT_TRUE(Near(Data->Points(3).Point, {10, 0}));
    EXPECT_TRUE(Near(Data->Points(4).Point, {10 + 10.0 / 3, -30}));
    EXPECT_TRUE(Near(Data->Points(5).Point, {10 + 20.0 / 3, 30}));
    EXPECT_TRUE(Near(Data->Points(6).Point, {20, 0}));
    QTest::mouseClick(Form.AddDotButton, Qt::LeftButton);
    // A dot is placed 10 to the right of and 10 below the last point: 20,0 gives 30,10.
    EXPECT_EQ(Data->LastPoint(), QPointF(30, 10));
    EXPECT_EQ(Form.PathDataMemo->toPlainText(), Data->Data());

    // A glyph is closed: nothing can be added to it.
    Form.Edit1->setText(QStringLiteral("O"));
    // Return is the step that turns the typed letter into an outline and replaces the open path
    // built above.
    QTest::keyClick(Form.Edit1, Qt::Key_Return);
    EXPECT_GT(Form.PreviewData()->Count(), 4);
    EXPECT_FALSE(Form.AddArcButton->isEnabled());
    EXPECT_FALSE(Form.AddDotButton->isEnabled());
}

TEST(PathDataDesignerTest, TheSizeBoxesRefitThePathAndTheTextComesBackAtThatSize)
{
    TLayout Root;
    auto *Path = new TXPath(&Root);
    Path->SetParent(&Root);
    Path->SetSize(120, 80);
    TPathDataDesigner Form;
    // The text describes a 10 by 10 square, but the path is 120 by 80. SetText takes the size from
    // the path, fills the boxes with it and stretches the preview to match.
    Form.SetText(QStringLiteral("M0,0 L10,0 L10,10 L0,10 Z"), Path);
    EXPECT_EQ(Form.HSpinBox->value(), 120);
    EXPECT_EQ(Form.VSpinBox->value(), 80);
    EXPECT_EQ(Form.PreviewData()->GetBounds(), QRectF(0, 0, 120, 80));

    Form.HSpinBox->setValue(400);
    TPathData Back;
    // The text is parsed back so that its bounds can be measured. Width and height are
    // independent: changing the width to 400 leaves the height at 80, in the text as well as on
    // the path.
    Back.SetData(Form.GetText(Path));
    EXPECT_EQ(Back.GetBounds(), QRectF(0, 0, 400, 80));
    EXPECT_EQ(Path->Width(), 400);
    EXPECT_EQ(Path->Height(), 80);
}

TEST(PathDataDesignerTest, FontsGlyphsAndTheShapeLibrary)
{
    TPathDataDesigner Form;
    EXPECT_EQ(Form.FontTag(), 1);
    ASSERT_GT(Form.FontComboBox->count(), 1);
    EXPECT_EQ(Form.FontComboBox->itemText(0), "(default)");
    // The glyphs come after creation, one per character code from 32 to 300.
    ASSERT_TRUE(WaitUntil([&] { return Form.ListBox1->count() == 269; }));
    // A row's index is its character code minus 32, so row 0 is the blank and row 268 is code 300.
    // That is also why 'A' - 32 finds the letter A further down.
    EXPECT_EQ(Form.ListBox1->item(0)->data(Qt::UserRole).toString(), " ");
    EXPECT_EQ(Form.ListBox1->item(268)->data(Qt::UserRole).toString(), QString(QChar(300)));
    Form.show();

    // Typed letters find a family; a key without a character starts the search again.
    Form.FontComboBox->setFocus();
    // The letters add up to one search text and match without regard to case. The test needs a
    // DejaVu S family among the installed fonts.
    QTest::keyClicks(Form.FontComboBox, QStringLiteral("dejavu s"));
    EXPECT_TRUE(Form.FontComboBox->currentText().startsWith(QStringLiteral("DejaVu S"))) << Form.FontComboBox->currentText().toStdString();
    EXPECT_EQ(Form.SearchText(), "dejavu s");
    QTest::keyClick(Form.FontComboBox, Qt::Key_Left);
    EXPECT_EQ(Form.SearchText(), "");

    // A glyph click converts its character, fitted into the preview.
    QListWidgetItem *A = Form.ListBox1->item('A' - 32);
    QTest::mouseClick(Form.ListBox1->viewport(), Qt::LeftButton, {}, Form.ListBox1->visualItemRect(A).center());
    // For a glyph just the size of the bounds is compared; for a library shape below, the origin
    // must be 0,0 as well.
    EXPECT_EQ(Form.PreviewData()->GetBounds().size(), QSizeF(200, 200));
    EXPECT_FALSE(Form.AddDotButton->isEnabled());

    ASSERT_EQ(Form.LibBox->count(), 44);
    // Each stored shape must parse into a drawable path. The limits of 2 and 63 points catch text
    // that was cut short or run together.
    for (int i = 0; i < Form.LibBox->count(); ++i) {
        TPathData Shape;
        Shape.SetData(Form.LibBox->item(i)->data(Qt::UserRole).toString());
        EXPECT_GE(Shape.Count(), 2) << i;
        EXPECT_LE(Shape.Count(), 63) << i;
    }
    // A click on the selected shape takes it, stretched to the preview.
    QListWidgetItem *Shape = Form.LibBox->item(10);
    // Without scrolling, the item's rectangle could lie outside the viewport and the click would
    // miss it.
    Form.LibBox->scrollToItem(Shape);
    const QPoint At = Form.LibBox->visualItemRect(Shape).center();
    QTest::mouseClick(Form.LibBox->viewport(), Qt::LeftButton, {}, At);
    ASSERT_TRUE(Shape->isSelected());
    EXPECT_EQ(Form.PreviewData()->GetBounds(), QRectF(0, 0, 200, 200));
    EXPECT_EQ(Form.PathDataMemo->toPlainText(), Form.PreviewData()->Data());

    // "Applay" comes with a key in the text and goes when used.
    EXPECT_FALSE(Form.ApplayButton->isEnabled());
    Form.PathDataMemo->setFocus();
    // End moves the cursor without changing the text, so it is the key press that enables the
    // button and not an edit.
    QTest::keyClick(Form.PathDataMemo, Qt::Key_End);
    EXPECT_TRUE(Form.ApplayButton->isEnabled());
    QTest::mouseClick(Form.ApplayButton, Qt::LeftButton);
    EXPECT_FALSE(Form.ApplayButton->isEnabled());
}

// The main window with a path shape selected; its "Data" row opens the designer.
struct PathRowFixture : ::testing::Test
{
    // Held by pointer because the form must be built after the data modules and destroyed at a set
    // point in TearDown.
    std::unique_ptr<TMainForm> Form;
    TXPath *Path = nullptr;

    // The modules and the silent handlers are in place before the main window is created. The
    // remembered font is static and would carry over from an earlier test, so it is cleared. The
    // grid fills some time after the selection, hence the wait for the Data row.
    void SetUp() override
    {
        CreateGlobalDataModule();
        CreateDesignDataModule();
        SetBeepHandler([] {});
        SetShowMessageHandler([](const QString &) {});
        TPathDataDesigner::SetRememberedFontName(QString());
        Form = std::make_unique<TMainForm>();
        Form->show();
        TXScheme *Scheme = Form->ActiveScheme();
        Path = new TXPath(Scheme);
        Path->SetName(QStringLiteral("Path1"));
        Path->SetParent(Scheme);
        Path->IDDoAfterNew();
        Form->MainScene()->SetSelectedObject(Path);
        ASSERT_TRUE(WaitUntil([&] { return Form->PropertyInspector()->FindRow(QStringLiteral("Data")) != nullptr; }));
    }
    // The window is destroyed while the silent handlers are still installed, so a beep or message
    // during its destruction stays quiet.
    void TearDown() override
    {
        Form.reset();
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }
    // Opens the designer from the grid; Action runs in it and ends it.
    void Open(const std::function<void(TPathDataDesigner *)> &Action)
    {
        TPropTreeItem *Item = Form->PropertyInspector()->FindRow(QStringLiteral("Data"));
        ASSERT_NE(Item, nullptr);
        // The row's editor may be a property edit that contains the button or the button itself;
        // both forms are accepted.
        auto *Edit = qobject_cast<TPropertyEdit *>(Item->EditObject.data());
        auto *Button = Edit ? qobject_cast<QPushButton *>(Edit->Button()) : qobject_cast<QPushButton *>(Item->EditObject.data());
        ASSERT_NE(Button, nullptr);
        // Registered before the click, because the click does not return until the designer is
        // closed.
        OnNextModal<TPathDataDesigner>(Action);
        QTest::mouseClick(Button, Qt::LeftButton);
    }
};

TEST_F(PathRowFixture, TheFontOfTheLastOkComesBackAndAPathKeepsItsOwn)
{
    QString Chosen, Preselected;
    Open([&](TPathDataDesigner *F) {
        // Neither the path nor the static memory holds a font yet, so the default entry is
        // selected. Choosing index 2 needs at least three entries in the list.
        EXPECT_EQ(F->FontComboBox->currentIndex(), 0);
        F->FontComboBox->setCurrentIndex(2);
        Chosen = F->FontComboBox->currentText();
        F->HSpinBox->setValue(400);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(Path->LastFontName(), Chosen);
    EXPECT_EQ(TPathDataDesigner::RememberedFontName(), Chosen);
    EXPECT_EQ(Path->Data()->GetBounds().width(), 400);
    EXPECT_EQ(Path->Width(), 400);
    EXPECT_TRUE(Form->MainScene()->NeedSave());

    Open([&](TPathDataDesigner *F) {
        Preselected = F->FontComboBox->currentText();
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(Preselected, Chosen);

    // The path's own font wins over the one remembered.
    TPathDataDesigner Probe;
    // Entry 1 differs from the font at index 2 that OK has just remembered, so the next opening
    // can tell the path's own font from the remembered one.
    const QString Own = Probe.FontComboBox->itemText(1);
    Path->SetLastFontName(Own);
    Open([&](TPathDataDesigner *F) {
        Preselected = F->FontComboBox->currentText();
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(Preselected, Own);
    EXPECT_EQ(Path->LastFontName(), Own); // cancelled: nothing written
}

} // namespace
