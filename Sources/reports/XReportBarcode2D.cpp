/*
 * Turns a value into a QR code picture and paints it. The constructor, SetValue and SetQuietZone
 * each call UpdateQRCode, which rebuilds the bitmap at once; Paint merely stretches the finished
 * bitmap, so resizing needs no new encoding. Linked values arrive through IRSetLinkToValue and
 * take the same path as SetValue.
 */
#include "XReportBarcode2D.h"
#include "Bitmap.h"
#include "Brush.h"
#include "Canvas.h"
#include "DrawingHelpers.h"
#include "Strings.h"
#include "Variants.h"
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <QImage>

namespace {

// ZXing's scale of error correction (0 to 8): 0 and 1 are level L.
constexpr int EccLevelL = 1;

// The encoder's byte mode is ISO-8859-1 unless told otherwise; a text that needs more is written
// as UTF-8 with its ECI, which readers decode back.
bool FitsLatin1(const QString &Text)
{
    // Tests UTF-16 units: "é" (0xE9) fits, "€" (0x20AC) does not. Characters stored as surrogate
    // pairs fail too, since both halves lie above 0xFF.
    for (QChar Ch : Text)
        if (Ch.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

TXReportBarcode2D::TXReportBarcode2D(TComponent *AOwner)
    : TRectangle(AOwner), FValue(QStringLiteral("0")), FQRCodeBitmap(std::make_unique<TBitmap>())
{
    SetTabStop(false);
    SetHitTest(true);
    // Needs the bitmap from the initializer list. The starting value "0" can be encoded, unlike an
    // empty text.
    UpdateQRCode();
    SetSize(50, 50);
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXReportBarcode2D::~TXReportBarcode2D() = default;

void TXReportBarcode2D::SetValue(const QVariant &Value)
{
    // The empty text makes the encoder throw, so a null value blanks the picture instead of
    // leaving the previous code visible.
    FValue = Value.isNull() ? QVariant(QString()) : Value;
    UpdateQRCode();
}

void TXReportBarcode2D::SetQuietZone(int Value)
{
    // Stored as given, even when negative; UpdateQRCode treats negative values as 0.
    FQuietZone = Value;
    UpdateQRCode();
}

void TXReportBarcode2D::PrepareToPreview()
{
    FDsignImplObject->AllLinkValueRun(this);
    FOnBeforePrint.Fire();
}

void TXReportBarcode2D::IDDoAfterNew()
{
    // With both brushes off the rectangle draws nothing itself; the white around the code comes
    // from the bitmap.
    Stroke()->SetThickness(0.5);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetKind(TBrushKind::None);
}

void TXReportBarcode2D::UpdateQRCode()
{
    const int Quiet = std::max(FQuietZone, 0);
    QImage Picture;
    try {
        const QString Text = VarToStr(FValue);
        ZXing::MultiFormatWriter Writer(ZXing::BarcodeFormat::QRCode);
        Writer.setEccLevel(EccLevelL).setMargin(Quiet);
        if (!FitsLatin1(Text))
            Writer.setEncoding(ZXing::CharacterSet::UTF8);
        // Size 0 by 0 asks for the smallest picture. The value "0" fits a code of 21 modules, so a
        // quiet zone of 1 gives 23 by 23 pixels.
        const ZXing::BitMatrix Matrix = Writer.encode(Text.toStdWString(), 0, 0);
        Picture = QImage(Matrix.width(), Matrix.height(), QImage::Format_ARGB32);
        for (int Y = 0; Y < Matrix.height(); ++Y) {
            // Writing whole QRgb values relies on the 32-bit format chosen above.
            auto *Line = reinterpret_cast<QRgb *>(Picture.scanLine(Y));
            for (int X = 0; X < Matrix.width(); ++X)
                Line[X] = Matrix.get(X, Y) ? 0xFF000000 : 0xFFFFFFFF;
        }
    } catch (const std::exception &) {
        // The encoder refuses the empty text and texts too long for any version.
        Picture = QImage(2 * Quiet, 2 * Quiet, QImage::Format_ARGB32);
        // A quiet zone of 1 gives 2 by 2 white pixels; 0 gives an image without pixels, which
        // Paint skips.
        Picture.fill(0xFFFFFFFF);
    }
    FQRCodeBitmap->SetImage(Picture);
    Repaint();
}

void TXReportBarcode2D::Paint()
{
    TRectangle::Paint();
    if (FQRCodeBitmap->IsEmpty())
        return;
    Canvas()->DrawBitmap(*FQRCodeBitmap, TRectF(0, 0, FQRCodeBitmap->Width(), FQRCodeBitmap->Height()), LocalRect(), 1,
                         true);
}

void TXReportBarcode2D::AfterPaint()
{
    TRectangle::AfterPaint();
    // Border and markers belong to the designer and stay out of the running report.
    if (!IsDesigning())
        return;
    PaintDesignBorder(LocalRect(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

void TXReportBarcode2D::Resize()
{
    // An object of 80 by 50 becomes 50 by 50, so a change of width alone is undone. The comparison
    // also stops any repeat once both sides match.
    TRectangle::Resize();
    if (Width() != Height())
        SetWidth(Height());
}
