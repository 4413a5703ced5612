#pragma once
// Saving a file so that a failure never damages what was there: the data goes to a temporary
// file in the same folder, is flushed to disk, and only then replaces the file by a rename.
#include <QByteArray>
#include <QString>

// Raises EFileError with the file's name and the system's reason; the previous file (if any)
// is left as it was and no temporary file stays behind.
void SaveFileAtomically(const QString &FileName, const QByteArray &Data);

// The text as UTF-8 lines, each ended by a line feed.
void SaveTextAtomically(const QString &FileName, const QString &Text);
