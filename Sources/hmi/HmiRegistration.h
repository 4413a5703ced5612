#pragma once
// The HMI library's registration: its classes for streaming and, in the designer, their captions,
// platform lists and nesting entries. Each program's main calls it after RegisterCoreClasses().
void RegisterHmiClasses();
