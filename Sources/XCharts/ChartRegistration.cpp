#include "ChartRegistration.h"
#include "CXCanvasHelper.h"
#include "CXGraphics.h"
#include "CXPathData.h"
#include "ClassRegistry.h"
#include "PropertyDefaults.h"

void RegisterChartClasses()
{
    RegisterClasses<TCXRectangle, TCXPathData>();
    RegisterPropertyDefault(&TCXPathData::staticMetaObject, "FormatStr", TCXPathData::DefaultFormatStr);
}
