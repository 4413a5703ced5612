// Link annotations and PDF/A-1 output, checked with qpdf, poppler and xmllint point by point,
// and as a whole with PDFBox's Preflight.
#include "GeneralPDFLib.h"
#include "PDFLib.h"
#include "PdfFileCheck.h"
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <string_view>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

namespace {
// Builds small documents in memory through the library and looks at each result from two sides:
// searches in the raw bytes pin the exact layout, and command-line tools read the saved file to
// show that other software understands it. ArchiveDocument and Archive both turn drawing calls
// into finished bytes; the tests then pass these through Save, because the tools need a path. No
// document is shared between tests. The machine must have the tools, the ICC profile named here
// and, for the glyph test, the DejaVu Sans font file.
const QString kProfile = QStringLiteral("/usr/share/color/icc/sRGB.icc");

class PdfLinksAndArchive : public ::testing::Test
{
protected:
    QString Save(const QByteArray &Bytes, const QString &Name) { return SaveCheckedPdf(m_dir, Bytes, Name); }
    static QString Tool(const QString &Program, const QStringList &Arguments) { return ToolOutput(Program, Arguments); }
    // A one-page document: a bold and an accented text and a link.
    static QByteArray ArchiveDocument(const QString &Title)
    {
        TpdfPDFLib pdf;
        pdf.SetHeader(QString());
        pdf.SetFooter(QString());
        // Switched off on purpose: the checklist later expects each listed font to be embedded all
        // the same, so the archive standard has to win over this setting.
        pdf.SetEmbedFonts(false);
        pdf.SetTitle(Title);
        pdf.PDFLib()->SetPDFStandard(TpdfPDFLibStandard::pdfA1);
        pdf.BeginDocument(QString());
        pdf.NewPage();
        IpdfCustomPDFGraphicsLib &g = *pdf.Graphics();
        g.GetFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
        g.DrawText(QStringLiteral("Bold"), TPointF(50, 50), false);
        g.GetFont()->SetStyle(TFontStyles());
        g.DrawText(QStringLiteral("Café"), TPointF(50, 80), false);
        // The parentheses in the address are delimiters of PDF literal strings, so this link also
        // exercises their escaping in an archive file.
        g.DrawURL(QStringLiteral("site"), QStringLiteral("https://example.com/?a=(1)"), pdfRect(50, 120, 300, 140));
        return pdf.EndDocument(false)->data();
    }

    // GoogleTest makes a new fixture for each test, so files with equal names in different tests
    // do not meet, and the directory goes away with the fixture.
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(PdfLinksAndArchive, LinksBecomeAnnotationsOfTheirPage)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.Graphics()->DrawURL(QStringLiteral("first"), QStringLiteral("https://example.com/a)b"), pdfRect(10, 10, 200, 30));
    pdf.Graphics()->DrawURL(QStringLiteral("second"), QStringLiteral("https://example.com/é"), pdfRect(10, 50, 200, 70));
    // AddURL is reached on the concrete writer, past DrawURL, so that a rectangle with fractions
    // goes in directly and no label is drawn for it.
    auto *writer = static_cast<TpdfGeneralPDFLib *>(pdf.PDFLib().get());
    writer->AddURL(pdfRect(10.5, 20, 110.5, 35), QStringLiteral("https://example.com/c"));
    // The second page gets no link. It must still write an empty array, and the three links made
    // before this call must stay with the first page.
    pdf.NewPage();
    const QByteArray bytes = pdf.EndDocument()->data();
    // Three references inside one pair of brackets show that the two drawn links and the directly
    // added one ended up on the same page.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Annots\\[\\d+ 0 R \\d+ 0 R \\d+ 0 R\\]")).match(QString::fromLatin1(bytes)).hasMatch());
    EXPECT_TRUE(bytes.contains("/Annots[]"));
    // The halves lose their fraction: 10.5 becomes 10 and 110.5 becomes 110.
    EXPECT_TRUE(bytes.contains("/Rect[10 20 110 35]"));
    EXPECT_EQ(bytes.count("/Subtype/Link"), 3);
    // Flag value 4 is the Print bit of an annotation. Without a standard it is not written; the
    // archive test expects the opposite.
    EXPECT_FALSE(bytes.contains("/F 4"));
    const QString path = Save(bytes, QStringLiteral("links.pdf"));
    const QString json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
    // qpdf marks Unicode strings with "u:". Seeing the whole address here means that the ")" in it
    // did not end the PDF string early.
    EXPECT_TRUE(json.contains(QStringLiteral("\"/URI\": \"u:https://example.com/a)b\""))) << json.toStdString();
    // é is U+00E9, in UTF-8 the bytes C3 A9, and each is percent-encoded.
    EXPECT_TRUE(json.contains(QStringLiteral("https://example.com/%C3%A9")));
    const QString text = Tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("first")) && text.contains(QStringLiteral("second")));
}

TEST_F(PdfLinksAndArchive, ArchiveFormChecklist)
{
    // The title holds &, < and >, which the XML metadata must escape while the information
    // dictionary keeps them as they are.
    const QByteArray bytes = ArchiveDocument(QStringLiteral("R&D <Q1>"));
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4\r\n"));
    const QString path = Save(bytes, QStringLiteral("archive.pdf"));

    // Objects 1 to 7 in their order.
    struct Expected
    {
        int Number;
        const char *Content;
    } objects[] = {{1, "/Type/Catalog/Pages 2 0 R/OutputIntents[3 0 R]/Metadata 5 0 R"},
                   {2, "/Type/Pages"},
                   {3, "/Type/OutputIntent/OutputCondition()/OutputConditionIdentifier(sRGB)/RegistryName(http://www.color.org)"
                       "/Info(sRGB IEC61966-2.1)/S/GTS_PDFA1/DestOutputProfile 4 0 R"},
                   {4, "/N 3"},
                   {5, "/Subtype/XML/Type/Metadata"},
                   {6, "/Producer <>"},
                   {7, "/Type/Page/"}};
    for (const Expected &o : objects) {
        // The line break and "<<" belong to the search text. The first match counts, and "1 0 obj"
        // is also the tail of "11 0 obj", so low numbers have to come first in the file.
        const QByteArray header = QByteArray::number(o.Number) + " 0 obj\r\n<<";
        const qsizetype at = bytes.indexOf(header);
        // Stops the test for a missing object, since mid with -1 would quietly look at the start
        // of the file instead.
        ASSERT_GE(at, 0) << o.Number;
        EXPECT_TRUE(bytes.mid(at, 400).contains(o.Content)) << o.Number << ": " << bytes.mid(at, 200).toStdString();
    }
    // Conformance level B, which the metadata declares, asks for no tagged structure, so neither
    // entry is expected.
    EXPECT_FALSE(bytes.contains("/MarkInfo"));
    EXPECT_FALSE(bytes.contains("/StructTreeRoot"));

    // The profile is the installed one, byte for byte.
    QFile profile(kProfile);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const ToolRun stream = Execute(QStringLiteral("qpdf"), {QStringLiteral("--show-object=4"), QStringLiteral("--filtered-stream-data"), path});
    // An ICC profile is binary, so its decoded stream is taken as raw bytes from a process of its
    // own; the run above serves only for the exit code.
    QProcess raw;
    raw.start(QStringLiteral("qpdf"), {QStringLiteral("--show-object=4"), QStringLiteral("--filtered-stream-data"), path});
    ASSERT_TRUE(raw.waitForFinished(60000));
    EXPECT_EQ(raw.readAllStandardOutput(), profile.readAll());
    EXPECT_EQ(stream.ExitCode, 0);

    // The metadata: its length counts its bytes; it reads as XML and names the title as the
    // information dictionary does.
    const qsizetype start = bytes.indexOf("/Subtype/XML/Type/Metadata>>\r\nstream\r\n") + 38;
    // The 38 is the length of the text searched for, so start is the first byte of the packet.
    // Searching from there skips the "endstream" of the profile, which is object 4 and comes
    // earlier.
    const qsizetype end = bytes.indexOf("\r\nendstream", start);
    const QByteArray packet = bytes.mid(start, end - start);
    const auto length = QRegularExpression(QStringLiteral("5 0 obj\\r\\n<</Length (\\d+)")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(length.hasMatch());
    EXPECT_EQ(length.captured(1).toInt(), packet.size());
    // EF BB BF is the UTF-8 byte order mark that an XMP packet header carries in its begin
    // attribute.
    EXPECT_TRUE(packet.startsWith("<?xpacket begin=\"\xEF\xBB\xBF\""));
    EXPECT_TRUE(packet.contains("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"));
    EXPECT_TRUE(packet.contains("<rdf:li xml:lang=\"x-default\">R&amp;D &lt;Q1&gt;</rdf:li>"));
    const QString xml = m_dir.filePath(QStringLiteral("meta.xml"));
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
    xmlFile.write(packet);
    // Closing flushes the buffered bytes to disk before xmllint opens the file.
    xmlFile.close();
    Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path}).contains(QStringLiteral("pdfaid:part")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Title: +R&D <Q1>\\n")).match(Tool(QStringLiteral("pdfinfo"), {path})).hasMatch());

    // Every font embedded although EmbedFonts is off; descendants map glyphs by identity; links
    // print.
    const QStringList fonts = Tool(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n')).mid(2);
    int listed = 0;
    for (const QString &line : fonts) {
        // Cells are counted from the end because the type column may itself hold a space, as in
        // "CID TrueType". The last five are emb, sub, uni and the two numbers of the object ID, so
        // size - 5 is emb.
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() < 6)
            continue;
        ++listed;
        EXPECT_EQ(cells[cells.size() - 5], QStringLiteral("yes")) << line.toStdString();
    }
    // Guards the loop, which would pass on an empty listing. The document draws a bold text, an
    // accented text and a link label.
    EXPECT_GE(listed, 3);
    EXPECT_TRUE(bytes.contains("/Subtype/CIDFontType2/CIDToGIDMap/Identity"));
    EXPECT_TRUE(bytes.contains("/F 4"));

    // The file identifier: two equal 16-byte strings, different in the next file.
    const QRegularExpression id(QStringLiteral("/ID\\[<([0-9A-F]{32})> <([0-9A-F]{32})>\\]"));
    const auto first = id.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(first.hasMatch());
    EXPECT_EQ(first.captured(1), first.captured(2));
    const auto second = id.match(QString::fromLatin1(ArchiveDocument(QStringLiteral("x"))));
    ASSERT_TRUE(second.hasMatch());
    EXPECT_NE(first.captured(1), second.captured(1));
}

namespace {
// A one-page archive file with the given title and author and what ADraw puts on the page.
QByteArray Archive(const std::function<void(IpdfCustomPDFGraphicsLib &)> &ADraw, const QString &ATitle = QString(),
                   const QString &AAuthor = QString(), TpdfPDFLibStandard AStandard = TpdfPDFLibStandard::pdfA1)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.SetTitle(ATitle);
    pdf.SetAuthor(AAuthor);
    pdf.PDFLib()->SetPDFStandard(AStandard);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    // Drawing has to happen between NewPage and EndDocument, so the caller passes it in as a
    // function.
    ADraw(*pdf.Graphics());
    return pdf.EndDocument(false)->data();
}

std::function<void(IpdfCustomPDFGraphicsLib &)> Lines(const QStringList &ALines)
{
    // The list is captured by value because the function is stored and runs after the argument is
    // gone. Baselines or tops aside, the positions start at 50 and step by 30, so the third line
    // is at 110.
    return [ALines](IpdfCustomPDFGraphicsLib &g) {
        for (int i = 0; i < ALines.size(); ++i)
            g.DrawText(ALines[i], TPointF(50, 50 + 30 * i), false);
    };
}
} // namespace

TEST_F(PdfLinksAndArchive, ArchiveFilesPassPreflight)
{
    // U+0001 and U+FFFE are not allowed in XML 1.0 at all, even escaped, while the markup and
    // "]]>" only need escaping.
    const QString controls = QStringLiteral("R&D <b>\"x\"</b> ]]> ") + QChar(0x01) + QChar(0xFFFE) + QStringLiteral("end");
    struct Case
    {
        const char *Name;
        std::function<void(IpdfCustomPDFGraphicsLib &)> Draw;
        QString Title, Author;
    } cases[] = {
        {"ASCII", Lines({QStringLiteral("Plain ASCII text")}), QStringLiteral("Plain"), QStringLiteral("Shift A")},
        {"accented", Lines({QStringLiteral("Café")}), {}, {}},
        {"six languages",
         Lines({QStringLiteral("Daily report"), QStringLiteral("Tagesbericht Grüße"), QStringLiteral("Günlük rapor ığş"),
                QStringLiteral("Суточный отчёт"), QStringLiteral("Ημερήσια αναφορά"), QStringLiteral("日報 給水ポンプ")}),
         {},
         {}},
        {"picture, gradient and link",
         [](IpdfCustomPDFGraphicsLib &g) {
             TBitmap picture(40, 20);
             QImage image(40, 20, QImage::Format_ARGB32);
             // The format has an alpha channel, but the colour is fully opaque; PDF/A-1 does not
             // permit transparency.
             image.fill(QColor(200, 30, 30));
             picture.SetImage(image);
             g.DrawImage(&picture, TPointF(10, 10), TpdfPDFGraphicsLibImageType::itPNG, 0.9f);
             TpdfPDFGraphicsFill fill;
             fill.SetKind(TpdfGraphicsFillKind::gfkGradient);
             fill.SetColor(0xFFFF0000);
             fill.SetColorTo(0xFF0000FF);
             g.SetFill(&fill);
             g.GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
             g.DrawRectangle(pdfRect(100, 300, 500, 400));
             g.DrawURL(QStringLiteral("site"), QStringLiteral("https://example.com/"), pdfRect(50, 120, 300, 140));
         },
         {},
         {}},
        {"title and author with markup and controls", Lines({QStringLiteral("Text")}), controls, controls},
        {"a character no font has", Lines({QStringLiteral("Rocket \U0001F680 here")}), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case reuses the same file name, so its verdict must be taken before the next case
        // is saved.
        const QString path = Save(Archive(c.Draw, c.Title, c.Author), QStringLiteral("preflight.pdf"));
        const PreflightVerdict verdict = Preflight(path);
        EXPECT_TRUE(verdict.Valid) << verdict.Output.toStdString();
    }
    // What XML forbids is left out of the information dictionary as of the metadata.
    const QString path = Save(Archive(Lines({QStringLiteral("Text")}), controls, controls), QStringLiteral("controls.pdf"));
    // The two forbidden characters vanish without a substitute, which leaves "]]> " directly
    // followed by "end".
    const QString info = Tool(QStringLiteral("pdfinfo"), {path});
    for (const char *key : {"Title", "Author"})
        EXPECT_TRUE(QRegularExpression(QLatin1String(key) + QStringLiteral(": +R&D <b>\"x\"</b> ]]> end\n")).match(info).hasMatch())
            << info.toStdString();
    // A file of no standard keeps them.
    const QByteArray plain = Archive(Lines({QStringLiteral("Café")}), controls, QString(), TpdfPDFLibStandard::pdfNone);
    // The tail of the title as UTF-16 in hexadecimal: 0001, FFFE, then e, n, d, and the ">" that
    // closes the string.
    EXPECT_TRUE(plain.contains("0001FFFE0065006E0064>"));
    EXPECT_FALSE(plain.contains("/CIDSet"));
}

TEST_F(PdfLinksAndArchive, CompositeSubsetsListTheirGlyphs)
{
    const QByteArray bytes = Archive(Lines({QStringLiteral("Café")}));
    const QString path = Save(bytes, QStringLiteral("cidset.pdf"));
    const auto ref = QRegularExpression(QStringLiteral("/CIDSet (\\d+) 0 R")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(ref.hasMatch());
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + ref.captured(1), QStringLiteral("--filtered-stream-data"), path});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    const QByteArray bits = qpdf.readAllStandardOutput();
    // One bit per glyph, highest bit first: glyph 10 is in byte 1 under the mask 0x80 >> 2 = 0x20.
    // A glyph past the end of the data counts as absent.
    auto has = [&bits](unsigned AGlyph) {
        return qsizetype(AGlyph / 8) < bits.size() && (std::uint8_t(bits[AGlyph / 8]) & (0x80 >> (AGlyph % 8)));
    };

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    // Glyph numbers belong to one font file, so the checks hold only while the library draws the
    // text with this font.
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    EXPECT_TRUE(has(0)) << bits.toHex().toStdString(); // the missing-glyph box
    // The four letters and the box make 5, so the limit of 8 below leaves room for three component
    // glyphs.
    int count = 0;
    for (unsigned glyph = 0; glyph < unsigned(bits.size()) * 8; ++glyph)
        count += has(glyph) ? 1 : 0;
    // A 32-bit string yields whole code points, so é is looked up once and not as two UTF-8 bytes.
    for (char32_t ch : std::u32string_view(U"Café"))
        EXPECT_TRUE(has(FT_Get_Char_Index(face, ch))) << unsigned(ch);
    // No more than the glyphs used, the box and the parts the accented letter is built from.
    EXPECT_LE(count, 8);
    // The set may not reach past the font's glyphs: 20 glyphs would allow 20 / 8 + 1 = 3 bytes.
    EXPECT_LE(bits.size(), qsizetype(face->num_glyphs / 8 + 1));
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
