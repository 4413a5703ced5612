#pragma once
// The operator-facing objects of the core (the dialog box, the tab control and its pages, the
// scheme call): registered for streaming, with their designer entries, stored conditions and
// script bindings. Part of RegisterCoreClasses.
void RegisterCoreObjectClasses();

// The scheme call's binding module (ShowModal, Show); part of RegisterCoreObjectClasses.
void RegisterSchemeCallScriptModule();
