#pragma once
// What an element being drawn hands down to its descendants. Each element on the way down keeps,
// once its canvas is prepared, the values its children ask of their ancestors (the opacity
// factor, the nearest view box, whether it is enabled and shown, its resolved fill and stroke),
// so that an element deep in a tree asks its parent once instead of walking to the root.
//
// The frames live on the drawing thread's own stack; an element drawn outside a drawing (hit
// tests, an element drawn alone, the controls) finds no frame and asks its ancestors as before.
class TSVGElement;
class TSVGCustomViewBox;

struct TSVGDrawFrame
{
    const TSVGElement *Element = nullptr;
    float Opacity = 1;
    TSVGCustomViewBox *ViewBox = nullptr;
    bool Enabled = true;
    bool Displayed = true;
    bool Shown = true;
    // Set once the element's own drawing has prepared its canvas; until then its values are
    // asked of it as usual.
    bool Ready = false;
};

// The ready frame of Element when it is the innermost element being drawn or the one around
// it, else null.
const TSVGDrawFrame *SVGDrawFrameOf(const TSVGElement *Element);

// Pushes a frame for Element for the time it is drawn.
class TSVGDrawFramePush
{
public:
    explicit TSVGDrawFramePush(const TSVGElement *Element);
    ~TSVGDrawFramePush();
    TSVGDrawFramePush(const TSVGDrawFramePush &) = delete;
    TSVGDrawFramePush &operator=(const TSVGDrawFramePush &) = delete;
    // Fills in the values and makes the frame ready.
    void Ready(float Opacity, TSVGCustomViewBox *ViewBox, bool Enabled, bool Displayed, bool Shown);

private:
    unsigned m_index;
};
