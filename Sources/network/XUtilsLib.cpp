/*
 * Carries out the small operations that scripts call on variants: text, number and bit
 * conversions, date and locale readings, file removal, shell and network queries. An operation
 * typically turns its arguments into plain texts or numbers, computes on those and wraps the
 * result in a variant again. The hexadecimal readers share HexDigit and end in NotAnInteger's
 * EConvertError on a bad digit. The object holds no working state; the one shared piece is the
 * process-wide clock, which SetClock replaces and the pool task of OldFilesDelete reads, both
 * under g_clockLock.
 */
#include "XUtilsLib.h"
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XValue.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unistd.h>

namespace {

// Indexed by decimal place. Eight entries match the eight BCD digits that fit in 32 bits, and the
// loops of ValueToBCD and BCDToValue rely on that count.
constexpr qint64 kPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
// Indexed by the value of a hexadecimal digit, 0 to 15, as HexDigit returns it.
const char *const kNibbles[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                  "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

// Guards g_clock, because the pool task may read it while another thread calls SetClock.
std::mutex g_clockLock;
// Empty means that ClockNow falls back to Now.
std::function<TDateTime()> g_clock;

TDateTime ClockNow()
{
    // The lock stays held while the set function runs, so that function must not call SetClock:
    // the mutex is not recursive.
    std::lock_guard lock(g_clockLock);
    return g_clock ? g_clock() : Now();
}

QString Text(const QVariant &V)
{
    return VarToStr(V);
}

// Answers -1 for anything but 0-9, a-f and A-F, so callers must test the sign before they use the
// digit.
int HexDigit(QChar C)
{
    const char16_t c = C.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Never returns, so callers can go on after the check as if the digits were valid.
[[noreturn]] void NotAnInteger(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
}

// A hexadecimal text ("$" in front, already checked) as a 64-bit integer.
qint64 HexTextToInt64(const QString &Digits, const QString &Shown)
{
    // Sixteen digits fill 64 bits; one more would shift the leading digit out unnoticed.
    if (Digits.isEmpty() || Digits.size() > 16)
        NotAnInteger(Shown);
    quint64 v = 0;
    for (QChar c : Digits) {
        const int d = HexDigit(c);
        if (d < 0)
            NotAnInteger(Shown);
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31.
        v = (v << 4) | quint64(d);
    }
    // The bit pattern is kept, so sixteen F digits give -1.
    return qint64(v);
}

} // namespace

TXUtilsLib::TXUtilsLib(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    SetHitTest(true);
    SetEnabled(true);
}

TXUtilsLib::~TXUtilsLib()
{
    // The design object is created in the constructor and belongs to this object.
    delete FDsignImplObject;
}

TPelmarkTypes TXUtilsLib::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate};
}

void TXUtilsLib::IRAfterRun()
{
    SetVisible(false);
}

void TXUtilsLib::SetClock(std::function<TDateTime()> Clock)
{
    std::lock_guard lock(g_clockLock);
    g_clock = std::move(Clock);
}

// ---------------------------------------------------------------------------------------------
// Time, locale, random values and sound

void TXUtilsLib::Beep()
{
    // The bell character goes out only to a terminal, stderr before stdout, so redirected output
    // and logs don't receive it. With neither on a terminal nothing happens.
    if (isatty(STDERR_FILENO)) {
        std::fputc(7, stderr);
        std::fflush(stderr);
    } else if (isatty(STDOUT_FILENO)) {
        std::fputc(7, stdout);
        std::fflush(stdout);
    }
}

QVariant TXUtilsLib::NotValue(const QVariant &Value)
{
    return VarNot(Value);
}

QVariant TXUtilsLib::RndValue(const QVariant &MaxValue)
{
    const qint64 max = VarToInt64(MaxValue);
    // The upper bound is exclusive: 6 gives 0 to 5. The generator needs a positive bound, so zero
    // and negative values answer 0.
    return max > 0 ? QVariant(qint64(QRandomGenerator::global()->bounded(max))) : QVariant(0);
}

QVariant TXUtilsLib::RndText(const QVariant &Count)
{
    const int count = VarToInt(Count);
    QString s;
    // bounded(26) yields 0 to 25, hence A to Z. A count of zero or less gives an empty text.
    for (int i = 0; i < count; ++i)
        s += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return s;
}

QVariant TXUtilsLib::DateV()
{
    return VarFromDateTime(Today());
}

// Reads the system date directly; a clock set with SetClock has no effect here or in the other
// date and time operations.
QVariant TXUtilsLib::MonthV()
{
    int y, m, d;
    DecodeDate(Today(), y, m, d);
    return QVariant::fromValue(quint16(m));
}

QVariant TXUtilsLib::YearV()
{
    int y, m, d;
    DecodeDate(Today(), y, m, d);
    return QVariant::fromValue(quint16(y));
}

QVariant TXUtilsLib::TimeV()
{
    return VarFromDateTime(TimeOf(Now()));
}

// HourV, MinuteV and SecondV each take their own reading of Now, so three calls in a row can
// straddle a change of minute or hour.
QVariant TXUtilsLib::HourV()
{
    int h, n, s, z;
    DecodeTime(Now(), h, n, s, z);
    return QVariant::fromValue(quint16(h));
}

QVariant TXUtilsLib::MinuteV()
{
    int h, n, s, z;
    DecodeTime(Now(), h, n, s, z);
    return QVariant::fromValue(quint16(n));
}

QVariant TXUtilsLib::SecondV()
{
    int h, n, s, z;
    DecodeTime(Now(), h, n, s, z);
    return QVariant::fromValue(quint16(s));
}

QVariant TXUtilsLib::TimeSeparator()
{
    return QString(FormatSettings().TimeSeparator);
}

QVariant TXUtilsLib::DateSeparator()
{
    return QString(FormatSettings().DateSeparator);
}

QVariant TXUtilsLib::DecimalSeparator()
{
    return QString(FormatSettings().DecimalSeparator);
}

void TXUtilsLib::DelayMs(const QVariant &Value)
{
    DelayMs(Value, nullptr);
}

void TXUtilsLib::DelayMs(const QVariant &Value, const std::function<bool()> &StopRequested)
{
    const qint64 ms = VarToInt64(Value);
    if (ms < 0)
        return;
    // A stop request of the script notifies the waiters, so the wait ends at once; the UI thread
    // serves synchronous calls all the while.
    const auto Stopped = [&StopRequested] { return StopRequested && StopRequested(); };
    // One millisecond is added so that the wait exceeds the requested time; the limit keeps the
    // count within an int. A value of 0 therefore still waits 1 ms.
    TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, Stopped,
                             std::chrono::milliseconds(std::min<qint64>(ms + 1, std::numeric_limits<int>::max())));
}

// ---------------------------------------------------------------------------------------------
// Texts

QVariant TXUtilsLib::SCopy(const QVariant &Value, const QVariant &Position, const QVariant &Count)
{
    const QString s = Text(Value);
    // Positions count from 1, and anything lower is treated as 1.
    qint64 pos = std::max<qint64>(VarToInt64(Position), 1);
    const qint64 count = VarToInt64(Count);
    if (pos > s.size() || count <= 0)
        return QString();
    // The count is cut to what remains: for "ABCDE", position 4 and count 10, min(10, 5 - 4 + 1) =
    // 2 characters, "DE".
    return s.mid(pos - 1, qsizetype(std::min<qint64>(count, s.size() - pos + 1)));
}

QVariant TXUtilsLib::SLength(const QVariant &Value)
{
    return int(Text(Value).size());
}

// Strips every character with a code up to that of the space, so tabs, line ends and other control
// characters go too. A non-breaking space stays.
QVariant TXUtilsLib::STrim(const QVariant &Value)
{
    const QString s = Text(Value);
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

QVariant TXUtilsLib::SStartWith(const QVariant &Value, const QVariant &SubValue)
{
    return Text(Value).startsWith(Text(SubValue));
}

QVariant TXUtilsLib::SEndWith(const QVariant &Value, const QVariant &SubValue)
{
    return Text(Value).endsWith(Text(SubValue));
}

// Writes each character code as at least two hexadecimal digits: "AB" becomes "4142". Codes above
// FF take three or four digits, whereas SDecode reads pairs, so the round trip holds only for
// codes up to FF.
QVariant TXUtilsLib::SCode(const QVariant &Value)
{
    QString out;
    for (QChar c : Text(Value))
        out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    return out;
}

QVariant TXUtilsLib::SDecode(const QVariant &Value)
{
    const QString s = Text(Value);
    QString out;
    // Reads two digits per character; a single digit left over at the end is ignored.
    for (qsizetype i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            NotAnInteger(u'$' + s.mid(i, 2));
        out += QChar(char16_t(hi * 16 + lo));
    }
    return out;
}

QVariant TXUtilsLib::SJustText(const QVariant &Value)
{
    return RemoveNumericChars(Text(Value));
}

QVariant TXUtilsLib::SJustNumber(const QVariant &Value)
{
    return KeepNumericChars(Text(Value));
}

QVariant TXUtilsLib::SToValue(const QVariant &Value)
{
    // The value passes through its text first, so the type is detected from what the text looks
    // like and not from the variant's own type.
    const QVariant text = Text(Value);
    return ConvertToValueType(text, DetectValueType(text));
}

QVariant TXUtilsLib::SReplace(const QVariant &Value, const QVariant &FromValue, const QVariant &ToValue)
{
    QString s = Text(Value);
    const QString from = Text(FromValue);
    // An empty search text would match at every position, and Qt would insert the replacement
    // between all characters.
    if (from.isEmpty())
        return s;
    return s.replace(from, Text(ToValue));
}

QVariant TXUtilsLib::SGetWordNo(const QVariant &Value, const QVariant &Separator, const QVariant &WordNo)
{
    return GetDelimitedItem(Text(Value), Text(Separator), VarToInt(WordNo));
}

QVariant TXUtilsLib::SDuplicate(const QVariant &Value, const QVariant &Count)
{
    return RepeatString(Text(Value), VarToInt(Count));
}

QVariant TXUtilsLib::SFormat(const QVariant &Value, const QVariant &Digits, const QVariant &Separator,
                             const QVariant &Decimal)
{
    const TFormatSettings &settings = FormatSettings();
    QVariant number = Value;
    if (VarIsStr(Value)) {
        QString text = Value.toString();
        // Both the point and the comma become the locale's separator, so "3.5" and "3,5" read
        // alike under any setting. Numeric variants skip this step.
        text.replace(u'.', settings.DecimalSeparator).replace(u',', settings.DecimalSeparator);
        number = text;
    }
    // Digits 3 and Decimal 2 give the picture "000.00". The point is the picture's own notation
    // and doesn't depend on the locale; negative counts become 0.
    const QString picture = QString(std::max(0, VarToInt(Digits)), u'0') + u'.' + QString(std::max(0, VarToInt(Decimal)), u'0');
    QString out = FormatFloat(picture, VarToFloat(number, settings), settings);
    // The formatted number carries the locale's separator, which is swapped for the caller's only
    // at the end.
    return out.replace(settings.DecimalSeparator, Text(Separator));
}

QVariant TXUtilsLib::SBetwen(const QVariant &Value, const QVariant &BeginS, const QVariant &EndS)
{
    const QString s = Text(Value), begin = Text(BeginS), end = Text(EndS);
    if (begin.isEmpty())
        return QString();
    const qsizetype b = s.indexOf(begin);
    if (b < 0)
        return QString();
    // The end mark is searched only behind the first begin mark: "]a[b]" with "[" and "]" gives
    // "b". A missing mark gives an empty text, and so does an empty end mark, as it matches at
    // once.
    const QString rest = s.mid(b + begin.size());
    const qsizetype e = rest.indexOf(end);
    if (e < 0)
        return QString();
    return rest.left(e);
}

// ---------------------------------------------------------------------------------------------
// Numbers and bits

QVariant TXUtilsLib::ValueToHex(const QVariant &Value, const QVariant &Count)
{
    // The cast shows negative values as 64-bit two's complement, so -1 gives sixteen F digits.
    // Count is a minimum width: 255 with 4 gives "00FF", and longer results are not cut.
    return QString::number(quint64(VarToInt64(Value)), 16).toUpper().rightJustified(std::max(0, VarToInt(Count)), u'0');
}

QVariant TXUtilsLib::ValueToStr(const QVariant &Value)
{
    return Text(Value);
}

QVariant TXUtilsLib::ValueToBin(const QVariant &Value, const QVariant &Size)
{
    qint64 v = VarToInt64(Value);
    QString out;
    // Takes the lowest bit first and puts each next one in front: 5 gives "101", padded to
    // "00000101" for Size 8. Zero never enters the loop and yields padding only.
    while (v > 0) {
        out.prepend(v & 1 ? u'1' : u'0');
        v >>= 1;
    }
    return out.rightJustified(std::max(0, VarToInt(Size)), u'0');
}

QVariant TXUtilsLib::GetValueBit(const QVariant &Value, const QVariant &BitNo)
{
    const quint32 v = quint32(VarToInt64(Value));
    // Works on the low 32 bits. The mask keeps the shift within 0 to 31, as a larger shift would
    // be undefined; bit 32 thus means bit 0.
    return int((v >> (VarToInt(BitNo) & 31)) & 1u);
}

QVariant TXUtilsLib::SetValueBit(const QVariant &Value, const QVariant &BitNo, const QVariant &Bit)
{
    const quint32 v = quint32(VarToInt64(Value));
    const quint32 mask = 1u << (VarToInt(BitNo) & 31);
    const qint64 bit = VarToInt64(Bit);
    // The result is a signed int, so setting bit 31 makes it negative. Example: 4 with bit 0 set
    // gives 5. A Bit other than 0 or 1 answers 0, not Value.
    if (bit == 1)
        return int(v | mask);
    if (bit == 0)
        return int(v & ~mask);
    return 0;
}

QVariant TXUtilsLib::ValueRound(const QVariant &Value, const QVariant &Decimal)
{
    const TFormatSettings &settings = FormatSettings();
    // Rounding is done by formatting to text and reading it back; both steps must use the same
    // settings, or the decimal separator would not be recognised.
    const QString text = FormatFloat(QStringLiteral("0.") + QString(std::max(0, VarToInt(Decimal)), u'0'), VarToFloat(Value), settings);
    return VarToFloat(text, settings);
}

QVariant TXUtilsLib::HexToValue(const QVariant &Value)
{
    QString s = Text(Value).trimmed();
    // The "$" is optional in the input and always present in the error text.
    const QString shown = s.startsWith(u'$') ? s : u'$' + s;
    return HexTextToInt64(shown.mid(1), shown);
}

QVariant TXUtilsLib::ValueSwapWord(const QVariant &Value)
{
    const quint16 w = quint16(VarToInt64(Value) & 0xFFFF);
    // Exchanges the two bytes of the low 16 bits: hexadecimal 1234 becomes 3412.
    return QVariant::fromValue(quint16((w >> 8) | (w << 8)));
}

QVariant TXUtilsLib::ValueSwapDWord(const QVariant &Value)
{
    const QString s = Text(Value).trimmed();
    const qint64 v = s.startsWith(u'$') ? HexTextToInt64(s.mid(1), s) : VarToInt64(s);
    const quint32 d = quint32(quint64(v) & 0xFFFFFFFFu);
    // Exchanges the 16-bit halves and leaves the byte order inside each half: hexadecimal 12345678
    // becomes 56781234.
    return QVariant::fromValue(quint32((d >> 16) | (d << 16)));
}

QVariant TXUtilsLib::ValueToBCD(const QVariant &Value)
{
    const qint64 v = VarToInt64(Value);
    qint64 r = 0;
    // Goes from the highest decimal place down, four bits per digit: 1234 becomes hexadecimal
    // 1234, which is 4660. Digits beyond the eighth are dropped.
    for (int k = 7; k >= 0; --k)
        r = (r << 4) + (v / kPowersOfTen[k]) % 10;
    return r;
}

QVariant TXUtilsLib::ValueToBcdBin(const QVariant &Value, const QVariant &Separator)
{
    const QString s = Text(Value), separator = Text(Separator);
    QString out;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const int d = HexDigit(s[i]);
        if (d < 0)
            NotAnInteger(u'$' + QString(s[i]));
        // Works from the right and puts each group in front. The separator is left out for the
        // first group, so none trails: "1A" with a space gives "0001 1010".
        out.prepend(QLatin1String(kNibbles[d]) + (out.isEmpty() ? QString() : separator));
    }
    return out;
}

QVariant TXUtilsLib::BCDToValue(const QVariant &Value)
{
    const qint64 v = VarToInt64(Value);
    qint64 r = 0;
    // Weights each four-bit group by its decimal place: hexadecimal 1234 gives 4 + 30 + 200 +
    // 1000. Groups above 9 are not rejected, so hexadecimal 1A counts as 10 + 10 = 20.
    for (int k = 0; k < 8; ++k)
        r += ((v >> (4 * k)) & 15) * kPowersOfTen[k];
    return r;
}

// Jumps to the opposite bound and does not carry the excess over: with 0 to 10, 12 gives 0 and -3
// gives 10. Both bounds belong to the range.
QVariant TXUtilsLib::RangeLoopValue(const QVariant &Value, const QVariant &Min, const QVariant &Max)
{
    if (VarCompareValue(Value, Min) == TVariantRelationship::vrLessThan)
        return Max;
    if (VarCompareValue(Value, Max) == TVariantRelationship::vrGreaterThan)
        return Min;
    return Value;
}

// Stops at the nearer bound, where RangeLoopValue jumps to the other: with 0 to 10, 12 gives 10.
QVariant TXUtilsLib::RangeSetValue(const QVariant &Value, const QVariant &Min, const QVariant &Max)
{
    if (VarCompareValue(Value, Min) == TVariantRelationship::vrLessThan)
        return Min;
    if (VarCompareValue(Value, Max) == TVariantRelationship::vrGreaterThan)
        return Max;
    return Value;
}

// ---------------------------------------------------------------------------------------------
// Files, paths, shell and network

void TXUtilsLib::ShowBrowser(const QVariant &Url)
{
    const QString url = Text(Url);
    ShellOpenFile(ExpandProjectPath(url.trimmed().isEmpty() ? QStringLiteral("http://localhost:") : url));
}

void TXUtilsLib::ShowFile(const QVariant &FileName)
{
    const QString file = ExpandProjectPath(Text(FileName));
    // A folder fails this check as well, so only an existing file reaches ShellOpen.
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral(" File Not Found: \"%1\"").arg(file));
    ShellOpen(file);
}

QVariant TXUtilsLib::GetScadaPath()
{
    return GetApplicationFolder();
}

QVariant TXUtilsLib::GetProjectPath()
{
    const QString folder = ProjectFolder();
    // Without the test an empty folder would resolve to the current working directory.
    return folder.isEmpty() ? QString() : AddTrailingBackslash(QDir::cleanPath(QDir(folder).absolutePath()));
}

void DeleteOldFiles(const QString &Folder, const QString &FileMask, TDateTime Limit)
{
    // A mask with a path separator deletes nothing, which keeps the deletion inside Folder.
    if (FileMask.contains(u'/') || FileMask.contains(u'\\'))
        return;
    const QDir dir(Folder);
    const QDateTime limit = DateTimeToQDateTime(Limit);
    // Lists hidden files too, but no folders, and does not descend into subfolders.
    for (const QFileInfo &info : dir.entryInfoList({FileMask}, QDir::Files | QDir::Hidden | QDir::System)) {
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.lastModified();
        // Strictly before: a file created exactly at the limit stays.
        if (created < limit)
            QFile::remove(info.absoluteFilePath());
    }
}

void TXUtilsLib::OldFilesDelete(const QVariant &Path, const QVariant &FileMask, const QVariant &Days)
{
    const QString path = Text(Path), mask = Text(FileMask);
    // Arguments are converted here on the calling thread, so a bad value still raises into the
    // script; inside the task the error would be swallowed.
    const double days = VarToFloat(Days);
    // The task captures copies and not the object, so it may outlive this TXUtilsLib. The clock is
    // read when the task runs, and Days may be a fraction: 0.5 is twelve hours.
    TThreadPool::Default().Run([path, mask, days] {
        try {
            DeleteOldFiles(ExpandProjectPath(path), mask, TDateTime(ClockNow().Value - days));
        } catch (...) {
            // failures are not reported
        }
    });
}

void TXUtilsLib::FileDelete(const QVariant &Path, const QVariant &FileName)
{
    QFile::remove(ExpandProjectPath(AddTrailingBackslash(Text(Path)) + Text(FileName)));
}

QVariant TXUtilsLib::GetLocalIPs(const QVariant &Separator)
{
    const QString separator = Text(Separator);
    if (separator.isEmpty())
        throw EConvertError(QStringLiteral("GetLocalIPs needs a separator."));
    QStringList addresses;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        // Interfaces must be both up and running. Loopback is not filtered out, so its address can
        // be in the list.
        if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses << e.ip().toString();
    }
    // Only the first character of the separator is used, which is why an empty one is refused
    // above.
    return addresses.join(separator.at(0));
}

QVariant TXUtilsLib::GetHostName()
{
    return QHostInfo::localHostName();
}

QVariant TXUtilsLib::HostNameToIp(const QVariant &HostName)
{
    // The lookup blocks the calling thread until it is answered or fails.
    const QHostInfo info = QHostInfo::fromName(Text(HostName));
    if (info.error() != QHostInfo::NoError)
        throw Exception(info.errorString());
    // The first IPv4 address wins; a host with IPv6 addresses only ends in the exception below.
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    throw Exception(QStringLiteral("No IPv4 address for %1").arg(Text(HostName)));
}
