#pragma once
// The core's script side: TXScript registered for streaming (and its designer entries), and the
// binding modules of the script object and the scene classes in the engine's module list.
void RegisterScriptClasses();

// The status LED's and the timer's binding modules (part of RegisterScriptClasses).
void RegisterLedScriptModule();
void RegisterTimerScriptModule();
