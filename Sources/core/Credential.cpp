/*
 * Turns a secret into a prefixed Base64 text and back. Protecting draws a nonce, encrypts with a
 * hash-based keystream and appends a tag; unprotecting splits the bytes at the same places, checks
 * the tag and only then decrypts. Both directions derive the key anew from the setting, so a text
 * opens only under the setting it was made with.
 */
#include "Credential.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

const QLatin1String Prefix("{XC1}");
constexpr int NonceSize = 16;
constexpr int TagSize = 16;

QByteArray Key()
{
    QByteArray Setting = qgetenv("XS_CREDENTIAL_KEY");
    if (Setting.isEmpty())
        Setting = QByteArrayLiteral("Torvik8 project credentials");
    // Hashing gives a 32-byte key whatever the length of the setting.
    return QCryptographicHash::hash(Setting, QCryptographicHash::Sha256);
}

// XOR with the same stream undoes itself, so this one function encrypts and decrypts. Byte 40 uses
// the block of counter 1 at offset 8. The hashing order and the counter's big-endian bytes are
// part of the stored format: changing them would turn existing texts into garbage.
QByteArray Crypt(const QByteArray &Key, const QByteArray &Nonce, const QByteArray &Data)
{
    QByteArray Out(Data.size(), Qt::Uninitialized);
    QByteArray Block;
    for (qsizetype I = 0; I < Data.size(); ++I) {
        if (I % 32 == 0) {
            QCryptographicHash Hash(QCryptographicHash::Sha256);
            Hash.addData(Key);
            Hash.addData(Nonce);
            const quint32 Counter = quint32(I / 32);
            const char CounterBytes[4] = {char(Counter >> 24), char(Counter >> 16), char(Counter >> 8), char(Counter)};
            Hash.addData(QByteArrayView(CounterBytes, 4));
            Block = Hash.result();
        }
        Out[I] = char(Data[I] ^ Block[I % 32]);
    }
    return Out;
}

QByteArray Tag(const QByteArray &Key, const QByteArray &NonceAndCipher)
{
    return QMessageAuthenticationCode::hash(NonceAndCipher, Key, QCryptographicHash::Sha256).left(TagSize);
}

} // namespace

bool IsProtectedCredential(const QString &Text)
{
    return Text.startsWith(Prefix);
}

QString ProtectCredential(const QString &Plain)
{
    if (Plain.isEmpty() || IsProtectedCredential(Plain))
        return Plain;
    QByteArray Nonce(NonceSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(Nonce.data()), NonceSize / 4);
    const QByteArray K = Key();
    const QByteArray Body = Nonce + Crypt(K, Nonce, Plain.toUtf8());
    // A 5-byte secret gives 16 + 5 + 16 = 37 bytes, which is 52 Base64 characters after the
    // prefix.
    return Prefix + QString::fromLatin1((Body + Tag(K, Body)).toBase64());
}

QString UnprotectCredential(const QString &Stored)
{
    if (!IsProtectedCredential(Stored))
        return Stored;
    const QByteArray Raw = QByteArray::fromBase64(Stored.mid(Prefix.size()).toLatin1());
    // Shorter input can't hold both a nonce and a tag, and the cuts below rely on that.
    if (Raw.size() < NonceSize + TagSize)
        return {};
    const QByteArray Body = Raw.left(Raw.size() - TagSize);
    const QByteArray K = Key();
    const QByteArray Expected = Tag(K, Body);
    const QByteArray Given = Raw.right(TagSize);
    char Difference = 0; // compared in constant time
    for (int I = 0; I < TagSize; ++I)
        Difference |= char(Expected[I] ^ Given[I]);
    if (Difference != 0)
        return {};
    return QString::fromUtf8(Crypt(K, Body.left(NonceSize), Body.mid(NonceSize)));
}
