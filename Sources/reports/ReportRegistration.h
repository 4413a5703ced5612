#pragma once
// The reports' start-up registrations, called by both programs after the data sources': the
// classes for streaming and their designer entries (captions, class lists, nestings).
void RegisterReportClasses();

// The binding modules of the reports; part of RegisterReportClasses.
void RegisterReportScriptModules();
