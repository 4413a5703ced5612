#pragma once
// The process-wide mode. Each program sets it once in main, before any registry is built;
// design-only behaviour asks it.

enum class TProgramMode { pmRunner, pmDesigner };

void SetProgramMode(TProgramMode mode);
TProgramMode ProgramMode();
inline bool IsDesignerProgram() { return ProgramMode() == TProgramMode::pmDesigner; }
