#pragma once
// The 3D layer's registration, called by each program's main right after RegisterUiClasses()
// and before any worker thread starts.
//
// Register3DClasses() registers the 3D objects, shapes, lights and material sources for
// streaming and creation by name, and their stored defaults (a project text leaves out what a
// new object already holds). Calling it again changes nothing.
void Register3DClasses();
