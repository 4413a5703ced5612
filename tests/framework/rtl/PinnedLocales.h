/*
 * Each function starts from a default-constructed TFormatSettings, overwrites separators and
 * patterns, and returns it by value, so a caller may alter its copy without affecting another.
 * DotLocale leaves month names, day names and currency as the constructor set them; CommaLocale
 * replaces those as well.
 */
#pragma once
// Two fixed sets of format settings, so that results do not depend on the machine's locale:
// "." decimals with day/month/year and "/", and "," decimals with "." as date separator and
// German names.
#include "FormatSettings.h"

inline TFormatSettings DotLocale()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

inline TFormatSettings CommaLocale()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('.');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    const char *months[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                              "Juli", "August", "September", "Oktober", "November", "Dezember"};
    const char *days[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    // Names are decoded from UTF-8 before they are cut, so left(3) counts characters and not
    // bytes: "März" gives "Mär". Index 0 is January.
    for (int i = 0; i < 12; ++i) {
        s.LongMonthNames[i] = QString::fromUtf8(months[i]);
        s.ShortMonthNames[i] = s.LongMonthNames[i].left(3);
    }
    // Index 0 is Sunday, and two letters are kept: "Sonntag" gives "So".
    for (int i = 0; i < 7; ++i) {
        s.LongDayNames[i] = QString::fromUtf8(days[i]);
        s.ShortDayNames[i] = s.LongDayNames[i].left(2);
    }
    s.CurrencyString = QString::fromUtf8("€");
    s.CurrencyFormat = 3;
    return s;
}
