#pragma once
// ParallelFor: Body(0) ... Body(Count - 1) side by side, for work that stands alone (encoding
// distinct pictures), on up to as many threads as the machine has cores; the calling thread
// takes its share. Returns when every call has ended. The first exception a call throws is
// thrown again to the caller once the others have ended; calls not started by then are skipped.
//
// The calls must not wait for the UI thread: the caller may be the UI thread, which does not
// serve synchronous calls meanwhile.
#include <functional>

void ParallelFor(int Count, const std::function<void(int Index)> &Body);
