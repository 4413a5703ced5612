#pragma once
// A message for the user in a message box. The core opens no windows itself: the designer
// installs a handler that shows the box; without one (the runner, tests) the text goes to the
// program's warning output.
#include <QString>
#include <functional>

void ShowMessage(const QString &Text);
// Installs the handler (nullptr restores the default). Called at start-up, before any worker.
void SetShowMessageHandler(std::function<void(const QString &Text)> Handler);
