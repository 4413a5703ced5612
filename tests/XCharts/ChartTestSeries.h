#pragma once
// A series for the tests: values of two numbers (x, then y), each drawn as a 4-pixel square
// centred on its pixel.
#include "CXCanvasHelper.h"
#include "CXChart.h"

class TTestValues : public TCXChartValues
{

public:
    explicit TTestValues(TCXCustomChart *Owner) : TCXChartValues(Owner, TCollection::ItemClassOf<TCXChartValue>())
    {
        SetDimensions(2, 1, 0);
    }
};

class TTestSeries : public TCXChart
{

public:
    explicit TTestSeries(TComponent *AOwner = nullptr) : TCXChart(AOwner)
    {
        UseValues(std::make_unique<TTestValues>(this));
    }

    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override
    {
        TCXChart::PrepareCanvas(Canvas, R);
        for (TCXChartValue *v : *Values()) {
            PrepareValueCanvas(Canvas, v);
            const double x = HorizontalAxis()->AxisToPixel(v->GetValue(0));
            const double y = VerticalAxis()->AxisToPixel(v->GetValue(1));
            Canvas.FillRect(TRectF(x - 2, y - 2, 4, 4), 1);
        }
    }
};
