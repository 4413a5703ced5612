// The password check against every stored form it knows: hashes made by libxcrypt itself and by
// the system's own PBKDF2 form are verified, anything else is the password as it stands; a match
// is remembered, a failure never.
#include "PasswordCheck.h"
#include "ProjectPassword.h"

#include <crypt.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A crypt(3) hash of Password with a fresh salt of the given method prefix ("$6$", "$y$"...).
QString CryptHash(const char *Prefix, const QByteArray &Password)
{
    char Setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(Prefix, 0, nullptr, 0, Setting, sizeof Setting))
        return QString();
    auto Data = std::make_unique<crypt_data>();
    const char *Hash = crypt_rn(Password.constData(), Setting, Data.get(), sizeof(crypt_data));
    return Hash && Hash[0] != '*' ? QString::fromLatin1(Hash) : QString();
}

TEST(PasswordCheck, VerifiesEveryKnownHashAndComparesOtherValuesAsText)
{
    ForgetPasswordMatches();
    struct Case
    {
        const char *Form;
        QString Stored;
        bool Hash;
    };
    const Case Cases[] = {
        {"yescrypt", CryptHash("$y$", "pw\xC3\xA9"), true},
        {"bcrypt", CryptHash("$2b$", "pw\xC3\xA9"), true},
        {"SHA-512", CryptHash("$6$", "pw\xC3\xA9"), true},
        {"SHA-256", CryptHash("$5$", "pw\xC3\xA9"), true},
        {"PBKDF2", HashPassword(QStringLiteral("pw\u00e9")), true},
        {"plain", QStringLiteral("pw\u00e9"), false},
    };
    for (const Case &C : Cases) {
        ASSERT_FALSE(C.Stored.isEmpty()) << C.Form;
        EXPECT_EQ(IsRecognisedPasswordHash(C.Stored), C.Hash) << C.Form;
        EXPECT_TRUE(CheckPassword(QStringLiteral("pw\u00e9"), C.Stored)) << C.Form;
        EXPECT_FALSE(CheckPassword(QStringLiteral("pw"), C.Stored)) << C.Form;
        EXPECT_FALSE(CheckPassword(QStringLiteral("pw\u00e9 "), C.Stored)) << C.Form;
        EXPECT_FALSE(CheckPassword(QString(), C.Stored)) << C.Form;
    }
    // An unknown method, or a hash's own text given as the password, is no way in: a stored
    // value of another form is only ever equal to itself.
    const QString Md5 = QStringLiteral("$1$salt$qJH7.N4xYta3aEG/dfqo/0");
    EXPECT_FALSE(IsRecognisedPasswordHash(Md5));
    EXPECT_TRUE(CheckPassword(Md5, Md5));
    EXPECT_FALSE(CheckPassword(QStringLiteral("password"), Md5));
    const QString Sha = Cases[2].Stored;
    EXPECT_FALSE(CheckPassword(Sha, Sha));
}

TEST(PasswordCheck, RemembersAMatchButNeverAFailure)
{
    ForgetPasswordMatches();
    const QString Stored = HashPassword(QStringLiteral("secret"));
    const int Start = PasswordDerivationCount();
    EXPECT_FALSE(CheckPassword(QStringLiteral("wrong"), Stored));
    EXPECT_FALSE(CheckPassword(QStringLiteral("wrong"), Stored));
    EXPECT_EQ(PasswordDerivationCount() - Start, 2) << "failures are derived each time";
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(CheckPassword(QStringLiteral("secret"), Stored));
    EXPECT_EQ(PasswordDerivationCount() - Start, 3) << "one derivation for five matches";
    // the memory is of this stored value and this password only
    EXPECT_FALSE(CheckPassword(QStringLiteral("secret "), Stored));
    EXPECT_TRUE(CheckPassword(QStringLiteral("secret"), HashPassword(QStringLiteral("secret"))));
    EXPECT_EQ(PasswordDerivationCount() - Start, 5);
    ForgetPasswordMatches();
    EXPECT_TRUE(CheckPassword(QStringLiteral("secret"), Stored));
    EXPECT_EQ(PasswordDerivationCount() - Start, 6);
}

} // namespace
