// Which installed face a family resolves to when the font folders hold few fonts: the family
// itself, a fallback entry, the system configuration's substitutes, the first regular face; and
// the error when no face can set text. Each file is checked with qpdf, pdffonts and pdftotext.
#include "GeneralPDFLibFontSource.h"
#include "PDFLib.h"
#include "PdfFileCheck.h"
#include "TrueTypeReader.h"
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kFonts = QStringLiteral("/usr/share/fonts/truetype/");

// A font folder holding copies of the given system files; every writer of the test scans it.
struct FontFolder
{
    explicit FontFolder(const QStringList &AFiles)
    {
        for (const QString &file : AFiles)
            EXPECT_TRUE(QFile::copy(kFonts + file, Dir.filePath(QFileInfo(file).fileName()))) << file.toStdString();
        TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({Dir.path()});
    }
    ~FontFolder() { TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({}); }
    QTemporaryDir Dir;
};

QByteArray HelloDocument(const QString &AFamily)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.Graphics()->GetFont()->SetName(AFamily);
    pdf.BeginDocument(QString());
    pdf.NewPage();
    pdf.Graphics()->DrawText(QStringLiteral("Hello plain ASCII"), TPointF(40, 40), false);
    return pdf.EndDocument(false)->data();
}
} // namespace

TEST(PdfFontResolution, AFamilyNotInstalledTakesAnInstalledFace)
{
    struct Case
    {
        const char *Name;
        QStringList Files;
        QString Family;
        QString Font; // the PDF name of the font the text is set in
    } cases[] = {
        {"a substitute the configuration names", {"freefont/FreeSans.ttf"}, "Arial", "FreeSans"},
        {"a family without its regular face", {"dejavu/DejaVuSans-Bold.ttf"}, "DejaVu Sans", "DejaVuSans"},
        {"the first regular face", {"dejavu/DejaVuSansMono.ttf"}, "Arial", "DejaVuSansMono"},
        {"a fallback entry", {"freefont/FreeSans.ttf", "freefont/FreeMono.ttf"}, "Arial", "FreeMono"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FontFolder fonts(c.Files);
        const QByteArray bytes = HelloDocument(c.Family);
        QTemporaryDir dir;
        const QString path = SaveCheckedPdf(dir, bytes, QStringLiteral("hello.pdf"));

        const QStringList lines = ToolOutput(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n')).mid(2);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString(); // one font and the empty last line
        const QStringList cells = lines[0].simplified().split(QLatin1Char(' '));
        EXPECT_TRUE(cells[0].endsWith(QLatin1Char('+') + c.Font)) << cells[0].toStdString();
        EXPECT_EQ(cells[cells.size() - 5], QStringLiteral("yes")) << lines[0].toStdString(); // embedded

        // Every character used has its width.
        const auto widths = QRegularExpression(QStringLiteral("/FirstChar (\\d+)/LastChar \\d+/Widths\\[([^\\]]*)\\]"))
                                .match(QString::fromLatin1(bytes));
        ASSERT_TRUE(widths.hasMatch());
        const QStringList list = widths.captured(2).split(QLatin1Char(' '));
        for (QChar ch : QStringLiteral("HelopainASCI "))
            EXPECT_GT(list.value(ch.unicode() - widths.captured(1).toInt()).toInt(), 0) << char(ch.unicode());
        EXPECT_EQ(ToolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).trimmed(),
                  QStringLiteral("Hello plain ASCII"));
    }
}

TEST(PdfFontResolution, NoUsableFaceIsAnErrorNamingTheFamilyAndTheFolders)
{
    // A folder of a file that is not a font and of two copies of DejaVu Sans that cannot set
    // text: one without units per em, one whose character maps are not of the Windows platform.
    FontFolder fonts({});
    QFile original(kFonts + QStringLiteral("dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray regular = original.readAll();
    TpdfTrueTypeReader reader;
    ASSERT_TRUE(reader.ReadDirectory(regular));
    auto write = [&](const QString &AName, const QByteArray &ABytes) {
        QFile file(fonts.Dir.filePath(AName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    };
    write(QStringLiteral("junk.ttf"), QByteArray(4096, 'x'));
    QByteArray noEm = regular;
    const qsizetype head = reader.FindTable(TpdfTrueTypeReader::Tag("head"))->Offset;
    noEm[head + 18] = 0;
    noEm[head + 19] = 0;
    write(QStringLiteral("NoEm.ttf"), noEm);
    QByteArray noMap = regular;
    const qsizetype cmap = reader.FindTable(TpdfTrueTypeReader::Tag("cmap"))->Offset;
    for (int i = 0, n = std::uint8_t(regular[cmap + 3]); i < n; ++i)
        noMap[cmap + 4 + i * 8 + 1] = 1; // every record now of the Macintosh platform
    write(QStringLiteral("NoMap.ttf"), noMap);
    EXPECT_TRUE(TpdfGeneralPDFLibInitializer({fonts.Dir.path()}).Fonts().empty());
    try {
        HelloDocument(QStringLiteral("Arial"));
        ADD_FAILURE() << "no error";
    } catch (const EpdfFontError &e) {
        const QString message = e.Message();
        EXPECT_TRUE(message.contains(QStringLiteral("\"Arial\""))) << message.toStdString();
        EXPECT_TRUE(message.contains(fonts.Dir.path())) << message.toStdString();
    }
    // Measuring selects the font as drawing does, so it fails the same way.
    TpdfPDFLib pdf;
    pdf.BeginDocument(QString());
    EXPECT_THROW(pdf.NewPage(), EpdfFontError); // the page's header is text
}
