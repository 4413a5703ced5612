// Margins, the library bitmap, scaled bitmaps, the rectangle helpers, the bitmap container and the
// utilities the writer calls.
#include "Exception.h"
#include "Strings.h"
#include "pdfBitmapContainer.h"
#include "pdfTypes.h"
#include "pdfUtils.h"
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// The buffer writes straight into bytes, so the array holds the encoded picture once save returns.
QByteArray Encoded(const QImage &Image, const char *Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, Format);
    return bytes;
}

// Color is 0xAARRGGBB. QColor::fromRgba keeps its alpha, which the QColor constructor taking a
// QRgb would ignore.
QImage Filled(int W, int H, QRgb Color)
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(Color));
    return image;
}

// Takes the four edges, as pdfRect does, not a width and a height. The comparison allows the few
// last bits that edge arithmetic may lose.
void ExpectRect(const TRectF &R, double L, double T, double Ri, double B)
{
    EXPECT_DOUBLE_EQ(R.left(), L);
    EXPECT_DOUBLE_EQ(R.top(), T);
    EXPECT_DOUBLE_EQ(R.right(), Ri);
    EXPECT_DOUBLE_EQ(R.bottom(), B);
}
} // namespace

TEST(PdfValueTypes, MarginsNotifyRealChangesAndTellEmptiness)
{
    TpdfMargins margins;
    int changes = 0;
    margins.OnChange = [&](QObject *) { ++changes; };
    // The left margin is already 0, so setting it again is no change.
    margins.SetLeft(0);
    EXPECT_EQ(changes, 0);
    margins.SetRight(10);
    margins.SetBottom(10);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(margins.Empty()); // 0, 0, 10, 10

    // Equal margins count as empty because, seen as a rectangle, 5, 5, 5, 5 has no extent. They
    // still pad: below, 100 x 50 shrinks by 5 on each side to 5, 5, 95, 45.
    TpdfMargins five(pdfRect(5, 5, 5, 5));
    EXPECT_TRUE(five.Empty());
    EXPECT_TRUE(TpdfMargins().Empty());
    margins.Assign(&five); // copies without notification
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(margins.Left(), 5.0f);
    ExpectRect(five.PaddingRect(pdfRect(0, 0, 100, 50)), 5, 5, 95, 45);
}

TEST(PdfValueTypes, BitmapLoadsOnlyNamedKindsAndSavesPng)
{
    TpdfBitmap bitmap(3, 3);
    bitmap.Clear(0xFF00FF00);

    // Unknown signature: the bitmap stays as it was, the position is untouched.
    QByteArray text("not a picture");
    QBuffer unknown(&text);
    unknown.open(QIODevice::ReadOnly);
    bitmap.LoadFromStream(&unknown);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Pixel(1, 1), 0xFF00FF00u);

    // A named kind that does not decode is an error naming the picture.
    QByteArray broken = QByteArray::fromHex("89504E47") + QByteArray(20, 'x');
    QBuffer bad(&broken);
    bad.open(QIODevice::ReadOnly);
    // Caught by hand rather than with EXPECT_THROW, since the message is checked too.
    try {
        bitmap.LoadFromStream(&bad);
        FAIL() << "a broken PNG loaded";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(".png"))) << e.what();
    }
    // The failed load has left the earlier 3 x 3 picture in place.
    EXPECT_EQ(bitmap.Width(), 3);

    // A PNG header claiming a gigantic picture is refused, not allocated.
    QByteArray huge = Encoded(Filled(1, 1, 0xFF000000), "PNG");
    // IHDR width and height sit at bytes 16..23, its CRC (over type and data) at 29..32.
    const char size[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    // Both sides become 0x00010000 = 65536, which makes 2^32 pixels, or 16 GiB at four bytes each.
    huge.replace(16, 8, QByteArray(size, 8));
    // Covers 17 bytes from offset 12: the four of the chunk type and the 13 of its data. With a
    // matching CRC the header stays well formed, so a checksum error can't be what refuses the
    // picture.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(huge.constData() + 12), 17);
    // PNG stores numbers with the high byte first: i = 0 puts bits 24 to 31 at byte 29, i = 3 the
    // lowest eight at byte 32.
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    QBuffer giant(&huge);
    giant.open(QIODevice::ReadOnly);
    EXPECT_THROW(bitmap.LoadFromStream(&giant), EConvertError);

    // JPEG and BMP load from the stream's position.
    for (const char *format : {"JPEG", "BMP"}) {
        // The two leading bytes belong to no picture, so a loader that went back to the start of
        // the stream would not recognise the data.
        QByteArray data = QByteArray("xx") + Encoded(Filled(5, 4, 0xFF0000FF), format);
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        stream.seek(2);
        bitmap.LoadFromStream(&stream);
        EXPECT_EQ(bitmap.Width(), 5) << format;
        EXPECT_EQ(bitmap.Height(), 4) << format;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.jpg"));
    bitmap.SaveToFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(4) == QByteArray::fromHex("89504E47")); // PNG whatever the extension
    saved.close();
    // Loading goes by the content too: the PNG named .jpg comes back with its width.
    EXPECT_EQ(TpdfBitmap::CreateFromFile(file)->Width(), 5);
    EXPECT_THROW(bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))), EFOpenError);

    bitmap.Assign(nullptr);
    EXPECT_TRUE(IsBitmapEmpty(&bitmap));
    EXPECT_TRUE(IsBitmapEmpty(nullptr));
    EXPECT_FALSE(bitmap.HasSVG());
}

TEST(PdfValueTypes, ScaledBitmapsPickAScale)
{
    TpdfScaledBitmaps list;
    int changes = 0;
    list.OnChange = [&](QObject *) { ++changes; };
    list.Add(1.0f);
    TpdfScaledBitmap *first3 = list.Add(3.0f);
    list.Add(3.0f);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(list.GetItemByScale(1.0f), list.Items(0));
    // No item has scale 2, so the lookup falls back to the largest, 3, which two items share.
    EXPECT_EQ(list.GetItemByScale(2.0f), first3); // the first of the largest scales
    EXPECT_EQ(list.Bitmaps(2.0f), first3->Bitmap());

    TpdfBitmap picture(7, 7);
    list.SetBitmaps(2.0f, &picture); // overwrites the selected item, adds none
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(first3->Bitmap()->Width(), 7);

    // Adding and replacing have already raised the count; from zero, only the Clear below can
    // raise it.
    changes = 0;
    first3->Bitmap()->Clear(0xFF000000);
    EXPECT_GT(changes, 0); // an item's picture changing reaches the collection

    // A scale of 0 is found by an exact match but never serves as the largest-scale fallback, so
    // asking for 0.5 finds nothing. SetBitmaps then has no item to overwrite and adds one, which
    // makes two.
    TpdfScaledBitmaps zero;
    zero.Add(0.0f);
    EXPECT_EQ(zero.GetItemByScale(0.5f), nullptr);
    EXPECT_EQ(zero.GetItemByScale(0.0f), zero.Items(0));
    zero.SetBitmaps(0.5f, &picture);
    EXPECT_EQ(zero.Count(), 2);

    TpdfScaledBitmaps other;
    TpdfScaledBitmap *named = other.AddBitmapName(QStringLiteral("icon"), 2.0f);
    EXPECT_EQ(named->BitmapName(), QStringLiteral("icon"));
    EXPECT_TRUE(named->Bitmap()->IsEmpty());
    // A missing resource leaves the new item empty.
    EXPECT_TRUE(other.AddBitmapFromResource(QStringLiteral("NoSuchResource"), 1.0f)->Bitmap()->IsEmpty());
}

TEST(PdfValueTypes, RectangleHelpers)
{
    ExpectRect(pdfSnapRect(pdfRect(0.3, 0.3, 10.9, 10.9), 1), 0, 0, 11, 11);
    // The last argument moves the snapped rectangle by half a unit on both axes; its size stays 11
    // x 11.
    ExpectRect(pdfSnapRect(pdfRect(0.3, 0.3, 10.9, 10.9), 1, true), 0.5, 0.5, 11.5, 11.5);
    // A scale of 0 gives the same result as 1.
    ExpectRect(pdfSnapRect(pdfRect(0.3, 0.3, 10.9, 10.9), 0), 0, 0, 11, 11);
    // Scale 2 means steps of a half. The origin 1.3 goes down to 1 although 1.5 is nearer, and the
    // size 1.1 becomes 1, so the right edge is 2 although 2.4 is nearer to 2.5.
    ExpectRect(pdfSnapRect(pdfRect(1.3, 1.3, 2.4, 2.4), 2), 1, 1, 2, 2);

    double ratio = 0;
    // The ratio is source to target, the larger of 200 / 100 and 100 / 100. Divided by 2 the
    // source is 100 x 50, and the 50 left over in height is split into 25 above and 25 below.
    ExpectRect(pdfFitRect(pdfRect(0, 0, 200, 100), pdfRect(0, 0, 100, 100), ratio), 0, 25, 100, 75);
    EXPECT_EQ(ratio, 2);
    // A smaller source is enlarged: a ratio of 0.5 turns 50 into 100.
    ExpectRect(pdfFitRect(pdfRect(0, 0, 50, 50), pdfRect(0, 0, 100, 100), ratio), 0, 0, 100, 100);
    EXPECT_EQ(ratio, 0.5);
    ExpectRect(pdfCenterRect(pdfRect(0, 0, 3, 3), pdfRect(10, 10, 20, 20)), 14, 14, 17, 17); // 3.5 to 4

    ExpectRect(pdfClipRect(pdfRect(0, 0, 10, 10), pdfRect(10, 0, 20, 10)), 0, 0, 0, 0); // touching
    // The larger of the left and top edges and the smaller of the right and bottom ones: 5, 0, 10,
    // 8.
    ExpectRect(pdfClipRect(pdfRect(0, 0, 10, 10), pdfRect(5, -5, 20, 8)), 5, 0, 10, 8);
    EXPECT_FALSE(pdfRectIntersects(pdfRect(0, 0, 10, 10), pdfRect(10, 0, 20, 10)));
    EXPECT_TRUE(pdfRectIntersects(pdfRect(0, 0, 10, 10), pdfRect(9, 9, 20, 20)));
    // The left and top edges belong to the rectangle, the right one does not.
    EXPECT_TRUE(pdfPointInRect(pdfRect(0, 0, 10, 10), TPointF(0, 0)));
    EXPECT_FALSE(pdfPointInRect(pdfRect(0, 0, 10, 10), TPointF(10, 5)));
    // Empty covers a width too small to matter as well as, on the next line, a right edge left of
    // the left one.
    EXPECT_TRUE(pdfIsRectEmpty(pdfRect(0, 0, 0.00001, 5)));
    EXPECT_TRUE(pdfIsRectEmpty(pdfRect(5, 0, 4, 5)));
    // Halves go to the even neighbour: the edges 0.5, 1.5, 2.5, 3.5 become 0, 2, 2, 4. QRect takes
    // a size, hence 2 - 0 and 4 - 2.
    EXPECT_EQ(pdfRectFToRect(pdfRect(0.5, 1.5, 2.5, 3.5)), QRect(0, 2, 2, 2));
    EXPECT_EQ(pdfPointFToPoint(TPointF(2.5, -1.5)), QPoint(2, -2));
    TRectF r = pdfRect(1, 1, 2, 2);
    // Changes r in place, moving the left and right edges out by 1 and the top and bottom ones by
    // 2.
    pdfInflateRect(r, 1, 2);
    ExpectRect(r, 0, -1, 3, 4);
}

TEST(PdfValueTypes, ContainerFindsByAsciiCaselessName)
{
    TpdfBitmapContainer container;
    TpdfBitmapItem *a = container.Items()->Add();
    TpdfBitmapItem *b = container.Items()->Add();
    EXPECT_EQ(a->Name(), QStringLiteral("Item1"));
    EXPECT_EQ(b->Name(), QStringLiteral("Item2"));
    EXPECT_TRUE(a->Bitmap()->IsEmpty());
    EXPECT_EQ(container.FindBitmap(QStringLiteral("x")), nullptr);

    a->SetName(QStringLiteral("logo"));
    // The two spellings differ in the case of L and of Ö. Only ASCII letters are folded, so the Ö
    // keeps them apart.
    b->SetName(QString::fromUtf8("lÖgo"));
    EXPECT_EQ(container.FindBitmap(QStringLiteral("LOGO")), a->Bitmap());
    EXPECT_EQ(container.FindBitmap(QString::fromUtf8("Lögo")), nullptr);
    b->SetName(QStringLiteral("LOGO"));
    EXPECT_EQ(container.FindBitmap(QStringLiteral("logo")), a->Bitmap()); // the first of equal names

    TpdfBitmapCollection others;
    others.Add()->SetName(QStringLiteral("copied"));
    TpdfBitmapCollection *own = container.Items();
    // Copies the items into the container's own collection instead of taking over the one passed
    // in. The two earlier items are replaced, so a and b must not be used from here on.
    container.SetItems(&others);
    EXPECT_EQ(container.Items(), own);
    ASSERT_EQ(own->Count(), 1);
    EXPECT_EQ(own->GetItem(0)->Name(), QStringLiteral("copied"));
    EXPECT_EQ(others.Count(), 1);

    // Setting the version has no effect on the text read back.
    container.SetVersion(QStringLiteral("9"));
    EXPECT_TRUE(container.GetVersionText().isEmpty());
    // The item is added under its name even though the resource does not exist, so FindBitmap
    // returns an empty bitmap and not null.
    container.AddFromResource(QStringLiteral("NoSuchResource"), QStringLiteral("named"));
    EXPECT_TRUE(container.FindBitmap(QStringLiteral("named"))->IsEmpty());
    // An item can't be assigned from a whole collection.
    EXPECT_THROW(own->GetItem(0)->Assign(&others), EConvertError);
}

TEST(PdfUtils, NumbersMarkupAndPaths)
{
    // Halves round away from zero: 2.5 to 3 and, below, -2.5 to -3. A zero divisor gives -1
    // instead of a division error.
    EXPECT_EQ(TpdfUtils::MulDivInt(10, 1, 4), 3);
    EXPECT_EQ(TpdfUtils::MulDivInt(-10, 1, 4), -3);
    EXPECT_EQ(TpdfUtils::MulDivInt(5, 5, 0), -1);
    EXPECT_EQ(TpdfUtils::MulDivInt(2000000000, 3, 4), 1500000000); // 64-bit product
    // Each factor is rounded before multiplying, halves to even: 2.5 to 2 and 3.5 to 4. The
    // unrounded product would be 8.75.
    EXPECT_EQ(TpdfUtils::MulDivSingle(2.5f, 3.5f, 1.0f), 8.0f);      // 2 * 4

    EXPECT_TRUE(TpdfUtils::IsHTML(QStringLiteral("line<br>next")));
    EXPECT_TRUE(TpdfUtils::IsHTML(QStringLiteral("<i>x</i>")));
    EXPECT_TRUE(TpdfUtils::IsHTMLUnicode(QStringLiteral("<img/>")));
    // Angle brackets alone do not make markup.
    EXPECT_FALSE(TpdfUtils::IsHTML(QStringLiteral("a < b > c")));

    EXPECT_EQ(TpdfUtils::AddBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    // An empty path stays empty; a slash added to it would name the root directory.
    EXPECT_EQ(TpdfUtils::AddBackslash(QString()), QString());
    EXPECT_EQ(TpdfUtils::AddForwardslash(QStringLiteral("a/")), QStringLiteral("a/"));
    EXPECT_TRUE(TpdfUtils::GetAppPath().endsWith(QLatin1Char('/')));
    EXPECT_FALSE(TpdfUtils::GetTempPath().isEmpty());
    EXPECT_EQ(TpdfUtils::GetResourceStream(QStringLiteral("NoSuchResource")), nullptr);

    TStringList fonts;
    // An entry from before the call, to show that GetFonts replaces the list instead of adding to
    // it.
    fonts.Add(QStringLiteral("stale"));
    TpdfUtils::GetFonts(&fonts);
    EXPECT_EQ(fonts.IndexOf(QStringLiteral("stale")), -1);
    EXPECT_NE(fonts.IndexOf(QStringLiteral("DejaVu Sans")), -1);
}

TEST(PdfUtils, ImageTypeKeepsThePosition)
{
    const struct
    {
        QByteArray Bytes;
        const char *Type;
    } cases[] = {
        {QByteArray::fromHex("89504E470D0A"), ".png"}, {QByteArray::fromHex("474946383961"), ".gif"},
        {QByteArray::fromHex("424D0000"), ".bmp"},     {QByteArray::fromHex("FFD8FFE1"), ".jpg"},
        {QByteArray::fromHex("4D4D2A00"), ".tiff"},    {QByteArray::fromHex("00000100"), ".unknown"},
        {QByteArray::fromHex("00000000"), ".empty"},   {QByteArray::fromHex("FFD8FFE2"), ""},
        {QByteArray::fromHex("89504E"), ""}, // three bytes
    };
    for (const auto &c : cases) {
        QByteArray data = c.Bytes;
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        // With true the type is read from the start of the stream wherever it stands, so the
        // position 1 must neither hide the signature nor be changed by the call.
        stream.seek(1);
        EXPECT_EQ(TpdfUtils::GetImageType(&stream, true), QString::fromLatin1(c.Type)) << c.Bytes.toHex().constData();
        EXPECT_EQ(stream.pos(), 1);
    }
    QByteArray shifted = QByteArray("x") + QByteArray::fromHex("89504E47");
    QBuffer stream(&shifted);
    stream.open(QIODevice::ReadOnly);
    // With false the signature is looked for at the current position, behind the x. With true the
    // x comes first and no type matches.
    stream.seek(1);
    EXPECT_EQ(TpdfUtils::GetImageType(&stream, false), QStringLiteral(".png"));
    EXPECT_EQ(TpdfUtils::GetImageType(&stream, true), QString());
}

TEST(PdfUtils, JpegFlattensOverTheBackground)
{
    TBitmap picture(8, 6);
    picture.Clear(0x80FF0000); // half-transparent red
    // Alpha 0x80 is 128 / 255, so red contributes 128 and the background keeps 127 / 255 of its
    // own value. White gives 255, 127, 127 and blue gives 128, 0, 127. A background of 0 stands
    // for white. The tolerances leave room for JPEG's losses.
    for (TAlphaColor background : {0u, 0xFF0000FFu}) {
        std::unique_ptr<QBuffer> jpeg = TpdfUtils::ConvertBitmapToJPEGStream(&picture, 0.9f, background);
        ASSERT_TRUE(jpeg);
        // The stream is handed back standing at its end, so a caller that reads it has to rewind
        // first; data() below does not depend on the position.
        EXPECT_EQ(jpeg->pos(), jpeg->size());
        EXPECT_EQ(TpdfUtils::GetImageType(jpeg.get(), true), QStringLiteral(".jpg"));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(jpeg->data(), "JPEG"));
        EXPECT_EQ(decoded.size(), QSize(8, 6));
        const QColor c = decoded.pixelColor(4, 3);
        if (background == 0) { // over white: pinkish white
            EXPECT_GT(c.red(), 240);
            EXPECT_NEAR(c.green(), 127, 12);
            EXPECT_NEAR(c.blue(), 127, 12);
        } else { // over blue: purple
            EXPECT_NEAR(c.red(), 128, 12);
            EXPECT_LT(c.green(), 20);
            EXPECT_NEAR(c.blue(), 127, 12);
        }
    }
    TBitmap empty;
    EXPECT_EQ(TpdfUtils::ConvertBitmapToJPEGStream(&empty, 0.9f, 0), nullptr);

    // Opaque pictures, small and large, are encoded from their own pixels: the same bytes as the
    // picture drawn over the background first.
    for (const QSize size : {QSize(40, 30), QSize(1100, 1000)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 & 0xFF, y * 5 & 0xFF, (x ^ y) & 0xFF));
        TBitmap opaque;
        opaque.SetImage(image);
        QImage flat(size, QImage::Format_ARGB32_Premultiplied);
        flat.fill(0xFF0000FF);
        // The painter is a temporary that ends with this statement, so the drawing is complete
        // before flat is encoded.
        QPainter(&flat).drawImage(0, 0, image);
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        QImageWriter writer(&expected, "jpeg");
        // Matches the quality of 1.0 passed to the conversion below; another value would give
        // other bytes.
        writer.setQuality(100);
        writer.setOptimizedWrite(size.width() * size.height() <= (1 << 20));
        ASSERT_TRUE(writer.write(flat.convertToFormat(QImage::Format_RGB32)));
        const std::unique_ptr<QBuffer> jpeg = TpdfUtils::ConvertBitmapToJPEGStream(&opaque, 1.0f, 0xFF0000FF);
        ASSERT_TRUE(jpeg);
        EXPECT_TRUE(jpeg->data() == expected.data()) << size.width();
    }
}
