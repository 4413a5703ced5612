/*
 * Builds the settings object from Qt locale data and publishes the one in force through an atomic
 * pointer. A published object is first copied into a list that never shrinks, then its address is
 * stored, so readers need no lock and old references stay good. The first read falls back on the
 * system locale unless a set was installed before it. Locale formats pass through a translator
 * that rewrites Qt pattern letters and also discovers the date and time separators.
 */
#include "FormatSettings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const char *const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char *const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Null until the first read or installation. After that it always points at an object held by
// Keep, and nothing sets it back to null.
std::atomic<const TFormatSettings *> g_current{nullptr};

// Every settings object ever installed. They are never freed: a reader may hold a reference
// to one on another thread while it is being replaced.
std::mutex &KeepMutex()
{
    // A function-local static is constructed on first use, so settings may be installed during
    // static initialisation of another source file.
    static std::mutex m;
    return m;
}

const TFormatSettings *Keep(const TFormatSettings &settings)
{
    // The vector is allocated and never deleted, so static destruction at exit cannot free
    // settings that are still being read. It holds pointers rather than objects because growth
    // then moves only the pointers, and the addresses handed out stay the same.
    static auto *kept = new std::vector<std::unique_ptr<TFormatSettings>>();
    std::lock_guard lock(KeepMutex());
    kept->push_back(std::make_unique<TFormatSettings>(settings));
    return kept->back().get();
}

enum class TokenKind { None, Date, Time };

// Classifies letters of the Qt format, not of the translated pattern: there 'M' is a month and 'm'
// a minute, so case matters. QtFormatToPattern uses it to see whether a punctuation mark stands
// between two fields of the same kind.
TokenKind KindOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'd': case 'M': case 'y':
        return TokenKind::Date;
    case 'h': case 'H': case 'm': case 's': case 'z':
        return TokenKind::Time;
    default:
        return TokenKind::None;
    }
}

} // namespace

TFormatSettings::TFormatSettings()
{
    // The short English names are the first three letters of the long ones: "September" gives
    // "Sep", and "May" stays whole.
    for (int i = 0; i < 12; ++i) {
        LongMonthNames[i] = QString::fromLatin1(kLongMonths[i]);
        ShortMonthNames[i] = LongMonthNames[i].left(3);
    }
    for (int i = 0; i < 7; ++i) {
        LongDayNames[i] = QString::fromLatin1(kLongDays[i]);
        ShortDayNames[i] = LongDayNames[i].left(3);
    }
}

const TFormatSettings &TFormatSettings::Invariant()
{
    static const TFormatSettings invariant;
    return invariant;
}

QString QtFormatToPattern(const QString &qtFormat, QChar *dateSeparator, QChar *timeSeparator)
{
    // The out parameters also serve as input: a separator already set by an earlier call is kept,
    // and only that character is then translated. Null pointers work too, with the separator found
    // used for this call alone.
    QChar dateSep = dateSeparator ? *dateSeparator : QChar();
    QChar timeSep = timeSeparator ? *timeSeparator : QChar();
    QString out;
    TokenKind last = TokenKind::None;
    const int n = qtFormat.size();
    int i = 0;
    while (i < n) {
        // Handles one run of equal characters per turn. For "dd.MM.yyyy" the runs are "dd", ".",
        // "MM", "." and "yyyy"; the result is "dd/mm/yyyy" with '.' reported as date separator.
        const QChar c = qtFormat.at(i);
        int run = 1;
        while (i + run < n && qtFormat.at(i + run) == c)
            ++run;
        const ushort u = c.unicode();
        if (u == '\'') {
            // Quoted literal; '' inside stands for one quote.
            int j = i + 1;
            QString literal;
            while (j < n) {
                if (qtFormat.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && qtFormat.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += qtFormat.at(j++);
            }
            // An empty pair of quotes outside a literal means one quote character, which is
            // written inside double quotes.
            if (i + 1 < n && qtFormat.at(i + 1) == QLatin1Char('\'') && literal.isEmpty())
                out += QLatin1String("\"'\"");
            else if (!literal.isEmpty())
                out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = j + 1;
            continue;
        }
        switch (u) {
        case 'd': case 'y': case 's': case 'z':
            out += QString(run, c);
            break;
        // Months become 'm' and minutes 'n', since the target pattern does not tell them apart by
        // case.
        case 'M':
            out += QString(run, QLatin1Char('m'));
            break;
        case 'm':
            out += QString(run, QLatin1Char('n'));
            break;
        case 'h': case 'H':
            out += QString(std::min(run, 2), QLatin1Char('h'));
            break;
        // One "ampm" replaces the marker whether it is written "A" or "AP"; the extra step
        // consumes the P so that it is not emitted as a literal letter.
        case 'A': case 'a':
            out += QLatin1String("ampm");
            if (i + 1 < n && (qtFormat.at(i + 1) == QLatin1Char('P') || qtFormat.at(i + 1) == QLatin1Char('p')))
                ++run;
            break;
        case 't':
            // Time zone: not part of our patterns; drop a blank written before it.
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            break;
        default: {
            const TokenKind next = i + run < n ? KindOf(qtFormat.at(i + run)) : TokenKind::None;
            // A single mark counts as a separator only directly between two fields of the same
            // kind. In "d. MMMM" the dot is followed by a blank, so it stays a literal dot. In
            // "ss.zzz" the dot also stays once ':' has been taken as time separator.
            if (run == 1 && !c.isLetter() && c != QLatin1Char(' ') && last != TokenKind::None && next == last) {
                QChar &sep = last == TokenKind::Date ? dateSep : timeSep;
                if (sep.isNull())
                    sep = c;
                if (c == sep) {
                    out += last == TokenKind::Date ? QLatin1Char('/') : QLatin1Char(':');
                    break;
                }
            }
            // Letters without a meaning in the Qt format are quoted, so that they cannot be taken
            // for pattern letters later.
            if (c.isLetter())
                out += QLatin1Char('"') + QString(run, c) + QLatin1Char('"');
            else
                out += QString(run, c);
            break;
        }
        }
        const TokenKind kind = KindOf(c);
        // Only fields update this, so punctuation, literals and the AM/PM marker leave the kind of
        // the last field in place.
        if (kind != TokenKind::None)
            last = kind;
        i += run;
    }
    if (dateSeparator)
        *dateSeparator = dateSep;
    if (timeSeparator)
        *timeSeparator = timeSep;
    // Trimming removes blanks left at either end, for instance where a zone was dropped.
    return out.trimmed();
}

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    // Starts from the English defaults, so whatever the locale leaves empty, and fields not
    // assigned here such as CurrencyDecimals, keep a usable value.
    TFormatSettings s;
    const QString decimal = locale.decimalPoint();
    if (!decimal.isEmpty())
        s.DecimalSeparator = decimal.at(0);
    const QString group = locale.groupSeparator();
    if (!group.isEmpty())
        s.ThousandSeparator = group.at(0);

    // The same two variables pass through all four calls, short formats first. The separator of
    // the short format therefore wins, and a different mark in a long format stays literal instead
    // of replacing it.
    QChar dateSep, timeSep;
    s.ShortDateFormat = QtFormatToPattern(locale.dateFormat(QLocale::ShortFormat), &dateSep, &timeSep);
    s.ShortTimeFormat = QtFormatToPattern(locale.timeFormat(QLocale::ShortFormat), &dateSep, &timeSep);
    s.LongDateFormat = QtFormatToPattern(locale.dateFormat(QLocale::LongFormat), &dateSep, &timeSep);
    s.LongTimeFormat = QtFormatToPattern(locale.timeFormat(QLocale::LongFormat), &dateSep, &timeSep);
    s.DateSeparator = dateSep.isNull() ? QLatin1Char('/') : dateSep;
    s.TimeSeparator = timeSep.isNull() ? QLatin1Char(':') : timeSep;
    if (!locale.amText().isEmpty())
        s.TimeAMString = locale.amText();
    if (!locale.pmText().isEmpty())
        s.TimePMString = locale.pmText();

    for (int i = 0; i < 12; ++i) {
        s.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
        s.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
    }
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt counts Monday as 1
        s.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
        s.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
    }

    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    if (!symbol.isEmpty()) {
        s.CurrencyString = symbol;
        // The layout is read off a formatted sample. "$1.00" has the symbol first and no blank,
        // giving 0; "1,00 €" has it last with a blank, giving 1 + 2 = 3. The no-break space is
        // tested as well because locales often use it there.
        const QString sample = locale.toCurrencyString(1.0, symbol);
        const bool before = sample.indexOf(symbol) < sample.indexOf(QLatin1Char('1'));
        const bool blank = sample.contains(QLatin1Char(' ')) || sample.contains(QChar(0x00A0));
        s.CurrencyFormat = (before ? 0 : 1) + (blank ? 2 : 0);
    }
    return s;
}

const TFormatSettings &FormatSettings()
{
    // The acquire load pairs with the release stores, so a reader that sees the pointer also sees
    // the finished object behind it.
    const TFormatSettings *current = g_current.load(std::memory_order_acquire);
    if (current)
        return *current;
    static std::once_flag once;
    std::call_once(once, [] {
        const TFormatSettings *fromMachine = Keep(TFormatSettings::FromLocale(QLocale::system()));
        const TFormatSettings *expected = nullptr;
        // Installs the machine's settings only if the pointer is still null. A SetFormatSettings
        // call that ran in the meantime wins and is not overwritten.
        g_current.compare_exchange_strong(expected, fromMachine, std::memory_order_acq_rel);
    });
    return *g_current.load(std::memory_order_acquire);
}

void SetFormatSettings(const TFormatSettings &settings)
{
    // Keep copies the argument, so the caller's object may go away at once. Each call adds one
    // object for the life of the process, so this is not meant for frequent use.
    g_current.store(Keep(settings), std::memory_order_release);
}

TFormatSettingsPin::TFormatSettingsPin(const TFormatSettings &settings)
    : m_previous(&FormatSettings())
{
    // The previous pointer was read in the initialiser, before this replacement; that read also
    // loads the machine's settings if nothing was installed yet.
    SetFormatSettings(settings);
}

TFormatSettingsPin::~TFormatSettingsPin()
{
    // Stores the old address without another copy, which works because kept objects are never
    // freed. Nested pins must end in reverse order, or an outer set comes back too early.
    g_current.store(m_previous, std::memory_order_release);
}
