/*
 * Builds an RTF document piece by piece: calls append control words or escaped text to one body
 * string, while the faces and colours used are gathered in two tables and referred to by position.
 * Write joins the pieces and inserts separators according to the kind of the previous piece. The
 * tables stand before the body in RTF but are complete only at the end, so the parts are put
 * together when the text is read or saved. HTML input becomes the same calls; RTF input is copied
 * with its font and colour numbers translated. A table needs its start, then columns, then rows.
 */
#include "RTFEngine.h"
#include "AtomicFile.h"
#include "Bitmap.h"
#include <QIODevice>
#include <QRegularExpression>
#include <array>
#include <cstdint>

namespace {

// The key is the RGB part in hex without padding: 0xFF0000FF gives "ff", black gives "0". Alpha is
// dropped, so colours that differ only in alpha share one table entry. A key is not empty even for
// black, which lets the table columns use an empty string for "no colour".
QString ColorKey(TAlphaColor Clr) { return QString::number(Clr & 0xFFFFFF, 16); }

// Reverses ColorKey; as the key holds no alpha, the result is opaque.
TAlphaColor ColorOfKey(const QString &Key) { return 0xFF000000u | Key.toUInt(nullptr, 16); }

} // namespace

// The result is plain ASCII. A carriage return becomes a paragraph break and a line feed is
// dropped, so a CR LF pair gives one break.
QString RtfEscape(const QString &T)
{
    QString out;
    out.reserve(T.size());
    for (QChar c : T) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += u'\\';
            out += c;
        } else if (u == 13) {
            out += QLatin1StringView("\\par ");
        } else if (u == 10) {
            continue;
        } else if (u > 127) {
            out += QLatin1StringView("\\u") + QString::number(int(std::int16_t(u))) + u'?';
        } else {
            out += c;
        }
    }
    return out;
}

// --- fonts

void TFontItem::SetFaceName(const QString &Value)
{
    m_faceName = Value;
    Changed();
}

QString TFontItem::Code() const { return QStringLiteral("\\f") + QString::number(Index()); }

// Faces are compared without regard to case, so "arial" and "Arial" share one number; -1 means
// that the face is not listed.
int TFontCollection::IndexOf(const QString &FaceName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FaceName().compare(FaceName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFontCollection::Update(TCollectionItem *Item)
{
    Q_UNUSED(Item)
    if (OnChange)
        OnChange(this);
}

TFontTable::TFontTable() : m_fonts(std::make_unique<TFontCollection>()) {}
TFontTable::~TFontTable() = default;

QString TFontTable::AddFont(const TFont *Font) { return AddFont(Font ? Font->Family() : TFont::DefaultFamily()); }

// Adds a face only when it is new and returns its control word, such as \f0 for the first one. New
// faces go to the end, so numbers already written into the body stay valid.
QString TFontTable::AddFont(const QString &FaceName)
{
    int i = m_fonts->IndexOf(FaceName);
    if (i < 0) {
        m_fonts->Add()->SetFaceName(FaceName);
        i = m_fonts->Count() - 1;
    }
    return m_fonts->Items(i)->Code();
}

QString TFontTable::Text() const
{
    if (m_fonts->Count() == 0)
        return {};
    QString s = QStringLiteral("{\\fonttbl");
    for (int i = 0; i < m_fonts->Count(); ++i)
        s += u'{' + m_fonts->Items(i)->Code() + QStringLiteral("\\fnil ") + RtfEscape(m_fonts->Items(i)->FaceName())
            + QStringLiteral(";}");
    return s + u'}';
}

// Merges the fonts of a foreign table into this one and returns a map from their old numbers to
// the new ones. With Arial already at 0, the entry {\f2\fswiss Arial;} gives 2 -> 0. An entry
// whose face holds an escape or a nested group does not match the pattern and gets no mapping;
// AddRTF then keeps its number.
QHash<int, int> TFontTable::LoadFonts(const QString &FontTableText)
{
    QHash<int, int> map;
    // Each font: {\fN ... face;}
    static const QRegularExpression font(QStringLiteral(R"(\{\\f(\d+)((?:\\[a-zA-Z]+-?\d*\s?)*)([^;{}\\]*);\})"));
    auto it = font.globalMatch(FontTableText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString face = m.captured(3).trimmed();
        AddFont(face);
        map.insert(m.captured(1).toInt(), IndexOf(face));
    }
    return map;
}

// --- colours

int TColorTable::AddColor(TAlphaColor Clr)
{
    const QString key = ColorKey(Clr);
    for (int i = 0; i < m_colorList.Count(); ++i)
        if (m_colorList.Get(i) == key)
            return i;
    return m_colorList.Add(key);
}

// Maps the positions in a foreign colour table to positions in this one. In {\colortbl
// ;\red255\green0\blue0;} position 0 is empty and position 1 is red.
QHash<int, int> TColorTable::LoadColors(const QString &ColorTableText)
{
    QHash<int, int> map;
    QString body = ColorTableText;
    const qsizetype start = body.indexOf(QLatin1StringView("\\colortbl"));
    if (start < 0)
        return map;
    // The keyword with its backslash is 9 characters long.
    body = body.mid(start + 9);
    const QStringList entries = body.split(u';');
    static const QRegularExpression channel(QStringLiteral(R"(\\(red|green|blue)(\d+))"));
    // The part after the last ";" is the group's end, not an entry.
    for (int i = 0; i + 1 < entries.size(); ++i) {
        // A channel that is not named stays 0, so an empty entry, often the first one, is added as
        // black. It must still be counted, otherwise the positions after it would shift.
        unsigned rgb[3] = {0, 0, 0};
        auto it = channel.globalMatch(entries.at(i));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            const unsigned v = std::min(255u, m.captured(2).toUInt());
            rgb[name == u"red" ? 0 : name == u"green" ? 1 : 2] = v;
        }
        map.insert(i, AddColor(0xFF000000u | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]));
    }
    return map;
}

QString TColorTable::Text() const
{
    if (m_colorList.Count() == 0)
        return {};
    QString s = QStringLiteral("{\\colortbl ");
    for (int i = 0; i < m_colorList.Count(); ++i) {
        const TAlphaColor c = ColorOfKey(m_colorList.Get(i));
        s += QStringLiteral("\\red%1\\green%2\\blue%3;").arg((c >> 16) & 0xFF).arg((c >> 8) & 0xFF).arg(c & 0xFF);
    }
    return s + u'}';
}

// --- the engine

TRTFEngine::TRTFEngine() = default;
TRTFEngine::~TRTFEngine() = default;

// The single place where the add methods extend the body. The two flags describe the last piece:
// whether it ended in a control word and whether it ended a paragraph.
void TRTFEngine::Write(const QString &Piece, TPieceKind Kind)
{
    QString piece = Piece;
    // \pard resets the paragraph's settings, so it is put in front only when the alignment
    // directly follows a paragraph end. Any piece in between clears m_newLine, and the alignment
    // then changes the paragraph already begun.
    if (Kind == TPieceKind::Alignment && m_newLine)
        piece.prepend(QLatin1StringView("\\pard"));
    // Without the space a reader would take the text as part of the control word: "\b" followed by
    // "old" would read as \bold. The reader swallows this one space, so it does not show.
    if (Kind == TPieceKind::Text && m_previousKW && !piece.isEmpty())
        piece.prepend(u' ');
    m_text += piece;
    m_previousKW = !(Kind == TPieceKind::Text || Kind == TPieceKind::ListItem);
    m_newLine = Kind == TPieceKind::ParagraphEnd;
}

QString TRTFEngine::AddFont(const TFont *AFont)
{
    if (!m_font)
        m_font = std::make_unique<TFont>();
    if (AFont)
        m_font->Assign(AFont);
    const QString code = m_header.FontTable.AddFont(AFont);
    Write(code, TPieceKind::Control);
    return code;
}

// Also remembers the face in m_font, from which AddHTML takes its base face and its link font.
QString TRTFEngine::AddFontName(const QString &FontName)
{
    if (!m_font)
        m_font = std::make_unique<TFont>();
    m_font->SetFamily(FontName);
    const QString code = m_header.FontTable.AddFont(FontName);
    Write(code, TPieceKind::Control);
    return code;
}

void TRTFEngine::AddBold(bool Value)
{
    m_bold = Value;
    Write(Value ? QStringLiteral("\\b") : QStringLiteral("\\b0"), TPieceKind::Control);
}

void TRTFEngine::AddItalic(bool Value)
{
    m_italic = Value;
    Write(Value ? QStringLiteral("\\i") : QStringLiteral("\\i0"), TPieceKind::Control);
}

void TRTFEngine::AddUnderLine(bool Value)
{
    m_underLine = Value;
    Write(Value ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone"), TPieceKind::Control);
}

void TRTFEngine::AddStrikeOut(bool Value)
{
    m_strikeOut = Value;
    Write(Value ? QStringLiteral("\\strike") : QStringLiteral("\\strike0"), TPieceKind::Control);
}

// The value goes out unchanged as \fs, which counts half points: 24 means 12 points.
void TRTFEngine::AddFontSize(int Value)
{
    m_fontSize = Value;
    Write(QStringLiteral("\\fs") + QString::number(Value), TPieceKind::Control);
}

void TRTFEngine::AddText(const QString &T)
{
    Write(RtfEscape(T), TPieceKind::Text);
}

// Inside a bullet list a line break starts the next item instead. That piece does not count as a
// paragraph end, so an alignment after it writes no \pard, which would drop the list's indent.
void TRTFEngine::AddNewLine()
{
    if (m_startBullet)
        NextBullet();
    else
        Write(QStringLiteral("\\par"), TPieceKind::ParagraphEnd);
}

void TRTFEngine::AddTab() { Write(QStringLiteral("\\tab"), TPieceKind::Control); }

void TRTFEngine::AddParagraph(int LeftInd, int RightInd)
{
    Q_UNUSED(RightInd)
    Write(QStringLiteral("\\li") + QString::number(LeftInd), TPieceKind::Control);
}

// The colour is kept as well, because AddHTML returns to it at a closing font tag.
void TRTFEngine::AddForeColor(TAlphaColor Clr)
{
    m_foreColor = Clr;
    Write(QStringLiteral("\\cf") + QString::number(m_header.ColorTable.AddColor(Clr)), TPieceKind::Control);
}

void TRTFEngine::AddHighLightColor(TAlphaColor Clr)
{
    // Colour 0 stands for no highlight and is not entered in the colour table.
    m_highLightColor = Clr;
    if (Clr == 0)
        Write(QStringLiteral("\\highlight0"), TPieceKind::Control);
    else
        Write(QStringLiteral("\\highlight") + QString::number(m_header.ColorTable.AddColor(Clr)), TPieceKind::Control);
}

void TRTFEngine::AddBackGroundColor(TAlphaColor Clr) { Q_UNUSED(Clr) }

void TRTFEngine::AddHAlignment(TTextAlign Align)
{
    m_hAlignment = Align;
    switch (Align) {
    case TTextAlign::Center: Write(QStringLiteral("\\qc"), TPieceKind::Alignment); break;
    case TTextAlign::Leading: Write(QStringLiteral("\\ql"), TPieceKind::Alignment); break;
    case TTextAlign::Trailing: Write(QStringLiteral("\\qr"), TPieceKind::Alignment); break;
    }
}

void TRTFEngine::AddPageBreak() { Write(QStringLiteral("\\par\\page "), TPieceKind::Control); }
// \super or \sub is paired with a shift of the baseline by 4 half points; AddNormalScript ends
// both.
void TRTFEngine::AddSuperScript() { Write(QStringLiteral("\\super\\up4"), TPieceKind::Control); }
void TRTFEngine::AddSubScript() { Write(QStringLiteral("\\sub\\dn4"), TPieceKind::Control); }
void TRTFEngine::AddNormalScript() { Write(QStringLiteral("\\up0\\nosupersub"), TPieceKind::Control); }

// The border words for the four sides of a cell or of the row, or nothing for a table without
// borders. The top of a cell gives "\clbrdrt\brdrs\brdrw10 "; the trailing space ends the last
// control word.
QString TRTFEngine::BorderGroup(bool Cell) const
{
    if (!m_withBorders)
        return {};
    const char *prefix = Cell ? "\\clbrdr" : "\\trbrdr";
    QString s;
    for (const char *side : {"t", "l", "b", "r"})
        s += QLatin1StringView(prefix) + QLatin1StringView(side) + QLatin1StringView("\\brdrs\\brdrw10 ");
    return s;
}

QString TRTFEngine::AlignmentWord() const
{
    switch (m_tableAlignment) {
    case TTextAlign::Trailing: return QStringLiteral("\\trqr");
    case TTextAlign::Center: return QStringLiteral("\\trqc");
    default: return QStringLiteral("\\trql");
    }
}

// Resets all table state, so the columns of an earlier table do not carry over. The columns must
// be added after this call and before the first row.
void TRTFEngine::StartTable(TTextAlign Align, bool WithBorders)
{
    m_tableAlignment = Align;
    m_withBorders = WithBorders;
    m_startTable = true;
    m_startRow = false;
    m_tableWidth = 0;
    m_totalCol = 0;
    // With -1 no cell is current, so AddCellColor does nothing until StartRow.
    m_currentCol = -1;
    m_colColorList.Clear();
    m_colRight.clear();
    Write(QStringLiteral("\\trowd\\trgaph108\\trleft-108") + AlignmentWord() + BorderGroup(false), TPieceKind::Table);
}

// \cellx takes the right edge of a cell and not its width, so widths are summed: 1000 and 2000
// give \cellx1000 and \cellx3000. The edges are kept because EndRow repeats the column definitions
// for each row.
void TRTFEngine::AddColumn(int ColWidth)
{
    ++m_totalCol;
    m_tableWidth += ColWidth;
    // An empty entry means that the column has no cell colour; it keeps the colour list as long as
    // the list of edges.
    m_colColorList.Add(QString());
    m_colRight.append(m_tableWidth);
    Write(BorderGroup(true) + QStringLiteral("\\cellx") + QString::number(m_tableWidth), TPieceKind::Table);
}

void TRTFEngine::StartRow()
{
    m_startRow = true;
    m_currentCol = 0;
    Write(QStringLiteral("\\pard\\intbl "), TPieceKind::Table);
    // The piece already ends with the space that closes its control word. Leaving the flag set
    // would make Write add a second one, which would show in the cell.
    m_previousKW = false;
}

void TRTFEngine::NextCell()
{
    // m_currentCol counts the cells closed in this row, and EndRow uses it to find how many are
    // still open.
    ++m_currentCol;
    Write(QStringLiteral("\\cell "), TPieceKind::Table);
    m_previousKW = false;
}

// Only notes the colour for the current column; EndRow writes it with the row definition. It stays
// in force for later rows until it is replaced or a new table starts. Outside a row the index is
// out of range and the call does nothing.
void TRTFEngine::AddCellColor(TAlphaColor Clr)
{
    if (m_currentCol >= 0 && m_currentCol < m_colColorList.Count())
        m_colColorList.Put(m_currentCol, ColorKey(Clr));
}

// Closes the remaining cells, then writes the complete row definition and \row. The definition
// follows the cell contents, which is why cell colours may be set while the row is being filled.
void TRTFEngine::EndRow()
{
    QString s;
    // RTF needs as many \cell marks as there are columns. With 3 columns and one NextCell the loop
    // runs for 1 and 2 and writes two marks. The lower limit of 0 keeps the starting value -1 from
    // adding a mark too many.
    for (int c = std::max(m_currentCol, 0); c < m_totalCol; ++c)
        s += QStringLiteral(" \\cell");
    s += QStringLiteral("\\pard \\intbl {\\rtlch \\af0 \\ltrch \\trowd \\ltrrow \\ts15\\trgaph108\\trleft-108");
    s += AlignmentWord() + BorderGroup(false);
    for (int c = 0; c < m_totalCol; ++c) {
        const QString key = m_colColorList.Get(c);
        if (!key.isEmpty()) {
            const QString index = QString::number(m_header.ColorTable.AddColor(ColorOfKey(key)));
            // A shading of 10000 is 100 percent, so the pattern's foreground colour fills the cell
            // completely.
            s += QStringLiteral("\\clcfpat") + index + QStringLiteral("\\clshdng10000\\clcfpatraw") + index
                 + QStringLiteral("\\clshdngraw10000 ");
        }
        s += BorderGroup(true) + QStringLiteral(" \\cellx") + QString::number(m_colRight.value(c));
    }
    s += QStringLiteral("\\row }");
    m_startRow = false;
    // Marks the row as full: cell colours are ignored until the next StartRow.
    m_currentCol = m_totalCol;
    Write(s, TPieceKind::Table);
}

void TRTFEngine::AddRow()
{
    EndRow();
    StartRow();
}

// Starts the definition again with the same alignment and borders. This empties the column list,
// so the caller has to add the columns anew.
void TRTFEngine::ReDefColWidth()
{
    if (m_startTable)
        StartTable(m_tableAlignment, m_withBorders);
}

void TRTFEngine::EndTable()
{
    // Does nothing when no table is open. It does not close a row, so EndRow must come first.
    if (!m_startTable)
        return;
    m_startTable = false;
    // Sent as a paragraph end, so that an alignment right after the table begins with \pard.
    Write(QStringLiteral("\\pard\\par"), TPieceKind::ParagraphEnd);
}

// Writes the list's settings and the marker of the first item; later items need NextBullet. A
// second call while a list is open changes nothing. The number is appended to "\'B" as the second
// hex digit of the character code, so 7 gives \'B7.
void TRTFEngine::StartBullet(const QString &FontName, int CharNo)
{
    if (m_startBullet || FontName.isEmpty())
        return;
    m_startBullet = true;
    m_bulletFont = FontName;
    m_bulletChar = CharNo;
    const QString code = m_header.FontTable.AddFont(FontName);
    const QString index = QString::number(m_header.FontTable.IndexOf(FontName));
    const QString ch = QString::number(CharNo);
    Write(QStringLiteral("\\pard{\\pntext") + code + QStringLiteral("\\'B") + ch + QStringLiteral("\\tab}{\\*\\pn\\pnlvlblt\\pnf")
              + index + QStringLiteral("\\pnindent0{\\pntxtb\\'B") + ch + QStringLiteral("}}\\ltrpar\\fi-720\\li720"),
          TPieceKind::ListItem);
    // Write treats a list item as ending without a control word, but this one ends with \li720, so
    // the following text needs its separating space.
    m_previousKW = true;
}

// Repeats the marker with the font and character that StartBullet stored. The piece ends with a
// brace, so no separating space is needed before the text.
void TRTFEngine::NextBullet()
{
    const QString code = m_header.FontTable.AddFont(m_bulletFont);
    Write(QStringLiteral("\\par {\\pntext") + code + QStringLiteral("\\'B") + QString::number(m_bulletChar)
              + QStringLiteral("\\tab}"),
          TPieceKind::ListItem);
}

void TRTFEngine::EndBullet()
{
    if (!m_startBullet)
        return;
    m_startBullet = false;
    Write(QStringLiteral("\\par\\pard\\ltrpar"), TPieceKind::ParagraphEnd);
}

// Returns the tail of a control word: the caller must write "\af" directly before it. For font
// number 1 at 10 points the result is "1\afs20 \ltrch \f1\fs20", which sets the same face and size
// for right-to-left and left-to-right text. Without a font the current one gives the face, or else
// the default family.
QString TRTFEngine::FontSettings(const TFont *AFont)
{
    const QString face = AFont ? AFont->Family() : (m_font ? m_font->Family() : TFont::DefaultFamily());
    m_header.FontTable.AddFont(face);
    const QString index = QString::number(m_header.FontTable.IndexOf(face));
    const QString size = QString::number(AFont ? qRound(AFont->Size() * 2) : m_fontSize * 2);
    return index + QStringLiteral("\\afs") + size + QStringLiteral(" \\ltrch \\f") + index + QStringLiteral("\\fs") + size;
}

// Writes a field with two parts: the hidden instruction with the target, and the visible result,
// blue and underlined. Target and text are both escaped, since a brace or backslash in either
// would break the nested groups.
void TRTFEngine::AddHyperLink(const QString &Link, const QString &Text, const TFont *AFont)
{
    const QString settings = FontSettings(AFont);
    const QString blue = QString::number(m_header.ColorTable.AddColor(0xFF0000FF));
    Write(QStringLiteral("{\\field{\\*\\fldinst {\\rtlch \\af") + settings + QStringLiteral("  HYPERLINK \"") + RtfEscape(Link)
              + QStringLiteral("\" }}{\\fldrslt {\\rtlch \\af") + settings + QStringLiteral("\\ul\\cf") + blue + u' '
              + RtfEscape(Text) + QStringLiteral("}}}"),
          TPieceKind::Control);
}

namespace {

// The 16 colours of the picture's palette.
constexpr std::array<std::uint32_t, 16> Palette16{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Picks the entry with the smallest squared distance over the three channels. On a tie the lower
// index wins: 0xA0A0A0 is equally far from 0xC0C0C0 at 7 and 0x808080 at 8, and gives 7.
int NearestPaletteIndex(std::uint32_t Rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = long((Rgb >> 16) & 0xFF) - long((Palette16[i] >> 16) & 0xFF);
        const long dg = long((Rgb >> 8) & 0xFF) - long((Palette16[i] >> 8) & 0xFF);
        const long db = long(Rgb & 0xFF) - long(Palette16[i] & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Low byte first, as bitmap and metafile fields require: 0x0F43 is stored as 43 0F.
void Put16(QByteArray &B, unsigned V)
{
    B += char(V & 0xFF);
    B += char((V >> 8) & 0xFF);
}

void Put32(QByteArray &B, unsigned V)
{
    Put16(B, V & 0xFFFF);
    Put16(B, (V >> 16) & 0xFFFF);
}

// A device-independent bitmap of 4 bits per pixel: header, palette and rows bottom-up, each
// padded to 4 bytes.
QByteArray Dib4(const QImage &Image, TAlphaColor Bkg)
{
    const int w = Image.width(), h = Image.height();
    // Two pixels share a byte, and the row is then rounded up to a multiple of 4: 5 pixels need 3
    // bytes and take 4, while 9 pixels need 5 and take 8.
    const int rowBytes = ((w + 1) / 2 + 3) / 4 * 4;
    QByteArray dib;
    // The fields of the 40-byte header must keep this order. The positive height tells readers
    // that the rows run bottom-up, which the loop below relies on.
    Put32(dib, 40);
    Put32(dib, unsigned(w));
    Put32(dib, unsigned(h));
    Put16(dib, 1);
    Put16(dib, 4);
    Put32(dib, 0);
    Put32(dib, unsigned(rowBytes * h));
    Put32(dib, 3780);
    Put32(dib, 3780);
    Put32(dib, 16);
    Put32(dib, 16);
    for (std::uint32_t c : Palette16) {
        // Palette entries are stored blue, green, red and a zero byte, the reverse of the
        // constants' reading order.
        dib += char(c & 0xFF);
        dib += char((c >> 8) & 0xFF);
        dib += char((c >> 16) & 0xFF);
        dib += char(0);
    }
    // This format keeps colour channels that are not premultiplied by alpha, as the blending below
    // expects.
    const QImage img = Image.convertToFormat(QImage::Format_ARGB32);
    const QColor bkg = QColor::fromRgba(Bkg);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            // Alpha weighs the pixel against the background: a black pixel with alpha 128 over
            // white gives 255 * 127 / 255 = 127 per channel. Only the background's colour channels
            // are used, not its alpha.
            const int a = qAlpha(p);
            // Composite over the background colour.
            const int r = (qRed(p) * a + bkg.red() * (255 - a)) / 255;
            const int g = (qGreen(p) * a + bkg.green() * (255 - a)) / 255;
            const int b = (qBlue(p) * a + bkg.blue() * (255 - a)) / 255;
            const int index = NearestPaletteIndex((unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b));
            char &byte = row[x / 2];
            // The left pixel of a pair goes into the high four bits and the right one is added in
            // the low four: indexes 9 and 12 give the byte 0x9C. The even pixel must be written
            // first, because it overwrites the byte.
            byte = char(x % 2 == 0 ? (index << 4) : (uchar(byte) | index));
        }
        dib += row;
    }
    return dib;
}

} // namespace

// Embeds the picture as a Windows metafile in hex: the bitmap becomes one drawing record, followed
// by an end record and preceded by the metafile header. A null or empty bitmap writes nothing.
void TRTFEngine::AddBitmap(const TBitmap *ABmp, TAlphaColor Bkg)
{
    if (!ABmp || ABmp->IsEmpty())
        return;
    const int w = ABmp->Width(), h = ABmp->Height();
    const QByteArray dib = Dib4(ABmp->Image(), Bkg);
    // One STRETCHDIB record (SRCCOPY, colours from the palette) and the end record.
    QByteArray record;
    // Metafile sizes count 16-bit words: 3 for size and function, 2 for the raster operation, 1
    // for the colour usage, 8 for the coordinates, then the bitmap. The sum must agree with what
    // is appended below, since readers use it to find the next record.
    const unsigned recordWords = unsigned(3 + 2 + 1 + 8 + (dib.size() + 1) / 2);
    Put32(record, recordWords);
    Put16(record, 0x0F43);
    Put32(record, 0x00CC0020);
    Put16(record, 0);
    // Record parameters are stored in reverse order: source height, width, y and x, then the same
    // for the destination. Equal sizes mean that the picture is not scaled here.
    for (int v : {h, w, 0, 0, h, w, 0, 0})
        Put16(record, unsigned(v));
    record += dib;
    if (record.size() % 2)
        record += char(0);
    QByteArray end;
    Put32(end, 3);
    Put16(end, 0);
    QByteArray meta;
    // The header itself takes 9 words. The header also carries the size of the largest record,
    // which is the bitmap's.
    const unsigned totalWords = unsigned(9 + (record.size() + end.size()) / 2);
    Put16(meta, 1);
    Put16(meta, 9);
    Put16(meta, 0x0300);
    Put32(meta, totalWords);
    Put16(meta, 0);
    Put32(meta, recordWords);
    Put16(meta, 0);
    meta += record;
    meta += end;

    // \picw and \pich are in hundredths of a millimetre and the goal sizes in twips, both for 96
    // pixels per inch. A width of 100 pixels gives \picw2646 and \picwgoal1500.
    QString s = QStringLiteral("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw") + QString::number(w * 2646 / 100)
                + QStringLiteral("\\pich") + QString::number(h * 2646 / 100) + QStringLiteral("\\picwgoal")
                + QString::number(w * 15) + QStringLiteral("\\pichgoal") + QString::number(h * 15)
                + QStringLiteral("\\picbmp\\picbpp4\r\n");
    // Readers skip line breaks between hex digits, so the data is cut into lines of 128 digits, or
    // 64 bytes.
    const QByteArray hex = meta.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        s += QString::fromLatin1(hex.mid(i, 128)) + QStringLiteral("\r\n");
    s += QStringLiteral("}}");
    Write(s, TPieceKind::Control);
}

namespace {

// One parsed tag. An attribute without a value is present with an empty text, and of duplicates
// the last one counts.
struct TTag
{
    QString Name; // upper case, "/" in front of a closing tag
    QHash<QString, QString> Attributes; // upper-case names
};

// Takes the text between the angle brackets. For FONT color='clred' SIZE=3 it gives the name FONT
// with COLOR = clred and SIZE = 3; values keep their case.
TTag ParseTag(QStringView Inner)
{
    TTag tag;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < Inner.size() && Inner.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    const qsizetype nameStart = i;
    // Stopping at a slash makes "BR/" give the name BR.
    while (i < Inner.size() && !Inner.at(i).isSpace() && Inner.at(i) != u'/')
        ++i;
    // A slash in first place belongs to a closing tag and stays in the name, as in "/B".
    if (i == nameStart && i < Inner.size() && Inner.at(i) == u'/') {
        ++i;
        while (i < Inner.size() && !Inner.at(i).isSpace())
            ++i;
    }
    tag.Name = Inner.mid(nameStart, i - nameStart).toString().toUpper();
    while (i < Inner.size()) {
        skipBlanks();
        const qsizetype an = i;
        while (i < Inner.size() && Inner.at(i) != u'=' && !Inner.at(i).isSpace())
            ++i;
        const QString name = Inner.mid(an, i - an).toString().toUpper();
        skipBlanks();
        QString value;
        if (i < Inner.size() && Inner.at(i) == u'=') {
            ++i;
            skipBlanks();
            // A quoted value runs to the same quote character, so it may hold blanks and the other
            // kind of quote. Without a closing quote it takes the rest of the tag.
            if (i < Inner.size() && (Inner.at(i) == u'"' || Inner.at(i) == u'\'')) {
                const QChar q = Inner.at(i++);
                const qsizetype vs = i;
                while (i < Inner.size() && Inner.at(i) != q)
                    ++i;
                value = Inner.mid(vs, i - vs).toString();
                if (i < Inner.size())
                    ++i;
            } else {
                const qsizetype vs = i;
                while (i < Inner.size() && !Inner.at(i).isSpace())
                    ++i;
                value = Inner.mid(vs, i - vs).toString();
            }
        }
        // A lone slash comes from a self-closing tag and is not an attribute.
        if (!name.isEmpty() && name != u"/")
            tag.Attributes.insert(name, value);
    }
    return tag;
}

// Accepts "#" with a hex number or one of the listed names in any case: #FF8000 gives 0xFFFF8000.
// Anything else gives Default.
TAlphaColor HtmlColor(const QString &Value, TAlphaColor Default)
{
    static const QHash<QString, TAlphaColor> names{
        {"clred", 0xFFFF0000}, {"clblack", 0xFF000000}, {"clblue", 0xFF0000FF}, {"clgreen", 0xFF008000},
        {"claqua", 0xFF00FFFF}, {"clyellow", 0xFFFFFF00}, {"clfuchsia", 0xFFFF00FF}, {"clwhite", 0xFFFFFFFF},
        {"cllime", 0xFF00FF00}, {"clsilver", 0xFFC0C0C0}, {"clgray", 0xFF808080}, {"clolive", 0xFF808000},
        {"clnavy", 0xFF000080}, {"clpurple", 0xFF800080}, {"clteal", 0xFF008080}, {"clmaroon", 0xFF800000}};
    const QString v = Value.trimmed();
    if (v.startsWith(u'#')) {
        bool ok = false;
        const unsigned rgb = v.mid(1).toUInt(&ok, 16);
        return ok ? (0xFF000000u | (rgb & 0xFFFFFF)) : Default;
    }
    return names.value(v.toLower(), Default);
}

} // namespace

// Translates a small set of HTML tags into calls of the engine and ignores unknown tags. Plain
// characters collect in a buffer that is written out before a tag takes effect.
void TRTFEngine::AddHTML(const QString &S)
{
    QString src;
    src.reserve(S.size());
    for (QChar c : S) {
        if (c == u'\r')
            src += QLatin1StringView("<BR>");
        else if (c != u'\n')
            src += c;
    }
    static const std::array<std::pair<const char *, char16_t>, 7> entities{{{"&quot;", u'"'},
                                                                           {"&sect;", u'\u00A7'},
                                                                           {"&permil;", u'\u2030'},
                                                                           {"&reg;", u'\u00AE'},
                                                                           {"&copy;", u'\u00A9'},
                                                                           {"&para;", u'\u00B6'},
                                                                           {"&trade;", u'\u2122'}}};
    // These entities yield characters without a meaning in markup, so they can be replaced before
    // the scan. Those for "<", ">" and "&" have to wait for the scan, where their result goes
    // straight into the text and is not read as a tag.
    for (const auto &[name, ch] : entities)
        src.replace(QLatin1StringView(name), QString(QChar(ch)), Qt::CaseInsensitive);
    src.replace(QLatin1StringView("&euro;"), QString(QChar(0x20AC)), Qt::CaseInsensitive);

    // The state before the fragment. There is no stack of font tags: each closing font tag returns
    // to these values, even when it closes an inner one.
    const QString baseFace = m_font ? m_font->Family() : TFont::DefaultFamily();
    const int baseSize = m_fontSize;
    const TAlphaColor baseColor = m_foreColor;
    bool inLink = false;
    QString linkHref, linkText;
    bool firstItem = false;
    QString text;

    // Text inside a link is collected for AddHyperLink, other text goes directly to the body.
    auto flushText = [&] {
        if (text.isEmpty())
            return;
        if (inLink)
            linkText += text;
        else
            AddText(text);
        text.clear();
    };

    qsizetype i = 0;
    while (i < src.size()) {
        const QChar c = src.at(i);
        if (c == u'&') {
            static const std::array<std::pair<const char *, char16_t>, 4> scanEntities{
                {{"&nbsp;", u' '}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}}};
            bool matched = false;
            for (const auto &[name, ch] : scanEntities) {
                const QLatin1StringView n(name);
                if (QStringView(src).mid(i).startsWith(n, Qt::CaseInsensitive)) {
                    text += QChar(ch);
                    // Skipping the whole entity keeps its result from being decoded twice:
                    // "&amp;lt;" ends up as the text "&lt;".
                    i += n.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                text += c;
                ++i;
            }
            continue;
        }
        if (c != u'<') {
            text += c;
            ++i;
            continue;
        }
        // The first ">" ends the tag, even within quotes. Without one, the rest is taken as text,
        // including the "<".
        const qsizetype close = src.indexOf(u'>', i + 1);
        if (close < 0) {
            text += QStringView(src).mid(i);
            break;
        }
        // Must happen before the tag is handled: the text belongs to the state before it, and at a
        // closing link tag it still has to reach the link's text.
        flushText();
        const TTag tag = ParseTag(QStringView(src).mid(i + 1, close - i - 1));
        i = close + 1;
        const QString &n = tag.Name;
        if (n == u"B" || n == u"/B")
            AddBold(n == u"B");
        else if (n == u"I" || n == u"/I")
            AddItalic(n == u"I");
        else if (n == u"U" || n == u"/U")
            AddUnderLine(n == u"U");
        else if (n == u"S" || n == u"/S")
            AddStrikeOut(n == u"S");
        else if (n == u"SUB")
            AddSubScript();
        else if (n == u"SUP")
            AddSuperScript();
        else if (n == u"/SUB" || n == u"/SUP")
            AddNormalScript();
        else if (n == u"BR" || n == u"BR/")
            AddNewLine();
        else if (n == u"P") {
            const QString align = tag.Attributes.value(QStringLiteral("ALIGN")).toUpper();
            if (align == u"LEFT")
                AddHAlignment(TTextAlign::Leading);
            else if (align == u"RIGHT")
                AddHAlignment(TTextAlign::Trailing);
            else if (align == u"CENTER")
                AddHAlignment(TTextAlign::Center);
            if (tag.Attributes.contains(QStringLiteral("INDENT")))
                AddParagraph(tag.Attributes.value(QStringLiteral("INDENT")).toInt(), 0);
        } else if (n == u"/P")
            AddNewLine();
        else if (n == u"FONT") {
            if (tag.Attributes.contains(QStringLiteral("FACE")))
                AddFontName(tag.Attributes.value(QStringLiteral("FACE")));
            if (tag.Attributes.contains(QStringLiteral("COLOR")))
                AddForeColor(HtmlColor(tag.Attributes.value(QStringLiteral("COLOR")), baseColor));
            if (tag.Attributes.contains(QStringLiteral("SIZE"))) {
                const int size = tag.Attributes.value(QStringLiteral("SIZE")).toInt();
                // Sizes 1 to 5 are HTML steps and become 16 to 32 half points, so 3 gives 24, or
                // 12 points. Other values are taken as points: 10 gives 20 half points.
                AddFontSize(size >= 1 && size <= 5 ? 12 + 4 * size : 2 * size);
            }
        } else if (n == u"/FONT") {
            AddFontName(baseFace);
            AddFontSize(baseSize);
            AddForeColor(baseColor);
        } else if (n == u"A") {
            // An anchor without HREF is no link, and its text is written as usual.
            inLink = tag.Attributes.contains(QStringLiteral("HREF"));
            linkHref = tag.Attributes.value(QStringLiteral("HREF"));
            linkText.clear();
        } else if (n == u"/A") {
            if (inLink) {
                inLink = false;
                AddHyperLink(linkHref, linkText, m_font.get());
            }
        } else if (n == u"UL") {
            StartBullet(QStringLiteral("Symbol"), 7);
            // StartBullet has already written the first marker, so the first LI must not add
            // another.
            firstItem = true;
        } else if (n == u"LI") {
            if (m_startBullet && !firstItem)
                NextBullet();
            firstItem = false;
        } else if (n == u"/UL")
            EndBullet();
        else if (n == u"IMG")
            text += tag.Attributes.value(QStringLiteral("ALT"));
    }
    // The last text has no tag after it to flush it. A link that was left open is still written,
    // with the text collected so far.
    flushText();
    if (inLink)
        AddHyperLink(linkHref, linkText, m_font.get());
}

// Appends foreign RTF to the body: its tables are merged into this document's, then its text is
// copied with the font and colour numbers replaced.
void TRTFEngine::AddRTF(const QString &S)
{
    // The tables: the group that starts with the keyword, up to its matching brace.
    auto group = [&S](const QString &Keyword, qsizetype &Start, qsizetype &End) {
        Start = S.indexOf(QStringLiteral("{") + Keyword);
        if (Start < 0)
            return QString();
        int depth = 0;
        for (qsizetype i = Start; i < S.size(); ++i) {
            const QChar c = S.at(i);
            // Skips the character after a backslash, so that the escaped braces \{ and \} do not
            // count towards the depth.
            if (c == u'\\') {
                ++i;
                continue;
            }
            if (c == u'{')
                ++depth;
            else if (c == u'}' && --depth == 0) {
                End = i + 1;
                return S.mid(Start, End - Start);
            }
        }
        End = S.size();
        return S.mid(Start);
    };
    qsizetype fs = -1, fe = 0, cs = -1, ce = 0;
    const QHash<int, int> fonts = m_header.FontTable.LoadFonts(group(QStringLiteral("\\fonttbl"), fs, fe));
    const QHash<int, int> colors = m_header.ColorTable.LoadColors(group(QStringLiteral("\\colortbl"), cs, ce));

    // The body: after the tables (or after the header words), without the document's last brace.
    qsizetype bodyStart = std::max({fs >= 0 ? fe : qsizetype(0), cs >= 0 ? ce : qsizetype(0)});
    // Without tables only the opening brace and the header words are cut: "{\rtf1\ansi Hi}" leaves
    // "Hi}", and the brace goes in the next step.
    if (bodyStart == 0) {
        static const QRegularExpression header(QStringLiteral(R"(^\s*\{\\rtf1?(\\[a-z]+-?\d*)*\s?)"));
        const QRegularExpressionMatch m = header.match(S);
        bodyStart = m.hasMatch() ? m.capturedEnd() : 0;
    }
    QString body = S.mid(bodyStart);
    // The document's opening brace was cut off above, so its closing one must go too, or it would
    // end this document early. A fragment that does not start with {\rtf keeps its braces.
    const qsizetype last = body.lastIndexOf(u'}');
    if (last >= 0 && S.trimmed().startsWith(QLatin1StringView("{\\rtf")))
        body.truncate(last);

    // Font and colour numbers translated to this document's tables.
    static const QRegularExpression word(QStringLiteral(R"(\\(f|cf|cb|highlight|pnf)(\d+))"));
    // Copies the stretches between matches unchanged. If colour 1 of the source became 3 here,
    // \cf1 turns into \cf3; a number missing from the map stays as it is. A skipped match does not
    // move pos, so it is copied with the next stretch.
    QString out;
    qsizetype pos = 0;
    auto it = word.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A preceding backslash makes it an escaped backslash followed by text.
        if (m.capturedStart() > 0 && body.at(m.capturedStart() - 1) == u'\\')
            continue;
        out += QStringView(body).mid(pos, m.capturedStart() - pos);
        const QString name = m.captured(1);
        const int n = m.captured(2).toInt();
        const bool isFont = name == u"f" || name == u"pnf";
        const int mapped = isFont ? fonts.value(n, n) : colors.value(n, n);
        out += u'\\' + name + QString::number(mapped);
        pos = m.capturedEnd();
    }
    out += QStringView(body).mid(pos);
    Write(out, TPieceKind::Control);
}

QString TRTFEngine::GetText() const
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033") + m_header.FontTable.Text()
           + m_header.ColorTable.Text() + QStringLiteral("\\viewkind") + QString::number(m_header.ViewKind)
           + QStringLiteral("\\uc1") + m_text + QStringLiteral("\\par}");
}

// Gives the body without header and closing brace. Its font and colour numbers have a meaning only
// together with the two tables returned beside it.
void TRTFEngine::GetBuffer(QString &Buffer, QString &FontTable, QString &ColorTable) const
{
    Buffer = m_text;
    FontTable = m_header.FontTable.Text();
    ColorTable = m_header.ColorTable.Text();
}

void TRTFEngine::SaveToFile(const QString &FileName) const
{
    try {
        // Latin-1 is enough for text that went through RtfEscape, as that leaves only ASCII
        // characters.
        SaveFileAtomically(FileName, GetText().toLatin1());
    } catch (const Exception &) {
        // Callers see one error type with the file name, whatever Exception the saving raised.
        throw EFCreateError(QStringLiteral("Cannot Create ") + FileName);
    }
}

void TRTFEngine::SaveToStream(QIODevice *St) const
{
    if (St)
        St->write(GetText().toLatin1());
}
