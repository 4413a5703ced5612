#include "ChartRegistration.h"
#include "CXCanvasHelper.h"
#include "CXChart.h"
#include "CXGraphics.h"
#include "CXPathData.h"
#include "ClassRegistry.h"
#include "PropertyDefaults.h"

void RegisterChartClasses()
{
    RegisterChartSetTypes();
    RegisterClasses<TCXRectangle, TCXPathData, TCXChart>();
    RegisterPropertyDefault(&TCXPathData::staticMetaObject, "FormatStr", TCXPathData::DefaultFormatStr);
    RegisterPropertyDefault(&TCXDeltaFont::staticMetaObject, "Deltas", QStringLiteral("[]"));
    RegisterStoredCondition(&TCXChartValue::staticMetaObject, "Color", [](const QObject *o) {
        const auto *values = static_cast<const TCXChartValue *>(o)->ChartValues();
        return !values || !values->Owner() || values->Owner()->Options().Contains(TChartOption::coColorEachPoint);
    });
    for (const char *axis : {"HorizontalAxis", "VerticalAxis"})
        RegisterStoredCondition(&TCXChart::staticMetaObject, axis,
                                [](const QObject *o) { return static_cast<const TCXChart *>(o)->Panel() == nullptr; });
}
