// The moc output of the test scene.
#include "ReportTestSupport.h"

#include "moc_ReportTestSupport.cpp"
