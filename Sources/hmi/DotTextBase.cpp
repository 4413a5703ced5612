/*
 * Turns a marked-up string into coloured characters and paints them as a row or column of dot
 * cells. ParseText splits the text into parallel strings of characters and colour codes, and Paint
 * walks the cells with an index that starts at FPosition. That start comes from the alignment
 * while the text stands still and from ScrollStep, driven by the timer, while it scrolls. Setters
 * that change the geometry end in AutoSize, which needs the cell size from UpdateCellSize first.
 * Palette changes arrive through the Changed signal.
 */
#include "DotTextBase.h"
#include "DotMatrixFont.h"
#include "Exception.h"
#include "Timer.h"
#include <algorithm>

void TLedPalette::SetLow(TAlphaColor Value)
{
    if (Value == FLow)
        return;
    FLow = Value;
    Change();
}

void TLedPalette::SetHigh(TAlphaColor Value)
{
    if (Value == FHigh)
        return;
    FHigh = Value;
    Change();
}

void TLedPalette::Change()
{
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    emit Changed();
}

// Nested batches notify only when the outermost one ends. A call without a matching BeginUpdate
// returns before the decrement, so the counter does not go negative.
void TLedPalette::EndUpdate()
{
    if (FUpdateCount <= 0 || --FUpdateCount > 0)
        return;
    if (FChangedInUpdate) {
        // Cleared before the signal, so a slot that opens its own batch starts with the flag down.
        FChangedInUpdate = false;
        emit Changed();
    }
}

void TLedPalette::Assign(const TPersistent *Source)
{
    const auto *other = qobject_cast<const TLedPalette *>(Source);
    if (!other) {
        TPersistent::Assign(Source); // raises the usual "Cannot assign" error
        return;
    }
    BeginUpdate();
    SetLow(other->FLow);
    SetHigh(other->FHigh);
    EndUpdate();
}

namespace {

bool IsAsciiLetter(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QChar AsciiUpper(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : C;
}

QChar AsciiLower(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : C;
}

bool IsColorCode(QChar C)
{
    const char16_t u = AsciiUpper(C).unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'G');
}

// Rounds to the nearest integer, then halves rounding down (an arithmetic shift).
int HalfOfRounded(double Value)
{
    // The shift rounds negative values down as well: -5 gives -3, where division by 2 would give
    // -2. Negative values arise when the cells are larger than the control.
    return int(std::lround(Value)) >> 1;
}

} // namespace

TDotTextBase::TDotTextBase(TComponent *AOwner)
    : TShape(AOwner), FFont(new TFont(this)), FPalette(new TLedPalette(this)), FTimer(new TTimer(this))
{
    // These bounds are provisional: AutoSize below makes the width 15 * 14 + 14 * 2 + 10 = 248 and
    // keeps the height at 30.
    SetBounds(0, 0, 245, 30);
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(0xFF000000);
    Stroke()->SetKind(TBrushKind::None);
    FTimer->SetStored(false);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(500);
    FTimer->OnTimer = [this](TTimer *) { ScrollStep(); };
    connect(FPalette, &TLedPalette::Changed, this, [this] { PaletteChanged(); });
    connect(FFont, &TFont::Changed, this, [this] { Repaint(); });
    UpdateCellSize();
    // The size follows the settings, as after a load: a new display written and read back keeps it.
    AutoSize();
}

TDotTextBase::~TDotTextBase()
{
    // The timer's callback captures this, so the ticks must stop before the object is torn down.
    FTimer->SetEnabled(false);
}

// FPosition is left alone, so a scrolling text changes in place, while a standing one gets its new
// start in Paint.
void TDotTextBase::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    ParseText();
    Repaint();
}

int TDotTextBase::Delay() const
{
    return FTimer->Interval();
}

void TDotTextBase::SetDelay(int Value)
{
    FTimer->SetInterval(std::max(Value, 100));
}

void TDotTextBase::SetTextStyle(TMatrixTextStyle Value)
{
    if (Value == FTextStyle)
        return;
    FTextStyle = Value;
    // Parsed again from FText, because the letters in FChars may have lost their original case.
    ParseText();
    UpdateView();
}

void TDotTextBase::SetOrientation(TVrOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    AutoSize();
}

void TDotTextBase::SetDigitCount(int Value)
{
    if (Value == FDigitCount)
        return;
    FDigitCount = Value;
    AutoSize();
}

void TDotTextBase::SetSpacing(int Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    AutoSize();
}

void TDotTextBase::SetLedStyle(TMatrixLedStyle Value)
{
    if (Value == FLedStyle)
        return;
    FLedStyle = Value;
    UpdateCellSize();
    AutoSize();
}

void TDotTextBase::SetLowLedsVisible(bool Value)
{
    if (Value == FLowLedsVisible)
        return;
    FLowLedsVisible = Value;
    UpdateView();
}

void TDotTextBase::SetTextAlign(XDotText::TTextAlign Value)
{
    if (Value == FTextAlign)
        return;
    FTextAlign = Value;
    UpdateView();
}

void TDotTextBase::SetMargin(int Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    AutoSize();
}

int TDotTextBase::DotSize() const
{
    switch (FLedStyle) {
    case TMatrixLedStyle::ms9x13:
        return 1;
    case TMatrixLedStyle::ms19x27:
        return 3;
    case TMatrixLedStyle::ms14x20:
        break;
    }
    return 2;
}

TAlphaColor TDotTextBase::CodeColor(QChar Code) const
{
    // Slot 0 is a filler that the index > 0 test below keeps out of use, so 1 to 9 and A to G map
    // to slots 1 to 16: 'c' folds to 'C', gives 10 + 2 = 12 and so 0xFFFFFF00.
    static constexpr TAlphaColor Table[] = {
        0,          0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
        0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
    };
    const char16_t u = AsciiUpper(Code).unicode();
    int index = -1;
    if (u >= '1' && u <= '9')
        index = u - '0';
    else if (u >= 'A' && u <= 'G')
        index = 10 + (u - 'A');
    return index > 0 ? Table[index] : FPalette->High();
}

// FChars and FColors grow together, so one index serves both. For example, "A%CB%%" gives the
// characters "AB%" and the colours "-CC".
void TDotTextBase::ParseText()
{
    FChars.clear();
    FColors.clear();
    FCurColor = QLatin1Char('-');
    const qsizetype n = FText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = FText.at(i);
        if (c == QLatin1Char('%')) {
            if (i + 1 < n && FText.at(i + 1) == QLatin1Char('%')) {
                ++i;
            } else {
                // A single percent sign resets the colour and swallows the next character even
                // when that is no colour code; at the end of the text it just disappears.
                FCurColor = QLatin1Char('-');
                if (i + 1 < n) {
                    ++i;
                    if (IsColorCode(FText.at(i)))
                        FCurColor = FText.at(i);
                }
                continue;
            }
        }
        FChars.append(FText.at(i));
        FColors.append(FCurColor);
    }

    switch (FTextStyle) {
    case TMatrixTextStyle::tsUpperCase:
        for (QChar &c : FChars)
            c = AsciiUpper(c);
        break;
    case TMatrixTextStyle::tsLowerCase:
        for (QChar &c : FChars)
            c = AsciiLower(c);
        break;
    case TMatrixTextStyle::tsNoCase:
        break;
    case TMatrixTextStyle::tsFirstCharUpperCase:
        // Only a space starts a new word: "hELLO-wORLD aGAIN" becomes "Hello-world Again".
        for (qsizetype i = 0; i < FChars.size(); ++i) {
            const QChar c = AsciiLower(FChars.at(i));
            const bool first = i == 0 || FChars.at(i - 1) == QLatin1Char(' ');
            FChars[i] = first && IsAsciiLetter(c) ? AsciiUpper(c) : c;
        }
        break;
    }
}

// Each size is five dot pitches wide and seven high, less the gap after the last dot: a pitch of 3
// gives 5 * 3 - 1 = 14 and 7 * 3 - 1 = 20. Keep it in step with DotSize, or lit and unlit dots no
// longer coincide.
void TDotTextBase::UpdateCellSize()
{
    switch (FLedStyle) {
    case TMatrixLedStyle::ms9x13:
        Fledw = 9;
        fLedh = 13;
        break;
    case TMatrixLedStyle::ms14x20:
        Fledw = 14;
        fLedh = 20;
        break;
    case TMatrixLedStyle::ms19x27:
        Fledw = 19;
        fLedh = 27;
        break;
    }
}

// Margin is the total for both sides, and Paint centres the cells within it. Three vertical cells
// at the default settings give a height of 3 * 20 + 2 * 2 + 10 = 74.
void TDotTextBase::AutoSize()
{
    const double cells = double(FDigitCount);
    if (FOrientation == TVrOrientation::voHorizontal)
        SetSize(cells * Fledw + (cells - 1) * FSpacing + FMargin, fLedh + FMargin);
    else
        SetSize(Fledw + FMargin, cells * fLedh + (cells - 1) * FSpacing + FMargin);
    Repaint();
}

// With 15 cells, five right-aligned characters start at -9, which leaves ten cells empty before
// them. Four centred ones start at 1 - 11 / 2 = -4, with five empty cells before and six after.
void TDotTextBase::UpdateStartPosition()
{
    const int length = int(FChars.size());
    switch (FTextAlign) {
    case XDotText::TTextAlign::haLeftJustify:
        FPosition = 1;
        break;
    case XDotText::TTextAlign::haRightJustify:
        FPosition = length - FDigitCount + 1;
        break;
    case XDotText::TTextAlign::haCenter:
        FPosition = 1 - (FDigitCount - length) / 2; // C++ division truncates toward zero
        break;
    }
}

void TDotTextBase::UpdateView()
{
    if (IsLoading())
        return;
    Repaint();
}

void TDotTextBase::PaletteChanged()
{
    UpdateCellSize();
    UpdateView();
}

void TDotTextBase::SetScroll(bool Value)
{
    if (Value == FScroll)
        return;
    FScroll = Value;
    if (IsDesigning())
        return;
    FTimer->SetEnabled(Value);
    Repaint();
}

// The position runs between 1 - FDigitCount, where all cells are blank, and the text length, where
// the last character stands in the first cell. With 15 cells and 4 characters, right to left goes
// 3, 4, -14, -13, so one blank frame separates two passes.
void TDotTextBase::ScrollStep()
{
    const int length = int(FChars.size());
    if (FScrollDirection == TMatrixScrollDirection::msdRightToLeft) {
        if (FPosition < length) {
            ++FPosition;
        } else {
            ScrollWrapped();
            FPosition = 1 - FDigitCount;
        }
    } else {
        if (FPosition > 1 - FDigitCount) {
            --FPosition;
        } else {
            ScrollWrapped();
            FPosition = length;
        }
    }
    UpdateView();
}

void TDotTextBase::Loaded()
{
    TShape::Loaded();
    // Paint does not compute the start while the text scrolls, so it is set here from the loaded
    // text and alignment.
    UpdateStartPosition();
    AutoSize();
}

void TDotTextBase::Paint()
{
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    const double op = AbsoluteOpacity();
    canvas->FillRect(LocalRect(), 0, 0, AllCorners, op, TCornerType::Round, Fill());
    canvas->Font()->Assign(FFont);
    if (!FScroll)
        UpdateStartPosition();

    const int cells = std::clamp(FDigitCount, 0, MaxPaintedCells);
    const double row = double(cells) * Fledw + (cells - 1) * FSpacing;
    const double column = double(cells) * fLedh + (cells - 1) * FSpacing;
    const bool horizontal = FOrientation == TVrOrientation::voHorizontal;
    int x = HalfOfRounded(Width() - (horizontal ? row : Fledw));
    int y = HalfOfRounded(Height() - (horizontal ? fLedh : column));

    const int dot = DotSize();
    const int pitch = DotPitch();
    TBrush unlit(TBrushKind::Solid, UnlitColor);
    TBrush lit(TBrushKind::Solid, FPalette->High());
    const int length = int(FChars.size());
    // 64 bits wide, so counting on from a large FPosition cannot overflow.
    qint64 i = FPosition;
    for (int cell = 0; cell < cells; ++cell, ++i) {
        if (FLowLedsVisible) {
            for (int c = 0; c < 5; ++c)
                for (int r = 0; r < 7; ++r)
                    canvas->FillRect(TRectF(x + c * pitch, y + r * pitch, pitch - 1, pitch - 1), 0, 0, AllCorners, op,
                                     TCornerType::Round, &unlit);
        }
        if (i >= 1 && i <= length && FChars.at(i - 1) != QLatin1Char(' ')) {
            lit.SetColor(CodeColor(FColors.at(i - 1)));
            const TDotGlyph &glyph = DotMatrixGlyph(FChars.at(i - 1).unicode());
            // Bit 0 is the rightmost column: at 14 x 20 it lands at x + 14 - 2 = x + 12, exactly
            // over the unlit column c = 4.
            for (int r = 0; r < 7; ++r)
                for (int j = 0; j < 5; ++j)
                    if (glyph[r] & (1u << j))
                        canvas->FillRect(TRectF(x + Fledw - dot - j * pitch, y + r * pitch, dot, dot), 0, 0, AllCorners,
                                         op, TCornerType::Round, &lit);
        }
        if (horizontal)
            x += Fledw + FSpacing;
        else
            y += fLedh + FSpacing;
    }
}
