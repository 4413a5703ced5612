/*
 * Settings that the scope reads whenever it works out its plot and paints; the axes draw nothing
 * themselves. A plain setter stores its value through the private Set template, which calls
 * Changed on a difference, and Changed goes to the scope's UpdateControlCanvas, where the plot
 * geometry is refreshed before the repaint. That order matters because visibility, Size, Position
 * and Divisions shape the plot or the grid step that the sampling side works with. The font
 * getters hand out the axis's own objects, so an edit made on a division font reaches the scope by
 * the font's signal and not by a setter.
 */
#pragma once
// The axis settings of a scope (ScopeBase.h): TXAxis, the band under the plot with its ticks and
// the two sample-number labels, and TYAxis, the band beside it with the value divisions,
// sub-divisions and their labels. Both are owned by their scope and stored as its XAxis and
// YAxis. Every setter clamps where it says so and repaints the scope; all but the font setters
// only when the value changes. UI thread.
#include "ScopeChannels.h"
#include "Font.h"
#include "Persistent.h"
#include "UiTypes.h"

class TScopeBase;

// Size and Visible move the bottom edge of the plot: a visible axis takes Size off the control's
// height, a hidden one leaves a margin of 10. The other settings change only what is painted
// inside the band.
class TXAxis : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(float DivisionThickness READ DivisionThickness WRITE SetDivisionThickness)
    Q_PROPERTY(quint32 DivisionColor READ DivisionColor WRITE SetDivisionColor)
    Q_PROPERTY(float DivisionSize READ DivisionSize WRITE SetDivisionSize)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFont *DivisionFont READ DivisionFont WRITE SetDivisionFont)
    Q_PROPERTY(quint32 DivisionTextColor READ DivisionTextColor WRITE SetDivisionTextColor)
    Q_PROPERTY(float Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ShowDivisions READ ShowDivisions WRITE SetShowDivisions)
    Q_PROPERTY(bool ShowDivisionText READ ShowDivisionText WRITE SetShowDivisionText)
public:
    // Owner is both the parent object and the scope that is told of changes.
    explicit TXAxis(TScopeBase *Owner);

    float DivisionThickness() const { return FDivisionThickness; }
    // Values below 2 become 2.
    void SetDivisionThickness(float Value);
    TAlphaColor DivisionColor() const { return FDivisionColor; }
    void SetDivisionColor(TAlphaColor Value) { Set(FDivisionColor, Value); }
    // The tick length.
    float DivisionSize() const { return FDivisionSize; }
    // Not clamped. The sample-number labels begin where the ticks end, so a longer tick leaves
    // them less of the band's height.
    void SetDivisionSize(float Value) { Set(FDivisionSize, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    TFont *DivisionFont() const { return FDivisionFont; }
    void SetDivisionFont(TFont *Value);
    TAlphaColor DivisionTextColor() const { return FDivisionTextColor; }
    void SetDivisionTextColor(TAlphaColor Value) { Set(FDivisionTextColor, Value); }
    // The height of the band; values below 30 become 30.
    float Size() const { return FSize; }
    void SetSize(float Value);
    bool ShowDivisions() const { return FShowDivisions; }
    void SetShowDivisions(bool Value) { Set(FShowDivisions, Value); }
    bool ShowDivisionText() const { return FShowDivisionText; }
    // Governs the two sample-number labels only; they are drawn even when the ticks are switched
    // off.
    void SetShowDivisionText(bool Value) { Set(FShowDivisionText, Value); }

    // Kept with the axis; nothing draws with them.
    TFont *Font() const { return FFont; }
    TFormatType FormatType() const { return FFormatType; }

private:
    template <typename T>
    void Set(T &Field, T Value)
    {
        // Ends the call when nothing changes, so writing the same value again costs no repaint.
        // The comparison is made with the value after clamping: a thickness of 1 written over 2
        // arrives here as 2 and is dropped.
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void Changed();

    TScopeBase *FOwner;
    TFont *FFont;
    bool FVisible = true;
    TFormatType FFormatType = TFormatType::ftNormal;
    // Equal to the lower limit in SetSize, so the band can grow from here but not shrink.
    float FSize = 30;
    bool FShowDivisions = true;
    bool FShowDivisionText = true;
    float FDivisionSize = 6;
    TAlphaColor FDivisionColor = 0xFF008000;
    TFont *FDivisionFont;
    TAlphaColor FDivisionTextColor = 0xFF00FF00;
    float FDivisionThickness = 2;
};

// Size, Visible and Position decide how much of the width the plot gets and on which side, and
// Divisions sets the grid spacing, which the vertical grid lines share. A range of 0 to 100 with 5
// divisions and 3 sub-divisions has division marks 20 apart and two smaller marks between
// neighbours, at about 6.67 and 13.33 in the first division.
class TYAxis : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 DivisionColor READ DivisionColor WRITE SetDivisionColor)
    Q_PROPERTY(quint32 SubDivisionColor READ SubDivisionColor WRITE SetSubDivisionColor)
    Q_PROPERTY(float DivisionSize READ DivisionSize WRITE SetDivisionSize)
    Q_PROPERTY(float SubDivisionSize READ SubDivisionSize WRITE SetSubDivisionSize)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(XScope::TYAxisPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TFont *DivisionFont READ DivisionFont WRITE SetDivisionFont)
    Q_PROPERTY(TFont *SubDivisionFont READ SubDivisionFont WRITE SetSubDivisionFont)
    Q_PROPERTY(quint32 DivisionTextColor READ DivisionTextColor WRITE SetDivisionTextColor)
    Q_PROPERTY(quint32 SubDivisionTextColor READ SubDivisionTextColor WRITE SetSubDivisionTextColor)
    Q_PROPERTY(float DivisionThickness READ DivisionThickness WRITE SetDivisionThickness)
    Q_PROPERTY(XScope::TFormatType FormatType READ FormatType WRITE SetFormatType)
    Q_PROPERTY(float Size READ Size WRITE SetSize)
    Q_PROPERTY(int Divisions READ Divisions WRITE SetDivisions)
    Q_PROPERTY(int SubDivisions READ SubDivisions WRITE SetSubDivisions)
    Q_PROPERTY(bool ShowDivisions READ ShowDivisions WRITE SetShowDivisions)
    Q_PROPERTY(bool ShowSubDivisions READ ShowSubDivisions WRITE SetShowSubDivisions)
    Q_PROPERTY(bool ShowDivisionText READ ShowDivisionText WRITE SetShowDivisionText)
    Q_PROPERTY(bool ShowSubDivisionText READ ShowSubDivisionText WRITE SetShowSubDivisionText)
public:
    // The scope creates its axes in its constructor, so the defaults below already shape its first
    // plot geometry.
    explicit TYAxis(TScopeBase *Owner);

    TAlphaColor DivisionColor() const { return FDivisionColor; }
    void SetDivisionColor(TAlphaColor Value) { Set(FDivisionColor, Value); }
    TAlphaColor SubDivisionColor() const { return FSubDivisionColor; }
    void SetSubDivisionColor(TAlphaColor Value) { Set(FSubDivisionColor, Value); }
    // A new axis starts at 10 and 7; any write (a project load too) keeps at most 5 and 3.
    float DivisionSize() const { return FDivisionSize; }
    void SetDivisionSize(float Value);
    float SubDivisionSize() const { return FSubDivisionSize; }
    void SetSubDivisionSize(float Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Set(FVisible, Value); }
    TYAxisPosition Position() const { return FPosition; }
    // Moves the band to the other side of the plot; the side without the band keeps a margin of 5.
    void SetPosition(TYAxisPosition Value) { Set(FPosition, Value); }
    TFont *DivisionFont() const { return FDivisionFont; }
    void SetDivisionFont(TFont *Value);
    TFont *SubDivisionFont() const { return FSubDivisionFont; }
    void SetSubDivisionFont(TFont *Value);
    TAlphaColor DivisionTextColor() const { return FDivisionTextColor; }
    void SetDivisionTextColor(TAlphaColor Value) { Set(FDivisionTextColor, Value); }
    TAlphaColor SubDivisionTextColor() const { return FSubDivisionTextColor; }
    void SetSubDivisionTextColor(TAlphaColor Value) { Set(FSubDivisionTextColor, Value); }
    // Values below 2 become 2.
    float DivisionThickness() const { return FDivisionThickness; }
    // Used for the division and the sub-division ticks alike.
    void SetDivisionThickness(float Value);
    TFormatType FormatType() const { return FFormatType; }
    // ftFloat shows labels with one decimal, other formats as whole numbers: 33.3 reads "33.3" or
    // "33".
    void SetFormatType(TFormatType Value) { Set(FFormatType, Value); }
    // The width of the band.
    float Size() const { return FSize; }
    // Not clamped: whatever is given here is taken off the width of the plot while the axis is
    // visible.
    void SetSize(float Value) { Set(FSize, Value); }
    // Values below 1 become 1.
    int Divisions() const { return FDivisions; }
    void SetDivisions(int Value);
    int SubDivisions() const { return FSubDivisions; }
    // Needs no lower limit: the sub-divisions are counted from 1 up to but not including this
    // number, so 1, 0 or a negative value simply draws none and nothing is divided by it.
    void SetSubDivisions(int Value) { Set(FSubDivisions, Value); }
    bool ShowDivisions() const { return FShowDivisions; }
    // Also governs the zero mark, which is drawn in the style of a division.
    void SetShowDivisions(bool Value) { Set(FShowDivisions, Value); }
    bool ShowSubDivisions() const { return FShowSubDivisions; }
    void SetShowSubDivisions(bool Value) { Set(FShowSubDivisions, Value); }
    bool ShowDivisionText() const { return FShowDivisionText; }
    void SetShowDivisionText(bool Value) { Set(FShowDivisionText, Value); }
    bool ShowSubDivisionText() const { return FShowSubDivisionText; }
    void SetShowSubDivisionText(bool Value) { Set(FShowSubDivisionText, Value); }

    // Kept with the axis; nothing draws with it.
    TFont *Font() const { return FFont; }

private:
    template <typename T>
    void Set(T &Field, T Value)
    {
        // Keeps a write of the present value from reaching the scope, which would otherwise
        // refresh its geometry and repaint for nothing.
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void Changed();

    TScopeBase *FOwner;
    TFont *FFont;
    bool FVisible = true;
    TYAxisPosition FPosition = TYAxisPosition::ypLeft;
    TFormatType FFormatType = TFormatType::ftNormal;
    float FSize = 50;
    int FDivisions = 5;
    int FSubDivisions = 3;
    bool FShowSubDivisions = true;
    bool FShowSubDivisionText = false;
    bool FShowDivisions = true;
    bool FShowDivisionText = true;
    // Set here directly, past the setter and its upper limit, as is the division size below.
    float FSubDivisionSize = 7;
    float FDivisionSize = 10;
    TAlphaColor FSubDivisionColor = 0xFF008000;
    TFont *FSubDivisionFont;
    TAlphaColor FDivisionColor = 0xFF00FF00;
    TFont *FDivisionFont;
    TAlphaColor FSubDivisionTextColor = 0xFF008000;
    TAlphaColor FDivisionTextColor = 0xFF00FF00;
    float FDivisionThickness = 2;
};
