#pragma once
// The network library's start-up registrations, called by both programs after the core's:
// its classes for streaming, their designer entries and their script binding modules.
void RegisterNetworkClasses();

// The utility library's binding module; part of RegisterNetworkClasses.
void RegisterUtilsLibScriptModule();
