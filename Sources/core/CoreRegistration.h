#pragma once
// The core library's registration: its value types and sets, the nesting rule of object texts
// (FmxStreamTree.h), and the program-wide registries for the current program mode. Each
// program's main calls it after RegisterRtlClasses() (and after SetProgramMode), before any
// window or worker thread exists.
void RegisterCoreClasses();
