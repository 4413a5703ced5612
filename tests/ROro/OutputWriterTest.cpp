// The content-stream writer: operator lines, text strings, pieces, placeholders and compression.
#include "PDFGraphicsLibOutputWriter.h"
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <cmath>
#include <zlib.h>

namespace {
// The bytes written while Write runs, as text, with an open content buffer.
template <typename F>
QString Written(TpdfPDFGraphicsLibOutputWriter &W, F Write)
{
    W.StartContentStream(nullptr);
    Write();
    const QString text = W.ContentStream()->DataString();
    W.FinishContentStream(QString(), false, QString());
    return text;
}

QByteArray Inflate(const QByteArray &Data)
{
    QByteArray out(1 << 20, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                         reinterpret_cast<const Bytef *>(Data.constData()), uLong(Data.size())),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}
} // namespace

TEST(PdfOutputWriter, GoldenOperatorLines)
{
    // A comma locale, in Qt and in C, must not reach the numbers.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    const struct
    {
        long double Value;
        const char *Text;
    } numbers[] = {{0.125L, "0.13"}, {-0.125L, "-0.12"}, {-0.004L, "0"}, {100, "100"}, {595.28f, "595.28"},
                   {841.89f, "841.89"}, {12.345L, "12.35"}, {1.0L / 3, "0.33"}, {-0.0051L, "-0.01"}, {0.5L, "0.5"},
                   // Negative whole numbers stay whole.
                   {-2, "-2"}, {-1, "-1"}, {-595.28f, "-595.28"}};
    for (const auto &n : numbers)
        EXPECT_EQ(TpdfPDFGraphicsLibOutputWriter::ConvertFloatToString(n.Value), QString::fromLatin1(n.Text)) << n.Text;

    const struct
    {
        TAlphaColor Color;
        const char *Text;
    } colors[] = {{0xFF808080, "0.5 0.5 0.5"}, {0xFFC0C0C0, "0.75 0.75 0.75"}, {0, "0 0 0"},
                  {0x12330102, "0.2 0 0.01"}, {0xFFFFFFFF, "1 1 1"}};
    for (const auto &c : colors)
        EXPECT_EQ(TpdfPDFGraphicsLibOutputWriter::ConvertColorToString(c.Color), QString::fromLatin1(c.Text));

    TpdfPDFGraphicsLibOutputWriter w;
    w.FontRefName = QStringLiteral("{F}");
    const struct
    {
        std::function<void()> Write;
        const char *Text;
    } lines[] = {
        {[&] { w.FontSize = 12.5f; w.WriteFont(); }, "{F} 12 Tf\r\n"},
        {[&] { w.FontSize = 13.5f; w.WriteFont(); }, "{F} 14 Tf\r\n"},
        {[&] { w.WriteRectangle(pdfRect(10, 20, 110, 70)); }, "10 20 100 50 re\r\n"},
        {[&] { w.WriteMatrix(TPointF(50, 700), TSizeF(200, 100)); }, "200 0 0 100 50 700 cm\r\n"},
        {[&] { w.WriteMatrix(1, 0, 0, 1, 0.5, -2); }, "1 0 0 1 0.5 -2 cm\r\n"},
        {[&] { w.WriteFillColor(0xFF0000FF); }, "0 0 1 rg\r\n"},
        {[&] { w.WriteStrokeColor(0xFFFF0000); }, "1 0 0 RG\r\n"},
        {[&] { w.WriteStrokeWidth(0.75f); }, "0.75 w\r\n"},
        {[&] { w.MoveTo(TPointF(1, 2)); w.LineTo(TPointF(3, 4)); }, "1 2 m\r\n3 4 l\r\n"},
        {[&] { w.CurveTo(1, 2, 3, 4, 5, 6); w.CurveTo2(7, 8, 9, 10); }, "1 2 3 4 5 6 c\r\n7 8 9 10 v\r\n"},
        {[&] { w.BeginText(); w.MoveTextTo(TPointF(5, 6)); w.MoveTextToNextLine(); w.EndText(); },
         "BT\r\n5 6 Td\r\nT*\r\nET\r\n"},
        {[&] { w.FontLeading = 14.4f; w.WriteFontLeading(); w.FontColor = 0xFF808080; w.WriteFontColor(); },
         "14.4 TL\r\n0.5 0.5 0.5 rg\r\n"},
        {[&] { w.WriteTextMatrix(1, 0, 0, 1, 10, 20); }, "1 0 0 1 10 20 Tm\r\n"},
        {[&] { w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskDash); }, "[4] 1 d\r\n"},
        {[&] { w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskDot); }, "[2] 1 d\r\n"},
        {[&] { w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskDashDot); }, "[4 2 2 2] 2 d\r\n"},
        {[&] { w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskDashDotDot); }, "[4 2 1 2 1 2] 2 d\r\n"},
        {[&] { w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskSolid); w.WriteStrokeKind(TpdfGraphicsStrokeKind::gskNone); },
         "[] 0 d\r\n[] 0 d\r\n"},
    };
    for (const auto &l : lines)
        EXPECT_EQ(Written(w, l.Write), QString::fromLatin1(l.Text));

    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);
}

TEST(PdfOutputWriter, TextStringsAndUsedCharacters)
{
    TpdfPDFGraphicsLibOutputWriter w;
    TpdfPDFGraphicsLibUsedFontCharArray used;
    w.FontUsedCharArray = &used;
    // The font covers A, b and e-acute, with glyph ids 0x24, 0x45 and 0x1234.
    for (std::uint16_t c : {std::uint16_t('A'), std::uint16_t('b'), std::uint16_t(0xE9)})
        w.FontCharArray.Add(c);
    w.FontCharWidths = {{722, 0x24, 0}, {556, 0x45, 0}, {500, 0x1234, 0}};

    EXPECT_EQ(Written(w, [&] { w.AddText(QStringLiteral("A(b)\\c")); }), QStringLiteral("(A\\(b\\)\\\\c) Tj\r\n"));
    EXPECT_EQ(used, (QList<int>{40, 41, 65, 92, 98, 99}));
    EXPECT_EQ(Written(w, [&] { w.AddText(QStringLiteral("a\tb")); }), QStringLiteral("(a\\tb) Tj\r\n"));
    EXPECT_EQ(Written(w, [&] { w.AddText(QStringLiteral("{x}")); }), QStringLiteral("(\\173x}) Tj\r\n"));

    // A character above 127 makes a hexadecimal string: the tab is dropped, the uncovered space
    // and x are drawn as glyph 0.
    EXPECT_EQ(Written(w, [&] { w.AddText(QString::fromUtf8("Ab\té x")); }), QStringLiteral("<00240045123400000000> Tj\r\n"));
    EXPECT_TRUE(used.contains(0xE9));
    w.FontUnicode = true;
    EXPECT_EQ(Written(w, [&] { w.AddText(QStringLiteral("A")); }), QStringLiteral("<0024> Tj\r\n"));

    EXPECT_EQ(w.GetFontCharWidth(QStringLiteral("Ab"), 2), 556);
    EXPECT_EQ(w.GetFontCharWidth(QStringLiteral("Az"), 2), 600);
    EXPECT_EQ(TpdfPDFGraphicsLibOutputWriter::AddHex4(0x1ABCD), QStringLiteral("ABCD"));
    w.FontCapHeight = 700;
    w.FontUnitsPerEm = 1000;
    w.FontSize = 12;
    EXPECT_FLOAT_EQ(w.TextHeight(), 11.2f);

    // Without a used-character list nothing is recorded and nothing fails.
    w.FontUsedCharArray = nullptr;
    EXPECT_FALSE(w.FontCharArrayContainsValue(65));
    w.ClearProperties();
    EXPECT_EQ(w.FontCapHeight, 700); // kept
    EXPECT_EQ(w.FontCharArray.c, 0);
    EXPECT_FALSE(w.FontUnicode);
}

TEST(PdfOutputWriter, CharactersTheFontLacksComeFromTheFallbackFontRunByRun)
{
    // The current font has A and B; the fallback font has x (glyph 7, 400 wide) and U+1F600
    // (glyph 9, 900 wide); nothing has U+1F680.
    TpdfPDFGraphicsLibOutputWriter w;
    TpdfPDFGraphicsLibUsedFontCharArray used, fallbackUsed;
    w.FontUsedCharArray = &used;
    w.FontRefName = QStringLiteral("/F0");
    w.FontSize = 10;
    w.FontUnicode = true;
    w.FontCharArray.Add('A');
    w.FontCharArray.Add('B');
    w.FontCharWidths = {{500, 0x24, 0}, {600, 0x25, 0}};
    TpdfPDFGraphicsLibFontCharArray chars;
    chars.Add('x');
    chars.Add(U'\U0001F600');
    const TpdfPDFGraphicsLibFontCharWidths widths{{400, 7, 0}, {900, 9, 0}};
    const TpdfPDFGraphicsLibRunFont fallback{QStringLiteral("/F1"), &chars, &widths, &fallbackUsed};
    QList<char32_t> asked;
    int written = 0;
    w.OnFallbackFont = [&](char32_t ACode, bool AWriting) -> const TpdfPDFGraphicsLibRunFont * {
        asked << ACode;
        written += AWriting;
        return ACode == U'\U0001F680' ? nullptr : &fallback;
    };

    const QString text = QStringLiteral("A\U0001F600xB\U0001F680") + QChar(0xD800) + QStringLiteral("A");
    EXPECT_EQ(Written(w, [&] { w.AddText(text); }),
              QStringLiteral("<0024> Tj\r\n/F1 10 Tf\r\n<00090007> Tj\r\n/F0 10 Tf\r\n<0025000000000024> Tj\r\n"));
    // Each font records what it showed; the lone surrogate and the character nobody has are
    // recorded with the current font, which shows them as glyph 0.
    EXPECT_EQ(fallbackUsed, (QList<int>{'x', 0x1F600}));
    EXPECT_EQ(used, (QList<int>{'A', 'B', 0xD800, 0x1F680}));
    EXPECT_EQ(written, 3); // the emoji, x and the missing emoji; never the lone surrogate

    // Measuring by code point: a pair counts once at its first half, with the fallback's width.
    const QString measured = QStringLiteral("\U0001F600x\U0001F680") + QChar(0xDC00);
    const QList<int> expected{900, 0, 400, 600, 0, 600};
    for (int p = 1; p <= measured.size(); ++p)
        EXPECT_EQ(w.GetFontCharWidth(measured, p), expected[p - 1]) << p;
    // A text whose characters the font has is written as one string, the fallback never asked.
    asked.clear();
    EXPECT_EQ(Written(w, [&] { w.AddText(QStringLiteral("AB")); }), QStringLiteral("<00240025> Tj\r\n"));
    EXPECT_TRUE(asked.isEmpty());
    // A simple font asks nothing either: its text is one literal string.
    w.FontUnicode = false;
    EXPECT_EQ(w.GetFontCharWidth(QStringLiteral("x"), 1), 600);
    EXPECT_TRUE(asked.isEmpty());
}

TEST(PdfOutputWriter, FontCharArrayStaysSortedAndGrowsInHundreds)
{
    TpdfPDFGraphicsLibFontCharArray a;
    EXPECT_EQ(a.Add(65), 0);
    EXPECT_LT(a.Add(65), 0);
    EXPECT_EQ(a.c, 1);
    EXPECT_EQ(a.v.size(), 100u);
    EXPECT_EQ(a.Add(60), 0);
    EXPECT_EQ(a.IndexOf(65), 1);
    for (int i = 0; i < 99; ++i)
        a.Add(std::uint16_t(1000 + i));
    EXPECT_EQ(a.c, 101);
    EXPECT_EQ(a.v.size(), 200u);
    EXPECT_TRUE(std::is_sorted(a.v.begin(), a.v.begin() + a.c));
    EXPECT_EQ(a.IndexOf(61), -1);
}

TEST(PdfOutputWriter, PiecesPlaceholdersAndCompression)
{
    TpdfPDFGraphicsLibOutputWriter w;
    w.WriteString(QStringLiteral("lost")); // neither a piece nor a buffer: nothing happens
    w.StartNewStream(nullptr);
    w.WriteString(QStringLiteral("<<{LEN}>>"));
    EXPECT_EQ(w.FinishContentStream(QStringLiteral("{LEN}"), true, QString()), nullptr); // no buffer
    EXPECT_EQ(w.Stream()->DataString(), QStringLiteral("<<>>"));

    // An empty buffer: no data piece, length 0.
    w.StartNewStream(nullptr);
    w.WriteString(QStringLiteral("<<{LEN}>>"));
    w.StartContentStream(nullptr);
    EXPECT_EQ(w.FinishContentStream(QStringLiteral("{LEN}"), true, QString()), nullptr);
    EXPECT_EQ(w.Stream()->DataString(), QStringLiteral("<</Length 0>>")); // no filter over no data

    // A filled buffer compresses to what zlib inflates back.
    QString content;
    for (int i = 0; i < 2000; ++i)
        content += QStringLiteral("%1 0 0 RG\r\n").arg(i);
    w.StartNewStream(nullptr);
    w.WriteString(QStringLiteral("<<{LEN}>>"));
    w.StartContentStream(nullptr);
    w.WriteString(content);
    EXPECT_EQ(w.Stream()->DataString(), QStringLiteral("<<{LEN}>>")); // the buffer takes the writing
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> data = w.FinishContentStream(QStringLiteral("{LEN}"), true,
                                                                                       QStringLiteral("/N 3"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Position(), 0);
    EXPECT_EQ(w.Stream()->DataString(), QStringLiteral("<</Length %1/Filter/FlateDecode/N 3>>").arg(data->Size()));
    EXPECT_EQ(data->Bytes().left(2), QByteArray::fromHex("78DA")); // zlib header, best compression
    EXPECT_EQ(Inflate(data->Bytes()), content.toUtf8());
    EXPECT_EQ(Inflate(TpdfPDFGraphicsLibOutputWriter::CompressString(QStringLiteral("abc"))->Bytes()), QByteArray("abc"));
    EXPECT_EQ(TpdfPDFGraphicsLibOutputWriter::CompressString(QString()), nullptr);

    // Uncompressed: a copy and the plain length.
    w.WriteString(QStringLiteral("{L2}"));
    w.StartContentStream(nullptr);
    w.WriteString(QStringLiteral("12345"));
    data = w.FinishContentStream(QStringLiteral("{L2}"), false, QString());
    EXPECT_EQ(data->Bytes(), QByteArray("12345"));
    EXPECT_TRUE(w.Stream()->DataString().endsWith(QLatin1String("/Length 5")));

    // Pairs apply in order, to the result of the previous ones.
    w.StartNewStream(nullptr);
    w.WriteString(QStringLiteral("A"));
    w.ReplaceStrings({QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(w.Stream()->DataString(), QStringLiteral("C"));
    EXPECT_EQ(w.Streams().size(), 4u);

    EXPECT_EQ(ZeroPadInt(7, 3), QStringLiteral("007"));
    EXPECT_EQ(ZeroPadInt(12345, 3), QStringLiteral("12345"));
    const TDateTime when = EncodeDateTime(2024, 3, 5, 14, 30, 9, 0);
    EXPECT_EQ(FormatPDFDate(when), QStringLiteral("20240305143009Z"));
    EXPECT_EQ(FormatXMPDate(when), QStringLiteral("2024-03-05T14:30:09Z"));
    EXPECT_GE(MillisecondsOfDay(), 0);
    EXPECT_LT(MillisecondsOfDay(), 86400000);
}

TEST(PdfOutputWriter, NotificationsReachTheirHandlers)
{
    TpdfPDFGraphicsLibOutputWriter w;
    QString bitmapRef, shadingRef;
    w.NotifyBitmap(nullptr, TpdfPDFGraphicsLibImageType::itJPG, 0.8f, 0, bitmapRef); // no handler
    EXPECT_TRUE(bitmapRef.isEmpty());
    QStringList seen;
    w.OnNotifyText = [&](TpdfPDFGraphicsLibOutputWriter *s, const QString &v) { EXPECT_EQ(s, &w); seen << v; };
    w.OnNotifyUnicode = [&](TpdfPDFGraphicsLibOutputWriter *, const QString &v) { seen << QStringLiteral("U:") + v; };
    w.OnNotifyBitmap = [&](TpdfPDFGraphicsLibOutputWriter *, TBitmap *, TpdfPDFGraphicsLibImageType, float q, TAlphaColor,
                           QString &ref) { ref = QStringLiteral("/IM%1").arg(q); };
    w.OnNotifyShading = [&](TpdfPDFGraphicsLibOutputWriter *, TAlphaColor, TAlphaColor,
                            TpdfGraphicsFillOrientation o, QString &ref) {
        ref = o == TpdfGraphicsFillOrientation::gfoVertical ? QStringLiteral("/PTV") : QStringLiteral("/PTH");
    };
    w.OnNotifyURL = [&](TpdfPDFGraphicsLibOutputWriter *, const TRectF &r, const QString &u) {
        seen << u + QString::number(r.width());
    };
    w.NotifyText(QStringLiteral("t"));
    w.NotifyUnicode(QStringLiteral("é"));
    w.NotifyURL(pdfRect(0, 0, 5, 5), QStringLiteral("u"));
    w.NotifyShadingRect(pdfRect(0, 0, 1, 1)); // no handler
    w.NotifyBitmap(nullptr, TpdfPDFGraphicsLibImageType::itJPG, 0.5f, 0, bitmapRef);
    w.NotifyShading(0, 0, TpdfGraphicsFillOrientation::gfoVertical, shadingRef);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("t"), QStringLiteral("U:é"), QStringLiteral("u5")}));
    EXPECT_EQ(bitmapRef, QStringLiteral("/IM0.5"));
    EXPECT_EQ(shadingRef, QStringLiteral("/PTV"));
}
