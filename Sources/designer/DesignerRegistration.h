#pragma once
// The designer library's registration: installs the designer's windows and tools (selection
// frames, inspectors, pickers, editors) into the hooks and factories of the lower libraries.
// Only the designer's main calls it, after every other registration; the runner never does.
void RegisterDesignerServices();
