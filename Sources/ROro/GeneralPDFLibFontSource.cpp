/*
 * Finds TrueType files in font folders, chooses the face nearest to a requested family and style,
 * and prepares it for embedding in a PDF. The main initializer scans its folders when it is built
 * and then answers lookups from that list. A font initializer asks it for a face, takes over the
 * metrics and loads the whole file into memory, where the later steps read it. The used characters
 * must be complete before InitializeFontFile reduces the program, and CompressTTFData must follow,
 * since it packs what that step leaves behind.
 */
#include "GeneralPDFLibFontSource.h"
#include "Rounding.h"
#include "Strings.h"
#include "TrueTypeReader.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>
#include <hb-subset.h>
#include <hb.h>

// Drops underline and strikeout, which are drawn and not part of a font file. FindFontItem
// compares whole style sets, so a leftover flag would prevent a match.
TFontStyles pdfBoldItalicOnly(TFontStyles AStyle)
{
    TFontStyles result;
    if (AStyle.Contains(TFontStyle::fsBold))
        result.Include(TFontStyle::fsBold);
    if (AStyle.Contains(TFontStyle::fsItalic))
        result.Include(TFontStyle::fsItalic);
    return result;
}

namespace {
// Changes A to Z only, so the result does not depend on language: "ARIAL" matches "arial", while
// accented capitals stay distinct from their small forms.
QString AsciiLower(const QString &AValue)
{
    QString result = AValue;
    for (QChar &c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return result;
}

// The font program reduced to the given characters, glyph ids and the character map kept; empty
// when HarfBuzz cannot reduce it. AKept gets one bit per glyph id the program holds, the highest
// bit of the first byte for glyph 0 (the form of a CID set: with glyph ids kept, CIDs are glyph
// ids); the whole program's glyphs when it is not reduced.
QByteArray SubsetFont(const QByteArray &AFile, const TpdfPDFGraphicsLibUsedFontCharArray &AUsed, QByteArray &AKept)
{
    // The blob borrows AFile's bytes without copying them, so AFile must outlive the face. The
    // face holds its own reference, which is why the blob can be released straight away.
    hb_blob_t *blob = hb_blob_create(AFile.constData(), unsigned(AFile.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    const unsigned glyphs = hb_face_get_glyph_count(face);
    // Glyph 10 sets bit 0x20 of byte 1, since 10 / 8 is 1 and 0x80 shifted right by 2 is 0x20. The
    // array grows with zero bytes, so it ends at the highest glyph kept.
    auto keep = [&AKept](unsigned AGlyph) {
        if (qsizetype(AGlyph / 8) >= AKept.size())
            AKept.resize(AGlyph / 8 + 1, '\0');
        AKept[AGlyph / 8] = char(AKept[AGlyph / 8] | (0x80 >> (AGlyph % 8)));
    };
    AKept.clear();
    QByteArray result;
    if (hb_subset_input_t *input = hb_subset_input_create_or_fail()) {
        hb_set_t *unicodes = hb_subset_input_unicode_set(input);
        for (int code : AUsed)
            hb_set_add(unicodes, hb_codepoint_t(code));
        // Without this flag the glyphs would be renumbered, and glyph ids taken from the full font
        // would select the wrong shapes.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        if (hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(face, input)) {
            if (hb_face_t *subset = hb_subset_plan_execute_or_fail(plan)) {
                hb_blob_t *out = hb_face_reference_blob(subset);
                unsigned length = 0;
                const char *data = hb_blob_get_data(out, &length);
                if (data && length > 0) {
                    // Copied, because the blob that owns these bytes is destroyed a few lines
                    // below.
                    result = QByteArray(data, qsizetype(length));
                    // The map belongs to the plan and must be read before the plan is destroyed.
                    // It also covers glyphs pulled in as parts of composite ones, which AUsed
                    // alone would not reveal.
                    const hb_map_t *kept = hb_subset_plan_old_to_new_glyph_mapping(plan);
                    keep(0);
                    for (unsigned glyph = 0; glyph < glyphs; ++glyph) {
                        const hb_codepoint_t to = hb_map_get(kept, glyph);
                        if (to != HB_MAP_VALUE_INVALID)
                            keep(to);
                    }
                }
                hb_blob_destroy(out);
                hb_face_destroy(subset);
            }
            hb_subset_plan_destroy(plan);
        }
        hb_subset_input_destroy(input);
    }
    // Covers each way the reduction can fail. At least glyph 0 is marked, even if the face reports
    // no glyphs.
    if (result.isEmpty())
        for (unsigned glyph = 0; glyph < std::max(glyphs, 1u); ++glyph)
            keep(glyph);
    hb_face_destroy(face);
    return result;
}
} // namespace

// --- initializer ---

namespace {
// Guards g_roots, which the whole process shares.
std::mutex g_rootsLock;
QStringList g_roots;
} // namespace

// Returns a copy, so the caller can use the list after the lock is released. An empty g_roots
// stands for the built-in folders.
QStringList TpdfGeneralPDFLibInitializer::DefaultFontRoots()
{
    {
        const std::lock_guard lock(g_rootsLock);
        if (!g_roots.isEmpty())
            return g_roots;
    }
    // The narrower folder comes first; the wider one, which contains it, is scanned only if the
    // first yields no font.
    return {QStringLiteral("/usr/share/fonts/truetype"), QStringLiteral("/usr/share/fonts")};
}

void TpdfGeneralPDFLibInitializer::SetDefaultFontRoots(const QStringList &ARoots)
{
    // An empty list brings back the built-in folders. Initializers already built keep the fonts
    // they found.
    const std::lock_guard lock(g_rootsLock);
    g_roots = ARoots;
}

TpdfGeneralPDFLibInitializer::TpdfGeneralPDFLibInitializer(const QStringList &ARoots) : m_roots(ARoots)
{
    // The first folder with a usable font ends the search, so fonts from different roots are not
    // mixed.
    for (const QString &root : ARoots) {
        ScanFontFolder(root);
        if (!m_fonts.empty())
            break;
    }
}

TpdfGeneralPDFLibInitializer::~TpdfGeneralPDFLibInitializer() = default;

void TpdfGeneralPDFLibInitializer::InitializeFontFallBackList(QStringList &AList)
{
    AList << QStringLiteral("DejaVu Sans") << QStringLiteral("FreeMono") << QStringLiteral("TakaoPGothic")
          << QStringLiteral("Arial Unicode MS");
}

void TpdfGeneralPDFLibInitializer::InitializeFontFallBackList(TStrings *AList)
{
    QStringList names;
    InitializeFontFallBackList(names);
    for (const QString &name : names)
        AList->Add(name);
}

// Goes through subfolders too. A file that cannot be opened or read as TrueType is passed over
// without stopping the scan, and a missing folder adds nothing.
void TpdfGeneralPDFLibInitializer::ScanFontFolder(const QString &AFolder)
{
    // Symbolic links to folders are not followed: a link back up the tree would never end.
    const QFileInfoList entries = QDir(AFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                                  QDir::System,
                                                              QDir::Name);
    // The entries come sorted by name, which keeps the order of m_fonts, and so the choice between
    // duplicate faces, the same from run to run.
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                ScanFontFolder(entry.filePath());
            continue;
        }
        if (entry.suffix().compare(QLatin1String("ttf"), Qt::CaseInsensitive) != 0)
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TpdfTrueTypeReader reader;
        if (!reader.ReadDirectory(&file))
            continue;
        const TpdfTrueTypeFontInfo info = reader.ReadFontInfo(&file);
        // A face without a family name could not be looked up.
        if (info.FamilyName.isEmpty() || !info.Usable)
            continue;
        auto item = std::make_unique<TpdfGeneralPDFLibFontItem>();
        item->FFileName = AFolder.endsWith(QLatin1Char('/')) ? AFolder + entry.fileName()
                                                              : AFolder + QLatin1Char('/') + entry.fileName();
        item->FName = info.FamilyName;
        if (info.Bold)
            item->FStyle.Include(TFontStyle::fsBold);
        if (info.Italic)
            item->FStyle.Include(TFontStyle::fsItalic);
        item->FFixed = info.Fixed;
        item->FAscent = info.Ascent;
        item->FDescent = info.Descent;
        item->FItalicAngle = info.ItalicAngle;
        item->FCapHeight = info.CapHeight;
        item->FBBox = {info.BBoxLeft, info.BBoxTop, info.BBoxRight, info.BBoxBottom};
        m_fonts.push_back(std::move(item));
    }
}

// The style must match exactly. Among duplicates the first one scanned wins. The returned item
// belongs to this initializer and is valid only as long as it lives.
const TpdfGeneralPDFLibFontItem *TpdfGeneralPDFLibInitializer::FindFontItem(const QString &AFamily, TFontStyles AStyle) const
{
    const QString family = AsciiLower(AFamily);
    for (const auto &item : m_fonts)
        if (item->FStyle == AStyle && AsciiLower(item->FName) == family)
            return item.get();
    return nullptr;
}

// Tries the exact style, then the regular face, then the nearest one. Bold italic thus falls back
// to regular even where a bold face exists. Null means that the family is not installed.
const TpdfGeneralPDFLibFontItem *TpdfGeneralPDFLibInitializer::ResolveFace(const QString &AFamily, TFontStyles AStyle) const
{
    const TFontStyles style = pdfBoldItalicOnly(AStyle);
    if (const TpdfGeneralPDFLibFontItem *exact = FindFontItem(AFamily, style))
        return exact;
    if (const TpdfGeneralPDFLibFontItem *regular = FindFontItem(AFamily, TFontStyles()))
        return regular;
    // A family installed without a regular face (only its bold file, say): a differing weight
    // counts more than a differing slant.
    const QString family = AsciiLower(AFamily);
    const bool bold = style.Contains(TFontStyle::fsBold), italic = style.Contains(TFontStyle::fsItalic);
    const TpdfGeneralPDFLibFontItem *nearest = nullptr;
    // Greater than the largest possible distance, 2 + 1, so the first face of the family is always
    // accepted. For a bold request, bold italic scores 1 and italic 3, so bold italic wins; on a
    // tie the earlier face stays.
    int nearestDistance = 4;
    for (const auto &item : m_fonts) {
        if (AsciiLower(item->FName) != family)
            continue;
        const int distance = (item->FStyle.Contains(TFontStyle::fsBold) != bold ? 2 : 0) +
                             (item->FStyle.Contains(TFontStyle::fsItalic) != italic ? 1 : 0);
        if (distance < nearestDistance) {
            nearest = item.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

// --- font initializer ---

TpdfGeneralPDFLibFontInitializer::TpdfGeneralPDFLibFontInitializer(const TpdfGeneralPDFLibInitializer *AMainInitializer,
                                                                   const QString &ABase, TFontStyles AStyle, float ASize)
    : m_mainInitializer(AMainInitializer), m_base(ABase), m_size(ASize)
{
    // If no face is found, the metrics keep their defaults and m_file stays empty, which makes the
    // later steps return early or produce nothing.
    const TpdfGeneralPDFLibFontItem *item = m_mainInitializer ? m_mainInitializer->ResolveFace(ABase, AStyle) : nullptr;
    if (!item)
        return;
    m_metrics.CapHeight = item->FCapHeight;
    m_metrics.Ascent = item->FAscent;
    m_metrics.Descent = item->FDescent;
    m_metrics.FontBox = item->FBBox;
    m_metrics.ItalicAngle = int(RoundHalfEven(item->FItalicAngle));
    m_metrics.Fixed = item->FFixed;
    m_metrics.TrueType = true;
    m_fileName = item->FFileName;
    QFile file(m_fileName); // QFile follows a symbolic link
    if (file.open(QIODevice::ReadOnly))
        m_file = file.readAll();
}

TpdfGeneralPDFLibFontInitializer::~TpdfGeneralPDFLibFontInitializer() = default;

void TpdfGeneralPDFLibFontInitializer::InitializeCharWidths()
{
    if (!m_mainInitializer || m_file.isEmpty())
        return;
    TpdfTrueTypeReader reader;
    if (!reader.ReadDirectory(m_file))
        return;
    const TpdfTrueTypeCharMap map = reader.ReadCharMap(m_file, m_isFixedWidth);
    // Starting from empty lists keeps a second call from adding to the first. Both lists are
    // filled in step: entry i of m_charWidths describes the character at entry i of m_charArray.
    m_charArray = TpdfPDFGraphicsLibFontCharArray();
    m_charWidths.clear();
    m_charArray.v.reserve(map.Glyphs.size());
    m_charWidths.reserve(map.Glyphs.size());
    for (const TpdfTrueTypeGlyph &g : map.Glyphs) {
        m_charArray.v.push_back(g.Code);
        m_charWidths.push_back({g.Width, g.Glyph, 0});
    }
    m_charArray.c = int(m_charArray.v.size());
    m_unitsPerEm = map.UnitsPerEm;
}

void TpdfGeneralPDFLibFontInitializer::InitializeFontFile()
{
    if (m_file.isEmpty())
        return;
    // m_cidSet is filled in either case. If the reduction fails, the whole file is embedded and
    // the set marks all its glyphs, so the two still agree.
    m_embed = SubsetFont(m_file, m_usedCharArray, m_cidSet);
    m_subset = !m_embed.isEmpty();
    if (!m_subset)
        m_embed = m_file;
}

void TpdfGeneralPDFLibFontInitializer::CompressTTFData()
{
    // Discards an earlier result, so compressed data from a previous program cannot remain.
    if (m_embed.isEmpty()) {
        m_compressed.reset();
        return;
    }
    TpdfPDFGraphicsLibOutputWriterStream source;
    source.WriteBytes(m_embed);
    m_compressed = TpdfPDFGraphicsLibOutputWriter::CompressStream(&source);
}
