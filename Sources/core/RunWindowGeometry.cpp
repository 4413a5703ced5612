/*
 * Adds the frame and a 4 pixel allowance to the scheme's size, then picks one of three placements:
 * fixed at the given position, centred when it fits the desktop, otherwise maximized.
 */
#include "RunWindowGeometry.h"
#include <cmath>

TRunWindowPlacement RunWindowPlacement(QSize OuterSize, QSize ClientSize, TSizeF SchemeSize, QSize Desktop,
                                       bool RunWinFixed, TPointF RunWinPosition)
{
    // The frame, plus a small allowance so that the scheme's outline is not cut.
    const int DX = OuterSize.width() - ClientSize.width() + 4;
    const int DY = OuterSize.height() - ClientSize.height() + 4;
    const int W = int(std::nearbyint(SchemeSize.width() + DX));
    const int H = int(std::nearbyint(SchemeSize.height() + DY));
    TRunWindowPlacement Result;
    if (RunWinFixed) {
        Result.Kind = TRunWindowPlacement::TKind::Fixed;
        Result.Bounds = QRect(int(std::nearbyint(RunWinPosition.x())) - DX / 2,
                              int(std::nearbyint(RunWinPosition.y())) - DY / 2, W, H);
    } else if (H <= Desktop.height() && W <= Desktop.width()) {
        // With a 16 x 39 frame, DX is 20 and DY 43; a 1000 x 700 scheme on a 1920 x 1080 desktop
        // gives 1020 x 743 at 450, 168 (168.5 rounds to even).
        Result.Bounds = QRect(int(std::nearbyint((Desktop.width() - W) / 2.0)),
                              int(std::nearbyint((Desktop.height() - H) / 2.0)), W, H);
    } else {
        Result.Kind = TRunWindowPlacement::TKind::Maximized;
        Result.Bounds = QRect(0, 0, W, H);
    }
    return Result;
}
