#pragma once
// Project passwords are kept only as a salted PBKDF2 hash:
//     "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>"
// The project file never holds the password itself; an older file that holds a plain value is
// hashed when it is read (the scheme hashes every plain value it is given).
#include <QString>

// The marker every hashed value starts with.
QString PasswordHashMarker();
bool IsHashedPassword(const QString &Value);
// A new hash of Plain with a fresh random salt.
QString HashPassword(const QString &Plain);
// Whether Entry hashes, with Stored's salt and iterations, to Stored's digest. False for an empty
// or malformed Stored.
bool VerifyPassword(const QString &Entry, const QString &Stored);
