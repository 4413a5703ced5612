#pragma once
// The scene-graphics library's registration: its classes for streaming, their stored defaults
// and, in the designer, their captions, class lists and special properties. Each program's main
// calls it after RegisterHmiClasses().
void RegisterGraphicsClasses();
