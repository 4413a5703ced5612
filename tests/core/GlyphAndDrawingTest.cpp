// The glyph control and the drawing helpers: pictures from an image list, stretched or at their
// best size, changes applied once after an update; the design-time marks and picture copies.
#include "Action.h"
#include "Bitmap.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "GlyphBase.h"
#include "ImageList.h"
#include "ObjectText.h"
#include "Render.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests the glyph control through rendered pixels, change counts and its stored text, then the
// free drawing helpers. Solid makes pictures of one colour, so a single sampled pixel tells
// whether a picture was drawn and which one. TGlyphFixture joins a list holding one red 8 x 8
// picture with a glyph whose OnChanged calls it counts; a test still has to connect the two with
// SetImages or an action.
QImage Solid(int Size, QRgb Color)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Color);
    return image;
}

struct TGlyphFixture
{
    TImageList images;
    // Declared after the list, so it is destroyed first, while the images it may point to still
    // exist.
    TGlyphBase glyph;
    int changes = 0;
    TGlyphFixture()
    {
        images.Add(QStringLiteral("Red"), Solid(8, qRgb(255, 0, 0)));
        // The lambda keeps this, so a fixture must stay where it was built: a copy would go on
        // counting in the old object.
        glyph.OnChanged = [this](TGlyphBase *) { ++changes; };
    }
};

} // namespace

TEST(GlyphBase, DrawsThePictureStretchedOrAtItsBestSize)
{
    TGlyphFixture f;
    f.glyph.SetImages(&f.images);
    f.glyph.SetImageIndex(0);
    EXPECT_TRUE(f.glyph.BitmapExists());
    QImage image = RenderControl(&f.glyph);
    ASSERT_EQ(image.size(), QSize(16, 16));
    // Centred in 16 x 16, an 8 x 8 picture covers pixels 4 to 11. Pixel (1, 1) is therefore red
    // only when stretched, while (8, 8) is red either way.
    EXPECT_EQ(qRed(image.pixel(1, 1)), 255) << "stretched over the whole glyph";

    f.glyph.SetStretch(false);
    image = RenderControl(&f.glyph);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "an 8 x 8 picture, centred";
    EXPECT_EQ(qRed(image.pixel(8, 8)), 255);

    // The list holds one picture, so index 5 points past its end. That is accepted: the glyph
    // stays visible and draws nothing.
    f.glyph.SetImageIndex(5);
    EXPECT_FALSE(f.glyph.BitmapExists());
    EXPECT_TRUE(f.glyph.Visible());
    image = RenderControl(&f.glyph);
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0) << "no picture, nothing drawn";
}

TEST(GlyphBase, ChangesInsideAnUpdateAreAppliedOnceAtItsEnd)
{
    TGlyphFixture f;
    f.glyph.BeginUpdate();
    f.glyph.SetImages(&f.images);
    f.glyph.SetImageIndex(0);
    EXPECT_EQ(f.changes, 0);
    f.glyph.EndUpdate();
    EXPECT_EQ(f.changes, 1);
    EXPECT_TRUE(f.glyph.BitmapExists());
    // Index 1 has no picture, yet it counts as a change. Outside an update it is reported at once,
    // which takes the count from 1 to 2.
    f.glyph.SetImageIndex(1);
    EXPECT_EQ(f.changes, 2);
}

// An action drives the glyph: its picture number and its list's images, followed when they
// change; the picture number is written while an action drives it or it is not -1.
TEST(GlyphBase, AnActionGivesItsPictureAndTheIndexIsWrittenOnlyWhenItMeansSomething)
{
    TGlyphFixture f;
    f.images.Add(QStringLiteral("Blue"), Solid(8, qRgb(0, 0, 255)));
    EXPECT_FALSE(ObjectToDfmText(&f.glyph).contains(QStringLiteral("ImageIndex")));
    f.glyph.SetImageIndex(1);
    EXPECT_TRUE(ObjectToDfmText(&f.glyph).contains(QStringLiteral("ImageIndex = 1")));
    // Back to -1, so that the index 1 read below can only come from the action.
    f.glyph.SetImageIndex(-1);

    TActionList list;
    list.SetImages(&f.images);
    TAction action;
    action.SetImageIndex(1);
    action.SetActionList(&list);
    f.glyph.SetAction(&action);
    EXPECT_EQ(f.glyph.Images(), &f.images);
    EXPECT_EQ(f.glyph.ImageIndex(), 1);
    EXPECT_TRUE(f.glyph.BitmapExists());
    EXPECT_EQ(qBlue(RenderControl(&f.glyph).pixel(8, 8)), 255);

    // The glyph follows the action without a second SetAction call.
    action.SetImageIndex(-1);
    EXPECT_EQ(f.glyph.ImageIndex(), -1);
    EXPECT_FALSE(f.glyph.BitmapExists());
    EXPECT_TRUE(ObjectToDfmText(&f.glyph).contains(QStringLiteral("ImageIndex = -1"))) << "an action drives it";
    // The images reach the glyph through the action's list, so they go when the action leaves that
    // list.
    action.SetActionList(nullptr);
    EXPECT_EQ(f.glyph.Images(), nullptr);
}

TEST(DrawingHelpers, MarksFitsMeasuresAndCopies)
{
    TBitmap bitmap(20, 10);
    bitmap.Clear(0);
    TCanvas *canvas = bitmap.Canvas();
    ASSERT_TRUE(canvas->BeginScene());
    PaintStateDot(true, canvas);
    canvas->EndScene();
    const QRgb dot = bitmap.Image().pixel(14, 2);
    // Compares two channels instead of an exact colour, so smoothing at the dot's edge does not
    // matter.
    EXPECT_GT(qRed(dot), qGreen(dot)) << "a missing target shows a red dot";
    EXPECT_EQ(qAlpha(bitmap.Image().pixel(5, 5)), 0);

    TPathData path;
    path.SetData(QStringLiteral("M10,10 L30,10 L30,50 Z"));
    FitPathToSize(&path, 100, 50);
    // The path spans 20 x 40 from (10, 10). It is moved to the origin and each axis is scaled by
    // itself, here by 5 and 1.25, so proportions are not kept.
    EXPECT_EQ(path.GetBounds(), TRectF(0, 0, 100, 50));

    TFont font;
    EXPECT_EQ(MeasureTextWidth(QString(), &font), 0);
    EXPECT_GT(MeasureTextWidth(QStringLiteral("WW"), &font), MeasureTextWidth(QStringLiteral("W"), &font));

    TStringList families;
    families.Add(QStringLiteral("first"));
    FillFontFamilies(&families);
    // Entries already in the list stay in front; "(default)" is added after them.
    EXPECT_EQ(families.Strings(0), QStringLiteral("first"));
    EXPECT_EQ(families.Strings(1), QStringLiteral("(default)"));

    TImageList images;
    images.Add(QStringLiteral("Pump"), Solid(4, qRgb(0, 0, 255)));
    TBitmap picture;
    LoadImageListBitmap(QStringLiteral("valve"), &images, &picture);
    EXPECT_TRUE(picture.IsEmpty()) << "an unknown name changes nothing";
    LoadImageListBitmap(QStringLiteral("PUMP"), &images, &picture);
    ASSERT_EQ(picture.Width(), 4);
    EXPECT_EQ(qBlue(picture.Image().pixel(1, 1)), 255);
}
