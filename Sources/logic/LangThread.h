#pragma once
// Where logic touches other objects. A program may run on a worker thread, but objects that live
// on the UI thread (controls, tags of the scene) are read, written and called only there.
#include <functional>

class QObject;

// Runs Fn at once when Target does not live on the UI thread or when this is the UI thread;
// otherwise on the UI thread through the dispatcher, waiting for it (its exception reaches the
// caller). Returns false when Target went away before the call ran.
bool RunWhereObjectLives(const QObject *Target, std::function<void()> Fn);
// Always on the UI thread (writes of the logic language go there, whoever made the object).
bool RunOnUIThread(const QObject *Target, std::function<void()> Fn);
