#pragma once
// The control layer's registration, called by each program's main right after
// RegisterRtlClasses() and before any worker thread starts (the registries are read-only
// afterwards).
//
// RegisterUiClasses() registers:
// - the control and shape classes for streaming and creation by name (ClassRegistry.h);
// - the set types of published properties (corners, sides, font styles), so that their values
//   convert to and from "[a, b]" wherever the type is not known;
// - the stored defaults of the controls and their sub-objects (PropertyDefaults.h), so that a
//   project text leaves out what a new object already holds ("Visible = True", "Opacity = 1",
//   "Stroke.Thickness = 1"...);
// - the nesting of project texts by visual parent (FmxStreamTree.h).
// Calling it again changes nothing.
void RegisterUiClasses();
