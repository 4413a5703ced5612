// The document writer's fonts: the drawing font resolved to a simple TrueType font for ASCII text
// or a composite font (Type0, Identity-H) for any other text, the fonts that characters the drawing
// font lacks are set in, and the font, descriptor, program, descendant and ToUnicode objects.
#include "FontConfigFamilies.h"
#include "GeneralPDFLib.h"
#include "GeneralPDFLibResources.h"
#include "Strings.h"
#include <QCryptographicHash>
#include <algorithm>
#include <QScopedValueRollback>

namespace {
// The suffix becomes part of the font name that FindFont compares, so two styles of one family are
// two separate fonts in the document. "DejaVu Sans" in bold italic ends up as
// "DejaVuSans,BoldItalic", while the regular face gets no suffix.
QString StyleSuffix(TFontStyles AStyle)
{
    const bool bold = AStyle.Contains(TFontStyle::fsBold), italic = AStyle.Contains(TFontStyle::fsItalic);
    // The combined case has to be tested first, otherwise a bold italic style would leave at the
    // bold test and share its name with the plain bold font.
    if (bold && italic)
        return QStringLiteral(",BoldItalic");
    if (bold)
        return QStringLiteral(",Bold");
    if (italic)
        return QStringLiteral(",Italic");
    return {};
}

// Design units to thousandths of the em, truncated like the widths.
int Scaled(int AValue, int AUnitsPerEm) { return AUnitsPerEm > 0 ? int(qint64(AValue) * 1000 / AUnitsPerEm) : AValue; }

// Serves both sides of the ToUnicode entries: glyph ids and UTF-16 units. A code point above FFFF
// has to be split into its surrogates before it comes here.
QString Hex4(int AValue) { return TpdfPDFGraphicsLibOutputWriter::AddHex4(std::uint32_t(AValue)); }
} // namespace

// Resolves a drawing font name to an installed family, from the closest match to the loosest: the
// name itself, the fallback list, the remembered or freshly asked FontConfig substitutes, then
// whatever face the scan found. Because the fallback list comes before FontConfig, the later steps
// run only when none of the list's families is installed. The result is empty when the scan has no
// face to offer.
QString TpdfGeneralPDFLib::FindFontFamily(const QString &AName) const
{
    // The name goes back in the caller's spelling, not in that of the list; the later search for
    // the face ignores the case of ASCII letters as well.
    if (m_osFontList.contains(AName, Qt::CaseInsensitive))
        return AName;
    for (int i = 0; i < m_fontFallBackList->Count(); ++i)
        if (m_osFontList.contains(m_fontFallBackList->Get(i), Qt::CaseInsensitive))
            return m_fontFallBackList->Get(i);
    // The lower-case key lets differently cased spellings of one missing family share a single
    // remembered answer.
    const QString key = AName.toLower();
    if (const auto known = m_substitutes.constFind(key); known != m_substitutes.constEnd())
        return *known;
    QString family;
    // The first substitute that is installed wins, so the order in which FontConfigSubstitutes
    // lists them decides.
    for (const QString &substitute : FontConfigSubstitutes(AName))
        if (m_osFontList.contains(substitute, Qt::CaseInsensitive)) {
            family = substitute;
            break;
        }
    // Last resort, when FontConfig offers nothing installed: the first face in scan order without
    // bold or italic, and failing that the first face of any style, so that text can still be set.
    if (family.isEmpty()) {
        const auto &faces = m_initializer->Fonts();
        const auto regular = std::find_if(faces.begin(), faces.end(), [](const auto &f) { return f->FStyle.IsEmpty(); });
        if (regular != faces.end())
            family = (*regular)->FName;
        else if (!faces.empty())
            family = faces.front()->FName;
    }
    // An empty result is stored too, so a name that led nowhere does not send the next call
    // through FontConfig again.
    m_substitutes.insert(key, family);
    return family;
}

// Turns the lack of fonts into an exception. UpdateFont merely clears the active font in that
// case, so code about to set text has to call this to get the error. Without a graphics object the
// message carries an empty family name.
void TpdfGeneralPDFLib::RequireFonts() const
{
    if (!m_osFontList.isEmpty())
        return;
    const QString family = m_graphicsLib ? m_graphicsLib->GetFont()->Name() : QString();
    throw EpdfFontError(QStringLiteral("No usable TrueType font for \"%1\": none found in %2")
                            .arg(family, m_initializer->Roots().join(QStringLiteral(", "))));
}

// The key is the name with its style suffix plus the simple or composite kind, so both kinds of
// one face can exist side by side. Size is not part of it: one font object serves text of
// different sizes. Fonts set aside are passed over here, and UpdateFont looks for those itself.
TpdfGeneralPDFLibFont *TpdfGeneralPDFLib::FindFont(const QString &AName, bool AUnicode) const
{
    for (TpdfGeneralPDFLibFont *font : m_fonts)
        if (!font->Inactive && font->Name == AName && font->Unicode == AUnicode)
            return font;
    return nullptr;
}

// Writes the resolved family back into the drawing font. While the name is being set, the block
// flag makes any UpdateFont call reached from SetName return at once, which keeps the two from
// calling each other in a loop.
void TpdfGeneralPDFLib::SetDrawingFontName(const QString &AName)
{
    TpdfPDFGraphicsLibFont *font = m_graphicsLib->GetFont();
    if (font->Name() == AName)
        return;
    // The rollback puts back the flag's previous value on leaving the scope, also when SetName
    // throws, so font updates cannot stay blocked by accident.
    QScopedValueRollback block(m_blockFontUpdate, true);
    font->SetName(AName);
}

// Builds a font and its tables but none of its dependent PDF objects; the callers follow up with
// AddFontParts. AFamily is the installed family with its spaces, AName the PDF name without them
// and with the style suffix.
TpdfGeneralPDFLibFont *TpdfGeneralPDFLib::MakeFont(const QString &AFamily, const QString &AName, TFontStyles AStyle,
                                                   float ASize, bool AUnicode)
{
    auto created = std::make_unique<TpdfGeneralPDFLibFont>(this);
    created->Base = AFamily;
    created->Name = AName;
    created->Size = ASize;
    created->Style = AStyle;
    created->Unicode = AUnicode;
    // The initializer needs the family as the font files spell it, spaces included, because it
    // picks the file by that name. Without a matching face it yields zero metrics and no data.
    created->Initializer = std::make_unique<TpdfGeneralPDFLibFontInitializer>(m_initializer.get(), AFamily, AStyle, ASize);
    const TpdfGeneralPDFLibFontMetrics metrics = created->Initializer->GetFontMetrics();
    created->Ascent = metrics.Ascent;
    created->CapHeight = metrics.CapHeight;
    created->ItalicAngle = metrics.ItalicAngle;
    created->Descent = metrics.Descent;
    created->Box = metrics.FontBox;
    created->TrueType = metrics.TrueType;
    created->Initializer->SetIsFixedWidth(metrics.Fixed);
    // The fixed-pitch flag is set before this call and the character map is taken after it, as the
    // initializer's calling order asks; taken earlier, the map would still be empty.
    created->Initializer->InitializeCharWidths();
    created->TakeCharMap();
    created->UnitsPerEm = int(created->Initializer->GetUnitsPerEm());
    // Ownership moves to the registered object here; from now on the font is used through the
    // plain pointer, which m_fonts keeps as well.
    TpdfGeneralPDFLibFont *font = RegisterObject(std::move(created));
    font->RefNameOriginal = pdfPlaceholders::FontText(font->RefNameNotEscaped());
    // Run needs its own copy of the reference name, because FallbackFont hands out just the Run
    // and not the font around it.
    font->Run.RefName = font->RefNameOriginal;
    m_fonts.push_back(font);
    return font;
}

// Creates the dependent objects the font still lacks, so it can be called again at every font
// switch. That repetition matters for a simple font turned composite: it keeps its descriptor and
// program and gains the ToUnicode map and the descendant.
void TpdfGeneralPDFLib::AddFontParts(TpdfGeneralPDFLibFont *AFont)
{
    if (!AFont->FontDescriptor)
        AFont->FontDescriptor = RegisterObject(std::make_unique<TpdfGeneralPDFLibFontDescriptor>(this, AFont));
    if (AFont->Unicode && !AFont->FontUnicode)
        AFont->FontUnicode = RegisterObject(std::make_unique<TpdfGeneralPDFLibFontUnicode>(this, AFont));
    if (AFont->Unicode && !AFont->FontDescendant)
        AFont->FontDescendant = RegisterObject(std::make_unique<TpdfGeneralPDFLibFontDescendant>(this, AFont));
    if (EmbedsFonts() && AFont->TrueType && !AFont->FontFile)
        AFont->FontFile = RegisterObject(std::make_unique<TpdfGeneralPDFLibFontFile>(this, AFont));
    // This test reads FontFile, so it has to come after the step that may create it. The glyph set
    // is made just for composite, embedded fonts under PDF/A-1.
    if (m_standard == TpdfPDFLibStandard::pdfA1 && AFont->Unicode && AFont->FontFile && !AFont->FontCIDSet)
        AFont->FontCIDSet = RegisterObject(std::make_unique<TpdfGeneralPDFLibFontCIDSet>(this, AFont));
}

// Brings the active font, the page's font list and the writer's font state in line with the
// drawing font, in the simple or composite form asked for. It looks for an active font of that
// name, then for one set aside, and makes a new one last. It does nothing while updates are
// blocked or before both the graphics object and the writer exist.
void TpdfGeneralPDFLib::UpdateFont(bool AUnicode)
{
    if (m_blockFontUpdate || !m_graphicsLib || !m_writer)
        return;
    const TpdfPDFGraphicsLibFont *drawing = m_graphicsLib->GetFont();
    const QString family = FindFontFamily(drawing->Name());
    if (family.isEmpty()) {
        // No face at all: nothing to select (text raises before it is written).
        m_activeFont = nullptr;
        return;
    }
    SetDrawingFontName(family);
    // Just bold and italic choose a font file, so other style members must not lead to another
    // font. The writer still receives the full style further down.
    const TFontStyles style = pdfBoldItalicOnly(drawing->Style());

    // A PDF name cannot hold a bare space, so "DejaVu Sans" in bold becomes "DejaVuSans,Bold".
    QString base = family;
    base.remove(QLatin1Char(' '));
    const QString name = base + StyleSuffix(style);
    m_writer->FontBase = base;
    m_writer->FontName = name;
    TpdfGeneralPDFLibFont *font = FindFont(name, AUnicode);
    if (!font) {
        // A font set aside unused (a simple font replaced by its composite form, a text only
        // measured) is taken up again, one of the kind asked for first, else one in the state of
        // a new font: making one per switch would grow the document with every text measured.
        for (bool exact : {true, false})
            for (TpdfGeneralPDFLibFont *f : m_fonts)
                if (!font && f->Inactive && f->Name == name && f->UsedCharArray()->isEmpty() &&
                    (exact ? f->Unicode == AUnicode : !f->Unicode))
                    font = f;
        // The second pass above takes simple fonts only, so a kind can change from simple to
        // composite but not back. The change is harmless to the content because the font has no
        // used characters yet, and AddFontParts supplies the missing objects.
        if (font) {
            font->Inactive = false;
            font->Unicode = AUnicode;
        }
    }
    if (!font)
        font = MakeFont(family, name, style, drawing->Size(), AUnicode);
    // A font first made for missing characters is now a drawing font, so PrepareFontPrograms must
    // no longer drop it for having no used characters.
    font->FallbackOnly = false;
    AddFontParts(font);

    m_activeFont = font;
    if (m_activePage && !m_activePage->FontList.contains(font))
        m_activePage->FontList << font;

    m_writer->FontCapHeight = font->CapHeight;
    m_writer->FontUnitsPerEm = font->UnitsPerEm;
    // Size comes from the drawing font, not from the font object, whose Size is merely the one it
    // was created with.
    m_writer->FontSize = drawing->Size();
    m_writer->FontColor = drawing->Color();
    m_writer->FontStyle = drawing->Style();
    m_writer->FontLeading = drawing->Size();
    m_writer->FontWordSpacing = 0;
    m_writer->FontCharSpacing = 0;
    m_writer->FontUnicode = font->Unicode;
    m_writer->FontEmbedding = EmbedsFonts();
    // The maps are copied only when the font changes: texts in one font are the common case.
    if (m_writer->FontRefName != font->RefNameOriginal || m_writer->FontUsedCharArray != font->UsedCharArray()) {
        m_writer->FontRefName = font->RefNameOriginal;
        m_writer->FontCharWidths = font->CharWidths();
        m_writer->FontCharArray = font->CharArray();
        // The writer gets a pointer to the font's own set, not a copy: characters recorded while
        // content is written land directly in the font, where subsetting, widths and the ToUnicode
        // map read them later.
        m_writer->FontUsedCharArray = font->UsedCharArray();
    }
}

// Switches to the composite form for text the simple one cannot carry. If the simple font already
// has used characters it stays active, since content refers to it, and a separate composite font
// is used beside it.
void TpdfGeneralPDFLib::SelectUnicodeFont(const QString &AText)
{
    Q_UNUSED(AText);
    if (!m_activeFont || !m_graphicsLib)
        return;
    // The simple form nothing was written with yet gives way to the composite one.
    if (!m_activeFont->Unicode && m_activeFont->UsedCharArray()->isEmpty()) {
        // Marked inactive, the object is skipped by FindFont but found by the reuse search in
        // UpdateFont, which can turn this same object into the composite font if no better match
        // exists.
        m_activeFont->Inactive = true;
        m_activeFont = nullptr;
    }
    UpdateFont(true);
}

// Gives the font that sets a character the active font lacks, or nullptr when no family has it.
// The answer is remembered per active font and character. The pointer refers to the Run inside the
// font object and is not owned by the caller.
const TpdfPDFGraphicsLibRunFont *TpdfGeneralPDFLib::FallbackFont(char32_t ACode, bool AWriting)
{
    TpdfGeneralPDFLibFont *primary = m_activeFont;
    if (!primary)
        return nullptr;
    auto known = primary->Fallbacks.constFind(ACode);
    // A failed search is stored as nullptr, so a character no font has costs one search and not
    // one per occurrence.
    if (known == primary->Fallbacks.constEnd())
        known = primary->Fallbacks.insert(ACode, FindFallbackFont(primary, ACode));
    TpdfGeneralPDFLibFont *font = *known;
    if (!font)
        return nullptr;
    // When text is only measured the page must not list the font, as nothing on that page would
    // refer to it.
    if (AWriting && m_activePage && !m_activePage->FontList.contains(font))
        m_activePage->FontList << font;
    return &font->Run;
}

// Tries the configured fallback list first and FontConfig's families for this character second, in
// the primary font's style. The first family whose character map holds the character wins.
TpdfGeneralPDFLibFont *TpdfGeneralPDFLib::FindFallbackFont(const TpdfGeneralPDFLibFont *APrimary, char32_t ACode)
{
    auto tryFamily = [&](const QString &AFamily) -> TpdfGeneralPDFLibFont * {
        // The primary's own family is skipped because it is the one already known to lack the
        // character. Base holds the family with its spaces, so the two names compare directly.
        if (AFamily.compare(APrimary->Base, Qt::CaseInsensitive) == 0 || !m_osFontList.contains(AFamily, Qt::CaseInsensitive))
            return nullptr;
        QString base = AFamily;
        base.remove(QLatin1Char(' '));
        const QString name = base + StyleSuffix(APrimary->Style);
        // Fallback fonts are always composite, since the characters they are needed for may lie
        // outside what a simple font can encode.
        TpdfGeneralPDFLibFont *font = FindFont(name, true);
        if (!font) {
            font = MakeFont(AFamily, name, APrimary->Style, APrimary->Size, true);
            // Set at once, because the font may turn out not to have the character. It stays in
            // m_fonts all the same, so the next search finds it by name and does not load the file
            // again.
            font->FallbackOnly = true;
            AddFontParts(font);
        }
        return font->Run.Find(ACode) ? font : nullptr;
    };
    for (int i = 0; i < m_fontFallBackList->Count(); ++i)
        if (TpdfGeneralPDFLibFont *font = tryFamily(m_fontFallBackList->Get(i)))
            return font;
    for (const QString &family : FontConfigFamiliesWith(APrimary->Base, ACode))
        if (TpdfGeneralPDFLibFont *font = tryFamily(family))
            return font;
    return nullptr;
}

// --- writing ---

void TpdfGeneralPDFLib::PrepareFontPrograms()
{
    // A font looked at for a character it did not have, or only measured with, was never shown.
    for (TpdfGeneralPDFLibFont *font : m_fonts)
        if (font->FallbackOnly && font->UsedCharArray()->isEmpty())
            font->Inactive = true;
    // Runs once the content is complete and before WriteFonts: the subset depends on the final set
    // of used characters, and the tag must be fixed before the font, descriptor and descendant
    // objects repeat it.
    for (TpdfGeneralPDFLibFont *font : m_fonts) {
        if (font->Inactive || !font->FontFile)
            continue;
        font->Initializer->InitializeFontFile();
        // A reduced program is named with a tag of six capitals, as PDF asks of subsets.
        if (font->Initializer->IsSubset()) {
            // The tag is derived from the name, the kind and the used characters, so equal input
            // gives an equal tag. The "U" or "S" separates the composite and simple forms of one
            // face even when they show the same characters.
            QByteArray seed = font->Name.toUtf8() + (font->Unicode ? "U" : "S");
            for (int code : *font->UsedCharArray())
                seed += QByteArray::number(code) + ',';
            const QByteArray digest = QCryptographicHash::hash(seed, QCryptographicHash::Sha1);
            QString tag;
            // The cast to an unsigned byte keeps the remainder between 0 and 25. Byte FF counts as
            // 255, 255 % 26 is 21 and the letter is V; read as a signed -1 it would fall outside
            // the alphabet.
            for (int i = 0; i < 6; ++i)
                tag += QChar('A' + std::uint8_t(digest[i]) % 26);
            font->SubsetTag = tag + QLatin1Char('+');
        }
    }
}

// Writes the font objects and their parts in the order they were registered, skipping inactive
// fonts together with their parts. PrepareFontPrograms has to run first, as the program, its glyph
// set and the subset tags come from there.
void TpdfGeneralPDFLib::WriteFonts()
{
    for (int i = 0; i < m_xrefObjects->Count(); ++i) {
        TpdfGeneralPDFLibObject *object = m_xrefObjects->Items(i)->XRefObject.get();
        if (auto *font = dynamic_cast<TpdfGeneralPDFLibFont *>(object)) {
            if (font->Inactive)
                continue;
            const TpdfPDFGraphicsLibUsedFontCharArray &used = *font->UsedCharArray();
            QString text = QString::number(font->Number) + QStringLiteral(" 0 obj\r\n<</Type/Font/BaseFont/") +
                           font->SubsetTag + font->Name;
            text += font->Unicode ? QStringLiteral("/Subtype/Type0/Encoding/Identity-H")
                                  : QStringLiteral("/Subtype/TrueType/Encoding/WinAnsiEncoding");
            if (font->FontDescriptor)
                text += QStringLiteral("/FontDescriptor ") + QString::number(font->FontDescriptor->Number) + QStringLiteral(" 0 R");
            text += QStringLiteral("/Name") + font->RefName();
            if (font->FontDescendant)
                text += QStringLiteral("/DescendantFonts[") + QString::number(font->FontDescendant->Number) + QStringLiteral(" 0 R]");
            if (!font->Unicode) {
                // The width list must cover the whole span from first to last code, so it relies
                // on the used characters being in ascending order. With A (65) and C (67) used, it
                // holds three widths, the middle one 0 for the unused B. A font without used
                // characters gets the span 0 to 0 with one zero width.
                const int first = used.isEmpty() ? 0 : used.first(), last = used.isEmpty() ? 0 : used.last();
                QStringList widths;
                for (int code = first; code <= last; ++code) {
                    // The character map and the widths are parallel lists: the index found in one
                    // is the index into the other.
                    const int k = used.contains(code) ? font->CharArray().IndexOf(char32_t(code)) : -1;
                    widths << QString::number(k >= 0 ? font->CharWidths()[std::size_t(k)].w : 0);
                }
                text += QStringLiteral("/FirstChar ") + QString::number(first) + QStringLiteral("/LastChar ") +
                        QString::number(last) + QStringLiteral("/Widths[") + widths.join(QLatin1Char(' ')) + QLatin1Char(']');
            }
            // The content of a composite font holds glyph ids, so a reader needs this map to get
            // text back for searching and copying.
            if (font->Unicode && font->FontUnicode && EmbedsFonts())
                text += QStringLiteral("/ToUnicode ") + QString::number(font->FontUnicode->Number) + QStringLiteral(" 0 R");
            StartObject(font);
            m_writer->WriteString(text + QStringLiteral(">>\r\nendobj\r\n"));
            continue;
        }
        auto *part = dynamic_cast<TpdfGeneralPDFLibFontPart *>(object);
        if (!part || part->Font->Inactive)
            continue;
        TpdfGeneralPDFLibFont *font = part->Font;
        const QString number = QString::number(part->Number);
        if (dynamic_cast<TpdfGeneralPDFLibFontDescriptor *>(part)) {
            // Lengths go from design units to thousandths of the em; the italic angle is in
            // degrees and stays as it is. With 2048 units per em, an ascent of 1901 becomes 928
            // and a descent of -483 becomes -235. The box is written as left, bottom, right, top,
            // the order of a PDF rectangle.
            const int em = font->UnitsPerEm;
            QString text = number + QStringLiteral(" 0 obj\r\n<</Type/FontDescriptor/FontName/") + font->SubsetTag +
                           font->Name + QStringLiteral("/Ascent ") + QString::number(Scaled(font->Ascent, em)) +
                           QStringLiteral("/CapHeight ") + QString::number(Scaled(font->CapHeight, em)) +
                           QStringLiteral("/Descent ") + QString::number(Scaled(font->Descent, em)) +
                           QStringLiteral("/ItalicAngle ") + QString::number(font->ItalicAngle) +
                           QStringLiteral("/StemV 87/Flags 32/MissingWidth 600/FontBBox[") +
                           QString::number(Scaled(font->Box.Left, em)) + QLatin1Char(' ') +
                           QString::number(Scaled(font->Box.Bottom, em)) + QLatin1Char(' ') +
                           QString::number(Scaled(font->Box.Right, em)) + QLatin1Char(' ') +
                           QString::number(Scaled(font->Box.Top, em)) + QLatin1Char(']');
            if (font->FontFile && EmbedsFonts())
                text += QStringLiteral("/FontFile2 ") + QString::number(font->FontFile->Number) + QStringLiteral(" 0 R");
            if (font->FontCIDSet)
                text += QStringLiteral("/CIDSet ") + QString::number(font->FontCIDSet->Number) + QStringLiteral(" 0 R");
            StartObject(part);
            m_writer->WriteString(text + QStringLiteral(">>\r\nendobj\r\n"));
        } else if (dynamic_cast<TpdfGeneralPDFLibFontFile *>(part)) {
            // Length1 is the size of the uncompressed program. The compressed length reads 0
            // before CompressTTFData and again after the stream is taken, so it is fetched between
            // the two and kept in a local.
            const int length1 = font->Initializer->GetTTFDataLength();
            font->Initializer->CompressTTFData();
            const qint64 length = font->Initializer->GetTTFDataCompressedLength();
            WriteStreamObject(part,
                              QStringLiteral("/Length ") + QString::number(length) + QStringLiteral("/Length1 ") +
                                  QString::number(length1) + QStringLiteral("/Filter/FlateDecode"),
                              font->Initializer->TakeTTFDataCompressed());
        } else if (dynamic_cast<TpdfGeneralPDFLibFontCIDSet *>(part)) {
            // One bit stands for one glyph id, starting at the highest bit of the first byte, so
            // glyph 0 is the value 80 hex in byte 0.
            TpdfPDFGraphicsLibOutputWriterStream bits;
            bits.WriteBytes(font->Initializer->CIDSet());
            auto data = TpdfPDFGraphicsLibOutputWriter::CompressStream(&bits);
            // The size is read before the stream is moved away below. Without compressed data the
            // dictionary states length 0 and names no filter.
            const QString dictionary = QStringLiteral("/Length ") + QString::number(data ? data->Size() : 0) +
                                       (data ? QStringLiteral("/Filter/FlateDecode") : QString());
            WriteStreamObject(part, dictionary, std::move(data));
        } else if (dynamic_cast<TpdfGeneralPDFLibFontDescendant *>(part)) {
            // Glyph 0, which shows characters no font has, keeps the default width of 600.
            QString widths;
            // An entry is the glyph id followed by its width in brackets: glyph 36 with width 684
            // gives "36[684]". Characters without a map entry are left out.
            for (int code : *font->UsedCharArray())
                if (const TpdfPDFGraphicsLibFontCharWidth *entry = font->Run.Find(char32_t(code)))
                    widths += QString::number(entry->g) + QLatin1Char('[') + QString::number(entry->w) + QStringLiteral("] ");
            QString text = number + QStringLiteral(" 0 obj\r\n<</Type/Font/Subtype/CIDFontType2");
            if (m_standard == TpdfPDFLibStandard::pdfA1)
                text += QStringLiteral("/CIDToGIDMap/Identity");
            text += QStringLiteral("/BaseFont/") + font->SubsetTag + font->Name +
                    QStringLiteral("/CIDSystemInfo<</Supplement 0/Ordering(Identity)/Registry(Adobe)>>/DW 600/W[") +
                    widths.trimmed() + QLatin1Char(']');
            if (font->FontDescriptor)
                text += QStringLiteral("/FontDescriptor ") + QString::number(font->FontDescriptor->Number) + QStringLiteral(" 0 R");
            StartObject(part);
            m_writer->WriteString(text + QStringLiteral(">>\r\nendobj\r\n"));
        } else if (dynamic_cast<TpdfGeneralPDFLibFontUnicode *>(part)) {
            // The input codes are glyph ids, so the code space is the whole two-byte range; the
            // entries go in blocks of at most 100, each block with its own count. A code point
            // beyond the basic plane reads as its UTF-16 pair; glyph 0, drawn for characters no
            // font has and for lone surrogates, reads as U+FFFD.
            const QString name = font->RefNameNotEscaped();
            QStringList entries;
            bool missing = false;
            for (int code : *font->UsedCharArray()) {
                if (const TpdfPDFGraphicsLibFontCharWidth *entry = font->Run.Find(char32_t(code))) {
                    QString text = Hex4(code);
                    // A code point above FFFF does not fit four hex digits. U+1F600 is written as
                    // D83D followed by DE00.
                    if (code > 0xFFFF)
                        text = Hex4(QChar::highSurrogate(char32_t(code))) + Hex4(QChar::lowSurrogate(char32_t(code)));
                    entries << QLatin1Char('<') + Hex4(entry->g) + QStringLiteral("><") + text + QStringLiteral(">\n");
                } else if (!missing) {
                    // However many used characters the font lacks, they share glyph 0, so that
                    // glyph gets a single entry.
                    missing = true;
                    entries << QStringLiteral("<0000><FFFD>\n");
                }
            }
            QString map = QStringLiteral("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n"
                                         "<<\n/Registry (") +
                          name + QStringLiteral("+0)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /") + name +
                          QStringLiteral("+0 def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
            // With 250 entries this writes blocks of 100, 100 and 50; without entries it writes no
            // block at all.
            for (qsizetype start = 0; start < entries.size(); start += 100) {
                const QStringList block = entries.mid(start, 100);
                map += QString::number(block.size()) + QStringLiteral(" beginbfchar\n") + block.join(QString()) +
                       QStringLiteral("endbfchar\n");
            }
            map += QStringLiteral("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend");
            auto data = TpdfPDFGraphicsLibOutputWriter::CompressString(map);
            // The length has to be read before the stream is moved into WriteStreamObject, because
            // afterwards the pointer is empty.
            const qint64 size = data ? data->Size() : 0;
            WriteStreamObject(part, QStringLiteral("/Length ") + QString::number(size) + QStringLiteral("/Filter/FlateDecode"),
                              std::move(data));
        }
    }
}
