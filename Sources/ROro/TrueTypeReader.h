#pragma once
// TpdfTrueTypeReader: the tables of a TrueType font file that the PDF writer needs, read from
// bytes held in memory: the table directory, the family name ("name"), the style and vertical
// metrics ("OS/2", "post", "head"), and the character map ("cmap": the full Unicode map of
// format 12 where there is one, else the format-4 map of the basic plane) with the glyph ids and
// the advance widths ("head", "hhea", "hmtx").
//
// Font files are outside input. Every read is checked against the bytes held: a table whose
// record points outside the file is absent, a field beyond its table's end reads as absent, and a
// glyph index outside "cmap" or "hmtx" gives glyph 0 or the default width. Nothing here throws.
//
// Scanning reads the directory first and then only the tables asked for (ReadTableBytes), so a
// file need not be read whole to learn its family.
#include "UiTypes.h"
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the scan learns of a font file.
struct TpdfTrueTypeFontInfo
{
    QString FamilyName; // empty when no record qualifies
    bool Bold = false;
    bool Italic = false;
    bool Fixed = false;
    int Ascent = 0;
    int Descent = 0;
    int CapHeight = 0;
    float ItalicAngle = 0;
    // left = xMin, top = yMax, right = xMax, bottom = yMin
    int BBoxLeft = 0, BBoxTop = 0, BBoxRight = 0, BBoxBottom = 0;
    // The file has a character map the writer reads and a units-per-em: text can be set in it.
    bool Usable = false;
};

// One mapped character: its code point, its glyph id and its advance in thousandths of the em.
struct TpdfTrueTypeGlyph
{
    char32_t Code = 0;
    std::uint16_t Glyph = 0;
    std::uint16_t Width = 0;
};

struct TpdfTrueTypeCharMap
{
    // Ascending by code, each code once.
    std::vector<TpdfTrueTypeGlyph> Glyphs;
    // unitsPerEm of "head"; 0 when unknown (then every width is 0).
    std::uint32_t UnitsPerEm = 0;
};

class TpdfTrueTypeReader
{
public:
    struct TableRecord
    {
        std::uint32_t Tag = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };

    static constexpr std::uint32_t Tag(const char (&Name)[5])
    {
        return std::uint32_t(std::uint8_t(Name[0])) << 24 | std::uint32_t(std::uint8_t(Name[1])) << 16 |
               std::uint32_t(std::uint8_t(Name[2])) << 8 | std::uint32_t(std::uint8_t(Name[3]));
    }

    // Reads the offset table and the directory from the device (positioned anywhere; the file's
    // size is the device's size). False when the file is not a TrueType font (its version is
    // neither 1.0 nor "true"), its directory does not fit, or a table lies outside the file.
    bool ReadDirectory(QIODevice *Device);
    // The same over bytes held in memory.
    bool ReadDirectory(const QByteArray &File);

    const std::vector<TableRecord> &Tables() const { return m_tables; }
    // The first record with that tag, or none.
    std::optional<TableRecord> FindTable(std::uint32_t ATag) const;
    // The bytes of a table read from the device; empty when absent.
    QByteArray ReadTableBytes(QIODevice *Device, std::uint32_t ATag) const;
    // The bytes of a table within the file held in memory; empty when absent.
    std::span<const std::uint8_t> TableSpan(const QByteArray &File, std::uint32_t ATag) const;

    // Family name, style and metrics from "name", "OS/2", "post" and "head" read from the device,
    // and whether "cmap" and "head" make the face usable.
    TpdfTrueTypeFontInfo ReadFontInfo(QIODevice *Device) const;
    static TpdfTrueTypeFontInfo ParseFontInfo(std::span<const std::uint8_t> Name, std::span<const std::uint8_t> OS2,
                                              std::span<const std::uint8_t> Post, std::span<const std::uint8_t> Head,
                                              std::span<const std::uint8_t> Cmap);
    // The offset in "cmap" of the subtable the writer reads, all of platform 3: the full Unicode
    // map (encoding 10) in format 12, else the basic-plane Unicode map (1) in format 4, else the
    // last symbol map (0) in format 4; 0 when there is none.
    static std::uint32_t CharMapOffset(std::span<const std::uint8_t> Cmap);

    // The map of the file held in memory (see CharMapOffset) with every code's glyph id and
    // width; empty when "cmap", "head", "hmtx" or "hhea" is absent or the map has no subtable
    // it reads. With AFixedWidth every width is the advance of glyph 0.
    TpdfTrueTypeCharMap ReadCharMap(const QByteArray &File, bool AFixedWidth) const;
    static TpdfTrueTypeCharMap ParseCharMap(std::span<const std::uint8_t> Cmap, std::span<const std::uint8_t> Head,
                                            std::span<const std::uint8_t> Hmtx, std::span<const std::uint8_t> Hhea,
                                            bool AFixedWidth);

private:
    static void ReadFormat12(std::span<const std::uint8_t> Map, std::vector<TpdfTrueTypeGlyph> &AGlyphs);
    static void ReadFormat4(std::span<const std::uint8_t> Map, std::vector<TpdfTrueTypeGlyph> &AGlyphs);
    static void AddWidths(TpdfTrueTypeCharMap &AMap, std::span<const std::uint8_t> Head, std::span<const std::uint8_t> Hmtx,
                          std::span<const std::uint8_t> Hhea, bool AFixedWidth);
    bool ParseDirectory(std::span<const std::uint8_t> Header, qint64 FileSize);
    bool ReadTables(std::span<const std::uint8_t> Directory, std::uint16_t Count, qint64 FileSize);
    std::vector<TableRecord> m_tables;
};
