#pragma once
// Credentials held in published properties (the user passwords of the network clients) never
// appear in clear in the designer or in a project file. Such a property reads back, and is
// written, in a protected form: "{XC1}" and the Base64 of a random 16-byte nonce, the secret's
// UTF-8 bytes XOR-ed with a SHA-256 counter keystream and a 16-byte SHA-256 HMAC over both.
//
// The key is the setting XS_CREDENTIAL_KEY (an environment variable) or, without it, the
// installation's default key, so a project file moves between the designer and the runner of
// one installation. It keeps the secret out of sight of anyone reading the file, not away from
// someone holding the key.
//
// A setter takes either form: a plain value (a project file of an older version, a script, an
// operator typing) is protected at once; a protected one is kept as it is.
#include <QString>

// The protected form of Plain; an empty secret stays empty. A protected text is returned as it is.
QString ProtectCredential(const QString &Plain);
// The secret of a protected text. Any other text is a plain value and is returned as it is; a
// protected text that does not verify (another key, a damaged file) gives an empty secret.
QString UnprotectCredential(const QString &Stored);
bool IsProtectedCredential(const QString &Text);
