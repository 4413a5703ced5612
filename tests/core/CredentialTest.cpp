#include "Credential.h"
#include <gtest/gtest.h>

TEST(Credential, ProtectedFormHidesTheSecretAndReadsBack)
{
    for (const QString &Secret : {QStringLiteral("pw"), QStringLiteral("p\u00E4ss w\u00F6rd #1"), QString(200, QLatin1Char('x'))}) {
        const QString Stored = ProtectCredential(Secret);
        EXPECT_TRUE(IsProtectedCredential(Stored));
        // A two-letter secret can turn up in the encoded text by chance; longer ones cannot.
        if (Secret.size() > 2)
            EXPECT_FALSE(Stored.contains(Secret));
        EXPECT_EQ(UnprotectCredential(Stored), Secret);
        // A protected text is kept as it is, so a file read and written again keeps its line.
        EXPECT_EQ(ProtectCredential(Stored), Stored);
    }
    // A fresh nonce each time: the same secret never gives the same text twice.
    EXPECT_NE(ProtectCredential(QStringLiteral("pw")), ProtectCredential(QStringLiteral("pw")));
}

TEST(Credential, PlainAndEmptyValuesPassAndDamagedOnesGiveNothing)
{
    EXPECT_EQ(ProtectCredential(QString()), QString());
    EXPECT_EQ(UnprotectCredential(QStringLiteral("plain old")), QStringLiteral("plain old"));
    QString Stored = ProtectCredential(QStringLiteral("secret"));
    Stored[Stored.size() - 3] = Stored[Stored.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(UnprotectCredential(Stored), QString());
    EXPECT_EQ(UnprotectCredential(QStringLiteral("{XC1}abc")), QString());
}
