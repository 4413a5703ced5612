#pragma once
// The check of a password a user gives (the web server's Basic credentials, an operator's log-in)
// against the value a project keeps for it.
//
// A stored value in a recognised hash form is verified: the system's own "pbkdf2-sha256$..."
// (ProjectPassword.h) and the crypt(3) forms of libxcrypt ("$y$" yescrypt, "$2b$" bcrypt, "$6$"
// SHA-512, "$5$" SHA-256), such as `openssl passwd -6` makes. Any other stored value is the
// password itself and is compared in constant time.
//
// A match is remembered for MatchMemorySeconds under a keyed hash (a random key of the process)
// of the stored value and the given password, so the pictures of one page do not each cost a
// derivation; a failure is never remembered. Any thread.
#include <QString>

inline constexpr int MatchMemorySeconds = 60;

bool IsRecognisedPasswordHash(const QString &Stored);
bool CheckPassword(const QString &Given, const QString &Stored);
// Forgets every remembered match (tests, and a changed stored value needs no call: it makes
// another key).
void ForgetPasswordMatches();
// Derivations made so far (tests of the memory).
int PasswordDerivationCount();
