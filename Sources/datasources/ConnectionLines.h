#pragma once
// A database's connection definition (name=value lines, DbDriverMap.h) as it is stored and as a
// driver takes it. The stored definition keeps its password protected (Credential.h); a definition
// written by hand with a plain password still opens.
#include <QStringList>

// The definition for opening: the "Database" value passed through ExpandProjectPath (a leading
// "@" is the loaded project's folder), a protected "Password" value in clear. Names compare
// without case; the other lines are left as they are.
QStringList ConnectionLinesToOpen(const QStringList &Params);
// The definition for storing: every "Password" value that is plain is protected.
QStringList ProtectConnectionLines(const QStringList &Params);
