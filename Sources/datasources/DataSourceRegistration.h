#pragma once
// The data sources' start-up registrations, called by both programs after the core's: the classes
// for streaming, their designer entries and the script binding modules.
void RegisterDataSourceClasses();

// The binding modules of the database and the query; part of RegisterDataSourceClasses.
void RegisterDataSourceScriptModules();
