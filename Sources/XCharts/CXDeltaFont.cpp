/*
 * Works out which of a font's attributes differ from an original font and applies the original's
 * values to the rest. A change signal runs FontChanged, which recomputes the deltas through
 * DoChanged before calling the user's OnChanged. UpdateNonDelta goes the other way and writes to
 * the font; FUpdating keeps those writes from feeding back into the deltas.
 */
#include "CXDeltaFont.h"
#include <QScopedValueRollback>

namespace {

struct TStyleDelta
{
    TDeltaAttribute Delta;
    TFontStyle Style;
};
constexpr TStyleDelta StyleDeltas[] = {{TDeltaAttribute::daBold, TFontStyle::fsBold},
                                       {TDeltaAttribute::daItalic, TFontStyle::fsItalic},
                                       {TDeltaAttribute::daUnderline, TFontStyle::fsUnderline},
                                       {TDeltaAttribute::daStrikeOut, TFontStyle::fsStrikeOut}};

} // namespace

TCXCustomDeltaFont::TCXCustomDeltaFont(QObject *Owner) : TFont(Owner)
{
    connect(this, &TFont::Changed, this, &TCXCustomDeltaFont::FontChanged);
}

void TCXCustomDeltaFont::FontChanged()
{
    DoChanged();
    if (OnChanged)
        OnChanged(this);
}

void TCXCustomDeltaFont::DoChanged()
{
    if (FUpdating || !OnGetOriginalFont)
        return;
    TFont *original = nullptr;
    OnGetOriginalFont(this, original);
    if (original)
        UpdateDeltas(original);
}

void TCXCustomDeltaFont::UpdateDeltas(const TFont *Font)
{
    if (FUpdating || !Font)
        return;
    // Blocks re-entry through DoChanged; the rollback restores the flag however the method is
    // left.
    QScopedValueRollback<bool> updating(FUpdating, true);
    TDeltaAttributes d;
    for (const TStyleDelta &sd : StyleDeltas)
        if (Style().Contains(sd.Style) != Font->Style().Contains(sd.Style))
            d.Include(sd.Delta);
    if (Family() != Font->Family())
        d.Include(TDeltaAttribute::daFace);
    if (Size() != Font->Size())
        d.Include(TDeltaAttribute::daSize);
    FDeltas = d;
}

void TCXCustomDeltaFont::UpdateNonDelta(const TFont *Font)
{
    if (FUpdating || !Font)
        return;
    // Without the flag, the Changed signal raised by the setters below would recompute FDeltas
    // from a half-updated font.
    QScopedValueRollback<bool> updating(FUpdating, true);
    TFontStyles style = Style();
    // Gathers the style flags first, so the font gets one combined style; a flag that is a delta
    // keeps its present state.
    for (const TStyleDelta &sd : StyleDeltas)
        if (!FDeltas.Contains(sd.Delta)) {
            if (Font->Style().Contains(sd.Style))
                style.Include(sd.Style);
            else
                style.Exclude(sd.Style);
        }
    SetStyle(style);
    if (!FDeltas.Contains(TDeltaAttribute::daFace))
        SetFamily(Font->Family());
    if (!FDeltas.Contains(TDeltaAttribute::daSize))
        SetSize(Font->Size());
}
