// Text in several scripts: each character set in the first font that has it (the drawing font's
// family, the fallback entries, the faces the system's configuration finds for it), the runs of
// one line following each other in its text object, and characters no face has drawn as the
// missing-glyph box that reads back as U+FFFD. Checked with MuPDF's trace of the glyphs drawn,
// pdftotext and qpdf.
#include "GeneralPDFLibFontSource.h"
#include "PDFLib.h"
#include "PdfFileCheck.h"
#include "TestSupport.h"
#include "Bitmap.h"
#include "pdfGraphics.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// The decompressed content of every page, in file order.
QStringList PageContents(const QByteArray &Bytes)
{
    QStringList contents;
    static const QRegularExpression stream(QStringLiteral("/Length (\\d+)/Filter/FlateDecode>>\\r\\nstream\\r\\n"));
    for (auto it = stream.globalMatch(QString::fromLatin1(Bytes)); it.hasNext();) {
        const auto m = it.next();
        const QByteArray data = Bytes.mid(m.capturedEnd(), m.captured(1).toInt());
        QByteArray out(int(data.size()) * 20 + 4096, Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                       uLong(data.size())) != Z_OK)
            continue;
        const QString text = QString::fromLatin1(out.left(qsizetype(size)));
        if (text.contains(QStringLiteral(" Tj\r\n")))
            contents << text;
    }
    return contents;
}

// One page holding the texts, each at the point (40, 40 + 30 i) in the default drawing font;
// AWidths gets the width the layout measured for each.
QByteArray Document(const QStringList &ATexts, QList<double> *AWidths = nullptr, QString *AFamilyAfter = nullptr)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.BeginDocument(QString());
    pdf.NewPage();
    for (int i = 0; i < ATexts.size(); ++i) {
        const TRectF r = pdf.Graphics()->DrawText(ATexts[i], TPointF(40, 40 + 30 * i), false);
        if (AWidths)
            *AWidths << r.width();
    }
    if (AFamilyAfter)
        *AFamilyAfter = pdf.Graphics()->GetFont()->Name();
    return pdf.EndDocument(false)->data();
}

// A run of glyphs in one font, as MuPDF draws it: the font's name without its subset tag, the
// characters the file maps its glyphs to, and where the run ends (its last glyph's x plus its
// advance).
struct GlyphRun
{
    QString Font;
    QString Text;
    double End = 0;
};

// The runs of each line of the page, top line first, consecutive glyphs of one font joined.
QList<QList<GlyphRun>> Lines(const QString &APdf)
{
    const QString trace = ToolOutput(QStringLiteral("mutool"), {QStringLiteral("trace"), APdf});
    static const QRegularExpression item(QStringLiteral("<span font=\"(?:[A-Z]{6}\\+)?([^\"]*)\"[^>]*trm=\"([-0-9.]+)|"
                                                        "<g unicode=\"([^\"]*)\" glyph=\"\\d+\" x=\"([-0-9.]+)\" "
                                                        "y=\"([-0-9.]+)\" adv=\"([-0-9.]+)\""));
    QList<QList<GlyphRun>> lines;
    QString font;
    double size = 0, lastY = -1;
    for (auto it = item.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            font = m.captured(1);
            size = m.captured(2).toDouble();
            continue;
        }
        QString ch = m.captured(3);
        ch.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        ch.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const double y = m.captured(5).toDouble();
        if (lines.isEmpty() || y != lastY)
            lines.append(QList<GlyphRun>());
        lastY = y;
        QList<GlyphRun> &line = lines.last();
        if (line.isEmpty() || line.last().Font != font)
            line.append({font, QString(), 0});
        line.last().Text += ch;
        line.last().End = m.captured(4).toDouble() + m.captured(6).toDouble() * size;
    }
    return lines;
}

QString Describe(const QList<GlyphRun> &ARuns)
{
    QStringList parts;
    for (const GlyphRun &r : ARuns)
        parts << r.Font + QStringLiteral(": ") + r.Text;
    return parts.join(QStringLiteral(" | "));
}

// A font folder of copies of system fonts, scanned by every writer of the test.
struct FontFolder
{
    explicit FontFolder(const QStringList &AFiles)
    {
        for (const QString &file : AFiles)
            EXPECT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/") + file,
                                    Dir.filePath(QFileInfo(file).fileName())));
        TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({Dir.path()});
    }
    ~FontFolder() { TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({}); }
    QTemporaryDir Dir;
};
} // namespace

TEST(PdfTextRuns, EachCharacterTakesTheFirstFontThatHasIt)
{
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    struct Case
    {
        QString Text;
        QString Runs; // "font: text | font: text"
        QString Extracted;
    } cases[] = {
        {"給水ポンプ 東京 #5", "TakaoPGothic: 給水ポンプ | DejaVuSans:   | TakaoPGothic: 東京 | DejaVuSans:  #5",
         "給水ポンプ 東京 #5"},
        // After a line in two fonts the next starts from the drawing font again.
        {"Plain pump (A\\B) #6", "DejaVuSans: Plain pump (A\\B) #6", "Plain pump (A\\B) #6"},
        {"Tagesbericht – Günlük rapor – Суточный отчёт – 日報",
         "DejaVuSans: Tagesbericht – Günlük rapor – Суточный отчёт –  | TakaoPGothic: 日報",
         "Tagesbericht – Günlük rapor – Суточный отчёт – 日報"},
        {"\U0001F600 pump", "DejaVuSans: \U0001F600 pump", "\U0001F600 pump"},
        // Nothing installed has the rocket: the missing-glyph box, read back as U+FFFD.
        {"Emoji: pump \U0001F680 ok", "DejaVuSans: Emoji: pump \uFFFD ok", "Emoji: pump \uFFFD ok"},
        {lone, "DejaVuSans: a\uFFFDb", "a\uFFFDb"},
    };
    QStringList texts;
    for (const Case &c : cases)
        texts << c.Text;
    QList<double> widths;
    QString familyAfter;
    QTemporaryDir dir;
    const QString path = SaveCheckedPdf(dir, Document(texts, &widths, &familyAfter), QStringLiteral("runs.pdf"));
    EXPECT_EQ(familyAfter, QStringLiteral("DejaVu Sans")); // no fallback renamed the drawing font

    const QList<QList<GlyphRun>> lines = Lines(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    const QStringList extracted = ToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Describe(lines[i]), cases[i].Runs) << i;
        EXPECT_EQ(extracted.value(int(i)), cases[i].Extracted) << i;
        // Each run measured with its own font's widths: the line ends where the layout said.
        EXPECT_NEAR(lines[i].last().End, 40 + widths[int(i)], 0.05) << i;
    }
}

TEST(PdfTextRuns, TheSystemConfigurationFindsAFaceNoFallbackEntryNames)
{
    // Neither FreeSans nor the fallback entries have Japanese; TakaoGothic is no entry.
    FontFolder fonts({QStringLiteral("freefont/FreeSans.ttf"), QStringLiteral("takao-gothic/TakaoGothic.ttf")});
    QTemporaryDir dir;
    const QString path = SaveCheckedPdf(dir, Document({QStringLiteral("Pumpe 日報")}), QStringLiteral("config.pdf"));
    const QList<QList<GlyphRun>> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Describe(lines[0]), QStringLiteral("FreeSans: Pumpe  | TakaoGothic: 日報"));
}

TEST(PdfTextRuns, TextOneFontHasIsWrittenAsBefore)
{
    // The page content of one text in a new document, as the writer wrote it before characters
    // could come from more than one font.
    struct Case
    {
        QString Text;
        QString Content;
    } cases[] = {
        {"Plain pump (A\\B) #6", "(Plain pump \\(A\\\\B\\) #6) Tj"},
        {"Grüße aus Köln", "<002A005500BE00A1004800030044005800560003002E00B8004F0051> Tj"},
        {"Суточный отчёт", "<03B603D803D703D303DC03D203E003CE000303D303D703DC03E603D7> Tj"},
    };
    for (const Case &c : cases) {
        const QStringList contents = PageContents(Document({c.Text}));
        ASSERT_EQ(contents.size(), 1);
        EXPECT_EQ(contents[0], QStringLiteral("BT\r\n/FT0 12 Tf\r\n0 0 0 rg\r\n40 740 Td\r\n") + c.Content +
                                   QStringLiteral("\r\nET\r\n"));
    }
}

// Texts that look like the writer's own placeholders print as typed, in a simple font (literal
// strings) and a composite one, in plain and archive files, on a page with a picture and a
// gradient whose names such texts would otherwise take.
TEST(PdfTextRuns, TextsLikePlaceholdersPrintAsTyped)
{
    const QStringList texts = {QStringLiteral("A {PDFPAGEFONTTEXTREFERENCEFT0} B"),
                               QStringLiteral("{PDFPAGEBITMAPOBJECTREFERENCEIM0}"),
                               QStringLiteral("{PDFPAGESHADINGOBJECTREFERENCEPT0} {PDFPAGECONTENTLENGTHREFERENCE} {"),
                               QStringLiteral("\u03a9 {PDFPAGEFONTTEXTREFERENCEFT1} {PDFPAGEREFERENCE}")};
    for (const TpdfPDFLibStandard standard : {TpdfPDFLibStandard::pdfNone, TpdfPDFLibStandard::pdfA1}) {
        SCOPED_TRACE(int(standard));
        TpdfPDFLib pdf;
        pdf.SetHeader(QString());
        pdf.SetFooter(QString());
        pdf.PDFLib()->SetPDFStandard(standard);
        pdf.BeginDocument(QString());
        pdf.NewPage();
        IpdfCustomPDFGraphicsLib &g = *pdf.Graphics();
        TBitmap picture(4, 4);
        picture.Clear(0xFFFF0000);
        g.DrawImage(&picture, TRectF(400, 40, 40, 40), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1, true);
        TpdfPDFGraphicsFill fill;
        fill.SetKind(TpdfGraphicsFillKind::gfkGradient);
        fill.SetColor(0xFFFF0000);
        fill.SetColorTo(0xFF0000FF);
        g.SetFill(&fill);
        g.DrawRectangle(pdfRect(400, 100, 440, 140));
        for (int i = 0; i < texts.size(); ++i)
            g.DrawText(texts[i], TPointF(40, 40 + 30 * i), false);
        QTemporaryDir dir;
        const QString path = SaveCheckedPdf(dir, pdf.EndDocument(false)->data(), QStringLiteral("typed.pdf"));
        const QStringList extracted = ToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(extracted.mid(0, int(texts.size())), texts);
    }
}
