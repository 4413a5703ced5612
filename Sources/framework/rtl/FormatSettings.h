#pragma once
// The settings every number and date text is shown and read with: separators, date and time
// formats, month and day names.
//
// One process-wide set is taken from the machine's locale the first time it is asked for.
// Readers get a reference to an immutable object, so reading is a single atomic load and is
// safe from any thread. Replacing the set (SetFormatSettings, TFormatSettingsPin) is meant for
// start-up and for tests; a replaced set stays alive until the process ends, so references
// handed out earlier never dangle.
//
// Date and time formats use the run-time's own pattern letters (see DateUtils.h):
// "dd.mm.yyyy", "hh:nn:ss", "/" for the date separator, ":" for the time separator.
#include <QChar>
#include <QLocale>
#include <QString>
#include <array>

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // Sunday first
    std::array<QString, 7> LongDayNames;  // Sunday first
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;

    TFormatSettings(); // English names, "." decimals: the same as Invariant()

    // The settings of a Qt locale, with its formats turned into the run-time's pattern letters.
    static TFormatSettings FromLocale(const QLocale &locale);
    // Culture-independent settings: English names, "." decimals, "," thousands, "/" and ":".
    static const TFormatSettings &Invariant();
};

// The process-wide settings (taken from QLocale::system() on first use).
const TFormatSettings &FormatSettings();
// Replaces the process-wide settings; the previous object stays valid.
void SetFormatSettings(const TFormatSettings &settings);

// Pins the process-wide settings for a scope (tests) and puts the previous ones back at its end.
class TFormatSettingsPin
{
public:
    explicit TFormatSettingsPin(const TFormatSettings &settings);
    ~TFormatSettingsPin();
    TFormatSettingsPin(const TFormatSettingsPin &) = delete;
    TFormatSettingsPin &operator=(const TFormatSettingsPin &) = delete;

private:
    const TFormatSettings *m_previous;
};

// Turns a Qt date/time format ("dd/MM/yyyy HH:mm") into the run-time's pattern letters
// ("dd/mm/yyyy hh:nn"); the first separator found is reported through the out parameters and
// written as "/" or ":" so that it follows the settings' separators.
QString QtFormatToPattern(const QString &qtFormat, QChar *dateSeparator = nullptr,
                          QChar *timeSeparator = nullptr);
