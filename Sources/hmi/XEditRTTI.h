#pragma once
// The script methods of the operator's text, number and date fields.
void RegisterEditScriptModules();
