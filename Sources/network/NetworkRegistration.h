#pragma once
// The network library's start-up registrations, called by both programs after the core's:
// its classes for streaming, their designer entries and their script binding modules.
void RegisterNetworkClasses();

// The binding modules of the utility library and the JSON parser; part of RegisterNetworkClasses.
void RegisterUtilsLibScriptModule();
void RegisterJsonParserScriptModule();
// The TCP server method's binding module (ReqIP); part of RegisterNetworkClasses.
void RegisterTCPServerMethodScriptModule();
// The web server API method's binding module (the request functions); part of
// RegisterNetworkClasses.
void RegisterHTTPApiMethodScriptModule();
