/*
 * Turns a password into a text that describes its own hashing, and checks an entry against such a
 * text. Both directions go through Derive, and the check takes rounds and salt from the stored
 * text, so raising Iterations up to MaxIterations leaves older hashes verifiable. Malformed text
 * is answered with false.
 */
#include "ProjectPassword.h"
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int Iterations = 100000;
constexpr int SaltBytes = 16;
// Verification also demands this length, so changing it would make every hash stored before fail.
constexpr int DigestBytes = 32;
// Bounds a stored text may name, so a hostile file cannot make a check run for hours.
constexpr int MaxIterations = 10000000;

QByteArray Derive(const QString &Plain, const QByteArray &Salt, int Rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, Plain.toUtf8(), Salt, Rounds, DigestBytes);
}

QString Compose(const QByteArray &Salt, int Rounds, const QByteArray &Digest)
{
    return PasswordHashMarker() + QString::number(Rounds) + QLatin1Char('$') + QString::fromLatin1(Salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(Digest.toBase64());
}

} // namespace

QString PasswordHashMarker()
{
    return QStringLiteral("pbkdf2-sha256$");
}

bool IsHashedPassword(const QString &Value)
{
    return Value.startsWith(PasswordHashMarker());
}

QString HashPassword(const QString &Plain)
{
    QByteArray Salt(SaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words: 16 / 4 = 4 words fill the 16 bytes. SaltBytes must stay a
    // multiple of 4, or its last bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(Salt.data()), SaltBytes / 4);
    return Compose(Salt, Iterations, Derive(Plain, Salt, Iterations));
}

bool VerifyPassword(const QString &Entry, const QString &Stored)
{
    if (!IsHashedPassword(Stored))
        return false;
    // Base64 has no "$" in its alphabet, so a well-formed text splits into exactly rounds, salt
    // and digest.
    const QStringList Parts = Stored.mid(PasswordHashMarker().size()).split(QLatin1Char('$'));
    if (Parts.size() != 3)
        return false;
    bool Ok = false;
    const int Rounds = Parts[0].toInt(&Ok);
    if (!Ok || Rounds < 1 || Rounds > MaxIterations)
        return false;
    // The abort option makes a stray character fail the decoding, where the default would skip it.
    const auto Salt = QByteArray::fromBase64Encoding(Parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto Digest = QByteArray::fromBase64Encoding(Parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length test also guarantees that the loop below stays inside the decoded digest.
    if (!Salt || !Digest || Salt.decoded.isEmpty() || Digest.decoded.size() != DigestBytes)
        return false;
    const QByteArray Computed = Derive(Entry, Salt.decoded, Rounds);
    // Compare every byte, so the time does not tell how much matched.
    unsigned char Diff = 0;
    for (int i = 0; i < DigestBytes; ++i)
        Diff |= static_cast<unsigned char>(Computed[i] ^ Digest.decoded[i]);
    return Diff == 0;
}
