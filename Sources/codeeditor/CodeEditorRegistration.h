#pragma once
// Registers the code editor's classes for streaming. Called by both programs' main after
// RegisterUiClasses().
void RegisterCodeEditorClasses();
