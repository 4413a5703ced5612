// The file structure: objects registered, written into pieces, resolved and assembled into a file
// that qpdf checks and poppler renders.
#include "GeneralPDFLib.h"
#include "ToolRun.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Stands in for a real font. The library appends a number counted within one class to the base
// given here, so fonts become FT0, FT1 and so on.
class TestFont : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    QString RefNameBase() const override { return QStringLiteral("FT"); }
};

// A class of its own, so its numbering starts afresh: the image is IM0 although fonts are
// registered before it.
class TestImage : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    QString RefNameBase() const override { return QStringLiteral("IM"); }
};

// A document as the document writer lays it out: catalog, page tree root, info, then per page its
// object and its content. Page A (drawing the blue rectangle) is started first; page B (text and
// an image) is started second but inserted before it.
class Document
{
public:
    // Registers everything in a fixed order, because the literals "1 0 obj", "2 0 obj" and
    // "/Parent 2 0 R" depend on the numbers handed out. Without an abandoned font the order gives:
    // page A 4, its content 5, fonts 6 and 7, image 8, page B 9, its content 10.
    explicit Document(TpdfPDFLibStandard Standard, bool Abandon)
    {
        lib.SetPDFStandard(Standard);
        // Takes entry 0 of the cross-reference table, so it has to come before the catalog, which
        // then becomes object 1.
        lib.RegisterFreeEntry();
        lib.WriteHeader();
        Write(lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibCatalog>(&lib)),
              "1 0 obj\r\n<</Type/Catalog/Pages 2 0 R>>\r\nendobj\r\n");
        // The kids and the count are not known yet. The placeholders stay in the written text
        // until the document is finished.
        Write(lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPages>(&lib)),
              "2 0 obj\r\n<</Type/Pages/Kids[{PDFPAGECHILDREFERENCE}]/Count {PDFPAGECOUNTREFERENCE}>>\r\nendobj\r\n");
        TpdfGeneralPDFLibInfo *info = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibInfo>(&lib));
        lib.SetInfo(info);
        Write(info, QString::number(info->Number) + " 0 obj\r\n<</Producer <>/Title (Structure)>>\r\nendobj\r\n");

        PageA = NewPage(0, "0 0 1 rg\r\n100 100 200 100 re\r\nf\r\n");
        Font0 = lib.RegisterObject(std::make_unique<TestFont>(&lib));
        // The token that page content uses for this font. Resolving replaces it with the generated
        // name, so page B's "{FONT-A} 24 Tf" ends up selecting FT0.
        Font0->RefNameOriginal = QStringLiteral("{FONT-A}");
        if (Abandon) {
            Abandoned = lib.RegisterObject(std::make_unique<TestFont>(&lib));
            // Registered but never passed to Write, so it has a number and no bytes in the file.
            // It still takes the name FT1, which moves Font1 to FT2.
            Abandoned->Inactive = true;
        }
        Font1 = lib.RegisterObject(std::make_unique<TestFont>(&lib));
        Font1->RefNameOriginal = QStringLiteral("{FONT-B}");
        Image = lib.RegisterObject(std::make_unique<TestImage>(&lib));
        Image->RefNameOriginal = QStringLiteral("{IMAGE}");

        // Starting page B also finishes page A's content. Position -1 sorts before A's 0, so B
        // comes first among the kids despite its higher object number.
        PageB = NewPage(-1, "BT\r\n{FONT-A} 24 Tf\r\n72 700 Td\r\n(Hello) Tj\r\n{FONT-B} 24 Tf\r\n(World) Tj\r\nET\r\n"
                            "q\r\n20 0 0 20 300 300 cm\r\n{IMAGE} Do\r\nQ\r\n");
        PageB->FontList << Font0 << Font1;
        // Listed on the page on purpose: its absence from the resources must then come from the
        // Inactive flag, not from a missing list entry.
        if (Abandoned)
            PageB->FontList << Abandoned;
        PageB->Bitmaps << Image;
        // No further NewPage call follows to close page B, so it is closed here.
        lib.FinishPageContent(PageB);

        // Objects written at the end of the document; an abandoned one is never written.
        Write(Font0, QString::number(Font0->Number) +
                         " 0 obj\r\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>\r\nendobj\r\n");
        Write(Font1, QString::number(Font1->Number) +
                         " 0 obj\r\n<</Type/Font/Subtype/Type1/BaseFont/Courier>>\r\nendobj\r\n");
        // Written in steps instead of through Write because the stream holds raw bytes.
        // StartObject is called once, and the three writes after it all belong to the image.
        lib.StartObject(Image);
        lib.OutputWriter()->WriteString(QString::number(Image->Number) +
                                        " 0 obj\r\n<</Type/XObject/Subtype/Image/Width 1/Height 1/ColorSpace/DeviceRGB"
                                        "/BitsPerComponent 8/Length 3>>\r\nstream\r\n");
        // One red RGB pixel, matching /Length 3 (1 x 1 x 3 components of 8 bits). The length is
        // passed explicitly because the data contains zero bytes.
        lib.OutputWriter()->Write("\xFF\x00\x00", 3);
        lib.OutputWriter()->WriteString(QStringLiteral("\r\nendstream\r\nendobj\r\n"));
    }

    // Finishes the page still open, then writes the new page object and the head of its content.
    // The content stream is still open on return; the next NewPage or the constructor finishes it.
    TpdfGeneralPDFLibPage *NewPage(int InsertPosition, const char *Content)
    {
        if (m_open)
            lib.FinishPageContent(m_open);
        auto *page = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPage>(&lib));
        // Taken before the count is raised at the end, so page A gets 0 and page B gets 1.
        page->PageNumber = lib.PageCount();
        page->InsertPageNumber = InsertPosition;
        // The page's own number is a placeholder too, unlike the info object's, which is formatted
        // directly. The media box of 612 x 792 points is what the rendered image size is compared
        // with.
        Write(page, "{PDFPAGEREFERENCE} 0 obj\r\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]"
                    "/Contents {PDFPAGECONTENTREFERENCE} 0 R/ProcSet[/PDF/Text/ImageC]"
                    "/Annots[{PDFPAGEANNOTATIONSREFERENCE}]/Resources<</XObject<<{PDFPAGEXOBJECTREFERENCE}>>"
                    "/Font<<{PDFPAGEFONTREFERENCE}>>/Pattern<<{PDFPAGEPATTERNREFERENCE}>>>>>>\r\nendobj\r\n");
        auto *content = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibContent>(&lib));
        // Page and content are linked both ways, since the content's number is needed in the
        // page's /Contents as well as in the content's own header.
        content->Page = page;
        page->Content = content;
        Write(content, "{PDFPAGECONTENTREFERENCE} 0 obj\r\n<<{PDFPAGECONTENTLENGTHREFERENCE}>>\r\nstream\r\n");
        // Comes after the dictionary and the "stream" line, so that the drawing operators are
        // collected apart from them and the length placeholder can be filled in later.
        lib.OutputWriter()->StartContentStream(content);
        lib.OutputWriter()->WriteString(QString::fromLatin1(Content));
        lib.SetPageCount(lib.PageCount() + 1);
        m_open = page;
        return page;
    }

    // Text has to begin with the object's "N 0 obj" line, because the table's offset is expected
    // to point exactly there.
    void Write(TpdfGeneralPDFLibObject *Object, const QString &Text)
    {
        lib.StartObject(Object);
        lib.OutputWriter()->WriteString(Text);
    }

    // An empty path makes FinishDocument return the file in a buffer; with a real path it writes
    // to disk and returns null. The buffer is left positioned at its end, which does not affect
    // data().
    QByteArray Finish()
    {
        std::unique_ptr<QBuffer> bytes = lib.FinishDocument(QString(), false);
        EXPECT_EQ(bytes->pos(), bytes->size());
        return bytes->data();
    }

    // Owns the registered objects, having taken their unique_ptrs. The pointers below are borrowed
    // and must not be used once the library is cleared or destroyed.
    TpdfGeneralPDFLib lib;
    TpdfGeneralPDFLibPage *PageA = nullptr, *PageB = nullptr;
    TestFont *Font0 = nullptr, *Font1 = nullptr, *Abandoned = nullptr;
    TestImage *Image = nullptr;

private:
    // The page whose content was started last; null until the first NewPage, which therefore has
    // nothing to finish.
    TpdfGeneralPDFLibPage *m_open = nullptr;
};

// Every table line is 20 bytes and every object's offset points at its header line.
void ExpectConsistentTable(const QByteArray &File)
{
    const qsizetype startxref = File.lastIndexOf("startxref\r\n");
    ASSERT_GT(startxref, 0);
    // "startxref\r\n" is 11 bytes long; the decimal address follows, up to the next carriage
    // return.
    const qsizetype address = File.mid(startxref + 11).split('\r').first().toLongLong();
    ASSERT_TRUE(File.mid(address).startsWith("xref\r\n0 "));
    // "xref\r\n0 " is 8 bytes long, so the entry count lies between address + 8 and the end of
    // that line.
    const qsizetype countEnd = File.indexOf("\r\n", address + 8);
    const int count = File.mid(address + 8, countEnd - address - 8).toInt();
    const QRegularExpression size(QStringLiteral("/Size (\\d+)"));
    // The trailer is looked for in the 300 bytes before startxref. Its /Size must equal the entry
    // count because the table starts at object 0.
    EXPECT_EQ(size.match(QString::fromLatin1(File.mid(startxref - 300))).captured(1).toInt(), count);
    const qsizetype table = countEnd + 2;
    EXPECT_TRUE(File.mid(table, 20) == "0000000000 65535 f\r\n" || File.mid(table, 18).endsWith("65535 f"));
    for (int i = 0; i < count; ++i) {
        // Entry i sits at a fixed distance: ten offset digits, a space at 10, five generation
        // digits, a space at 16, the type letter at 17, then CR LF.
        const QByteArray line = File.mid(table + 20 * i, 20);
        ASSERT_TRUE(line.endsWith("\r\n")) << i;
        ASSERT_EQ(line[10], ' ');
        ASSERT_EQ(line[16], ' ');
        // Just the entries in use are followed; the offset field of a free entry does not locate
        // an object.
        if (line[17] == 'n') {
            EXPECT_TRUE(File.mid(line.left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj\r\n")) << i;
        }
    }
    // The trailer must start right after the last entry. Root 1 and Info 3 are the numbers from
    // Document's registration order, so this check suits files built by that class.
    EXPECT_TRUE(File.mid(table + 20 * count).startsWith("trailer\r\n<</Root 1 0 R/Info 3 0 R/Size "));
}

// The file is closed when the function returns, so buffered bytes are on disk before an external
// tool opens the path. The path is valid as long as Dir lives.
QString Save(const QTemporaryDir &Dir, const QString &Name, const QByteArray &Bytes)
{
    const QString path = Dir.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
}
} // namespace

TEST(PdfFileStructure, AssembledFilePassesQpdfAndRenders)
{
    QTemporaryDir dir;
    Document doc(TpdfPDFLibStandard::pdfNone, false);
    EXPECT_EQ(doc.Font0->RefNameNotEscaped(), QStringLiteral("FT0"));
    EXPECT_EQ(doc.Font1->RefName(), QStringLiteral("/FT1"));
    EXPECT_EQ(doc.Image->RefNameNotEscaped(), QStringLiteral("IM0"));
    // An object with a name answers name and reference together, the form a resource dictionary
    // needs; a page, as the next line shows, answers the bare reference.
    EXPECT_EQ(doc.Image->Ref(), QStringLiteral("/IM0 %1 0 R").arg(doc.Image->Number));
    EXPECT_EQ(doc.PageA->Ref(), QStringLiteral("4 0 R"));
    EXPECT_EQ(doc.PageA->Number, 4); // catalog 1, root 2, info 3
    EXPECT_EQ(doc.lib.Info()->Number, 3);

    const QByteArray file = doc.Finish();
    // The four characters after the percent sign take two bytes each in UTF-8, giving eight bytes
    // above 127 that mark the file as binary.
    EXPECT_TRUE(file.startsWith(QStringLiteral("%PDF-1.7\r\n%\u00F9\u00FA\u00FB\u00FC\r\n").toUtf8()));
    EXPECT_FALSE(file.contains("/ID["));
    EXPECT_FALSE(file.contains("{PDF"));
    ExpectConsistentTable(file);
    // The kids follow the insert positions; the count holds every page started.
    EXPECT_TRUE(file.contains(QStringLiteral("/Kids[%1 0 R %2 0 R]/Count 2").arg(doc.PageB->Number).arg(doc.PageA->Number).toLatin1()));
    EXPECT_TRUE(file.contains(QStringLiteral("/Font<</FT0 %1 0 R/FT1 %2 0 R>>").arg(doc.Font0->Number).arg(doc.Font1->Number).toLatin1()));
    EXPECT_TRUE(file.contains(QStringLiteral("/XObject<</IM0 %1 0 R>>").arg(doc.Image->Number).toLatin1()));

    const QString path = Save(dir, QStringLiteral("doc.pdf"), file);
    const ToolRun check = Execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    // qpdf can rebuild a damaged cross-reference table and report it as a warning, so the output
    // is searched in addition to the exit code.
    EXPECT_FALSE(check.Output.contains(QLatin1String("WARNING"), Qt::CaseInsensitive)) << check.Output.toStdString();

    // The first page in the tree is B, whose text resolves through its fonts.
    const ToolRun text = Execute(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), path, QStringLiteral("-")});
    EXPECT_EQ(text.ExitCode, 0);
    EXPECT_TRUE(text.Output.contains(QLatin1String("Hello"))) << text.Output.toStdString();

    // The second is A: blue inside the rectangle, white outside (y grows upwards in the file).
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point, so PDF coordinates can be used directly. With -singlefile
    // the output is the prefix plus ".png", without a page number.
    const ToolRun render = Execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                            QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                            QStringLiteral("2"), QStringLiteral("-singlefile"), path, prefix});
    ASSERT_EQ(render.ExitCode, 0) << render.Output.toStdString();
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(612, 792));
    // The rectangle covers x 100 to 300 and y 100 to 200. This point (200, 150) is inside; the
    // next three lie to the lower left, to the right and above.
    EXPECT_EQ(page.pixelColor(200, 792 - 150).rgb(), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixelColor(50, 792 - 50).rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixelColor(350, 792 - 150).rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixelColor(200, 792 - 250).rgb(), qRgb(255, 255, 255));
}

TEST(PdfFileStructure, AbandonedObjectAndPdfA)
{
    QTemporaryDir dir;
    for (TpdfPDFLibStandard standard : {TpdfPDFLibStandard::pdfNone, TpdfPDFLibStandard::pdfA1}) {
        Document doc(standard, true);
        // An inactive font still counts for the names, and is left out of the page's resources.
        EXPECT_EQ(doc.Abandoned->RefNameNotEscaped(), QStringLiteral("FT1"));
        EXPECT_EQ(doc.Font1->RefNameNotEscaped(), QStringLiteral("FT2"));
        const QByteArray file = doc.Finish();
        ExpectConsistentTable(file);
        EXPECT_FALSE(file.contains(QStringLiteral("/FT1 %1 0 R").arg(doc.Abandoned->Number).toLatin1()));
        // Its entry is free, not an object at offset 0.
        EXPECT_FALSE(file.contains("0000000000 00000 n"));
        const bool pdfA = standard == TpdfPDFLibStandard::pdfA1;
        EXPECT_EQ(file.startsWith("%PDF-1.4\r\n"), pdfA);
        const QRegularExpression id(QStringLiteral("/ID\\[(<[0-9A-F]{32}>) (<[0-9A-F]{32}>)\\]"));
        // The trailer is near the end, so the last 400 bytes are enough. The identifier is
        // expected for PDF/A alone, as two strings of 16 bytes in hex.
        const QRegularExpressionMatch m = id.match(QString::fromLatin1(file.right(400)));
        EXPECT_EQ(m.hasMatch(), pdfA);
        if (pdfA) {
            // Both halves are equal in a newly created file; the second is meant to change when a
            // file is updated later.
            EXPECT_EQ(m.captured(1), m.captured(2));
        }

        const QString path = Save(dir, pdfA ? QStringLiteral("a.pdf") : QStringLiteral("n.pdf"), file);
        const ToolRun check = Execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        EXPECT_FALSE(check.Output.contains(QLatin1String("WARNING"), Qt::CaseInsensitive)) << check.Output.toStdString();
    }
}

TEST(PdfFileStructure, RegistryAndTableEntries)
{
    TpdfGeneralPDFLib lib;
    TpdfGeneralPDFLibXRefObjects &list = *lib.XRefObjects();
    TpdfGeneralPDFLibXRefObject *free = lib.RegisterFreeEntry();
    EXPECT_EQ(free->GenerateXRefValue(), QStringLiteral("0000000000 65535 f"));
    // Created by the list itself, without a library: it still gets the next number, but has no
    // library to ask for its index.
    auto *catalog = list.AddObjectClass<TpdfGeneralPDFLibCatalog>();
    EXPECT_EQ(catalog->Number, 1);
    EXPECT_EQ(catalog->PDFLib(), nullptr);
    EXPECT_EQ(catalog->GetObjectIndex(false), -1); // no writer
    auto *font = lib.RegisterObject(std::make_unique<TestFont>(&lib));
    EXPECT_EQ(font->XRefObject->XRefType, QStringLiteral("n"));
    // False gives the position in the whole list (free entry 0, catalog 1, font 2); true counts
    // within the object's own class, which is where the 0 in FT0 comes from.
    EXPECT_EQ(list.IndexOfObject(font, false), 2);
    EXPECT_EQ(list.IndexOfObject(font, true), 0);
    EXPECT_EQ(list.IndexOfObject(nullptr, false), -1);
    // Built with the same library but never registered, so it is not found, just like a null
    // pointer.
    TestFont stranger(&lib);
    EXPECT_EQ(list.IndexOfObject(&stranger, false), -1);
    font->XRefObject->XRefOffset = 917;
    EXPECT_EQ(font->XRefObject->GenerateXRefValue(), QStringLiteral("0000000917 00000 n"));
    // The second argument is a minimum width: a negative value becomes zero, and a value with more
    // digits is kept whole instead of being cut.
    EXPECT_EQ(TpdfGeneralPDFLibXRefObject::FormatValue(-5, 3), QStringLiteral("000"));
    EXPECT_EQ(TpdfGeneralPDFLibXRefObject::FormatValue(123456, 3), QStringLiteral("123456"));
    EXPECT_EQ(TpdfGeneralPDFLib::HeaderBytes(TpdfPDFLibStandard::pdfA1),
              QStringLiteral("%PDF-1.4\r\n%\u00E4\u00E5\u00E6\u011F\r\n").toUtf8());

    // Saving to a file answers no stream and leaves the file; the writer is empty afterwards.
    QTemporaryDir dir;
    lib.WriteHeader();
    lib.StartObject(catalog);
    lib.OutputWriter()->WriteString(QStringLiteral("1 0 obj\r\n<</Type/Catalog>>\r\nendobj\r\n"));
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    EXPECT_EQ(lib.FinishDocument(path, false), nullptr);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().endsWith("%%EOF\r\n"));
    // Empties the registry as well, so catalog and font must not be used after this call.
    lib.ClearDocument();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(lib.OutputWriter()->Streams().empty());
}

TEST(PdfFileStructure, KidsFollowInsertPositionsStably)
{
    TpdfGeneralPDFLib lib;
    lib.RegisterFreeEntry();
    lib.WriteHeader();
    lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibCatalog>(&lib));
    auto *root = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPages>(&lib));
    lib.StartObject(root);
    // A fragment with the two placeholders is enough, since no file is assembled here.
    lib.OutputWriter()->WriteString(QStringLiteral("/Kids[{PDFPAGECHILDREFERENCE}]/Count {PDFPAGECOUNTREFERENCE}"));
    QList<int> numbers;
    // Three pages share position 0 and must keep their order of registration. The pages are
    // objects 3 to 6, so the expected kids are 4, 3, 5, 6.
    for (int position : {0, -1, 0, 0}) {
        auto *page = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPage>(&lib));
        page->InsertPageNumber = position;
        numbers << page->Number;
    }
    // Set by hand because the pages are registered directly, without the counting that
    // Document::NewPage does.
    lib.SetPageCount(4);
    lib.ResolveDocumentReferences();
    // Stream 0 holds the header and stream 1 the page tree root. The catalog was registered but
    // never started, so it has no stream and the index differs from the object number.
    EXPECT_EQ(lib.OutputWriter()->Streams()[1]->DataString(),
              QStringLiteral("/Kids[%1 0 R %2 0 R %3 0 R %4 0 R]/Count 4")
                  .arg(numbers[1])
                  .arg(numbers[0])
                  .arg(numbers[2])
                  .arg(numbers[3]));
}
