#pragma once
// Project texts and files for the runner's tests.
#include <QString>

// A scheme named SchemeName with its information and error alarms (InfoAlarm, ErrorAlarm) and
// the object blocks of Body (each line indented by the caller).
QString SchemeText(const QString &SchemeName, const QString &Body = QString());
// A project file that does not load: its root class does not exist.
QString BrokenProjectText();
// Writes Text to Folder/Name; false when the file cannot be written.
bool WriteTextFile(const QString &Folder, const QString &Name, const QString &Text);
