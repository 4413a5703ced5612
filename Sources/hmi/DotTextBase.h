#pragma once
// TDotTextBase: a text shown as a row (or column) of 5 by 7 LED cells, like a dot-matrix sign.
// Each character is drawn from the built-in dot font (DotMatrixFont.h); each cell may show its
// unlit dots; "%" and a code character in the text colour the characters that follow ("%%" is a
// percent sign). The text stands aligned, or scrolls one cell per tick of the scroll timer.
//
// The control sizes itself from DigitCount, LedStyle, Spacing, Orientation and Margin.
// TLedPalette holds the colour of lit dots (High) and a second colour (Low) that is kept and
// notified but not drawn. UI thread only.
#include "Font.h"
#include "Persistent.h"
#include "Shapes.h"
#include "UiTypes.h"
#include <QString>
#include <functional>

class TTimer;

namespace XDotText {
Q_NAMESPACE

enum class TMatrixTextStyle { tsUpperCase, tsLowerCase, tsNoCase, tsFirstCharUpperCase };
Q_ENUM_NS(TMatrixTextStyle)
// Placement of a text that does not scroll.
enum class TTextAlign { haLeftJustify, haRightJustify, haCenter };
Q_ENUM_NS(TTextAlign)
// Cell size in pixels: 9 x 13, 14 x 20 or 19 x 27.
enum class TMatrixLedStyle { ms9x13, ms14x20, ms19x27 };
Q_ENUM_NS(TMatrixLedStyle)
enum class TVrOrientation { voVertical, voHorizontal };
Q_ENUM_NS(TVrOrientation)
enum class TMatrixScrollDirection { msdRightToLeft, msdLeftToRight };
Q_ENUM_NS(TMatrixScrollDirection)

} // namespace XDotText

using TMatrixTextStyle = XDotText::TMatrixTextStyle;
using TMatrixLedStyle = XDotText::TMatrixLedStyle;
using TVrOrientation = XDotText::TVrOrientation;
using TMatrixScrollDirection = XDotText::TMatrixScrollDirection;

class TLedPalette : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Low READ Low WRITE SetLow)
    Q_PROPERTY(quint32 High READ High WRITE SetHigh)
public:
    explicit TLedPalette(QObject *Parent = nullptr) : TPersistent(Parent) {}

    TAlphaColor Low() const { return FLow; }
    void SetLow(TAlphaColor Value);
    TAlphaColor High() const { return FHigh; }
    void SetHigh(TAlphaColor Value);
    // Low for Index 0 or less, High otherwise.
    TAlphaColor GetColors(int Index) const { return Index <= 0 ? FLow : FHigh; }

    // Changes between BeginUpdate and the matching EndUpdate notify once, at the end.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // Only from another palette, both colours with one notification; anything else raises.
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

private:
    void Change();

    TAlphaColor FLow = 0xFF008000;
    TAlphaColor FHigh = 0xFF00FF00;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

class TDotTextBase : public TShape
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(XDotText::TMatrixTextStyle TextStyle READ TextStyle WRITE SetTextStyle)
    Q_PROPERTY(XDotText::TVrOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(int DigitCount READ DigitCount WRITE SetDigitCount)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(TLedPalette *Palette READ Palette WRITE SetPalette)
    Q_PROPERTY(XDotText::TMatrixLedStyle LedStyle READ LedStyle WRITE SetLedStyle)
    Q_PROPERTY(bool LowLedsVisible READ LowLedsVisible WRITE SetLowLedsVisible)
    Q_PROPERTY(XDotText::TTextAlign TextAlign READ TextAlign WRITE SetTextAlign)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(XDotText::TMatrixScrollDirection ScrollDirection READ ScrollDirection WRITE SetScrollDirection)
public:
    static constexpr TAlphaColor UnlitColor = 0xFF808080;
    // A cell count beyond any screen: painting stops there, so a broken count cannot hang a paint.
    static constexpr int MaxPaintedCells = 10000;

    explicit TDotTextBase(TComponent *AOwner = nullptr);
    ~TDotTextBase() override;

    QString Text() const { return FText; }
    void SetText(const QString &Value);
    // The scroll step in ms; at least 100.
    int Delay() const;
    void SetDelay(int Value);
    TFont *Font() const { return FFont; }
    void SetFont(TFont *Value) { FFont->Assign(Value); }
    TMatrixTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TMatrixTextStyle Value);
    TVrOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TVrOrientation Value);
    int DigitCount() const { return FDigitCount; }
    void SetDigitCount(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TLedPalette *Palette() const { return FPalette; }
    void SetPalette(TLedPalette *Value) { FPalette->Assign(Value); }
    TMatrixLedStyle LedStyle() const { return FLedStyle; }
    void SetLedStyle(TMatrixLedStyle Value);
    bool LowLedsVisible() const { return FLowLedsVisible; }
    void SetLowLedsVisible(bool Value);
    XDotText::TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(XDotText::TTextAlign Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    TMatrixScrollDirection ScrollDirection() const { return FScrollDirection; }
    void SetScrollDirection(TMatrixScrollDirection Value) { FScrollDirection = Value; }

    // The characters shown (colour codes removed, text style applied) and one colour code per
    // character ('-' for the default colour).
    QString Chars() const { return FChars; }
    QString Colors() const { return FColors; }
    // 1-based index into Chars of the character in the first cell; 0 or less leaves leading
    // cells empty.
    int FirstCharIndex() const { return FPosition; }
    // The colour of a colour code character; High of the palette for '0', '-' and unknown codes.
    TAlphaColor CodeColor(QChar Code) const;
    // Cell size in pixels, dot size and dot pitch of the current LedStyle.
    int CellWidth() const { return Fledw; }
    int CellHeight() const { return fLedh; }
    int DotSize() const;
    int DotPitch() const { return DotSize() + 1; }

    bool Scrolling() const { return FScroll; }
    // Turns scrolling on or off; while designing only the switch is kept.
    void SetScroll(bool Value);
    // One step of the scroll timer: the text moves one cell in ScrollDirection and enters again
    // from the other end after it has left.
    void ScrollStep();
    TTimer *ScrollTimer() const { return FTimer; }

    void Loaded() override;

protected:
    void Paint() override;
    // Runs each time the text has scrolled out and starts again.
    virtual void ScrollWrapped() {}

private:
    void ParseText();
    void UpdateCellSize();
    void AutoSize();
    void UpdateStartPosition();
    void UpdateView();
    void PaletteChanged();

    QString FText;
    TFont *FFont;
    bool FLowLedsVisible = true;
    TMatrixTextStyle FTextStyle = TMatrixTextStyle::tsUpperCase;
    XDotText::TTextAlign FTextAlign = XDotText::TTextAlign::haLeftJustify;
    int FSpacing = 2;
    int FDigitCount = 15;
    TMatrixLedStyle FLedStyle = TMatrixLedStyle::ms14x20;
    TVrOrientation FOrientation = TVrOrientation::voHorizontal;
    int FPosition = 1;
    int Fledw = 14;
    int fLedh = 20;
    QString FChars;
    QString FColors;
    QChar FCurColor = QLatin1Char('-');
    TLedPalette *FPalette;
    bool FScroll = false;
    TTimer *FTimer;
    TMatrixScrollDirection FScrollDirection = TMatrixScrollDirection::msdRightToLeft;
    int FMargin = 10;
};
