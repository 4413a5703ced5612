#pragma once
// The chart library's registration: its classes for streaming and their stored defaults. Each
// program's main calls it after the other libraries' registrations.
void RegisterChartClasses();
