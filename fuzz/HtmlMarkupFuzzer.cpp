// Feeds arbitrary text to the markup engines: the parser of PDF pages (with a bitmap container
// that knows one picture) and its layout in measure-only mode on the page of a one-page document,
// and the canvas engine measuring on a small bitmap canvas. Every input must end without a crash,
// a hang or a leak; measuring must request no page and leave the drawing fonts as they were.
#include "PDFGraphicsLibHTMLEngine.h"
#include "PDFLib.h"
#include "PDFLibPlatformServices.h"
#include "pdfBitmapContainer.h"
#include "pdfGraphics.h"
#include "pdfGraphicsHTMLEngine.h"
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {
struct TDocument
{
    TDocument()
    {
        // Text on a canvas is measured with the platform's fonts.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "HtmlMarkupFuzzer";
        static char *argv[] = {name, nullptr};
        App = std::make_unique<QGuiApplication>(argc, argv);
        Canvas = TpdfGraphics::CreateBitmapCanvas(64, 64);
        RegisterPdfLibServices();
        Pdf = std::make_unique<TpdfPDFLib>();
        Pdf->SetHeader(QString());
        Pdf->SetFooter(QString());
        Pdf->BeginDocument(QString());
        Pdf->NewPage();
        TpdfBitmapItem *item = Container.Items()->Add();
        item->SetName(QStringLiteral("pic"));
        TpdfBitmap picture(4, 2);
        item->SetBitmap(&picture);
    }
    std::unique_ptr<QGuiApplication> App;
    std::unique_ptr<TpdfGraphics> Canvas;
    TpdfBitmapContainer Container;
    std::unique_ptr<TpdfPDFLib> Pdf;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Never freed: the application and its font caches stay reachable until the process ends,
    // rather than being torn down by static destructors after the leak check has begun.
    static TDocument &document = *new TDocument;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto lines = TpdfPDFGraphicsLibHTMLEngine::ParseHTML(text, &document.Container);
    for (int i = 0; i < lines->Count(); ++i) {
        if (lines->Items(i)->HasImage && lines->Items(i)->Bitmap()->Width() != 4) {
            std::fprintf(stderr, "picture entry without its picture\n");
            std::abort();
        }
    }
    IpdfCustomPDFGraphicsLib &g = *document.Pdf->Graphics();
    const float fontSize = g.GetFont()->Size();
    const int pages = document.Pdf->GetPageCount();
    TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(document.Pdf->PDFLib().get(), text, pdfRect(20, 20, 220, 120),
                                               &document.Container, true, 1, true);
    if (g.GetFont()->Size() != fontSize || document.Pdf->GetPageCount() != pages) {
        std::fprintf(stderr, "measuring changed the document\n");
        std::abort();
    }

    TpdfGraphics &canvas = *document.Canvas;
    const TFontStyles styles = canvas.Font()->Style();
    TpdfGraphicsHTMLInput in;
    in.Text = text;
    in.Area = pdfRect(0, 0, 60, 60);
    in.WordWrap = size % 2 == 0;
    in.BitmapContainer = &document.Container;
    TpdfGraphicsHTMLOutput out;
    TpdfGraphicsHTMLEngine::DrawCanvasHTML(canvas, in, out);
    if (canvas.Font()->Style() != styles || !(out.Height > 0)) {
        std::fprintf(stderr, "canvas measuring changed the font or measured nothing\n");
        std::abort();
    }
    return 0;
}
