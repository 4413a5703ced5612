// The bitmap editor: crop, zoom, resize, clear, import and export through its controls.
#include "Bitmap.h"
#include "BitmapDesigner.h"
#include "ModalDriver.h"
#include "WaitUntil.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every pixel tells where it came from.
QImage PatternImage(int W, int H)
{
    QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
    // Red carries the column and green the row, four steps a pixel: (10, 5) has red 40 and green
    // 20. The colours repeat after 64 pixels, so pictures up to that size have no two pixels
    // alike. Full opacity keeps the premultiplied format from changing the values.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Image.setPixel(x, y, qRgba(x * 4 % 256, y * 4 % 256, 0x80, 0xFF));
    return Image;
}

class TPatternBitmap : public TBitmap
{
public:
    TPatternBitmap(int W, int H) { SetImage(PatternImage(W, H)); }
};

// The selection is given in pixels of the zoomed preview, while the result is cut from the picture
// itself. The test follows one selection through two zooms and then shows that leaving the crop
// brings back the whole picture.
TEST(BitmapDesignerTest, CropAtZoomTwoHandsBackThePixelsUnderTheSelection)
{
    TPatternBitmap Source(40, 20);
    TBitmapDesigner Form;
    // Much larger than the picture at zoom 2, which is 80 by 40, so starting a crop has room to
    // raise the zoom.
    Form.resize(600, 400);
    Form.show();
    Form.AssignFromBitmap(&Source);
    Form.SetZoom(2);
    EXPECT_EQ(Form.labelScale->text(), "Scale: 200%");
    EXPECT_EQ(Form.Preview->size(), QSize(80, 40));
    QTest::mouseClick(Form.CropButton, Qt::LeftButton);
    ASSERT_NE(Form.CropRect(), nullptr);
    EXPECT_EQ(Form.CropButton->text(), "CropFull");
    // The visible area is larger than the picture: the zoom was raised to fill it first.
    EXPECT_GT(Form.Zoom(), 2);
    // Set back to a known zoom, as the raised one depends on the size of the window.
    Form.SetZoom(2);
    // At zoom 2 this is half as much in the picture: from (10, 5), 15 wide and 8 high.
    Form.CropRect()->setGeometry(20, 10, 30, 16);

    TBitmap Result;
    Form.AssignToBitmap(&Result);
    ASSERT_EQ(Result.Width(), 15);
    ASSERT_EQ(Result.Height(), 8);
    EXPECT_EQ(Result.Pixel(0, 0), Source.Pixel(10, 5));
    // The last pixel of the selection: (14, 7) plus the corner (10, 5) gives (24, 12).
    EXPECT_EQ(Result.Pixel(14, 7), Source.Pixel(24, 12));

    // The selection follows the zoom: at 1 it covers the same picture pixels.
    Form.SetZoom(1);
    EXPECT_EQ(Form.CropRect()->geometry(), QRect(10, 5, 15, 8));
    TBitmap Again;
    Form.AssignToBitmap(&Again);
    EXPECT_EQ(Again.Image(), Result.Image());

    // A second click leaves the crop. The full picture must come back, so handing out a selection
    // has not cut the working bitmap.
    QTest::mouseClick(Form.CropButton, Qt::LeftButton);
    EXPECT_EQ(Form.CropRect(), nullptr);
    EXPECT_EQ(Form.CropButton->text(), "Crop");
    TBitmap Whole;
    Form.AssignToBitmap(&Whole);
    EXPECT_EQ(Whole.Image(), Source.Image());
}

TEST(BitmapDesignerTest, ResizeKeepsTheAspectAndSlidesAway)
{
    TPatternBitmap Source(100, 50);
    TBitmapDesigner Form;
    // A child of a window that is not shown never counts as visible, so the check of the resize
    // panel needs the form on screen.
    Form.show();
    Form.AssignFromBitmap(&Source);
    QTest::mouseClick(Form.ResizeButton, Qt::LeftButton);
    EXPECT_FALSE(Form.ButtonBar->isEnabled());
    EXPECT_TRUE(Form.resizeLayout->isVisible());
    EXPECT_EQ(Form.newWidth->value(), 100);
    EXPECT_EQ(Form.newHeight->value(), 50);

    // The picture is 2:1, so the width 300 brings the height 150, and the height 30 brings the
    // width 60.
    Form.newWidth->setValue(300);
    EXPECT_EQ(Form.newHeight->value(), 150);
    Form.newHeight->setValue(30);
    EXPECT_EQ(Form.newWidth->value(), 60);
    // The percentage is taken from the picture's 100 by 50 and not from the 60 by 30 now in the
    // boxes, so 50% gives 50 by 25.
    Form.ResizeScale->setValue(50);
    EXPECT_EQ(Form.newWidth->value(), 50);
    EXPECT_EQ(Form.newHeight->value(), 25);
    EXPECT_EQ(Form.ScaleLabel->text(), "50%");
    // The last entry before OK is the one that counts, although the slider was used before it.
    Form.newWidth->setValue(300);

    QTest::mouseClick(Form.ResizeOkButton, Qt::LeftButton);
    EXPECT_TRUE(Form.resizeLayout->isHidden());
    EXPECT_TRUE(Form.ButtonBar->isEnabled());
    EXPECT_EQ(Form.WorkingBitmap()->Width(), 300);
    EXPECT_EQ(Form.WorkingBitmap()->Height(), 150);

    // Cancel must hide the panel as OK does, but leave the bitmap at the 300 it already has.
    QTest::mouseClick(Form.ResizeButton, Qt::LeftButton);
    QTest::mouseClick(Form.ResizeCancelButton, Qt::LeftButton);
    EXPECT_TRUE(Form.resizeLayout->isHidden());
    EXPECT_EQ(Form.WorkingBitmap()->Width(), 300);
}

TEST(BitmapDesignerTest, ClearHandsBackAnEmptyBitmapAndImportEnablesEditing)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Png = Dir.filePath("picture.png");
    // 12 by 6, unlike the 30 by 30 of the other pictures, so the width alone tells later that the
    // import took effect.
    TPatternBitmap(12, 6).SaveToFile(Png);

    TPatternBitmap Source(30, 30);
    // Starts with a picture, so finding it empty later proves that AssignToBitmap cleared it.
    TPatternBitmap Property(30, 30);
    TBitmapDesigner Form;
    Form.AssignFromBitmap(&Source);
    EXPECT_TRUE(Form.editControl->isEnabled());
    QTest::mouseClick(Form.ClearButton, Qt::LeftButton);
    EXPECT_FALSE(Form.editControl->isEnabled());
    // An empty picture is a result the user may confirm; only the editing controls are switched
    // off.
    EXPECT_TRUE(Form.OkButton->isEnabled());
    // Set up before exec, which does not return until the dialog is closed.
    OnNextModal<TBitmapDesigner>([](TBitmapDesigner *F) { QTest::mouseClick(F->OkButton, Qt::LeftButton); });
    ASSERT_EQ(Form.exec(), QDialog::Accepted);
    Form.AssignToBitmap(&Property);
    EXPECT_TRUE(Property.IsEmpty());
    EXPECT_FALSE(Form.editControl->isEnabled());

    // "Import" through its file dialog.
    Form.show();
    // The click on Import returns only after its file dialog has closed, so what happens in that
    // dialog has to be arranged first.
    OnNextModal<QFileDialog>([&Png](QFileDialog *Dialog) {
        ChooseFileAndAccept(Dialog, Png);
    });
    QTest::mouseClick(Form.ImportButton, Qt::LeftButton);
    EXPECT_EQ(Form.FileName(), Png);
    EXPECT_TRUE(Form.editControl->isEnabled());
    EXPECT_EQ(Form.WorkingBitmap()->Width(), 12);

    // "Export" writes the working bitmap.
    const QString Out = Dir.filePath("out.png");
    OnNextModal<QFileDialog>([&Out](QFileDialog *Dialog) {
        ChooseFileAndAccept(Dialog, Out);
    });
    QTest::mouseClick(Form.ExportButton, Qt::LeftButton);
    TBitmap Written;
    Written.LoadFromFile(Out);
    // The picture read from the file may have another pixel format than the working one, so both
    // are converted before they are compared.
    EXPECT_EQ(Written.Image().convertToFormat(QImage::Format_ARGB32),
              Form.WorkingBitmap()->Image().convertToFormat(QImage::Format_ARGB32));

    // A null bitmap changes nothing either way.
    Form.AssignFromBitmap(nullptr);
    EXPECT_EQ(Form.WorkingBitmap()->Width(), 12);
    // There is nothing to check afterwards; the call just has to return.
    Form.AssignToBitmap(nullptr);
}

TEST(BitmapDesignerTest, ZoomButtonsAndTrackBar)
{
    TPatternBitmap Source(50, 25);
    TBitmapDesigner Form;
    Form.resize(600, 400);
    Form.show();
    Form.AssignFromBitmap(&Source);
    QTest::mouseClick(Form.FitButton, Qt::LeftButton);
    // The viewport is the part of the scroll box that shows the picture. Fit has to stay inside it
    // both ways, yet a 50 by 25 picture leaves room to enlarge.
    const QSize Client = Form.ScrollBox->viewport()->size();
    EXPECT_LE(Form.Preview->width(), Client.width());
    EXPECT_LE(Form.Preview->height(), Client.height());
    EXPECT_GT(Form.Zoom(), 1);
    QTest::mouseClick(Form.OneToOneButton, Qt::LeftButton);
    EXPECT_EQ(Form.Zoom(), 1);
    // Ten is the upper limit: a larger zoom is cut down to it and not refused.
    Form.SetZoom(50);
    EXPECT_EQ(Form.Zoom(), 10);
    QTest::mouseDClick(Form.trackScale, Qt::LeftButton);
    EXPECT_EQ(Form.Zoom(), 1);
    EXPECT_EQ(Form.labelScale->text(), "Scale: 100%");
}

} // namespace
