#pragma once
// The markup engine of PDF pages: a small HTML-like markup (bold, italic, underline, strike-out,
// font face, size and colours, alignment and indent, sub- and superscript, links, list items,
// line breaks, rules and pictures) parsed into a flat run list, and that list laid out in a
// rectangle of the current page through the drawing API, with word wrapping and, on request, page
// breaks.
//
// Markup is outside input. The parser reports nothing: unknown tags and attributes are ignored, a
// "<" without a ">" after it drops the rest, a bad colour reads as black, a missing or broken
// picture adds no entry. Parsing and layout take time near linear in the text's length, and the
// layout always moves on (a row too narrow for any character still takes one).
//
// Styles do not nest: a tag changes only the style of the next text run, and every run leaves a
// fresh default style behind it.
//
// Threads: no shared mutable state; the colour list is built once on first use.
#include "pdfGraphicsTypes.h"
#include "pdfTypes.h"
#include <QString>
#include <memory>
#include <vector>

class TpdfBitmapContainer;
class IpdfCustomPDFLib;
class IpdfCustomPDFGraphicsLib;
class IpdfCustomPDFInitializationLib;

// One entry of the run list: a text run, a line break or a picture.
class TpdfPDFGraphicsLibHTMLLine
{
public:
    TpdfPDFGraphicsLibHTMLLine();
    virtual ~TpdfPDFGraphicsLibHTMLLine();
    TpdfPDFGraphicsLibHTMLLine(const TpdfPDFGraphicsLibHTMLLine &) = delete;
    TpdfPDFGraphicsLibHTMLLine &operator=(const TpdfPDFGraphicsLibHTMLLine &) = delete;

    // Every value back to its default except LineColor, IsLine and the picture.
    void Reset();

    TpdfBitmap *Bitmap() const { return m_bitmap.get(); }
    // Copies the picture.
    void SetBitmap(const TBitmap *Value);

    bool LineBreak = false;
    TAlphaColor LineColor = 0;
    // 0: no background.
    TAlphaColor BackgroundColor = 0;
    TAlphaColor TextColor = 0xFF000000;
    bool HasImage = false;
    bool IsUrl = false;
    float BitmapWidth = 0;
    float BitmapHeight = 0;
    // Empty: the drawing font's family.
    QString FontName;
    TFontStyles FontStyle;
    // Below 1: the drawing font's size.
    int FontSize = -1;
    QString Text;
    QString URL;
    // The run hangs left of the indent by its own width.
    bool Bullet = false;
    // Indent of the line this run starts.
    float Offset = 0;
    TpdfGraphicsTextAlign TextAlign = TpdfGraphicsTextAlign::gtaLeading;
    bool Subscript = false;
    bool Superscript = false;
    // The line break carries a horizontal rule in LineColor.
    bool IsLine = false;

private:
    std::unique_ptr<TpdfBitmap> m_bitmap;
};

class TpdfPDFGraphicsLibHTMLLineBreak : public TpdfPDFGraphicsLibHTMLLine
{
public:
    TpdfPDFGraphicsLibHTMLLineBreak() { LineBreak = true; }
};

class TpdfPDFGraphicsLibHTMLImage : public TpdfPDFGraphicsLibHTMLLine
{
public:
    TpdfPDFGraphicsLibHTMLImage() { HasImage = true; }
};

// The run list; it owns its entries.
class TpdfPDFGraphicsLibHTMLLines
{
public:
    int Count() const { return int(m_items.size()); }
    TpdfPDFGraphicsLibHTMLLine *Items(int Index) const { return m_items.at(std::size_t(Index)).get(); }
    TpdfPDFGraphicsLibHTMLLine *Add(std::unique_ptr<TpdfPDFGraphicsLibHTMLLine> AItem);

private:
    std::vector<std::unique_ptr<TpdfPDFGraphicsLibHTMLLine>> m_items;
};

class TpdfPDFGraphicsLibHTMLEngine
{
public:
    TpdfPDFGraphicsLibHTMLEngine() = delete;

    // The run list of the markup; pictures named without a scheme come from ABitmapContainer
    // (may be null), "file://" pictures from files.
    static std::unique_ptr<TpdfPDFGraphicsLibHTMLLines> ParseHTML(const QString &AHTML,
                                                                 const TpdfBitmapContainer *ABitmapContainer);

    // Lays the markup out in Rect on the document's current page through its drawing API and
    // answers (Rect.Left, Rect.Top, rightmost right edge, lowest bottom). Paging continues at
    // Rect's top on a new page when the text reaches Rect's bottom; AScale multiplies explicit
    // font and picture sizes; Calculate measures only (no page content, no new page). All zero
    // without a document. The drawing state is restored afterwards, except the alignment, which
    // keeps that of the last text drawn.
    static TRectF DrawHTMLText(IpdfCustomPDFLib *APDFLib, const QString &Text, const TRectF &Rect,
                               const TpdfBitmapContainer *ABitmapContainer, bool Paging, float AScale, bool Calculate);
    // The same in (Point, Point + 10000) without paging.
    static TRectF DrawHTMLText(IpdfCustomPDFLib *APDFLib, const QString &Text, const TPointF &Point,
                               const TpdfBitmapContainer *ABitmapContainer, float AScale, bool Calculate);
    // The layout on a given drawing API; new pages go to AInit (may be null: no paging).
    static TRectF DrawHTMLText(IpdfCustomPDFGraphicsLib &G, IpdfCustomPDFInitializationLib *AInit, const QString &Text,
                               const TRectF &Rect, const TpdfBitmapContainer *ABitmapContainer, bool Paging, float AScale,
                               bool Calculate);
};

// A colour held as an object: the entries of the engine's colour list.
class TpdfPDFCoreLibBaseColor
{
public:
    explicit TpdfPDFCoreLibBaseColor(TAlphaColor AColor) : Color(AColor) {}
    TAlphaColor Color;
};

// The engine's named colours: the 147 keywords of the web's extended colour list and a second
// entry for each of the 13 basic names, 160 entries sorted by name.
struct TpdfHTMLColorEntry
{
    QString Name;
    std::unique_ptr<TpdfPDFCoreLibBaseColor> Color;
};
const std::vector<TpdfHTMLColorEntry> &HTMLEngineColorNames();
