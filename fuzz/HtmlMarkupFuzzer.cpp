// Feeds arbitrary text to the markup engine of PDF pages: the parser (with a bitmap container
// that knows one picture), and the layout in measure-only mode on the page of a one-page
// document. Every input must end without a crash, a hang or a leak; measuring must request no
// page and leave the drawing font as it was.
#include "PDFGraphicsLibHTMLEngine.h"
#include "PDFLib.h"
#include "PDFLibPlatformServices.h"
#include "pdfBitmapContainer.h"
#include <cstdio>
#include <cstdlib>

namespace {
struct TDocument
{
    TDocument()
    {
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
    TpdfBitmapContainer Container;
    std::unique_ptr<TpdfPDFLib> Pdf;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TDocument document;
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
    return 0;
}
