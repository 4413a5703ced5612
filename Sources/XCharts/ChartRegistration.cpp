#include "ChartRegistration.h"
#include "CXCanvasHelper.h"
#include "CXGraphics.h"
#include "ClassRegistry.h"

void RegisterChartClasses()
{
    RegisterClasses<TCXRectangle>();
}
