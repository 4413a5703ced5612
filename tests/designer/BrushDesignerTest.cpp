// The brush designer: live edits of solid and gradient brushes, the preview points, the bitmap
// tab and the gradient templates, driven through its controls.
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "Brush.h"
#include "BrushDesigner.h"
#include "BrushObject.h"
#include "ColorWidgets.h"
#include "Form.h"
#include "ModalDriver.h"
#include "Shapes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// A rectangle filled by the brush under test, alone on a white window.
struct TFilledRectangle
{
    TFilledRectangle()
    {
        Form.SetBounds(0, 0, 200, 120);
        Rect = new TRectangle(&Form);
        Rect->SetParent(&Form);
        Rect->SetBounds(10, 10, 100, 80);
        // Without an outline, the pixels at the edge show the brush alone.
        Rect->Stroke()->SetKind(TBrushKind::None);
    }
    // The middle of the rectangle: 10 + 100 / 2 and 10 + 80 / 2. The form is painted anew on each
    // call, so the pixel shows the brush as it is at that moment.
    QRgb Centre() const { return Form.PaintTo().pixel(60, 50); }
    TForm Form;
    TRectangle *Rect;
};

// Compares red, green and blue one by one and leaves out the opacity. The tolerance takes up the
// rounding of blending and the slope of a gradient.
bool Near(QRgb A, QRgb B, int Tolerance = 3)
{
    return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance
        && std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// Types as a user would. Selecting everything first makes the new text replace the old, and Return
// confirms it.
void TypeAndConfirm(QLineEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
}

TEST(BrushDesignerTest, SolidOpacityBoxHalvesTheColourAndTheObjectRepaints)
{
    TFilledRectangle Scene;
    Scene.Rect->Fill()->SetColor(0xFF3060C0);
    EXPECT_TRUE(Near(Scene.Centre(), qRgb(0x30, 0x60, 0xC0)));

    // Here as in the other tests the component is set before the brush. The owner of the
    // templates, checked below, is the form the component stands on.
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    EXPECT_EQ(Designer.windowTitle(), "Brush Designer");
    EXPECT_EQ(Designer.BrushTabControl->currentIndex(), TBrushDesigner::tabSolid);
    EXPECT_EQ(Designer.textSolidA->value(), 255);
    EXPECT_EQ(Designer.TemplateOwner(), &Scene.Form);

    // Filled while the dialog is open, so it shows that an edit reaches the object at once and not
    // only on closing.
    QRgb WhileOpen = 0;
    OnNextModal<TBrushDesigner>([&](TBrushDesigner *D) {
        // 128 is 0x80 in the opacity byte. Over white, red becomes 48 * 128 / 255 + 127, about 151
        // or 0x97, which is the value expected after the dialog closes.
        D->textSolidA->setValue(128);
        WhileOpen = Scene.Centre();
        QTest::mouseClick(D->CloseButton, Qt::LeftButton);
    });
    Designer.exec();
    EXPECT_EQ(Scene.Rect->Fill()->Color(), 0x803060C0u);
    EXPECT_EQ(Designer.textSolidHex->text(), "#803060C0");
    // Half the blue over the white window.
    EXPECT_TRUE(Near(WhileOpen, qRgb(0x97, 0xAF, 0xDF), 4)) << std::hex << WhileOpen;

    // The red box and the hex edit write the colour as well.
    Designer.textSolidR->setValue(0xFF);
    // Only the red byte changes; the 0x80 of opacity set in the dialog stays.
    EXPECT_EQ(Scene.Rect->Fill()->Color(), 0x80FF60C0u);
    EXPECT_EQ(Designer.solidColorRect->Color(), 0x80FF60C0u);
    // The hex text has the opacity in front, so this entry also makes the brush opaque again.
    TypeAndConfirm(Designer.textSolidHex, "#FF00FF00");
    EXPECT_EQ(Scene.Rect->Fill()->Color(), 0xFF00FF00u);
    EXPECT_EQ(Designer.textSolidG->value(), 255);
}

TEST(BrushDesignerTest, TabsChooseTheKind)
{
    TFilledRectangle Scene;
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    EXPECT_FALSE(Designer.MakeTemplateButton->isEnabled());
    // The tab to choose, the kind the brush must have afterwards, and whether a template can be
    // made from it.
    struct Case
    {
        int Tab;
        TBrushKind Kind;
        bool MakeTemplate;
    };
    // The order matters: the template tab leaves the kind alone until a template is picked, so
    // after the bitmap tab the brush is still a bitmap. Making a template is offered on the
    // gradient tab only.
    for (const Case &C : {Case{TBrushDesigner::tabGradient, TBrushKind::Gradient, true},
                          Case{TBrushDesigner::tabNone, TBrushKind::None, false},
                          Case{TBrushDesigner::tabBitmap, TBrushKind::Bitmap, false},
                          Case{TBrushDesigner::tabTemplate, TBrushKind::Bitmap, false},
                          Case{TBrushDesigner::tabSolid, TBrushKind::Solid, false}}) {
        Designer.BrushTabControl->setCurrentIndex(C.Tab);
        EXPECT_EQ(Scene.Rect->Fill()->Kind(), C.Kind) << C.Tab;
        EXPECT_EQ(Designer.MakeTemplateButton->isEnabled(), C.MakeTemplate) << C.Tab;
    }
}

TEST(BrushDesignerTest, GradientHexEditAcceptsColoursAndRefusesOtherText)
{
    TFilledRectangle Scene;
    // The colour passed second becomes point 0, which is the current point at the start, so the
    // hex edit opens with black.
    Scene.Rect->Fill()->SetLinearGradient(0xFFFFFFFF, 0xFF000000, 1, 1, 0, 0, 1, 0);
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    Designer.show();
    ASSERT_EQ(Designer.BrushTabControl->currentIndex(), TBrushDesigner::tabGradient);
    EXPECT_EQ(Designer.textGradHex->text(), "#FF000000");

    TypeAndConfirm(Designer.textGradHex, "#FFFF0000");
    EXPECT_EQ(Scene.Rect->Fill()->Gradient()->Points()->Points(0)->Color(), 0xFFFF0000u);
    EXPECT_EQ(Designer.gradEditor->CurrentColor(), 0xFFFF0000u);
    // One pixel inside the left edge, where the gradient is almost purely the colour of point 0;
    // hence the wider tolerance of 8.
    EXPECT_TRUE(Near(Scene.Form.PaintTo().pixel(11, 50), qRgb(0xFF, 0, 0), 8));

    // Text that is no colour must leave three traces: the edit returns to the last good colour, a
    // message appears, and the point keeps its colour.
    TypeAndConfirm(Designer.textGradHex, "no colour");
    // Enter confirms the text; it does not close the dialog through its default button.
    EXPECT_TRUE(Designer.isVisible());
    EXPECT_EQ(Designer.textGradHex->text(), "#FFFF0000");
    ASSERT_NE(Designer.MessagePanel(), nullptr);
    auto *Message = qobject_cast<QLabel *>(Designer.MessagePanel());
    ASSERT_NE(Message, nullptr);
    EXPECT_TRUE(Message->text().contains("Invalid Color string"));
    EXPECT_TRUE(Message->isVisible());
    EXPECT_EQ(Message->size(), QSize(200, 80));
    EXPECT_EQ(Scene.Rect->Fill()->Gradient()->Points()->Points(0)->Color(), 0xFFFF0000u);

    // The red, green and blue boxes recolour the current point; the opacity box too.
    Designer.textGradB->setValue(0x80);
    EXPECT_EQ(Scene.Rect->Fill()->Gradient()->Points()->Points(0)->Color(), 0xFFFF0080u);
    // Opacity is the top byte: 0xFFFF0080 becomes 0x40FF0080 and the other three bytes stay.
    Designer.textGradA->setValue(0x40);
    EXPECT_EQ(Scene.Rect->Fill()->Gradient()->Points()->Points(0)->Color(), 0x40FF0080u);
    EXPECT_EQ(Designer.textGradHex->text(), "#40FF0080");
}

TEST(BrushDesignerTest, RadialHidesThePointBAndRoundsThePreview)
{
    TFilledRectangle Scene;
    // Runs from corner to corner. The positions are fractions, and the preview is 60 pixels wide,
    // so the end at 1 stands at 60.
    Scene.Rect->Fill()->SetLinearGradient(0xFF0000FF, 0xFFFF0000, 1, 1, 0, 0, 1, 1);
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    Designer.show();
    EXPECT_TRUE(Designer.TPSelectionPoint->isVisible());
    EXPECT_EQ(Designer.TPSelectionPoint->Point(), QPointF(0, 0));
    EXPECT_EQ(Designer.FPSelectionPoint->Point(), QPointF(60, 60));
    // Taken before the change of style, to have the filled corner for comparison with the rounded
    // one.
    const QImage Square = Designer.GradientCircle->grab().toImage();

    Designer.gradKind->setCurrentIndex(1);
    EXPECT_EQ(Scene.Rect->Fill()->Gradient()->Style(), TGradientStyle::Radial);
    EXPECT_FALSE(Designer.TPSelectionPoint->isVisible());
    EXPECT_TRUE(Designer.FPSelectionPoint->isVisible());
    // The remaining point moves to the middle, 30 of 60 pixels, and a corner radius of 30 turns
    // the square preview into a circle.
    EXPECT_EQ(Designer.FPSelectionPoint->Point(), QPointF(30, 30));
    EXPECT_EQ(Designer.GradientCircle->CornerRadius(), 30);
    const QImage Circle = Designer.GradientCircle->grab().toImage();
    // The top right corner (where no point lies) is outside the circle.
    EXPECT_FALSE(Near(Circle.pixel(57, 3), Square.pixel(57, 3), 20));
    EXPECT_TRUE(Near(Circle.pixel(57, 3), Designer.palette().window().color().rgb(), 20));

    // Back to linear: both points return.
    Designer.gradKind->setCurrentIndex(0);
    EXPECT_TRUE(Designer.TPSelectionPoint->isVisible());
    EXPECT_EQ(Designer.GradientCircle->CornerRadius(), 0);
}

TEST(BrushDesignerTest, DraggingAPointMovesTheGradientOfTheBrush)
{
    TFilledRectangle Scene;
    // The end of this gradient lies at (1, 0), which is (60, 0) in the preview.
    Scene.Rect->Fill()->SetLinearGradient(0xFF0000FF, 0xFFFF0000, 1, 1, 0, 0, 1, 0);
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    Designer.show();
    TSelectionPointWidget *A = Designer.FPSelectionPoint;
    // The widget is taken by its centre, and the drag is measured from there.
    const QPoint Grab(A->width() / 2, A->height() / 2);
    QTest::mousePress(A, Qt::LeftButton, {}, Grab);
    // From (60, 0) the point moves to (30, 30), half of the preview each way, so 0.5 is expected
    // for X and Y. The tolerance of 0.05 allows for 3 pixels.
    QTest::mouseMove(A, Grab + QPoint(-30, 30));
    QTest::mouseRelease(A, Qt::LeftButton, {}, Grab + QPoint(-30, 30));
    EXPECT_NEAR(Scene.Rect->Fill()->Gradient()->StopPosition()->X(), 0.5, 0.05);
    EXPECT_NEAR(Scene.Rect->Fill()->Gradient()->StopPosition()->Y(), 0.5, 0.05);
    // The gradient editor has to follow the drag as well as the brush.
    EXPECT_NEAR(Designer.gradEditor->Gradient()->StopPosition()->X(), 0.5, 0.05);
}

TEST(BrushDesignerTest, BitmapTabTakesThePictureOfTheBitmapEditor)
{
    QTemporaryDir Dir;
    const QString Png = Dir.filePath("tile.png");
    {
        // The tile has a single colour, so the centre of the rectangle is green wherever the
        // tile's edges fall.
        TBitmap Tile(4, 4);
        Tile.Clear(0xFF00FF00);
        Tile.SaveToFile(Png);
    }
    TFilledRectangle Scene;
    TBrushDesigner Designer;
    Designer.SetComponent(Scene.Rect);
    Designer.SetCurrentBrush(Scene.Rect->Fill());
    Designer.BrushTabControl->setCurrentIndex(TBrushDesigner::tabBitmap);
    // Arranged before the click, which opens the bitmap editor as a modal dialog. The file is
    // imported directly, without the file dialog that its button would open.
    OnNextModal<TBitmapDesigner>([&Png](TBitmapDesigner *Editor) {
        Editor->ImportFile(Png);
        QTest::mouseClick(Editor->OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(Designer.SelectBitmapButton, Qt::LeftButton);
    EXPECT_EQ(Scene.Rect->Fill()->Bitmap()->Bitmap()->Width(), 4);
    // The picture must arrive in the brush and in the designer's own preview.
    EXPECT_EQ(Designer.bitmapImage->Image().width(), 4);
    EXPECT_TRUE(Near(Scene.Centre(), qRgb(0, 0xFF, 0)));
    Designer.tileModeList->setCurrentIndex(2);
    EXPECT_EQ(Scene.Rect->Fill()->Bitmap()->WrapMode(), TWrapMode::TileStretch);
}

TEST(BrushDesignerTest, TemplatesLiveUnderTheWindowForTheRun)
{
    TFilledRectangle Scene;
    Scene.Rect->Fill()->SetLinearGradient(0xFF0000FF, 0xFFFF0000, 1, 1, 0, 0, 1, 0);
    // Kept outside the block: the first designer is destroyed at its end, and the names are then
    // used to show that the templates outlive it.
    QStringList Names;
    {
        TBrushDesigner Designer;
        Designer.SetComponent(Scene.Rect);
        Designer.SetCurrentBrush(Scene.Rect->Fill());
        EXPECT_EQ(Designer.resList->count(), 0);
        QTest::mouseClick(Designer.MakeTemplateButton, Qt::LeftButton);
        EXPECT_EQ(Designer.BrushTabControl->currentIndex(), TBrushDesigner::tabTemplate);
        // Making a template switches to the template tab, where the button is disabled, so the
        // second one needs the way back to the gradient.
        Designer.BrushTabControl->setCurrentIndex(TBrushDesigner::tabGradient);
        QTest::mouseClick(Designer.MakeTemplateButton, Qt::LeftButton);
        ASSERT_EQ(Designer.resList->count(), 2);
        for (int i = 0; i < 2; ++i)
            Names << Designer.resList->item(i)->text();
    }
    // Numbered by one counter of the run: 1 and 2 in a fresh designer.
    ASSERT_TRUE(Names[0].startsWith("TemplateBrush"));
    // "TemplateBrush" has 13 letters, and the number follows. Only the step from one to the next
    // is checked, since other tests of the same run may have moved the counter on.
    EXPECT_EQ(Names[1], "TemplateBrush" + QString::number(Names[0].mid(13).toInt() + 1));
    // The template is found on the form by its name, which is how it can still be there after its
    // designer has gone.
    auto *First = Scene.Form.FindComponent(Names[0]);
    ASSERT_NE(qobject_cast<TBrushObject *>(First), nullptr);
    EXPECT_EQ(static_cast<TBrushObject *>(First)->StyleName(), Names[0]);
    EXPECT_EQ(static_cast<TBrushObject *>(First)->Parent(), &Scene.Form);

    // A later designer lists them again; choosing one makes the brush a copy that refers to it.
    TRectangle *Other = new TRectangle(&Scene.Form);
    Other->SetParent(&Scene.Form);
    TBrushDesigner Again;
    Again.SetComponent(Other);
    Again.SetCurrentBrush(Other->Fill());
    ASSERT_EQ(Again.resList->count(), 2);
    Again.BrushTabControl->setCurrentIndex(TBrushDesigner::tabTemplate);
    QListWidgetItem *Item = Again.resList->item(1);
    const QRect Row = Again.resList->visualItemRect(Item);
    // A list item is no widget and cannot be clicked itself. Its rectangle is given in the
    // coordinates of the viewport, so the click goes there.
    QTest::mouseClick(Again.resList->viewport(), Qt::LeftButton, {}, Row.center());
    EXPECT_EQ(Other->Fill()->Kind(), TBrushKind::Gradient);
    EXPECT_EQ(Other->Fill()->Resource(), Scene.Form.FindComponent(Names[1]));
    // Red is the colour passed second to SetLinearGradient above, so the template's points were
    // copied in the same order.
    EXPECT_EQ(Other->Fill()->Gradient()->Points()->Points(0)->Color(), 0xFFFF0000u);

    // A resource brush opens on the template tab with its template chosen.
    Other->Fill()->SetKind(TBrushKind::Resource);
    TBrushDesigner Third;
    Third.SetComponent(Other);
    Third.SetCurrentBrush(Other->Fill());
    EXPECT_EQ(Third.BrushTabControl->currentIndex(), TBrushDesigner::tabTemplate);
    ASSERT_NE(Third.resList->currentItem(), nullptr);
    // The brush still refers to the template picked before, the second one, and the new designer
    // has to find it from that reference alone.
    EXPECT_EQ(Third.resList->currentItem()->text(), Names[1]);
}

} // namespace
