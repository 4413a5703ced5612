#pragma once
// TXSynBasecontrol: the styled control the code editor derives from. When no style book supplies
// a style for the control's lookup name, it loads its default style from a component-stream text
// compiled into the program as a resource (":/codeeditor/<StyleResourceName>", name compared in
// lower case), so the editor always finds its gutter, scroll bars, colours and pictures.
// StyleResourceLoaded sees a style read from the resource before it is used; Update runs at the
// end of ApplyStyle.
#include "Brush.h"
#include "StyledControl.h"

class TXSynBasecontrol : public TStyledControl
{
    Q_OBJECT
public:
    explicit TXSynBasecontrol(TComponent *AOwner = nullptr);
    ~TXSynBasecontrol() override;

    // The class name without its first character, followed by "style" (XSynMemostyle).
    virtual QString StyleResourceName() const;
    // Reads the style resource of that name (any case); nullptr when there is none or its text
    // does not read.
    static TControl *LoadStyleResource(const QString &Name);

protected:
    TControl *GetStyleObject() override;
    void ApplyStyle() override;
    void Paint() override;
    // A style loaded from the resource, before it is used.
    virtual void StyleResourceLoaded(TControl *StyleObject) { Q_UNUSED(StyleObject) }
    virtual void Update() {}

private:
    std::unique_ptr<TBrush> m_fill;
    std::unique_ptr<TBrush> m_stroke;
};

// Left <= X <= Right and Top <= Y <= Bottom (all edges inclusive).
bool PointInsideRect(const TPointF &Point, const TRectF &Rect);
