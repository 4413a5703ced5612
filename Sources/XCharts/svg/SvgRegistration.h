#pragma once
// The SVG engine's registration: its set types, its classes for streaming and their stored
// conditions. Called from RegisterChartClasses, the chart library's one registration function.
void RegisterSvgClasses();
