#pragma once
// What an element being drawn hands down to its descendants. Each element on the way down keeps,
// once its canvas is prepared, the values its children ask of their ancestors (the opacity
// factor, the nearest view box, whether it is enabled and shown, its resolved fill and stroke),
// so that an element deep in a tree asks its parent once instead of walking to the root.
//
// The frames live on the drawing thread's own stack; an element drawn outside a drawing (hit
// tests, an element drawn alone, the controls) finds no frame and asks its ancestors as before.
#include <QtGlobal>
#include <array>
#include <cstring>
#include <type_traits>

class TSVGElement;
class TSVGCustomViewBox;
class TSVGBrush;
class TSVGPen;

struct TSVGDrawFrame
{
    // An inherited value a child asked of this element, kept for the rest of its drawing (the
    // children of a deep group ask it once, not each a walk up the tree). Values of small plain
    // types only; a full frame keeps no more.
    template <class T>
    bool Kept(int Property, T &Value) const
    {
        for (int i = 0; i < KeptCount; ++i)
            if (KeptValues[i].Property == Property) {
                std::memcpy(&Value, &KeptValues[i].Bits, sizeof(T));
                return true;
            }
        return false;
    }
    template <class T>
    void Keep(int Property, const T &Value)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(quint64));
        if (KeptCount == int(KeptValues.size()))
            return;
        KeptValues[KeptCount].Property = Property;
        std::memcpy(&KeptValues[KeptCount].Bits, &Value, sizeof(T));
        ++KeptCount;
    }

    const TSVGElement *Element = nullptr;
    float Opacity = 1;
    TSVGCustomViewBox *ViewBox = nullptr;
    bool Enabled = true;
    bool Displayed = true;
    bool Shown = true;
    // The fill and stroke the element resolved to: its own, or an ancestor's it takes whole.
    const TSVGBrush *Brush = nullptr;
    const TSVGPen *Pen = nullptr;
    // Set once the element's own drawing has prepared its canvas; until then its values are
    // asked of it as usual.
    bool Ready = false;
    int KeptCount = 0;
    struct TKeptValue
    {
        int Property;
        quint64 Bits;
    };
    std::array<TKeptValue, 6> KeptValues;
};

// The ready frame of Element when it is the innermost element being drawn or the one around
// it, else null.
TSVGDrawFrame *SVGDrawFrameOf(const TSVGElement *Element);

// Pushes a frame for Element for the time it is drawn.
class TSVGDrawFramePush
{
public:
    explicit TSVGDrawFramePush(const TSVGElement *Element);
    ~TSVGDrawFramePush();
    TSVGDrawFramePush(const TSVGDrawFramePush &) = delete;
    TSVGDrawFramePush &operator=(const TSVGDrawFramePush &) = delete;
    // Fills in the values and makes the frame ready.
    void Ready(float Opacity, TSVGCustomViewBox *ViewBox, bool Enabled, bool Displayed, bool Shown,
               const TSVGBrush *Brush, const TSVGPen *Pen);

private:
    unsigned m_index;
};
