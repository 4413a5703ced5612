// The 2D barcode: its picture is a QR code that ZXing's reader reads back.
#include "TestSupport.h"
#include "Bitmap.h"
#include "XReportBarcode2D.h"
#include "XScheme.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

// The text ZXing reads from the picture, scaled up 4 times, and its error correction level; empty
// when none.
QString Decode(const TBitmap *Bitmap, QString *Level = nullptr)
{
    // The picture has one pixel per module, so a width of 23 becomes 92 here and the reader gets
    // more than one sample per module.
    const QImage image = Bitmap->Image()
                             .scaled(Bitmap->Width() * 4, Bitmap->Height() * 4)
                             .convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels of image without copying them, so image has to stay alive until
    // ReadBarcode returns.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (Level)
        *Level = QString::fromStdString(result.ecLevel());
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

bool AllWhite(const TBitmap *Bitmap)
{
    // The comparison includes alpha, so a transparent pixel fails. A picture without pixels
    // passes, so the width has to be checked as well.
    for (int y = 0; y < Bitmap->Height(); ++y)
        for (int x = 0; x < Bitmap->Width(); ++x)
            if (Bitmap->Pixel(x, y) != 0xFFFFFFFF)
                return false;
    return true;
}

TEST(ReportBarcode, EncodesItsValueWithItsQuietZone)
{
    TXScheme scheme;
    auto *code = new TXReportBarcode2D(&scheme);
    // The pointer is fetched once and read again after the setters, so the test also requires the
    // component to redraw into the same bitmap object.
    const TBitmap *picture = code->QRCodeBitmap();
    // The smallest QR symbol has 21 modules a side; a quiet zone of 1 on both sides makes 21 + 2 =
    // 23.
    EXPECT_EQ(picture->Width(), 23);
    EXPECT_EQ(picture->Height(), 23);
    EXPECT_EQ(picture->Pixel(0, 0), 0xFFFFFFFFu) << "the quiet zone";
    EXPECT_EQ(picture->Pixel(1, 1), 0xFF000000u) << "the finder pattern";
    QString level;
    EXPECT_EQ(Decode(picture, &level), QStringLiteral("0"));
    EXPECT_EQ(level, QStringLiteral("L"));

    code->SetQuietZone(0);
    EXPECT_EQ(picture->Width(), 21);
    EXPECT_EQ(picture->Pixel(0, 0), 0xFF000000u);

    code->SetQuietZone(2);
    code->SetValue(QStringLiteral("https://example.com/items?id=42&name=Pump"));
    // With a quiet zone of 2 the smallest symbol would be 21 + 4 = 25 wide, so a larger width
    // shows that the longer text moved to a bigger symbol.
    EXPECT_GT(picture->Width(), 25);
    EXPECT_EQ(picture->Width(), picture->Height());
    EXPECT_EQ(Decode(picture), QStringLiteral("https://example.com/items?id=42&name=Pump"));

    // What the encoder refuses gives a white picture of twice the quiet zone.
    code->SetQuietZone(1);
    code->SetValue(QVariant());
    EXPECT_EQ(code->Value(), QVariant(QString()));
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_TRUE(AllWhite(picture));
    // The largest symbol holds at most 7089 characters, and that for digits alone, so 8000 letters
    // can't fit.
    code->SetValue(QString(8000, QLatin1Char('x')));
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_TRUE(AllWhite(picture));
}

TEST(ReportBarcode, TextsBeyondLatin1AreEncodedAsUtf8)
{
    TXScheme scheme;
    auto *code = new TXReportBarcode2D(&scheme);
    const TBitmap *picture = code->QRCodeBitmap();
    for (const QString &text : {QStringLiteral("Насос подачи №3"), QStringLiteral("Pompa ısıtıcı ğüş"),
                               QStringLiteral("Αντλία τροφοδοσίας"), QStringLiteral("給水ポンプ 東京"),
                               QStringLiteral("\U0001F600 pump")}) {
        code->SetValue(text);
        EXPECT_EQ(Decode(picture), text) << text.toStdString();
    }
    // A Latin-1 text keeps the encoder's own byte mode, module for module.
    const QString latin = QStringLiteral("Müller Straße 5");
    code->SetQuietZone(0);
    code->SetValue(latin);
    const ZXing::BitMatrix plain =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEccLevel(1).setMargin(0).encode(latin.toStdWString(), 0, 0);
    ASSERT_EQ(picture->Width(), plain.width());
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_EQ(picture->Pixel(x, y), plain.get(x, y) ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(Decode(picture), latin);
    // Too long once it is UTF-8: still the white picture.
    code->SetQuietZone(1);
    // This letter takes two bytes in UTF-8, so 2000 of them need 4000 bytes, above the 2953 that
    // the largest symbol holds at level L.
    code->SetValue(QString(2000, QChar(0x0416)));
    EXPECT_EQ(picture->Width(), 2);
    EXPECT_TRUE(AllWhite(picture));
}

TEST(ReportBarcode, StaysSquare)
{
    TXScheme scheme;
    auto *code = new TXReportBarcode2D(&scheme);
    EXPECT_EQ(code->Width(), 50);
    code->SetSize(80, 50);
    // The width follows the height in both cases: 80 by 50 becomes 50 by 50, and a height of 70
    // then pulls the width up to 70, so taking the smaller side would not do.
    EXPECT_EQ(code->Width(), 50);
    EXPECT_EQ(code->Height(), 50);
    code->SetHeight(70);
    EXPECT_EQ(code->Width(), 70);
}

} // namespace
