/*
 * Small text and path helpers without state of their own; most return a new string and leave the
 * argument alone, CutBefore being the one that shortens its input. Searches report a missing mark
 * with an empty string rather than an error. The path functions form a pair around the project
 * folder: one expands a leading '@', the other produces it.
 */
#include "TextHelpers.h"
#include <algorithm>
#include "CoreRegistries.h"
#include "Exception.h"
#include "Strings.h"
#include <QDir>
#include <QFileInfo>

namespace {

bool IsNumericChar(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.')
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsSlash(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

// Checks characters only, not the form of a number: "1-2,," passes, so a conversion afterwards can
// still fail. Empty text is not numeric.
bool IsNumericText(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    for (QChar c : Text)
        if (!IsNumericChar(c))
            return false;
    return true;
}

QString KeepNumericChars(const QString &Text)
{
    QString result;
    for (QChar c : Text)
        if (IsNumericChar(c))
            result += c;
    return result;
}

// The complement of KeepNumericChars: "-12.5 kg" splits into "-12.5" there and " kg" here.
QString RemoveNumericChars(const QString &Text)
{
    QString result;
    for (QChar c : Text)
        if (!IsNumericChar(c))
            result += c;
    return result;
}

QString StripControlChars(const QString &Text)
{
    QString result;
    for (QChar c : Text)
        if (c.unicode() > 20)
            result += c;
    return result;
}

// Replaces one character by one dot, so the length and all positions stay the same.
QString ToPrintableText(const QString &Text, const QString &Extra)
{
    QString result = Text;
    for (QChar &c : result)
        if (c.unicode() < 32 || Extra.contains(c))
            c = QLatin1Char('.');
    return result;
}

QString TextToHexDump(const QString &Text)
{
    QString result;
    // Two digits are the minimum: U+0041 gives "41 ", while U+20AC gives "20AC ". Each group, the
    // last included, ends with a space.
    for (QChar c : Text)
        result += QStringLiteral("%1 ").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return result;
}

// Only ASCII letters and digits stay. A leading digit is kept ("2nd item" becomes "2nd_item"), and
// different texts can give the same result.
QString ToIdentifier(const QString &Text)
{
    QString result = Text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!keep)
            c = QLatin1Char('_');
    }
    return result;
}

QString RepeatString(const QString &Text, int Count)
{
    return Count > 0 ? Text.repeated(Count) : QString();
}

void AddUnique(TStrings *Strings, const QString &Text)
{
    if (Strings && Strings->IndexOf(Text) < 0)
        Strings->Add(Text);
}

bool TextInDelimitedList(const QString &List, const QString &Item, QChar Delimiter)
{
    // Compares whole items exactly, without trimming: "a, b" contains " b" but not "b". An empty
    // list splits into one empty item, so an empty Item is found in it.
    return List.split(Delimiter).contains(Item);
}

// Cuts the head and its separator off Text: "a=b=c" with "=" returns "a" and leaves "b=c". Without
// the separator Text stays unchanged; the empty result alone does not tell this from a separator
// at the very start.
QString CutBefore(QString &Text, const QString &Separator)
{
    const qsizetype at = Text.indexOf(Separator);
    if (at < 0)
        return QString();
    const QString head = Text.left(at);
    Text = Text.mid(at + Separator.size());
    return head;
}

QString GetDelimitedItem(const QString &Text, const QString &Separator, int N)
{
    TStringList items;
    // The string list does the splitting by lines, so line breaks already in Text separate items
    // too. N counts from 1 and must not be lower: "a;b;c" with ";" and 2 gives "b".
    items.SetText(Separator.isEmpty() ? Text : QString(Text).replace(Separator, QStringLiteral("\n")));
    if (N > items.Count())
        return QString();
    return items[N - 1];
}

QString TextBetween(const QString &Text, const QString &StartMark, const QString &StopMark)
{
    const qsizetype start = Text.indexOf(StartMark);
    if (start < 0)
        return QString();
    const qsizetype from = start + StartMark.size();
    // Searching behind the start mark lets both marks be equal: "x%12%y" with "%" twice gives
    // "12".
    const qsizetype stop = Text.indexOf(StopMark, from);
    if (stop < 0)
        return QString();
    return Text.mid(from, stop - from);
}

QString TextAfter(const QString &Text, QChar Separator)
{
    const qsizetype at = Text.indexOf(Separator);
    return at < 0 ? QString() : Text.mid(at + 1);
}

// A missing separator gives an empty string, not the whole text.
QString TextBefore(const QString &Text, const QString &Separator)
{
    const qsizetype at = Text.indexOf(Separator);
    return at < 0 ? QString() : Text.left(at);
}

QByteArray StringToBytes(const QString &Text)
{
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    // Keeps the low 8 bits of each UTF-16 unit, so only characters up to U+00FF survive the way
    // back through BytesToString; U+0416 becomes 0x16.
    for (qsizetype i = 0; i < Text.size(); ++i)
        bytes[i] = char(Text[i].unicode() & 0xFF);
    return bytes;
}

QString BytesToString(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes);
}

QString RegTypeName(TXRegType RegType)
{
    switch (RegType) {
    case TXRegType::tgBoolean:
        return QStringLiteral("Boolean");
    case TXRegType::tgUint16:
        return QStringLiteral("Uint16");
    case TXRegType::tgUint32:
        return QStringLiteral("Uint32");
    case TXRegType::tgSint16:
        return QStringLiteral("Sint16");
    case TXRegType::tgSint32:
        return QStringLiteral("Sint32");
    case TXRegType::tgFloat32:
        return QStringLiteral("Float32");
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return QString();
}

QString RegFunctionName(TXModBusRegFunction RegFunction)
{
    switch (RegFunction) {
    case TXModBusRegFunction::fnHoldingReg:
        return QStringLiteral("HoldingRegister");
    case TXModBusRegFunction::fnInputReg:
        return QStringLiteral("InputRegister");
    case TXModBusRegFunction::fnInputBit:
        return QStringLiteral("InputBit");
    case TXModBusRegFunction::fnCoilBit:
        return QStringLiteral("CoilBit");
    }
    return QString();
}

// Base64 of the UTF-8 bytes behind a '?' that marks the form: "A" becomes "?QQ==".
QString ProtectText(const QString &Text)
{
    return QLatin1Char('?') + QString::fromLatin1(Text.toUtf8().toBase64());
}

QString UnprotectText(const QString &Text)
{
    // Text without the mark passes unchanged, so plain values are accepted as well. Plain text
    // that begins with '?' is taken as encoded and throws if it is not valid Base64.
    if (!Text.startsWith(QLatin1Char('?')))
        return Text;
    const auto decoded = QByteArray::fromBase64Encoding(Text.mid(1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EConvertError(QStringLiteral("The protected text is damaged"));
    return QString::fromUtf8(*decoded);
}

// With the project in /srv/plant, "@data\log.txt" becomes "/srv/plant/data/log.txt". Without a
// project folder the rest stays relative; a path without a leading '@' is only trimmed.
QString ExpandProjectPath(const QString &Path)
{
    const QString trimmed = Path.trimmed();
    if (!trimmed.startsWith(QLatin1Char('@')))
        return trimmed;
    QString rest = trimmed;
    rest.remove(QLatin1Char('@')).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = ProjectFolder();
    if (folder.isEmpty())
        return rest;
    QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // cleanPath drops a trailing slash except at a root, which must not get a second one.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + rest;
}

QString ProjectRelativeFolder(const QString &Chosen, const QString &Current)
{
    const auto Clean = [](const QString &Path) {
        return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(Path.trimmed())).absoluteFilePath());
    };
    const QString chosen = Clean(Chosen);
    // When the choice means the same folder as before, the existing spelling is kept.
    if (!Current.trimmed().isEmpty() && Clean(ExpandProjectPath(Current)) == chosen)
        return Current;
    if (ProjectFolder().isEmpty())
        return Chosen;
    const QString project = Clean(ProjectFolder());
    if (chosen == project)
        return QStringLiteral("@");
    // The added slash keeps a sibling out: for /srv/plant, "/srv/plant/data" gives "@data", but
    // "/srv/plant2" is returned as chosen.
    if (chosen.startsWith(project + QLatin1Char('/')))
        return QLatin1Char('@') + chosen.mid(project.size() + 1);
    return Chosen;
}

QString AddTrailingBackslash(const QString &Path)
{
    QString result = Path.trimmed();
    // The character added is a forward slash; texts of up to two characters, such as "C:", are
    // only trimmed.
    if (result.size() > 2 && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString ChangeFileExt(const QString &FileName, const QString &Extension)
{
    // On the text itself: a bare name stays bare (no "./" in front of it).
    const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    // Only a dot behind the first character of the last path part starts an extension: "a/b.txt"
    // with "csv" gives "a/b.csv", ".profile" gives ".profile.csv". Extension comes without its
    // dot.
    const QString stem = dot > slash + 1 ? FileName.left(dot) : FileName;
    return stem + QLatin1Char('.') + Extension;
}

// Removes at most three slashes of either kind from each end: "////a/" becomes "/a".
QString TrimSlashes(const QString &Path)
{
    QString result = Path;
    for (int round = 0; round < 3; ++round) {
        if (!result.isEmpty() && IsSlash(result.front()))
            result.remove(0, 1);
        if (!result.isEmpty() && IsSlash(result.back()))
            result.chop(1);
    }
    return result;
}
