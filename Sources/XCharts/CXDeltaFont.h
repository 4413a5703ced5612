#pragma once
// TCXCustomDeltaFont: a font that remembers in which attributes it differs from an original font
// (its deltas), so that when the original changes only the other attributes follow it. The chart
// panel passes its font on to header, footer, legend and axis texts this way.
//
// UI thread; no locks.
#include "CXChartConsts.h"
#include "Font.h"
#include <functional>

class TCXCustomDeltaFont : public TFont
{
    Q_OBJECT
public:
    // Supplies the original font (or leaves it null).
    using TFontEvent = std::function<void(QObject *Sender, TFont *&Font)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    Q_INVOKABLE explicit TCXCustomDeltaFont(QObject *Owner = nullptr);

    TDeltaAttributes Deltas() const { return FDeltas; }
    // Stores the set; nothing is recomputed.
    void SetDeltas(const TDeltaAttributes &Value) { FDeltas = Value; }

    // The deltas become the attributes in which this font differs from Font.
    virtual void UpdateDeltas(const TFont *Font);
    // The attributes that are not deltas are taken from Font.
    virtual void UpdateNonDelta(const TFont *Font);

    TFontEvent OnGetOriginalFont;
    // The user's change handler; it runs on every change, also while the font updates itself.
    TNotifyEvent OnChanged;

protected:
    virtual void DoChanged();

private:
    void FontChanged();
    TDeltaAttributes FDeltas;
    bool FUpdating = false;
};

class TCXDeltaFont : public TCXCustomDeltaFont
{
    Q_OBJECT
    Q_PROPERTY(TDeltaAttributes Deltas READ Deltas WRITE SetDeltas)
public:
    Q_INVOKABLE explicit TCXDeltaFont(QObject *Owner = nullptr) : TCXCustomDeltaFont(Owner) {}
};
