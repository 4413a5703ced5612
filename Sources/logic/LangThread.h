#pragma once
// Where logic touches other objects. A program may run on a worker thread, but objects that live
// on the UI thread (controls, tags of the scene) are read, written and called only there.
#include <functional>

class QObject;

// Runs Fn at once when Target does not live on the UI thread or when this is the UI thread;
// otherwise on the UI thread through the dispatcher, waiting for it (its exception reaches the
// caller). Returns false when Target went away before the call ran.
bool RunWhereObjectLives(const QObject *Target, std::function<void()> Fn);
// A call that a program makes on Target (a method reference's call, an event command's):
// program units (logic elements and scripts) run on the calling thread, so that a block run as a
// task runs its script there and a script's Stop reaches it from any thread; they hand what they
// do to controls to the UI thread themselves. Any other object is called where it lives, as in
// RunWhereObjectLives.
bool RunProgramCall(const QObject *Target, std::function<void()> Fn);
// Always on the UI thread (writes of the logic language go there, whoever made the object).
bool RunOnUIThread(const QObject *Target, std::function<void()> Fn);
