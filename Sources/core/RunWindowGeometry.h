#pragma once
// Where a run window goes: a pure function of the window's frame, the scheme's size and the
// desktop, so that the placing can be checked without a window.
#include "UiTypes.h"
#include <QRect>
#include <QSize>

struct TRunWindowPlacement
{
    enum class TKind { Bounds, Fixed, Maximized };
    TKind Kind = TKind::Bounds;
    // The outer bounds for Bounds and Fixed (Fixed: borderless and transparent at RunWinPosition).
    QRect Bounds;
};

// OuterSize and ClientSize: the window's size with and without its frame. SchemeSize: the
// scheme's size with margins. Desktop: the screen's size.
TRunWindowPlacement RunWindowPlacement(QSize OuterSize, QSize ClientSize, TSizeF SchemeSize, QSize Desktop,
                                       bool RunWinFixed, TPointF RunWinPosition);
