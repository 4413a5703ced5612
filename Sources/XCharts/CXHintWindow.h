#pragma once
// TCXHintWindow: a small rectangle with a text, shown at a point or in a rectangle with one of
// its corners there, that hides itself after Interval milliseconds (never with 0).
//
// UI thread; its timer fires there.
#include "Shapes.h"
#include "Text.h"
#include "Timer.h"

class TCXHintWindow : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(UiTypes::TCorner Corner READ Corner WRITE SetCorner)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    Q_INVOKABLE explicit TCXHintWindow(TComponent *AOwner = nullptr);
    ~TCXHintWindow() override;

    TCorner Corner() const { return FCorner; }
    void SetCorner(TCorner Value) { FCorner = Value; }
    int Interval() const;
    void SetInterval(int Value);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TTimer *Timer() const { return FTimer; }
    TText *TextControl() const { return FTextControl; }

    // The window sized to the text (measured with Canvas) with its Corner at Point.
    void ActivateHint(TCanvas &Canvas, const TPointF &Point, const QString &AHint);
    // The window takes R, grown by the padding, 10 and 4, with its Corner at R's top-left.
    virtual void ActivateHint(const TRectF &R, const QString &AHint);
    virtual void HideHint();

protected:
    virtual void TimerElapsed();

private:
    TTimer *FTimer = nullptr;
    bool FActivating = false;
    QString FText;
    TText *FTextControl = nullptr;
    TCorner FCorner = TCorner::TopLeft;
};
