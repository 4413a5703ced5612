#pragma once
// The script methods of the item list, the memo, the dump list and the file list.
void RegisterListScriptModules();
