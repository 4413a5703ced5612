// The rich-text builder: its exact output for small documents, and real documents read back by
// unrtf.
#include "Bitmap.h"
#include "Exception.h"
#include "RTFEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The text unrtf reads from a document.
QString UnrtfText(const QString &Rtf)
{
    // The folder and everything in it, including pictures unrtf writes there, is removed when the
    // function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.rtf"));
    QFile f(file);
    // The checks here are EXPECT because the ASSERT macros return without a value, which a
    // function returning QString does not allow.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Latin-1 loses nothing here as long as the engine writes 7-bit text, a rule the first test
    // checks.
    f.write(Rtf.toLatin1());
    // Closing flushes the buffered text; unrtf could otherwise read a file that is cut short.
    f.close();
    QProcess unrtf;
    // unrtf writes the pictures it meets beside itself.
    unrtf.setWorkingDirectory(dir.path());
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), file});
    // The wait also fails when unrtf cannot be started, so the tests that use this helper need the
    // program on the search path.
    EXPECT_TRUE(unrtf.waitForFinished(30000));
    EXPECT_EQ(unrtf.exitCode(), 0) << unrtf.readAllStandardError().toStdString();
    return QString::fromUtf8(unrtf.readAllStandardOutput());
}

// The words in order, ignoring unrtf's header lines and blanks.
void ExpectWordsInOrder(const QString &Text, const QStringList &Words)
{
    // The search resumes behind the last match, so a word that occurs only before its predecessor
    // counts as missing. The ASSERT leaves just this helper; the calling test goes on.
    qsizetype at = 0;
    for (const QString &w : Words) {
        const qsizetype found = Text.indexOf(w, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << w.toStdString() << "\n" << Text.toStdString();
        at = found + w.size();
    }
}

} // namespace

TEST(RTFEngine, WritesTheHeaderTablesAndEscapedText)
{
    TRTFEngine fresh;
    // An engine that was given nothing still yields a complete document, without font or colour
    // tables.
    EXPECT_EQ(fresh.GetText(), QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\viewkind4\\uc1\\par}"));

    TRTFEngine e;
    e.AddBold(true);
    e.AddText(QStringLiteral("word"));
    e.AddBold(false);
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    // The blank after \b ends the control word and is not part of the text, so a reader sees just
    // "word".
    EXPECT_EQ(body, QStringLiteral("\\b word\\b0"));

    TRTFEngine t;
    t.AddText(QStringLiteral("a\\b{c}\rd\né"));
    t.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral(" a\\\\b\\{c\\}\\par d\\u233?"));

    TRTFEngine f;
    EXPECT_EQ(f.AddFontName(QStringLiteral("Arial")), QStringLiteral("\\f0"));
    EXPECT_EQ(f.AddFontName(QStringLiteral("Courier")), QStringLiteral("\\f1"));
    // Font names are matched without regard to case: ARIAL gets the number of Arial, and the table
    // keeps the first spelling.
    EXPECT_EQ(f.AddFontName(QStringLiteral("ARIAL")), QStringLiteral("\\f0"));
    f.AddForeColor(0xFFFF0000);
    f.AddHighLightColor(0);
    f.AddNewLine();
    f.AddHAlignment(TTextAlign::Center);
    f.GetBuffer(body, fonts, colors);
    EXPECT_EQ(fonts, QStringLiteral("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier;}}"));
    // The highlight colour 0 adds no entry to the table, which holds only the red from
    // AddForeColor.
    EXPECT_EQ(colors, QStringLiteral("{\\colortbl \\red255\\green0\\blue0;}"));
    // AddFontName does more than return the code: each of the three calls has also written it to
    // the body, the repeated name included.
    EXPECT_EQ(body, QStringLiteral("\\f0\\f1\\f0\\cf0\\highlight0\\par\\pard\\qc"));
    // Everything written is 7-bit.
    for (QChar c : f.GetText())
        EXPECT_LT(c.unicode(), 128);
}

TEST(RTFEngine, SavingFailsWithTheFileNameAndStreamsTheText)
{
    TRTFEngine e;
    e.AddText(QStringLiteral("x"));
    // A folder that does not exist makes the save fail for root too, which missing write
    // permission would not.
    const QString bad = QStringLiteral("/nonexistent-folder/doc.rtf");
    try {
        e.SaveToFile(bad);
        FAIL() << "no exception";
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(), QStringLiteral("Cannot Create ") + bad);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    e.SaveToStream(&buffer);
    // A null stream is accepted and ignored; the buffer must still hold the text exactly once.
    e.SaveToStream(nullptr);
    EXPECT_EQ(QString::fromLatin1(buffer.data()), e.GetText());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.rtf"));
    e.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), e.GetText());
}

TEST(RTFEngine, UnrtfReadsHtmlImportTablesAndPictures)
{
    TRTFEngine e;
    e.AddFontName(QStringLiteral("Arial"));
    // The list items are left unclosed, &amp; must be decoded, and the image has to show up as its
    // alt text, since "Iota" is among the words looked for below.
    e.AddHTML(QStringLiteral("<b>Alpha</b> beta &amp; gamma<ul><li>Delta<li>Epsilon</ul>"
                             "<p align=center>Zeta <a href=\"http://example.org\">Eta</a> "
                             "<font color=\"#FF0000\" size=3>Theta</font> <img alt=\"Iota\" src=\"x.png\">"));
    // The calls follow a fixed order: columns are declared before the first row, NextCell
    // separates cells, AddRow ends one row and begins the next, and EndRow comes before EndTable.
    e.StartTable(TTextAlign::Leading, true);
    e.AddColumn(2000);
    e.AddColumn(2000);
    e.StartRow();
    e.AddCellColor(0xFF00FF00);
    e.AddText(QStringLiteral("Kappa"));
    e.NextCell();
    e.AddText(QStringLiteral("Lambda"));
    e.AddRow();
    e.AddText(QStringLiteral("Mu"));
    e.NextCell();
    e.AddText(QStringLiteral("Nu"));
    e.EndRow();
    e.EndTable();
    TBitmap picture(5, 3);
    picture.Clear(0xFF0000FF);
    e.AddBitmap(&picture, 0xFFFFFFFF);
    // Text after the picture shows that the picture data was closed properly; otherwise unrtf
    // would swallow this word.
    e.AddText(QStringLiteral("Omega"));

    const QString rtf = e.GetText();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b Alpha\\b0")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("HYPERLINK \"http://example.org\"")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\picbmp\\picbpp4")));
    // RTF counts font sizes in half-points, so HTML size 3 comes out as 12 points, \fs24.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fs24")));
    const QString text = UnrtfText(rtf);
    ExpectWordsInOrder(text, {"Alpha", "beta & gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa",
                              "Lambda", "Mu", "Nu", "Omega"});
}

TEST(RTFEngine, MergedDocumentsTakeOverFontsAndColours)
{
    // Both documents number their own font and colour from 0, so the merge cannot copy the codes
    // as they are.
    TRTFEngine part;
    part.AddFontName(QStringLiteral("Courier"));
    part.AddForeColor(0xFF00FF00);
    part.AddText(QStringLiteral("Merged"));

    TRTFEngine e;
    e.AddFontName(QStringLiteral("Arial"));
    e.AddForeColor(0xFFFF0000);
    e.AddText(QStringLiteral("First"));
    e.AddRTF(part.GetText());
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    EXPECT_EQ(fonts, QStringLiteral("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier;}}"));
    EXPECT_EQ(colors, QStringLiteral("{\\colortbl \\red255\\green0\\blue0;\\red0\\green255\\blue0;}"));
    // Courier and green were \f0 and \cf0 in the part. Behind Arial and red they become entry 1 of
    // each table, and the codes in the merged body are renumbered to match.
    EXPECT_TRUE(body.contains(QStringLiteral("\\f1\\cf1 Merged"))) << body.toStdString();
    ExpectWordsInOrder(UnrtfText(e.GetText()), {"First", "Merged"});
}
