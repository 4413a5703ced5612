#pragma once
// The value types every drawing surface of the PDF library describes painting with: the
// enumerations and the two one-byte sets of the graphics model, the fill and the stroke with
// their change notification, the colour object and the shared list of colour names.
//
// Fills and strokes belong to the thread that draws with them; nothing is locked. The colour-name
// list is built once, on first use, and is read-only afterwards: any thread may read it.
#include "Font.h"
#include "pdfTypes.h"
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

using TAlphaColor = std::uint32_t;

namespace pdfGraphicsTypes {
Q_NAMESPACE

enum class TpdfGraphicsFillKind { gfkNone, gfkSolid, gfkGradient, gfkTexture };
Q_ENUM_NS(TpdfGraphicsFillKind)
enum class TpdfGraphicsStrokeKind { gskNone, gskSolid, gskDash, gskDot, gskDashDot, gskDashDotDot };
Q_ENUM_NS(TpdfGraphicsStrokeKind)
enum class TpdfGraphicsFillOrientation { gfoHorizontal, gfoVertical };
Q_ENUM_NS(TpdfGraphicsFillOrientation)
enum class TpdfGraphicsTextureMode { gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile };
Q_ENUM_NS(TpdfGraphicsTextureMode)
enum class TpdfGraphicsTextAlign { gtaCenter, gtaLeading, gtaTrailing };
Q_ENUM_NS(TpdfGraphicsTextAlign)
enum class TpdfGraphicsTextTrimming { gttNone, gttCharacter, gttWord };
Q_ENUM_NS(TpdfGraphicsTextTrimming)
enum class TpdfGraphicsTextQuality { gtqDefault, gtqAntiAliasing, gtqClearType };
Q_ENUM_NS(TpdfGraphicsTextQuality)
enum class TpdfGraphicsSide { gsLeft, gsTop, gsRight, gsBottom };
Q_ENUM_NS(TpdfGraphicsSide)
enum class TpdfGraphicsCorner { gcTopLeft, gcTopRight, gcBottomLeft, gcBottomRight };
Q_ENUM_NS(TpdfGraphicsCorner)
enum class TpdfGraphicsModifyRectMode {
    gcrmNone,
    gcrmExpandAll,
    gcrmShrinkAll,
    gcrmShiftRightAndExpandHeight,
    gcrmShiftDownAndExpandWidth,
    gcrmShiftRightAndShrinkHeight,
    gcrmShiftRightDown,
    gcrmShiftRightUp,
    gcrmShiftLeftUp,
    gcrmShiftLeftDown,
    gcrmShiftUpAndExpandWidth,
    gcrmShiftLeftAndExpandHeight
};
Q_ENUM_NS(TpdfGraphicsModifyRectMode)
enum class TpdfGraphicsModifyPointMode { gcpmNone, gcpmLeftUp, gcpmRightDown, gcpmLeftDown, gcpmRightUp };
Q_ENUM_NS(TpdfGraphicsModifyPointMode)
enum class TpdfGraphicsExpanderState { gesCollapsed, gesExpanded };
Q_ENUM_NS(TpdfGraphicsExpanderState)
enum class TpdfGraphicsCompactState { gcsCollapsed, gcsExpanded };
Q_ENUM_NS(TpdfGraphicsCompactState)
enum class TpdfGraphicsPathPointKind : std::uint8_t { gppMoveTo, gppLineTo, gppCurveTo, gppClose };
Q_ENUM_NS(TpdfGraphicsPathPointKind)
enum class TpdfGraphicsPathDrawMode { pdmPolygon, pdmPolyline, pdmPath };
Q_ENUM_NS(TpdfGraphicsPathDrawMode)
} // namespace pdfGraphicsTypes

using pdfGraphicsTypes::TpdfGraphicsCompactState;
using pdfGraphicsTypes::TpdfGraphicsCorner;
using pdfGraphicsTypes::TpdfGraphicsExpanderState;
using pdfGraphicsTypes::TpdfGraphicsFillKind;
using pdfGraphicsTypes::TpdfGraphicsFillOrientation;
using pdfGraphicsTypes::TpdfGraphicsModifyPointMode;
using pdfGraphicsTypes::TpdfGraphicsModifyRectMode;
using pdfGraphicsTypes::TpdfGraphicsPathDrawMode;
using pdfGraphicsTypes::TpdfGraphicsPathPointKind;
using pdfGraphicsTypes::TpdfGraphicsSide;
using pdfGraphicsTypes::TpdfGraphicsStrokeKind;
using pdfGraphicsTypes::TpdfGraphicsTextAlign;
using pdfGraphicsTypes::TpdfGraphicsTextQuality;
using pdfGraphicsTypes::TpdfGraphicsTextTrimming;
using pdfGraphicsTypes::TpdfGraphicsTextureMode;

// A set of at most eight members in one byte, bit number = ordinal.
template <typename E>
class TpdfByteSet
{
public:
    constexpr TpdfByteSet() = default;
    constexpr TpdfByteSet(std::initializer_list<E> Members)
    {
        for (E m : Members)
            Include(m);
    }
    constexpr bool Contains(E Member) const { return (m_bits >> unsigned(Member)) & 1u; }
    constexpr TpdfByteSet &Include(E Member)
    {
        m_bits = std::uint8_t(m_bits | (1u << unsigned(Member)));
        return *this;
    }
    constexpr TpdfByteSet &Exclude(E Member)
    {
        m_bits = std::uint8_t(m_bits & ~(1u << unsigned(Member)));
        return *this;
    }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr std::uint8_t Bits() const { return m_bits; }
    friend constexpr bool operator==(TpdfByteSet a, TpdfByteSet b) { return a.m_bits == b.m_bits; }

private:
    std::uint8_t m_bits = 0;
};
using TpdfGraphicsSides = TpdfByteSet<TpdfGraphicsSide>;
using TpdfGraphicsCorners = TpdfByteSet<TpdfGraphicsCorner>;
static_assert(sizeof(TpdfGraphicsSides) == 1 && sizeof(TpdfGraphicsCorners) == 1);

// The library's notification: the sender only.
using TpdfNotifyEvent = std::function<void(QObject *Sender)>;

// Base of the fill: every setter stores and notifies only on a real change; BeginUpdate and
// EndUpdate hold the notifications of a batch back to one at the outermost EndUpdate.
class TpdfCustomGraphicsFill : public TPersistent
{
    Q_OBJECT
public:
    TpdfCustomGraphicsFill(TpdfGraphicsFillKind AKind, TAlphaColor AColor, QObject *Owner = nullptr);
    ~TpdfCustomGraphicsFill() override;

    // From a fill: every value and the texture's picture. From a stroke: its colour as a plain
    // solid fill, the texture untouched. From anything else (nullptr too): only the notification.
    void Assign(const TPersistent *Source) override;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    TpdfNotifyEvent OnChanged;

    TpdfGraphicsFillKind Kind() const { return m_kind; }
    void SetKind(TpdfGraphicsFillKind Value) { Set(m_kind, Value); }
    TpdfGraphicsFillOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TpdfGraphicsFillOrientation Value) { Set(m_orientation, Value); }
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value) { Set(m_color, Value); }
    TAlphaColor ColorTo() const { return m_colorTo; }
    void SetColorTo(TAlphaColor Value) { Set(m_colorTo, Value); }
    TAlphaColor ColorMirror() const { return m_colorMirror; }
    void SetColorMirror(TAlphaColor Value) { Set(m_colorMirror, Value); }
    TAlphaColor ColorMirrorTo() const { return m_colorMirrorTo; }
    void SetColorMirrorTo(TAlphaColor Value) { Set(m_colorMirrorTo, Value); }
    TpdfGraphicsTextureMode TextureMode() const { return m_textureMode; }
    void SetTextureMode(TpdfGraphicsTextureMode Value) { Set(m_textureMode, Value); }
    // The owned texture; the setter copies the given picture into it.
    TpdfBitmap *Texture() const { return m_texture.get(); }
    void SetTexture(const TpdfBitmap *Value);
    float Opacity() const { return m_opacity; }
    void SetOpacity(float Value);

protected:
    void Changed();

private:
    template <typename T>
    void Set(T &Field, T Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }

    TpdfGraphicsFillKind m_kind;
    TpdfGraphicsFillOrientation m_orientation = TpdfGraphicsFillOrientation::gfoVertical;
    TAlphaColor m_color;
    TAlphaColor m_colorTo = 0xFF808080;
    TAlphaColor m_colorMirror = 0;
    TAlphaColor m_colorMirrorTo = 0;
    TpdfGraphicsTextureMode m_textureMode = TpdfGraphicsTextureMode::gtmStretch;
    std::unique_ptr<TpdfBitmap> m_texture;
    float m_opacity = 1;
    int m_updateCount = 0;
};

class TpdfGraphicsFill : public TpdfCustomGraphicsFill
{
    Q_OBJECT
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsFillKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsFillOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 ColorTo READ ColorTo WRITE SetColorTo)
    Q_PROPERTY(quint32 ColorMirror READ ColorMirror WRITE SetColorMirror)
    Q_PROPERTY(quint32 ColorMirrorTo READ ColorMirrorTo WRITE SetColorMirrorTo)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsTextureMode TextureMode READ TextureMode WRITE SetTextureMode)
    Q_PROPERTY(TpdfBitmap *Texture READ Texture WRITE SetTexture)
    Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
public:
    using TpdfCustomGraphicsFill::TpdfCustomGraphicsFill;
    Q_INVOKABLE explicit TpdfGraphicsFill(QObject *Owner = nullptr)
        : TpdfCustomGraphicsFill(TpdfGraphicsFillKind::gfkSolid, 0xFFFFFFFF, Owner) {}
    void SetTexture(TpdfBitmap *Value) { TpdfCustomGraphicsFill::SetTexture(Value); }
};

class TpdfCustomGraphicsStroke : public TPersistent
{
    Q_OBJECT
public:
    TpdfCustomGraphicsStroke(TpdfGraphicsStrokeKind AKind, TAlphaColor AColor, QObject *Owner = nullptr);

    // From a stroke: every value. From a fill: its colour as a solid one-wide stroke. From
    // anything else (nullptr too): only the notification.
    void Assign(const TPersistent *Source) override;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    TpdfNotifyEvent OnChanged;

    TpdfGraphicsStrokeKind Kind() const { return m_kind; }
    void SetKind(TpdfGraphicsStrokeKind Value);
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    float Width() const { return m_width; }
    void SetWidth(float Value);
    float Opacity() const { return m_opacity; }
    void SetOpacity(float Value);

protected:
    void Changed();

private:
    TpdfGraphicsStrokeKind m_kind;
    TAlphaColor m_color;
    float m_width = 1;
    float m_opacity = 1;
    int m_updateCount = 0;
};

class TpdfGraphicsStroke : public TpdfCustomGraphicsStroke
{
    Q_OBJECT
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsStrokeKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Opacity READ Opacity WRITE SetOpacity)
public:
    using TpdfCustomGraphicsStroke::TpdfCustomGraphicsStroke;
    Q_INVOKABLE explicit TpdfGraphicsStroke(QObject *Owner = nullptr)
        : TpdfCustomGraphicsStroke(TpdfGraphicsStrokeKind::gskSolid, 0xFFC0C0C0, Owner) {}
};

// The library font: the framework font (family, size, style) with a colour and its own change
// notification, which also fires for changes of family, size and style.
class TpdfGraphicsFont : public TFont
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdfGraphicsFont(QObject *Owner = nullptr);

    TpdfNotifyEvent OnChanged;
    // A plain value, without notification.
    int Height = 0;

    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    QString Name() const { return Family(); }
    void SetName(const QString &Value) { SetFamily(Value); }

    // Family, size and style of any framework font, and the colour of a library font; one
    // notification.
    void Assign(const TPersistent *Source) override;
    virtual void AssignSource(const TPersistent *Source) { Assign(Source); }
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

private:
    void Notify();
    TAlphaColor m_color = 0xFF000000;
    int m_updateCount = 0;
};

class TCanvasSaveState;

// What a canvas layer saved: its fill, stroke and font, and the canvas's own state.
class TpdfGraphicsSaveState : public TPersistent
{
    Q_OBJECT
public:
    explicit TpdfGraphicsSaveState(QObject *Owner = nullptr);
    ~TpdfGraphicsSaveState() override;

    TpdfGraphicsFont *Font() const { return m_font.get(); }
    TpdfGraphicsFill *Fill() const { return m_fill.get(); }
    TpdfGraphicsStroke *Stroke() const { return m_stroke.get(); }
    // The setters copy into the owned objects.
    void SetFont(const TpdfGraphicsFont *Value) { m_font->AssignSource(Value); }
    void SetFill(const TpdfGraphicsFill *Value) { m_fill->Assign(Value); }
    void SetStroke(const TpdfGraphicsStroke *Value) { m_stroke->Assign(Value); }

    std::unique_ptr<TCanvasSaveState> SaveDC;
    int CustomSaveDC = 0;

private:
    std::unique_ptr<TpdfGraphicsFont> m_font;
    std::unique_ptr<TpdfGraphicsFill> m_fill;
    std::unique_ptr<TpdfGraphicsStroke> m_stroke;
};

// A colour held as an object: the entries of the colour-name list.
class TpdfGraphicsColorObject
{
public:
    explicit TpdfGraphicsColorObject(TAlphaColor AColor) : Color(AColor) {}
    TAlphaColor Color;
};

// The 147 colour keywords of the web's extended colour list ("aliceblue" to "yellowgreen", both
// "gray" and "grey"), lower case, sorted by name, each with its opaque colour.
class TpdfGraphicsColorNameList
{
public:
    int Count() const { return int(m_entries.size()); }
    const QString &Names(int Index) const { return m_entries.at(Index).first; }
    const TpdfGraphicsColorObject &Objects(int Index) const { return m_entries.at(Index).second; }
    // The position of the exact (lower-case) name; -1 when the list has no such name.
    int IndexOf(const QString &Name) const;

private:
    friend const TpdfGraphicsColorNameList &GraphicsColorNames();
    TpdfGraphicsColorNameList();
    std::vector<std::pair<QString, TpdfGraphicsColorObject>> m_entries;
};

// The shared colour-name list, built on first use.
const TpdfGraphicsColorNameList &GraphicsColorNames();

// A * 2^24 + R * 2^16 + G * 2^8 + B.
constexpr TAlphaColor GraphicsMakeColor(std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t A = 255)
{
    return (TAlphaColor(A) << 24) | (TAlphaColor(R) << 16) | (TAlphaColor(G) << 8) | TAlphaColor(B);
}
// Each of red, green and blue moved Percent per cent of the way to 255; alpha unchanged.
TAlphaColor GraphicsLighterColor(TAlphaColor Color, std::uint8_t Percent);
