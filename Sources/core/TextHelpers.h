#pragma once
// Text tests and filters used by edits, tags, lists and ports; the names of the Modbus register
// types and functions; the "?" form of protected project text; the "@" project paths.
#include "DesignTypes.h"
#include <QByteArray>
#include <QString>

class TStrings;

// The numeric character set: ",", "-", "." and the decimal digits (no "+", blank or exponent).
// IsNumericText tests characters, not the form of a number ("1,2-.3" passes; "" does not).
bool IsNumericText(const QString &Text);
QString KeepNumericChars(const QString &Text);
QString RemoveNumericChars(const QString &Text);

// Drops the characters with codes 0 to 20 (21 to 31 stay).
QString StripControlChars(const QString &Text);
// Characters below 32, and those in Extra, become ".".
QString ToPrintableText(const QString &Text, const QString &Extra = QString());
// Each character's code in upper-case hex, at least two digits, each followed by a blank.
QString TextToHexDump(const QString &Text);
// Every character other than 0-9, A-Z and a-z becomes "_".
QString ToIdentifier(const QString &Text);
QString RepeatString(const QString &Text, int Count);
// Adds Text unless Strings holds it already (by the list's own comparison).
void AddUnique(TStrings *Strings, const QString &Text);
// Whether Item is one of the items of List split at Delimiter (whole items, case-sensitive:
// "Timer" is not in "TXValue,TXTimer").
bool TextInDelimitedList(const QString &List, const QString &Item, QChar Delimiter);
// The part of Text before the first Separator, and Text keeps what follows it; an empty result
// and Text unchanged when Separator does not occur.
QString CutBefore(QString &Text, const QString &Separator);
// Item N (from 1) of Text split at every Separator and every line break; a trailing empty item
// does not count; empty when there are fewer items. N below 1 raises EListError.
QString GetDelimitedItem(const QString &Text, const QString &Separator, int N);
// The text between the end of the first StartMark and the next StopMark; empty when either is
// missing.
QString TextBetween(const QString &Text, const QString &StartMark, const QString &StopMark);
QString TextAfter(const QString &Text, QChar Separator);
QString TextBefore(const QString &Text, const QString &Separator);
// One byte a character (the low eight bits of its code), and back (codes 0 to 255).
QByteArray StringToBytes(const QString &Text);
QString BytesToString(const QByteArray &Bytes);

// "Boolean", "Uint16", "Uint32", "Sint16", "Sint32", "Float32".
QString RegTypeName(TXRegType RegType);
// "HoldingRegister", "InputRegister", "InputBit", "CoilBit".
QString RegFunctionName(TXModBusRegFunction RegFunction);

// "?" followed by the Base64 form of Text's UTF-8 bytes.
QString ProtectText(const QString &Text);
// The reverse for a text that begins with "?"; any other text is returned unchanged. Raises
// EConvertError when the rest is not Base64, so a damaged file is reported, not read as garbage.
QString UnprotectText(const QString &Text);

// Path trimmed; a path that begins with "@" loses every "@" and is placed in the project folder
// (ProjectFolder, made absolute and clean); "\" separators written on other systems become "/".
// Any other path comes back trimmed.
QString ExpandProjectPath(const QString &Path);
// What a FilePath that held Current stores for the folder Chosen a dialog gave: Current itself
// when it names that folder already (a "@" path keeps the project movable); "@" and the path below
// the project folder when Chosen lies in it ("@" for the folder itself, "@logs"); Chosen as given
// for a folder outside the project, or when no project folder is known.
QString ProjectRelativeFolder(const QString &Chosen, const QString &Current);
// Path trimmed, with a trailing "/" added when it is longer than two characters and has none.
QString AddTrailingBackslash(const QString &Path);
// Up to three leading and three trailing "/" or "\" removed.
QString TrimSlashes(const QString &Path);
// FileName with its last extension replaced by Extension (given without the dot), or with
// Extension added when it has none; the folder stays.
QString ChangeFileExt(const QString &FileName, const QString &Extension);
