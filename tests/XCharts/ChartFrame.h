#pragma once
// Fixed axes for series tests: both of a chart's axes show 0..Max, their ranges and the chart's
// visible window up to date.
#include "CXChart.h"

inline void FixedAxes(TCXCustomChart &C, double Max = 100)
{
    for (TChartAxis *a : {C.HorizontalAxis(), C.VerticalAxis()}) {
        a->SetOptions(a->Options() - TAxisOptions{TAxisOption::axAutomaticMinimum, TAxisOption::axAutomaticMaximum});
        a->SetMinimum(0);
        a->SetMaximum(Max);
        a->UpdateRange();
    }
    C.CalcVisibleRange(C.HorizontalAxis());
}
