/*
 * Reads TrueType files: first the table directory, then font-wide facts and a list of characters
 * with glyphs and widths. One of the ReadDirectory forms must succeed first, since it fills
 * m_tables, which the table lookups search. ReadFontInfo and ReadCharMap fetch raw tables and pass
 * them to the matching Parse method, which works on byte spans alone. Character mapping picks one
 * cmap subtable, expands it into an ascending list and only then adds widths. Damaged or short
 * data ends in a default, a skipped record or an empty result.
 */
#include "TrueTypeReader.h"
#include <algorithm>

namespace {
using Bytes = std::span<const std::uint8_t>;

// Big-endian reads that answer nothing past the end of the data.
std::optional<std::uint16_t> U16(Bytes Data, std::size_t Offset)
{
    // The first test keeps the unsigned subtraction from wrapping. With 10 bytes, offset 8 is the
    // last that reads; offset 9 leaves one byte and answers nothing.
    if (Offset > Data.size() || Data.size() - Offset < 2)
        return std::nullopt;
    return std::uint16_t(Data[Offset] << 8 | Data[Offset + 1]);
}

std::optional<std::uint32_t> U32(Bytes Data, std::size_t Offset)
{
    if (Offset > Data.size() || Data.size() - Offset < 4)
        return std::nullopt;
    // Each byte is widened before shifting so that the arithmetic stays unsigned: 00 01 00 00
    // gives 65536.
    return std::uint32_t(Data[Offset]) << 24 | std::uint32_t(Data[Offset + 1]) << 16 |
           std::uint32_t(Data[Offset + 2]) << 8 | std::uint32_t(Data[Offset + 3]);
}

std::uint16_t U16Or(Bytes Data, std::size_t Offset, std::uint16_t Default = 0) { return U16(Data, Offset).value_or(Default); }
// Reinterprets the 16 bits as signed: 0xFF38 becomes -200. A missing value reads as 0.
std::int16_t S16Or(Bytes Data, std::size_t Offset) { return std::int16_t(U16Or(Data, Offset)); }

Bytes AsBytes(const QByteArray &Data)
{
    // A view, not a copy: the QByteArray must outlive the span and stay unmodified while it is
    // used.
    return Bytes(reinterpret_cast<const std::uint8_t *>(Data.constData()), std::size_t(Data.size()));
}

constexpr std::uint32_t kVersionTrueType = 0x00010000;
constexpr std::uint32_t kVersionApple = TpdfTrueTypeReader::Tag("true");
// Bounds the directory to 4096 entries of 16 bytes, 65536 bytes in all.
constexpr int kMaxTables = 4096;
} // namespace

bool TpdfTrueTypeReader::ParseDirectory(std::span<const std::uint8_t> Header, qint64 FileSize)
{
    m_tables.clear();
    const auto version = U32(Header, 0);
    // Only these two version values pass, so OpenType files with CFF outlines and font collections
    // are refused. Testing that the count at byte 4 exists is what allows both callers to
    // dereference it unchecked.
    return version && (*version == kVersionTrueType || *version == kVersionApple) && U16(Header, 4);
}

bool TpdfTrueTypeReader::ReadTables(std::span<const std::uint8_t> Directory, std::uint16_t Count, qint64 FileSize)
{
    // Catches a short read from the device, and makes the dereferences in the loop valid.
    if (Directory.size() < std::size_t(Count) * 16)
        return false;
    m_tables.reserve(Count);
    for (std::size_t i = 0; i < Count; ++i) {
        // An entry holds tag, checksum, offset and length, four bytes each; the checksum at byte 4
        // is not read. In a 1000-byte file, offset 900 with length 200 is refused because only 100
        // bytes remain.
        TableRecord record{*U32(Directory, i * 16), *U32(Directory, i * 16 + 8), *U32(Directory, i * 16 + 12)};
        // A table outside the file means a truncated or broken file: embedding it would break
        // the document, so the whole file is refused.
        if (qint64(record.Offset) > FileSize || qint64(record.Length) > FileSize - qint64(record.Offset)) {
            m_tables.clear();
            return false;
        }
        m_tables.push_back(record);
    }
    return true;
}

bool TpdfTrueTypeReader::ReadDirectory(QIODevice *Device)
{
    m_tables.clear();
    if (!Device || !Device->seek(0))
        return false;
    const QByteArray header = Device->read(12);
    if (!ParseDirectory(AsBytes(header), Device->size()))
        return false;
    const std::uint16_t count = *U16(AsBytes(header), 4);
    // The header takes 12 bytes and each entry 16, so 20 tables need at least 332 bytes.
    if (count > kMaxTables || 12 + qint64(count) * 16 > Device->size())
        return false;
    // The device already stands at byte 12 after the header read. The temporary array lives until
    // ReadTables returns, so the span into it stays valid.
    return ReadTables(AsBytes(Device->read(qint64(count) * 16)), count, Device->size());
}

bool TpdfTrueTypeReader::ReadDirectory(const QByteArray &File)
{
    m_tables.clear();
    const Bytes file = AsBytes(File);
    if (!ParseDirectory(file, File.size()))
        return false;
    const std::uint16_t count = *U16(file, 4);
    if (count > kMaxTables || 12 + qint64(count) * 16 > File.size())
        return false;
    // subspan(12) needs at least 12 bytes, which the size test above ensures even for a count of
    // 0.
    return ReadTables(file.subspan(12), count, File.size());
}

std::optional<TpdfTrueTypeReader::TableRecord> TpdfTrueTypeReader::FindTable(std::uint32_t ATag) const
{
    // If a tag occurs twice, the first entry in directory order is used.
    const auto it = std::find_if(m_tables.begin(), m_tables.end(), [ATag](const TableRecord &r) { return r.Tag == ATag; });
    if (it == m_tables.end())
        return std::nullopt;
    return *it;
}

QByteArray TpdfTrueTypeReader::ReadTableBytes(QIODevice *Device, std::uint32_t ATag) const
{
    const auto record = FindTable(ATag);
    if (!record || !Device || !Device->seek(record->Offset))
        return {};
    QByteArray data = Device->read(record->Length);
    // A short read counts as a missing table, so parsers never get a partly read one.
    if (data.size() != qint64(record->Length))
        return {};
    return data;
}

std::span<const std::uint8_t> TpdfTrueTypeReader::TableSpan(const QByteArray &File, std::uint32_t ATag) const
{
    const auto record = FindTable(ATag);
    // The bounds are tested again because File need not be the data the directory was read from,
    // and subspan does no checking.
    if (!record || qint64(record->Offset) + qint64(record->Length) > File.size())
        return {};
    return AsBytes(File).subspan(record->Offset, record->Length);
}

TpdfTrueTypeFontInfo TpdfTrueTypeReader::ReadFontInfo(QIODevice *Device) const
{
    // A missing table gives an empty array, and ParseFontInfo then leaves the fields taken from it
    // at their defaults. The arrays are named locals because the spans passed on point into them.
    const QByteArray name = ReadTableBytes(Device, Tag("name"));
    const QByteArray os2 = ReadTableBytes(Device, Tag("OS/2"));
    const QByteArray post = ReadTableBytes(Device, Tag("post"));
    const QByteArray head = ReadTableBytes(Device, Tag("head"));
    const QByteArray cmap = ReadTableBytes(Device, Tag("cmap"));
    return ParseFontInfo(AsBytes(name), AsBytes(os2), AsBytes(post), AsBytes(head), AsBytes(cmap));
}

TpdfTrueTypeFontInfo TpdfTrueTypeReader::ParseFontInfo(std::span<const std::uint8_t> Name, std::span<const std::uint8_t> OS2,
                                                       std::span<const std::uint8_t> Post, std::span<const std::uint8_t> Head,
                                                       std::span<const std::uint8_t> Cmap)
{
    TpdfTrueTypeFontInfo info;

    // name: the first record of name id 1, language 0x0409 and encoding 1, read as UTF-16BE.
    const std::uint16_t count = U16Or(Name, 2);
    const std::uint16_t storage = U16Or(Name, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + i * 12;
        // The last field of the 12-byte record is tested first: if it is readable, so are the
        // earlier ones dereferenced below.
        if (!U16(Name, at + 10))
            break;
        const std::uint16_t encoding = *U16(Name, at + 2), language = *U16(Name, at + 4), nameId = *U16(Name, at + 6);
        const std::uint16_t length = *U16(Name, at + 8), offset = *U16(Name, at + 10);
        if (nameId != 1 || language != 0x0409 || encoding != 1)
            continue;
        const std::size_t start = std::size_t(storage) + offset;
        if (start > Name.size() || Name.size() - start < length)
            continue; // a record pointing outside its table does not qualify
        QString family;
        // Takes whole pairs only, so an odd last byte is dropped: length 5 gives two characters.
        for (std::size_t k = 0; k + 1 < length; k += 2)
            family += QChar(char16_t(Name[start + k] << 8 | Name[start + k + 1]));
        info.FamilyName = family;
        break;
    }

    // OS/2: the version 0 layout holds fsSelection and the typographic metrics; sCapHeight
    // exists from version 2.
    if (OS2.size() >= 78) {
        const std::uint16_t version = U16Or(OS2, 0);
        info.Bold = U16Or(OS2, 62) & 0x20;
        info.Ascent = S16Or(OS2, 68);
        info.Descent = S16Or(OS2, 70);
        // Falls back to the ascent when the version is below 2 or the table ends before the field.
        info.CapHeight = version >= 2 && U16(OS2, 88) ? S16Or(OS2, 88) : info.Ascent;
    }

    // post: the 16.16 italic angle and the fixed-pitch flag of the 32-byte header.
    if (Post.size() >= 32) {
        // The cast to signed must precede the division: 0xFFF40000 gives -12, where an unsigned
        // reading would give 65524.
        info.ItalicAngle = float(double(std::int32_t(*U32(Post, 4))) / 65536.0);
        info.Italic = info.ItalicAngle != 0;
        info.Fixed = *U32(Post, 12) != 0;
    }

    // head: the bounding box of the 54-byte table.
    if (Head.size() >= 54) {
        info.BBoxLeft = S16Or(Head, 36);
        info.BBoxBottom = S16Or(Head, 38);
        info.BBoxRight = S16Or(Head, 40);
        info.BBoxTop = S16Or(Head, 42);
    }
    // Without a map or an em the writer would measure every character as 0 and embed nothing
    // it could show.
    info.Usable = U16Or(Head, 18) != 0 && CharMapOffset(Cmap) != 0;
    return info;
}

// Chooses the subtable for mapping characters and returns its offset within cmap, or 0 when none
// qualifies. ParseFontInfo uses the same choice to decide Usable, so the two agree.
std::uint32_t TpdfTrueTypeReader::CharMapOffset(std::span<const std::uint8_t> Cmap)
{
    std::uint32_t full = 0, basic = 0, symbol = 0;
    const std::uint16_t records = U16Or(Cmap, 2);
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t at = 4 + i * 8;
        const auto platform = U16(Cmap, at), encoding = U16(Cmap, at + 2);
        const auto subtable = U32(Cmap, at + 4);
        if (!platform || !encoding || !subtable)
            break;
        // Only Windows platform records are considered; their encoding 10 covers full Unicode, 1
        // the basic plane and 0 symbol fonts.
        if (*platform != 3)
            continue;
        if (*encoding == 10 && !full)
            full = *subtable;
        else if (*encoding == 1 && !basic)
            basic = *subtable;
        else if (*encoding == 0)
            symbol = *subtable;
    }
    auto format = [Cmap](std::uint32_t AOffset) -> std::uint16_t {
        // Zero, odd or out-of-range offsets report format 0 and so fail each test below; a nonzero
        // result also means the offset lies inside the table.
        return AOffset != 0 && AOffset % 2 == 0 && AOffset < Cmap.size() ? U16Or(Cmap, AOffset) : 0;
    };
    if (format(full) == 12)
        return full;
    if (format(basic) == 4)
        return basic;
    // A symbol map is considered only when no encoding 1 record gave an offset; a basic subtable
    // of another format does not lead here.
    if (!basic && format(symbol) == 4)
        return symbol;
    return 0;
}

TpdfTrueTypeCharMap TpdfTrueTypeReader::ReadCharMap(const QByteArray &File, bool AFixedWidth) const
{
    const auto cmap = TableSpan(File, Tag("cmap")), head = TableSpan(File, Tag("head")),
               hmtx = TableSpan(File, Tag("hmtx")), hhea = TableSpan(File, Tag("hhea"));
    // All four tables must be listed in the directory, otherwise the map comes back empty.
    if (!FindTable(Tag("cmap")) || !FindTable(Tag("head")) || !FindTable(Tag("hmtx")) || !FindTable(Tag("hhea")))
        return {};
    return ParseCharMap(cmap, head, hmtx, hhea, AFixedWidth);
}

TpdfTrueTypeCharMap TpdfTrueTypeReader::ParseCharMap(std::span<const std::uint8_t> Cmap, std::span<const std::uint8_t> Head,
                                                     std::span<const std::uint8_t> Hmtx, std::span<const std::uint8_t> Hhea,
                                                     bool AFixedWidth)
{
    TpdfTrueTypeCharMap result;
    const std::uint32_t offset = CharMapOffset(Cmap);
    if (offset == 0)
        return result;
    const Bytes map = Cmap.subspan(offset);
    // CharMapOffset returns only subtables of format 12 or 4, so the else branch is format 4.
    if (U16Or(map, 0) == 12)
        ReadFormat12(map, result.Glyphs);
    else
        ReadFormat4(map, result.Glyphs);
    AddWidths(result, Head, Hmtx, Hhea, AFixedWidth);
    return result;
}

void TpdfTrueTypeReader::ReadFormat12(std::span<const std::uint8_t> Map, std::vector<TpdfTrueTypeGlyph> &AGlyphs)
{
    // Groups of (first code, last code, first glyph). As in format 4, a code that does not
    // follow the last one taken is skipped, so the list stays ascending and within Unicode; a
    // glyph id beyond 16 bits names no glyph a PDF font can show.
    const std::uint32_t groups = U32(Map, 12).value_or(0);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t at = 16 + g * 12;
        const auto start = U32(Map, at), end = U32(Map, at + 4), glyph = U32(Map, at + 8);
        if (!start || !end || !glyph)
            break;
        const std::uint32_t last = std::min<std::uint32_t>(*end, 0x10FFFF);
        std::uint32_t code = *start;
        // Resumes after the last code taken: if the list ends at 0x5A and a group starts at 0x50,
        // reading continues at 0x5B.
        if (!AGlyphs.empty() && code <= AGlyphs.back().Code)
            code = AGlyphs.back().Code + 1;
        for (; code <= last && code >= *start; ++code) {
            // Counted from the group's start, not from the resumed code, so skipping shifts no
            // glyph: start 0x50 with glyph 100 puts 0x5B at 111. The 64-bit sum cannot wrap, and
            // as ids only rise the group can end at the first one too large.
            const std::uint64_t id = std::uint64_t(*glyph) + (code - *start);
            if (id > 0xFFFF)
                break;
            AGlyphs.push_back({char32_t(code), std::uint16_t(id), 0});
        }
    }
}

void TpdfTrueTypeReader::ReadFormat4(std::span<const std::uint8_t> Map, std::vector<TpdfTrueTypeGlyph> &AGlyphs)
{
    // The header stores twice the segment count, which is the byte size of each parallel array.
    // For 4 segments it is 8, placing start codes at 24, deltas at 32, range offsets at 40 and
    // glyph ids at 48; two padding bytes follow the end codes.
    const std::size_t segX2 = U16Or(Map, 6);
    const std::size_t segCount = segX2 / 2;
    const std::size_t endCodes = 14, startCodes = 16 + segX2, deltas = 16 + 2 * segX2, rangeOffsets = 16 + 3 * segX2,
                      glyphArray = 16 + 4 * segX2;

    // Codes in file order, each segment upwards. A code that does not follow the last one taken
    // (overlapping or unordered segments of a broken map) is skipped, which keeps the list
    // ascending, free of duplicates and at most 65536 long.
    for (std::size_t seg = 0; seg < segCount; ++seg) {
        const auto end = U16(Map, endCodes + 2 * seg), start = U16(Map, startCodes + 2 * seg),
                   delta = U16(Map, deltas + 2 * seg), range = U16(Map, rangeOffsets + 2 * seg);
        if (!end || !start || !delta || !range)
            break;
        // The counter is wider than 16 bits so that a segment ending at 0xFFFF terminates instead
        // of wrapping to 0.
        for (std::uint32_t code = *start; code <= *end; ++code) {
            if (!AGlyphs.empty() && code <= AGlyphs.back().Code)
                continue;
            std::uint16_t glyph = 0;
            if (*range == 0) {
                // The sum is taken modulo 65536, which lets a delta act as negative: code 65 with
                // delta 0xFFE4 gives glyph 37.
                glyph = std::uint16_t(code + *delta);
            } else {
                // The word index relative to the glyph-id array; outside the table gives glyph 0.
                const std::int64_t index = std::int64_t(*range / 2) + std::int64_t(seg) - std::int64_t(segCount) -
                                           std::int64_t(*start) + std::int64_t(code);
                // With 4 segments, segment 1, range offset 8 and the third code of the segment,
                // the index is 4 + 1 - 4 + 2 = 3 and the byte is 48 + 6 = 54. A broken range
                // offset can make it negative, hence the signed arithmetic.
                const std::int64_t byteAt = std::int64_t(glyphArray) + 2 * index;
                const std::uint16_t element = byteAt >= 0 ? U16Or(Map, std::size_t(byteAt)) : 0;
                glyph = element != 0 ? std::uint16_t(element + *delta) : 0;
            }
            // Codes without a glyph are listed too, with glyph 0, so a later segment cannot map
            // them again. The width stays 0 until AddWidths runs.
            AGlyphs.push_back({char32_t(code), glyph, 0});
        }
    }
}

void TpdfTrueTypeReader::AddWidths(TpdfTrueTypeCharMap &AMap, std::span<const std::uint8_t> Head,
                                   std::span<const std::uint8_t> Hmtx, std::span<const std::uint8_t> Hhea, bool AFixedWidth)
{
    const std::uint16_t unitsPerEm = U16Or(Head, 18);
    // Avoids dividing by zero; the widths then stay 0.
    if (unitsPerEm == 0)
        return;
    AMap.UnitsPerEm = unitsPerEm;
    // Advances are unsigned; a width that does not fit 16 bits (a tiny em) is held at the top.
    auto scale = [unitsPerEm](std::uint16_t advance) {
        // Converts font units to thousandths of an em, rounding down: 1229 of 2048 gives 600. The
        // product is at most 65535000, which fits 32 bits.
        return std::uint16_t(std::min<std::uint32_t>(std::uint32_t(advance) * 1000 / unitsPerEm, 0xFFFF));
    };
    const std::uint16_t defaultWidth = scale(U16Or(Hmtx, 0));
    // TrueType gives a glyph at or beyond numberOfHMetrics the last advance of the table.
    const std::size_t metrics = std::min<std::size_t>(U16Or(Hhea, 34), Hmtx.size() / 4);
    // A metric is four bytes, advance first, and the count is capped by what hmtx holds. With 3
    // metrics the last advance is at byte 8, and glyph 7 takes it.
    const std::uint16_t lastWidth = metrics > 0 ? scale(U16Or(Hmtx, (metrics - 1) * 4)) : defaultWidth;
    for (TpdfTrueTypeGlyph &g : AMap.Glyphs) {
        // A fixed-width font gives each code the advance of glyph 0, even codes that have no
        // glyph; otherwise those get 0.
        if (AFixedWidth)
            g.Width = defaultWidth;
        else if (g.Glyph == 0)
            g.Width = 0;
        else if (g.Glyph >= metrics)
            g.Width = lastWidth;
        else
            g.Width = scale(U16Or(Hmtx, std::size_t(g.Glyph) * 4));
    }
}
