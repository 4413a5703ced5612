/*
 * Holds the drawing attributes of the canvas layer (fill, stroke and font), a bundle of all three
 * for saved states, and colour helpers. Each attribute object reports changes through its
 * OnChanged callback, held back while its update counter is above zero. Setters report only real
 * changes, whereas Assign and EndUpdate report once at their end regardless. Fills and strokes can
 * be assigned from each other, taking over just the colour. The colour names are turned into a
 * sorted list once and then found by binary search.
 */
#include "pdfGraphicsTypes.h"
#include "Canvas.h"
#include "pdfUtils.h"
#include <algorithm>
#include <cmath>

namespace {
// Floats compare as different when unordered (a NaN is never "the same").
bool SameFloat(float a, float b) { return a == b; }
} // namespace

TpdfCustomGraphicsFill::TpdfCustomGraphicsFill(TpdfGraphicsFillKind AKind, TAlphaColor AColor, QObject *Owner)
    : TPersistent(Owner), m_kind(AKind), m_color(AColor), m_texture(std::make_unique<TpdfBitmap>())
{
    // Edits made directly on the texture reach the fill's own OnChanged this way. The connection
    // belongs to this one bitmap object, so m_texture must be refilled and never replaced by
    // another object.
    connect(m_texture.get(), &TBitmap::Changed, this, [this] { Changed(); });
}

TpdfCustomGraphicsFill::~TpdfCustomGraphicsFill() = default;

void TpdfCustomGraphicsFill::Changed()
{
    // The callback may be unset, and the counter must be exactly zero. An EndUpdate without its
    // BeginUpdate would take it below zero and silence the object.
    if (OnChanged && m_updateCount == 0)
        OnChanged(this);
}

void TpdfCustomGraphicsFill::BeginUpdate() { ++m_updateCount; }

// Pairs may be nested; only the outermost one notifies. It does so even when nothing was changed
// in between.
void TpdfCustomGraphicsFill::EndUpdate()
{
    --m_updateCount;
    Changed();
}

void TpdfCustomGraphicsFill::SetTexture(const TpdfBitmap *Value)
{
    // Passing the fill's own texture would copy the bitmap onto itself, so it is left alone and no
    // change is reported.
    if (Value == m_texture.get())
        return;
    // The copy notifies through the texture's own change signal; hold it to the one below.
    ++m_updateCount;
    m_texture->Assign(Value);
    --m_updateCount;
    Changed();
}

void TpdfCustomGraphicsFill::SetOpacity(float Value)
{
    // A NaN is unequal to itself, so setting it notifies each time, even if it is already stored.
    if (SameFloat(m_opacity, Value))
        return;
    m_opacity = Value;
    Changed();
}

// Takes everything from another fill, or the colour from a stroke. A source of any other type, or
// null, changes no value but still causes the notification.
void TpdfCustomGraphicsFill::Assign(const TPersistent *Source)
{
    // The values are copied as one batch: one notification at the end.
    ++m_updateCount;
    if (auto *fill = qobject_cast<const TpdfCustomGraphicsFill *>(Source)) {
        m_color = fill->m_color;
        m_colorTo = fill->m_colorTo;
        m_colorMirror = fill->m_colorMirror;
        m_colorMirrorTo = fill->m_colorMirrorTo;
        m_kind = fill->m_kind;
        m_orientation = fill->m_orientation;
        m_opacity = fill->m_opacity;
        // Copied into the existing bitmap; its change signal is muted by the raised counter.
        m_texture->Assign(fill->m_texture.get());
        m_textureMode = fill->m_textureMode;
    } else if (auto *stroke = qobject_cast<const TpdfCustomGraphicsStroke *>(Source)) {
        // A stroke has a single colour, so the fill turns solid, the other colours are cleared and
        // the opacity becomes 1 whatever the stroke's was. The texture and its mode are kept.
        m_color = stroke->Color();
        m_colorTo = 0;
        m_colorMirror = 0;
        m_colorMirrorTo = 0;
        m_kind = TpdfGraphicsFillKind::gfkSolid;
        m_orientation = TpdfGraphicsFillOrientation::gfoVertical;
        m_opacity = 1;
    }
    --m_updateCount;
    Changed();
}

TpdfCustomGraphicsStroke::TpdfCustomGraphicsStroke(TpdfGraphicsStrokeKind AKind, TAlphaColor AColor, QObject *Owner)
    : TPersistent(Owner), m_kind(AKind), m_color(AColor)
{
}

void TpdfCustomGraphicsStroke::Changed()
{
    if (OnChanged && m_updateCount == 0)
        OnChanged(this);
}

void TpdfCustomGraphicsStroke::BeginUpdate() { ++m_updateCount; }

void TpdfCustomGraphicsStroke::EndUpdate()
{
    --m_updateCount;
    Changed();
}

void TpdfCustomGraphicsStroke::SetKind(TpdfGraphicsStrokeKind Value)
{
    if (m_kind == Value)
        return;
    m_kind = Value;
    Changed();
}

void TpdfCustomGraphicsStroke::SetColor(TAlphaColor Value)
{
    if (m_color == Value)
        return;
    m_color = Value;
    Changed();
}

void TpdfCustomGraphicsStroke::SetWidth(float Value)
{
    if (SameFloat(m_width, Value))
        return;
    m_width = Value;
    Changed();
}

void TpdfCustomGraphicsStroke::SetOpacity(float Value)
{
    if (SameFloat(m_opacity, Value))
        return;
    m_opacity = Value;
    Changed();
}

// Writes the fields directly instead of through the setters, so the one call at the end is the
// only notification and the counter need not be raised.
void TpdfCustomGraphicsStroke::Assign(const TPersistent *Source)
{
    if (auto *stroke = qobject_cast<const TpdfCustomGraphicsStroke *>(Source)) {
        m_color = stroke->m_color;
        m_kind = stroke->m_kind;
        m_opacity = stroke->m_opacity;
        m_width = stroke->m_width;
    } else if (auto *fill = qobject_cast<const TpdfCustomGraphicsFill *>(Source)) {
        // Of a fill only the main colour is used, even for a gradient; kind, opacity and width go
        // back to solid, 1 and 1.
        m_color = fill->Color();
        m_kind = TpdfGraphicsStrokeKind::gskSolid;
        m_opacity = 1;
        m_width = 1;
    }
    Changed();
}

TpdfGraphicsFont::TpdfGraphicsFont(QObject *Owner) : TFont(Owner)
{
    // The font listens to its own base class signal, so changes made through TFont members arrive
    // at OnChanged and obey the update counter too.
    connect(this, &TFont::Changed, this, [this] { Notify(); });
}

void TpdfGraphicsFont::Notify()
{
    if (OnChanged && m_updateCount == 0)
        OnChanged(this);
}

void TpdfGraphicsFont::SetColor(TAlphaColor Value)
{
    if (m_color == Value)
        return;
    // The colour is stored here and not in TFont, so no base signal covers it and the notification
    // has to be sent by hand.
    m_color = Value;
    Notify();
}

void TpdfGraphicsFont::EndUpdate()
{
    --m_updateCount;
    Notify();
}

void TpdfGraphicsFont::Assign(const TPersistent *Source)
{
    // Assigning the base part can emit the Changed signal; the raised counter folds that into the
    // single notification below.
    ++m_updateCount;
    if (qobject_cast<const TFont *>(Source))
        TFont::Assign(Source);
    // A plain TFont has no such colour, so the present one survives when the source is not a
    // TpdfGraphicsFont.
    if (auto *font = qobject_cast<const TpdfGraphicsFont *>(Source))
        m_color = font->m_color;
    --m_updateCount;
    Notify();
}

// Creates its own font, fill and stroke, without a QObject owner because the unique pointers
// delete them. The starting colours are opaque white for the fill and opaque silver for the
// stroke, with alpha in the top byte.
TpdfGraphicsSaveState::TpdfGraphicsSaveState(QObject *Owner)
    : TPersistent(Owner), m_font(std::make_unique<TpdfGraphicsFont>()),
      m_fill(std::make_unique<TpdfGraphicsFill>(TpdfGraphicsFillKind::gfkSolid, 0xFFFFFFFF)),
      m_stroke(std::make_unique<TpdfGraphicsStroke>(TpdfGraphicsStrokeKind::gskSolid, 0xFFC0C0C0))
{
}

TpdfGraphicsSaveState::~TpdfGraphicsSaveState() = default;

namespace {
// One table row; Rgb is 0xRRGGBB without alpha, which the list adds when it is built.
struct TColorName
{
    const char *Name;
    std::uint32_t Rgb;
};

// The extended colour keywords with their standard values.
constexpr TColorName kColorNames[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6}, {"olive", 0x808000},
    {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500}, {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};
// Stops the build when a row is lost or added by accident; both spellings of the greys count as
// rows of their own.
static_assert(std::size(kColorNames) == 147);
} // namespace

TpdfGraphicsColorNameList::TpdfGraphicsColorNameList()
{
    m_entries.reserve(std::size(kColorNames));
    // Every named colour becomes opaque: red, 0xFF0000, is stored as 0xFFFF0000.
    for (const TColorName &c : kColorNames)
        m_entries.emplace_back(QString::fromLatin1(c.Name), TpdfGraphicsColorObject(0xFF000000u | c.Rgb));
    // IndexOf compares case-sensitively while this sort does not. The two orders agree because all
    // names in the table are lower case; a name with capitals could break the search.
    std::sort(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
}

int TpdfGraphicsColorNameList::IndexOf(const QString &Name) const
{
    // Finds the first entry not less than Name, which is a match only if it is equal. The case
    // must fit as well: "red" is found, "Red" gives -1.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Name,
                                     [](const auto &e, const QString &n) { return e.first < n; });
    return it != m_entries.end() && it->first == Name ? int(it - m_entries.begin()) : -1;
}

const TpdfGraphicsColorNameList &GraphicsColorNames()
{
    // Built on the first call and shared from then on; the language makes this initialization
    // happen once even with several threads.
    static const TpdfGraphicsColorNameList list;
    return list;
}

// Moves each channel towards 255 by Percent of the distance left and keeps the alpha. A channel of
// 55 at 50 percent gains 100 and becomes 155; at 100 percent every channel reaches 255.
TAlphaColor GraphicsLighterColor(TAlphaColor Color, std::uint8_t Percent)
{
    auto lighter = [Percent](unsigned c) {
        const int delta = std::min(TpdfUtils::MulDivInt(int(255 - c), Percent, 100), 255);
        // Up to 100 percent the sum stays within 255. Above that the mask keeps the low byte: 155
        // at 200 percent gives 355, stored as 99.
        return std::uint8_t((c + unsigned(delta)) & 0xFF);
    };
    return GraphicsMakeColor(lighter((Color >> 16) & 0xFF), lighter((Color >> 8) & 0xFF), lighter(Color & 0xFF),
                             std::uint8_t(Color >> 24));
}
