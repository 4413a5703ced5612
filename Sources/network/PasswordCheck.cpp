#include "PasswordCheck.h"
#include "ProjectPassword.h"
#include <QByteArray>
#include <QHash>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <crypt.h>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qsizetype MaxRemembered = 4096;

bool IsCryptHash(const QString &Stored)
{
    for (const char *Prefix : {"$y$", "$2b$", "$6$", "$5$"})
        if (Stored.startsWith(QLatin1String(Prefix)))
            return true;
    return false;
}

bool SameBytes(const QByteArray &A, const QByteArray &B)
{
    // Every byte of the longer one is looked at, so the time tells nothing of where they differ.
    const qsizetype N = std::max(A.size(), B.size());
    unsigned char Diff = A.size() == B.size() ? 0 : 1;
    for (qsizetype i = 0; i < N; ++i)
        Diff |= static_cast<unsigned char>((i < A.size() ? A[i] : 0) ^ (i < B.size() ? B[i] : 0));
    return Diff == 0;
}

bool CryptMatches(const QString &Given, const QString &Stored)
{
    const QByteArray Setting = Stored.toUtf8();
    const QByteArray Phrase = Given.toUtf8();
    // A phrase with a NUL would be cut short by the C interface: it cannot be the one.
    if (Phrase.contains('\0'))
        return false;
    auto Data = std::make_unique<crypt_data>();
    const char *Result = crypt_rn(Phrase.constData(), Setting.constData(), Data.get(), sizeof(crypt_data));
    // libxcrypt answers a failure with NULL or a text starting with "*".
    if (!Result || Result[0] == '*')
        return false;
    return SameBytes(QByteArray(Result), Setting);
}

std::atomic<int> g_derivations{0};

class TMatchMemory
{
public:
    TMatchMemory() : FKey(32, Qt::Uninitialized)
    {
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(FKey.data()), FKey.size() / 4);
    }
    QByteArray KeyOf(const QString &Given, const QString &Stored) const
    {
        // The secret key first, then the stored value's length: no two pairs of texts share
        // their input, and without the key nobody can tell which pair a memory entry is.
        QCryptographicHash Hash(QCryptographicHash::Sha256);
        const QByteArray S = Stored.toUtf8();
        Hash.addData(FKey);
        Hash.addData(QByteArray::number(S.size()));
        Hash.addData(QByteArrayView("\0", 1));
        Hash.addData(S);
        Hash.addData(Given.toUtf8());
        return Hash.result();
    }
    bool Holds(const QByteArray &Key)
    {
        std::lock_guard Lock(FLock);
        const auto It = FMatches.constFind(Key);
        if (It == FMatches.constEnd())
            return false;
        if (Clock::now() < *It)
            return true;
        FMatches.erase(It);
        return false;
    }
    void Remember(const QByteArray &Key)
    {
        std::lock_guard Lock(FLock);
        const auto Now = Clock::now();
        if (FMatches.size() >= MaxRemembered) {
            FMatches.removeIf([Now](const auto &Entry) { return Entry.value() <= Now; });
            if (FMatches.size() >= MaxRemembered)
                FMatches.clear();
        }
        FMatches.insert(Key, Now + std::chrono::seconds(MatchMemorySeconds));
    }
    void Clear()
    {
        std::lock_guard Lock(FLock);
        FMatches.clear();
    }

private:
    QByteArray FKey;
    std::mutex FLock;
    QHash<QByteArray, Clock::time_point> FMatches;
};

TMatchMemory &Memory()
{
    static TMatchMemory M;
    return M;
}

} // namespace

bool IsRecognisedPasswordHash(const QString &Stored)
{
    return IsHashedPassword(Stored) || IsCryptHash(Stored);
}

bool CheckPassword(const QString &Given, const QString &Stored)
{
    if (!IsRecognisedPasswordHash(Stored))
        return SameBytes(Given.toUtf8(), Stored.toUtf8());
    const QByteArray Key = Memory().KeyOf(Given, Stored);
    if (Memory().Holds(Key))
        return true;
    g_derivations.fetch_add(1);
    const bool Match = IsHashedPassword(Stored) ? VerifyPassword(Given, Stored) : CryptMatches(Given, Stored);
    if (Match)
        Memory().Remember(Key);
    return Match;
}

void ForgetPasswordMatches()
{
    Memory().Clear();
}

int PasswordDerivationCount()
{
    return g_derivations.load();
}
