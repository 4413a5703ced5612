#pragma once
// The text files behind the item list and the memo: one item (or line) a text line, UTF-8 with LF
// line ends; reading honours a byte-order mark. Saving is atomic: a failed save leaves the old
// file whole and raises to the caller (a folder that does not exist fails too).
#include <QString>
#include <QStringList>

// The file Save writes: FilePath (a separator added when it is longer than two characters and
// has none) followed by FileName, with "@" expanded to the project folder. For Load the
// extension becomes ".txt".
QString ListFileName(const QString &FilePath, const QString &FileName, bool ForLoad);
// Raises EFileError (or the atomic writer's error) when the file cannot be written.
void SaveListFile(const QString &FileName, const QStringList &Lines);
// False when the file does not exist (Lines unchanged); raises when it exists but cannot be read.
bool LoadListFile(const QString &FileName, QStringList &Lines);
