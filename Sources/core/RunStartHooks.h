#pragma once
// Work that a library does when a scheme's run starts, after every object's IRAfterRun: objects
// that answer no design interface have no IRAfterRun of their own (an engine animation stored
// switched on starts there). The runner's and the test run's prepare phase call the handlers,
// on the UI thread; the designer never starts a run, so they never run while designing.
//
// Handlers are set by the libraries' registration, before any worker thread starts; setting one
// again under the same key replaces it, so registering twice never runs a handler twice.
#include <QString>
#include <functional>

class TComponent;

using TRunStartHandler = std::function<void(TComponent *Scheme)>;
void SetRunStartHandler(const QString &Key, TRunStartHandler Handler);
// Calls every handler with Scheme, in the order they were first set. An exception passes to the
// caller.
void CallRunStartHandlers(TComponent *Scheme);
