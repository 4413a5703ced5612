#pragma once
// The markup engine of the canvas drawing layer: the markup of PDF pages drawn and measured on a
// TpdfGraphics, with what a screen adds: links and embedded controls found under a point, check
// boxes, radio buttons and buttons, page backgrounds, highlighting, shadows and error marks.
//
// Unlike the engine of PDF pages, styles nest and persist: tags change the drawing object's font
// and colours directly and closing tags undo only their own change. Text is laid out line by line
// (a measuring pass, then a drawing pass); only whole lines are drawn.
//
// Markup is outside input: nothing is reported, unknown tags are ignored, missing pictures are
// skipped, and the time taken stays near linear in the text's length.
//
// Threads: as the drawing object it draws with.
#include "pdfGraphicsTypes.h"
#include <QString>

class TpdfGraphics;
class TpdfBitmapContainer;

struct TpdfGraphicsHTMLInput
{
    QString Text;
    TRectF Area;
    // The point to test for links and controls (drawing only).
    int TestX = 0, TestY = 0;
    bool HitTestOnly = false;
    bool MeasureOnly = false;
    bool WordWrap = false;
    float ShadowOffset = 0;
    TAlphaColor ShadowColor = 0;
    double Ratio = 1.0;
    TAlphaColor URLColor = 0xFF0000FF;
    bool URLUnderline = true;
    int LineSpacing = 0;
    const TpdfBitmapContainer *BitmapContainer = nullptr;
    TAlphaColor HighlightColor = 0;
    TAlphaColor HighlightTextColor = 0;
    TFontStyles HighlightFontStyle;
    // The control that has the focus (a focused check box, a pressed button); none by default.
    QString FocusedControlID;
};

struct TpdfGraphicsHTMLOutput
{
    // The link target under the test point, or "ctrl" for a control.
    QString Anchor;
    QString PlainText;
    float Width = 0;
    float Height = 0;
    int LinkCount = 0;
    int Lines = 0;
    TRectF HoverRect;
    TRectF ControlRect;
    QString ControlID, ControlValue, ControlType;
};

class TpdfGraphicsHTMLEngine
{
public:
    TpdfGraphicsHTMLEngine() = delete;

    // Draws (or measures) the markup in the area through AGraphics; true when the test point hit
    // a link or a control. The drawing object's font, fill and stroke are as before afterwards.
    static bool DrawCanvasHTML(TpdfGraphics &AGraphics, const TpdfGraphicsHTMLInput &AInput,
                               TpdfGraphicsHTMLOutput &AOutput);

    // The markup with every occurrence of AHighlight in its visible text wrapped in <ATag> and
    // </ATag> (ASCII letters compared without regard to case unless ACaseSensitive).
    static QString HighlightHTMLText(const QString &AText, const QString &AHighlight, const QString &ATag,
                                     bool ACaseSensitive);
};
