// Documents written through the facade, checked with the PDF tools of poppler and qpdf: pages and
// their sizes, the header, footer and page number, fonts in the file (simple and composite,
// embedded subsets, fallback families), pictures shared between pages, gradients, information
// strings, bad pictures, and the writer's lifetime.
#include "Exception.h"
#include "TestSupport.h"
#include "GeneralPDFLib.h"
#include "GeneralPDFLibResources.h"
#include "PDFLib.h"
#include "PdfFileCheck.h"
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// Builds documents through the facade or directly with the writer, takes the finished bytes, and
// judges them twice: by searching the raw bytes for exact PDF fragments and by saving them to a
// file that outside tools read back. The usual path is BeginDocument with an empty name, NewPage,
// drawing, End, Save, then the output of a tool. Options such as bands, embedding and information
// strings are set before BeginDocument, while page size and orientation are set before the NewPage
// they are meant for. The helpers share one folder per test, because the framework makes a new
// fixture for every test.
class PdfDocument : public ::testing::Test
{
protected:
    // The default name suits tests that save one document; a test that saves a second one from the
    // same fixture gives each its own name.
    QString Save(const QByteArray &Bytes, const QString &Name = QStringLiteral("doc.pdf"))
    {
        return SaveCheckedPdf(m_dir, Bytes, Name);
    }
    static QString Tool(const QString &Program, const QStringList &Arguments) { return ToolOutput(Program, Arguments); }
    static QString Text(const QString &Path, int Page = 0)
    {
        // Page 0 means the whole document. Otherwise the first and last page are both set to the
        // same number, so text from a neighbouring page cannot satisfy a check. The final "-"
        // sends the text to standard output.
        QStringList args;
        if (Page > 0)
            args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l") << QString::number(Page);
        return Tool(QStringLiteral("pdftotext"), args << Path << QStringLiteral("-"));
    }
    static QByteArray End(TpdfPDFLib &Pdf)
    {
        std::unique_ptr<QBuffer> bytes = Pdf.EndDocument(false);
        // An EXPECT is used because an ASSERT cannot stand in a function that returns a value. A
        // missing buffer is therefore reported, and empty bytes go back, so the caller's checks
        // fail without a null being followed.
        EXPECT_NE(bytes, nullptr);
        return bytes ? bytes->data() : QByteArray();
    }
    static void NoBands(TpdfPDFLib &Pdf)
    {
        // Without this the pages carry the default header and footer, and their words would mix
        // with what a test draws and then searches for.
        Pdf.SetHeader(QString());
        Pdf.SetFooter(QString());
    }
    // The lines of pdffonts naming a font (the subset tag dropped).
    static QStringList FontLines(const QString &Path, const QString &Name)
    {
        QStringList lines;
        // The blank after the name ends the match there, so "DejaVuSans" finds neither
        // "DejaVuSans,Bold" nor "DejaVuSansMono". Simplifying the line shrinks the column padding
        // to single blanks, which lets tests compare several columns as one string.
        for (const QString &line : Tool(QStringLiteral("pdffonts"), {Path}).split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char('+') + Name + QLatin1Char(' ')) || line.startsWith(Name + QLatin1Char(' ')))
                lines << line.simplified();
        return lines;
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(PdfDocument, NewFacadeWritesALetterPageWithItsHeaderAndFooter)
{
    TpdfPDFLib pdf;
    EXPECT_EQ(pdf.PageWidth(), 612);
    EXPECT_EQ(pdf.PageHeight(), 792);
    EXPECT_EQ(pdf.PageSize(), TpdfPDFLibPageSize::psLetter);
    EXPECT_EQ(pdf.HeaderMargins()->Left(), 5);
    // An empty file name keeps the document in memory, and EndDocument then hands back a buffer.
    // The failed EndDocument below leaves the document open, so NewPage still works after it.
    pdf.BeginDocument(QString());
    EXPECT_THROW(pdf.EndDocument(), Exception); // no page yet: "xx"
    pdf.NewPage();
    const QByteArray bytes = End(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-1.7"));
    EXPECT_TRUE(bytes.contains("/MediaBox[0 0 612 792]/ArtBox[0 0 612 792]/BleedBox[0 0 612 792]/CropBox[0 0 612 792]"
                               "/TrimBox[0 0 612 792]"));
    const QString path = Save(bytes);
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("612 x 792 pts")));
    const QString text = Text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Header"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Footer"))) << text.toStdString();

    // A facade without pages keeps its message; one with a file name saves and answers nothing.
    TpdfPDFLib empty;
    try {
        // This facade had no BeginDocument either. The failure line after the call is reached only
        // if nothing was thrown.
        empty.EndDocument();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("xx"));
    }
    // The same facade starts a second document, now with a file name: the result goes to disk and
    // the returned pointer is null, so a caller must not expect a buffer.
    pdf.BeginDocument(m_dir.filePath(QStringLiteral("saved.pdf")));
    pdf.NewPage();
    EXPECT_EQ(pdf.EndDocument(false), nullptr);
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("saved.pdf"))));
}

TEST_F(PdfDocument, PageSizesOrientationAndInsertedPages)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.BeginDocument(QString());
    pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
    // Landscape swaps the sides of A4, so the page is 842 wide and 595 high. The setting holds for
    // the page made next and leaves later changes to the following one.
    pdf.SetPageOrientation(TpdfPDFLibPageOrientation::poLandscape);
    pdf.NewPage();
    pdf.Graphics()->DrawText(QStringLiteral("first"), TPointF(50, 50), false);
    pdf.SetPageOrientation(TpdfPDFLibPageOrientation::poPortrait);
    pdf.SetPageSize(TpdfPDFLibPageSize::psCustom);
    // Choosing the custom size clears the sides to 0, so width and height must be set after it and
    // before NewPage.
    EXPECT_EQ(pdf.PageWidth(), 0);
    // Page boxes hold whole points: 500.4 is written as 500, and 700.5 as 700, not 701.
    pdf.SetPageWidth(500.4f);
    pdf.SetPageHeight(700.5f);
    pdf.NewPage();
    pdf.Graphics()->DrawText(QStringLiteral("second"), TPointF(50, 50), false);
    // InsertPage is called on the concrete writer, hence the cast. With -1 the new page becomes
    // the first of the file, yet its index is 2: the index follows the order of making, not the
    // place in the file.
    static_cast<TpdfGeneralPDFLib *>(pdf.PDFLib().get())->InsertPage(-1);
    EXPECT_EQ(pdf.GetPageIndex(), 2);
    pdf.Graphics()->DrawText(QStringLiteral("third"), TPointF(50, 50), false);
    const QByteArray bytes = End(pdf);
    EXPECT_TRUE(bytes.contains("/MediaBox[0 0 842 595]"));
    EXPECT_TRUE(bytes.contains("/MediaBox[0 0 500 700]"));
    const QString path = Save(bytes);
    EXPECT_TRUE(Text(path, 1).contains(QStringLiteral("third")));
    EXPECT_TRUE(Text(path, 2).contains(QStringLiteral("first")));
    EXPECT_TRUE(Text(path, 3).contains(QStringLiteral("second")));
}

// A page side must be 3 to 14,400 points: a page outside is refused with its size, and the
// document goes on with the pages that fit.
TEST_F(PdfDocument, PageSidesOutsideTheFormatsBoundsAreRefused)
{
    // Each entry has one good side and one bad one: zero, negative, below 3 and above 14400. Size
    // is the text as the message prints it, with the fraction of 2.5 kept.
    const struct
    {
        float Width, Height;
        const char *Size;
    } refused[] = {{595, 0, "595 x 0"}, {595, -842, "595 x -842"}, {2.5f, 842, "2.5 x 842"}, {595, 17008, "595 x 17008"}};
    for (const auto &c : refused) {
        TpdfPDFLib pdf;
        NoBands(pdf);
        pdf.BeginDocument(QString());
        pdf.SetPageSize(TpdfPDFLibPageSize::psCustom);
        pdf.SetPageWidth(c.Width);
        pdf.SetPageHeight(c.Height);
        try {
            pdf.NewPage();
            ADD_FAILURE() << c.Size;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), QStringLiteral("The page size %1 pt is outside the 3 to 14400 points a page side may have.")
                                       .arg(QLatin1String(c.Size)));
        }
        // A refused page must leave no trace in the count. The next page then uses 3 and 14400,
        // the two bounds themselves, which are still allowed.
        EXPECT_EQ(pdf.GetPageCount(), 0) << c.Size;
        pdf.SetPageWidth(3);
        pdf.SetPageHeight(14400);
        pdf.NewPage();
        EXPECT_TRUE(End(pdf).contains("/MediaBox[0 0 3 14400]")) << c.Size;
    }
}

TEST_F(PdfDocument, PageNumbersAndTheirEvents)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.SetPageNumber(TpdfPDFLibPageNumber::pnFooter);
    pdf.SetPageNumberFormat(QStringLiteral("Page %d"));
    QList<int> after;
    pdf.SetOnAfterDrawPageNumber([&](IInterface *, int Index, const QString &Text, const TRectF &Rect, IpdfCustomPDFGraphicsLib *) {
        after << Index;
        EXPECT_EQ(Text, QStringLiteral("Page %1").arg(Index + 1));
        // The number's box lies 5 inside the page's edges and is 30 high: from 5 to 607 across and
        // from 757 to 787 down. The index counts from 0 while the text counts from 1.
        EXPECT_EQ(Rect, pdfRect(5, 792 - 30 - 5, 612 - 5, 792 - 5));
    });
    bool suppress = false;
    // The handler captures the flag by reference, so the second document below can switch drawing
    // off without setting a new handler.
    pdf.SetOnBeforeDrawPageNumber([&](IInterface *, int, const QString &, const TRectF &, IpdfCustomPDFGraphicsLib *, bool &Draw) {
        if (suppress)
            Draw = false;
    });
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.NewPage();
    pdf.NewPage();
    const QString path = Save(End(pdf), QStringLiteral("numbers.pdf"));
    EXPECT_TRUE(Text(path, 3).contains(QStringLiteral("Page 3")));
    EXPECT_EQ(after, (QList<int>{0, 1, 2}));

    suppress = true;
    after.clear();
    pdf.BeginDocument(QString());
    pdf.NewPage();
    const QString quiet = Save(End(pdf), QStringLiteral("quiet.pdf"));
    EXPECT_FALSE(Text(quiet).contains(QStringLiteral("Page")));
    // Clearing Draw leaves out the number's text, but the event after drawing still comes. The
    // index starts again at 0 with the new document.
    EXPECT_EQ(after, QList<int>{0});
}

// The page number is the run-time library's Format of the format with the page's number: "%%"
// is a percent sign, and a format asking for more than the one number is refused by NewPage
// with Format's own text.
TEST_F(PdfDocument, PageNumberFormatsAreTheLibrarysFormat)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.SetPageNumber(TpdfPDFLibPageNumber::pnFooter);
    // "%3d" pads the number to three places, and "%0:d" goes back to the first argument, so one
    // number fills both: page 1 gives "Page   1, 1% of the run".
    pdf.SetPageNumberFormat(QStringLiteral("Page %3d, %0:d%% of the run"));
    QStringList numbers;
    pdf.SetOnAfterDrawPageNumber([&](IInterface *, int, const QString &Text, const TRectF &, IpdfCustomPDFGraphicsLib *) {
        numbers << Text;
    });
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.NewPage();
    // In the extracted text only the part without padding is compared; the exact string with its
    // blanks is checked through the event.
    EXPECT_TRUE(Text(Save(End(pdf), QStringLiteral("formats.pdf")), 2).contains(QStringLiteral("2% of the run")));
    EXPECT_EQ(numbers, QStringList({QStringLiteral("Page   1, 1% of the run"), QStringLiteral("Page   2, 2% of the run")}));

    // The second "%d" asks for a second argument, and only the page's number is passed. The number
    // is formatted inside NewPage, so the error comes out there and not at EndDocument.
    pdf.SetPageNumberFormat(QStringLiteral("Page %d of %d"));
    pdf.BeginDocument(QString());
    try {
        pdf.NewPage();
        ADD_FAILURE() << "a second number was filled in";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("No argument for format '%d'"));
    }
}

TEST_F(PdfDocument, SimpleAndCompositeFontsAreEmbeddedAsTaggedSubsets)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    IpdfCustomPDFGraphicsLib &g = *pdf.Graphics();
    g.GetFont()->BeginUpdate();
    g.GetFont()->SetName(QStringLiteral("Arial"));
    g.GetFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
    g.GetFont()->EndUpdate();
    // Two texts in one font give two font objects: "Hello" goes into a simple font, while "Grüße"
    // with its letters beyond ASCII needs a composite one. The Japanese text then falls back to
    // another family that has the glyphs.
    g.DrawText(QStringLiteral("Hello"), TPointF(50, 50), false);
    g.DrawText(QStringLiteral("Grüße"), TPointF(50, 100), false);
    g.GetFont()->SetStyle(TFontStyles());
    g.DrawText(QStringLiteral("日本"), TPointF(50, 150), false);
    g.GetFont()->SetName(QStringLiteral("DejaVu Sans Mono"));
    g.DrawText(QStringLiteral("AC"), TPointF(50, 200), false);
    const QByteArray bytes = End(pdf);
    const QString path = Save(bytes);

    const QStringList bold = FontLines(path, QStringLiteral("DejaVuSans,Bold"));
    ASSERT_EQ(bold.size(), 2) << Tool(QStringLiteral("pdffonts"), {path}).toStdString();
    // The three words after the encoding are the columns for embedded, subset and Unicode map: the
    // simple font has no map, the composite one has it. The ASSERT above makes both indexes valid.
    EXPECT_TRUE(bold[0].contains(QStringLiteral("TrueType WinAnsi yes yes no"))) << bold[0].toStdString();
    EXPECT_TRUE(bold[1].contains(QStringLiteral("CID TrueType Identity-H yes yes yes"))) << bold[1].toStdString();
    EXPECT_EQ(FontLines(path, QStringLiteral("TakaoPGothic")).size(), 1);
    EXPECT_EQ(FontLines(path, QStringLiteral("DejaVuSansMono")).size(), 1);
    const QString text = Text(path);
    for (const char *word : {"Hello", "Grüße", "日本", "AC"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();

    // Descriptors in thousandths of the em; the simple mono font lists A, nothing for B, and C.
    EXPECT_TRUE(bytes.contains("/FontName/") && bytes.contains("DejaVuSans,Bold/Ascent 759/CapHeight 759/Descent -240"));
    // A simple font's widths run without gaps from its first to its last used code. "AC" gives the
    // codes 65 to 67, and the unused 66 between them gets width 0. The dot does not match a line
    // break, so name and widths must stand on one line.
    const QRegularExpression widths(QStringLiteral("DejaVuSansMono/Subtype/TrueType.*/FirstChar 65/LastChar 67/Widths\\[(\\d+) 0 (\\d+)\\]"));
    const auto match = widths.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(match.hasMatch());
    // Widths are in thousandths of the font size: 602 means 6.02 points at size 10.
    EXPECT_EQ(match.captured(1), QStringLiteral("602"));
    EXPECT_EQ(match.captured(2), QStringLiteral("602"));
    // Every embedded program is a reduced one with its six-capital tag.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/BaseFont/[A-Z]{6}\\+DejaVuSans,Bold")).match(QString::fromLatin1(bytes)).hasMatch());
    // The bound catches whole font programs getting into the file, which would make it far larger
    // than these few glyphs do.
    EXPECT_LT(bytes.size(), 200000);
}

TEST_F(PdfDocument, FontsWithoutEmbeddingAndPagesOfOnlyForeignText)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.SetEmbedFonts(false);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.Graphics()->DrawText(QStringLiteral("Grüße"), TPointF(50, 50), false);
    const QByteArray bytes = End(pdf);
    // "/FontFile2" is the key for an embedded TrueType program. The blank behind it matches the
    // form of a reference, "/FontFile2 12 0 R", as for "/ToUnicode".
    EXPECT_FALSE(bytes.contains("/FontFile2 "));
    EXPECT_FALSE(bytes.contains("/ToUnicode "));
    const QString path = Save(bytes);
    // The simple font the page started with was abandoned unused.
    const QStringList fonts = FontLines(path, QStringLiteral("DejaVuSans"));
    ASSERT_EQ(fonts.size(), 1) << Tool(QStringLiteral("pdffonts"), {path}).toStdString();
    EXPECT_TRUE(fonts[0].contains(QStringLiteral("CID TrueType")));
}

TEST_F(PdfDocument, GlyphsAdvanceByTheirWidths)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.Graphics()->GetFont()->SetSize(40);
    pdf.Graphics()->DrawText(QStringLiteral("WWW"), TPointF(20, 20), false);
    const QString path = Save(End(pdf));
    // At 72 dots per inch one pixel is one point, so distances in the picture can be compared with
    // font sizes directly. The single-file option keeps a page number out of the name, which the
    // next line relies on.
    ASSERT_EQ(Execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), path, m_dir.filePath(QStringLiteral("www"))})
                  .ExitCode,
              0);
    const QImage image(m_dir.filePath(QStringLiteral("www.png")));
    int first = -1, last = -1;
    // Columns are visited from left to right, so the first dark pixel gives the left edge of the
    // text and the last one its right edge. If nothing dark is found both stay -1, the distance is
    // 0, and the check below fails.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 20; y < 80; ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
    // Three W of about 40 points each: stacked glyphs would cover one.
    EXPECT_GT(last - first, 100);
    EXPECT_LT(last - first, 140);
}

TEST_F(PdfDocument, PicturesAreSharedAndGradientsBecomeShadings)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    TBitmap picture(40, 20);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    picture.SetImage(image);
    pdf.BeginDocument(QString());
    // Three pages draw the same bitmap with the same type and quality, which should lead to one
    // stored object. The fourth draw changes type and quality and lands on the third page as well.
    for (int i = 0; i < 3; ++i) {
        pdf.NewPage();
        pdf.Graphics()->DrawImage(&picture, TPointF(10, 10), TpdfPDFGraphicsLibImageType::itPNG, 0.9f);
    }
    pdf.Graphics()->DrawImage(&picture, TPointF(10, 100), TpdfPDFGraphicsLibImageType::itJPG, 0.5f);
    TpdfPDFGraphicsFill fill;
    fill.SetKind(TpdfGraphicsFillKind::gfkGradient);
    fill.SetOrientation(TpdfGraphicsFillOrientation::gfoHorizontal);
    fill.SetColor(0xFFFF0000);
    fill.SetColorTo(0xFF0000FF);
    pdf.Graphics()->SetFill(&fill);
    pdf.Graphics()->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    pdf.Graphics()->DrawRectangle(pdfRect(100, 300, 500, 400));
    const QByteArray bytes = End(pdf);
    EXPECT_TRUE(bytes.contains("/C0[1 0 0]/C1[0 0 1]"));
    // Page coordinates count down from the top, PDF ones up from the bottom: the rectangle's lower
    // edge at 400 becomes 792 - 400 = 392. A horizontal gradient runs along this edge from x = 100
    // to 500.
    EXPECT_TRUE(bytes.contains("/Coords[100 392 500 392]"));
    const QString path = Save(bytes);

    // The list starts with two heading lines, which are skipped. In a row, cell 8 is the encoding
    // and cell 10 the object number; the check on the size passes over the empty last line. The
    // pictures drawn as itPNG must show as jpeg too.
    const QStringList rows = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(QLatin1Char('\n')).mid(2);
    QStringList objects;
    for (const QString &row : rows) {
        const QStringList cells = row.simplified().split(QLatin1Char(' '));
        if (cells.size() > 11) {
            EXPECT_EQ(cells[8], QStringLiteral("jpeg"));
            objects << cells[10];
        }
    }
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[1], objects[2]);
    EXPECT_NE(objects[2], objects[3]); // another quality: another object

    ASSERT_EQ(Execute(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-r"), QStringLiteral("72"),
                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"), path,
                                                  m_dir.filePath(QStringLiteral("gradient"))})
                  .ExitCode,
              0);
    const QImage rendered(m_dir.filePath(QStringLiteral("gradient.png")));
    // Both points lie 5 inside an end of an axis 400 long, a little over 1 percent along, so the
    // colours there are almost pure.
    const QColor left = rendered.pixelColor(105, 350), right = rendered.pixelColor(495, 350);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 50);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 50);
}

// A picture is kept as it was drawn (a bitmap changed afterwards is another picture) and found
// again by its pixels, whichever bitmap holds them.
TEST_F(PdfDocument, PicturesAreKeptAsDrawnAndFoundByTheirPixels)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    // Two separate bitmaps with equal pixels: if pictures were told apart by their bitmap, the
    // third page would get an object of its own.
    TBitmap picture(30, 30), twin(30, 30);
    picture.Clear(0xFFFF0000);
    twin.Clear(0xFFFF0000);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.Graphics()->DrawImage(&picture, TRectF(0, 0, 300, 300), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1, true);
    // The bitmap is changed after it was drawn and before the document ends. If the pixels were
    // read only at the end, page 1 would come out blue.
    picture.Clear(0xFF0000FF);
    pdf.NewPage();
    pdf.Graphics()->DrawImage(&picture, TRectF(0, 0, 300, 300), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1, true);
    pdf.NewPage();
    pdf.Graphics()->DrawImage(&twin, TRectF(0, 0, 300, 300), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1, true);
    const QString path = Save(End(pdf));

    QStringList objects;
    for (const QString &row : Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(QLatin1Char('\n')).mid(2))
        if (const QStringList cells = row.simplified().split(QLatin1Char(' ')); cells.size() > 11)
            objects << cells[10];
    ASSERT_EQ(objects.size(), 3);
    // The first two pages share a bitmap but not its pixels, the first and third share the pixels
    // but not the bitmap. Only the pixels may decide.
    EXPECT_NE(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[2]);
    for (int page : {1, 2}) {
        const QString png = m_dir.filePath(QStringLiteral("page%1").arg(page));
        ASSERT_EQ(Execute(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                      QString::number(page), QStringLiteral("-r"), QStringLiteral("72"),
                                                      QStringLiteral("-png"), QStringLiteral("-singlefile"), path, png})
                      .ExitCode,
                  0);
        // The point (150, 150) is the middle of the 300 x 300 area the picture fills. Page 1 must
        // be red and page 2 blue, so both states of the one bitmap were kept.
        const QColor shown = QImage(png + QStringLiteral(".png")).pixelColor(150, 150);
        EXPECT_GT(page == 1 ? shown.red() : shown.blue(), 200) << page;
        EXPECT_LT(page == 1 ? shown.blue() : shown.red(), 50) << page;
    }
}

TEST_F(PdfDocument, ShadingAxesFollowTheOrientation)
{
    TpdfGeneralPDFLib lib;
    lib.BeginDocument(QString());
    lib.NewPage();
    for (auto orientation : {TpdfGraphicsFillOrientation::gfoHorizontal, TpdfGraphicsFillOrientation::gfoVertical}) {
        QString name;
        // AddShading answers with a placeholder name through its last parameter, and
        // SetShadingRect then gives the rectangle to the shading just added. The two calls must
        // therefore stay in pairs, in this order.
        lib.AddShading(0xFFFF0000, 0xFF0000FF, orientation, name);
        EXPECT_TRUE(name.startsWith(QStringLiteral("{PDFPAGESHADINGOBJECTREFERENCEPT")));
        lib.SetShadingRect(pdfRect(10, 20, 110, 70));
    }
    // The buffer is a temporary that lives to the end of this statement; the byte array taken from
    // it stays valid afterwards.
    const QByteArray bytes = lib.EndDocument(false)->data();
    EXPECT_TRUE(bytes.contains("/Coords[10 20 110 20]"));
    // The writer takes the rectangle as it is, without the flip seen through the facade. The
    // vertical axis runs from y = 70 to y = 20, and since PDF counts upwards, the first colour is
    // at the top.
    EXPECT_TRUE(bytes.contains("/Coords[10 70 10 20]"));
}

TEST_F(PdfDocument, InformationStringsAreEscaped)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    // In a PDF string an unescaped ")" would end the title early, and a backslash would swallow
    // the letter after it. The lone "(" of the author would leave its string open into the objects
    // that follow.
    pdf.SetTitle(QStringLiteral("a)b\\c é"));
    pdf.SetAuthor(QStringLiteral("(x"));
    pdf.BeginDocument(QString());
    pdf.NewPage();
    const QString path = Save(End(pdf));
    const QString info = Tool(QStringLiteral("pdfinfo"), {path});
    // The pattern needs its own escapes on top of those of the C++ string, and " +" covers the
    // padding pdfinfo puts after the label.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Title: +a\\)b\\\\c é\n")).match(info).hasMatch()) << info.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Author: +\\(x\n")).match(info).hasMatch()) << info.toStdString();
}

TEST_F(PdfDocument, BadPicturesRaiseAndTheDocumentStaysWritable)
{
    QFile text(m_dir.filePath(QStringLiteral("text.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    QImage good(8, 8, QImage::Format_RGB32);
    good.fill(Qt::green);
    ASSERT_TRUE(good.save(m_dir.filePath(QStringLiteral("good.png"))));
    QFile goodFile(m_dir.filePath(QStringLiteral("good.png")));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray png = goodFile.readAll();
    QFile cut(m_dir.filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half of a valid file still has the right signature and header, so the error shows up only
    // while the pixel data is being decoded.
    cut.write(png.left(png.size() / 2));
    cut.close();
    QByteArray huge = png;
    // IHDR width and height at bytes 16 and 20: 60000 x 60000.
    for (int at : {16, 20}) {
        // The number is written with its high byte first: 60000 is 0xEA60, so the four bytes are
        // 0, 0, 0xEA and 0x60.
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = char(60000 >> 8);
        huge[at + 3] = char(60000 & 0xFF);
    }
    // The checksum covers the chunk's type and its data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right behind them at 12 + 17 = 29. It must be renewed, or the file would be refused
    // for a bad checksum instead of its size.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(huge.constData() + 12), 17);
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = char(crc >> (24 - 8 * k));
    QFile hugeFile(m_dir.filePath(QStringLiteral("huge.png")));
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(huge);
    hugeFile.close();

    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    for (const char *name : {"text.png", "cut.png", "huge.png", "missing.png"})
        EXPECT_THROW(pdf.Graphics()->DrawImageFromFile(m_dir.filePath(QString::fromLatin1(name)), TPointF(0, 0),
                                                       TpdfPDFGraphicsLibImageType::itJPG, 1),
                     Exception)
            << name;
    // After four failures the same page takes a good picture, and Save then checks the finished
    // file, so a failed call must leave nothing half written.
    pdf.Graphics()->DrawImageFromFile(m_dir.filePath(QStringLiteral("good.png")), TPointF(0, 0), TpdfPDFGraphicsLibImageType::itJPG, 1);
    Save(End(pdf));
}

TEST_F(PdfDocument, FreeingTheFacadeFreesItsWriter)
{
    // Differences to the starting count are compared, so writers still alive elsewhere do not
    // matter. Inside the loop the count must be exactly one higher: a writer left over from the
    // pass before would show at once.
    const int before = TpdfGeneralPDFLib::LiveCount();
    for (int i = 0; i < 1000; ++i) {
        TpdfPDFLib pdf;
        pdf.BeginDocument(QString());
        pdf.NewPage();
        EXPECT_EQ(TpdfGeneralPDFLib::LiveCount(), before + 1);
        pdf.EndDocument();
    }
    EXPECT_EQ(TpdfGeneralPDFLib::LiveCount(), before);
}

TEST_F(PdfDocument, AnEmptyPageDrawsCleanly)
{
    TpdfPDFLib pdf;
    NoBands(pdf);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.NewPage();
    pdf.Graphics()->DrawText(QStringLiteral("second"), TPointF(50, 50), false);
    const QByteArray bytes = End(pdf);
    // A page without drawing gets an empty stream of length 0 whose dictionary names no filter.
    EXPECT_TRUE(bytes.contains("<</Length 0>>"));
    const QString path = Save(bytes);
    // Both renderers are strict about a filter over no data, where poppler and qpdf are silent.
    if (HavePeer(QStringLiteral("gs"), "ghostscript")) {
        const ToolRun gs = Execute(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                                          QStringLiteral("-sDEVICE=nullpage"), path});
        EXPECT_EQ(gs.ExitCode, 0);
        EXPECT_EQ(gs.Output.trimmed(), QString()) << "gs";
    }
    if (HavePeer(QStringLiteral("mutool"), "mupdf-tools")) {
        const ToolRun mu = Execute(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"),
                                                              m_dir.filePath(QStringLiteral("page%d.png")), path});
        EXPECT_EQ(mu.ExitCode, 0);
        // This build of MuPDF says each time that it has no colour management; nothing else.
        QStringList said = mu.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Lines equal to this one message are dropped; other output stays in the list and fails
        // the check with its own text.
        said.removeAll(QStringLiteral("warning: ICC support is not available"));
        EXPECT_EQ(said.join(QLatin1Char('\n')), QString()) << "mutool";
    }
    // The empty first page must not disturb its neighbour: the second page still holds exactly its
    // one word.
    EXPECT_EQ(Text(path, 2).trimmed(), QStringLiteral("second"));
}
