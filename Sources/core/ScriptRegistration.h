#pragma once
// The core's script side: TXScript registered for streaming (and its designer entries), and the
// binding modules of the script object and the scene classes in the engine's module list.
void RegisterScriptClasses();

// The binding modules of the status LED, the timer and the scene classes (positions, sizes,
// bounds and the scheme); part of RegisterScriptClasses.
void RegisterLedScriptModule();
void RegisterTimerScriptModule();
void RegisterSceneScriptModule();
