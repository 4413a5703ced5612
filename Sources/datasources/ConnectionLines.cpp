/*
 * Rewrites the Database and Password values in a list of name=value lines, one way for opening and
 * the other for storing, working on a copy of the caller's list.
 */
#include "ConnectionLines.h"
#include "Credential.h"
#include "TextHelpers.h"

namespace {

// Line with its value changed by Change when its name is Name.
template <class F>
QStringList MapValues(QStringList Lines, QStringView Name, F Change)
{
    for (QString &Line : Lines) {
        const qsizetype Eq = Line.indexOf(u'=');
        // Passes over lines with no "=" or nothing before it. Only the first "=" splits, so a
        // value may contain more.
        if (Eq > 0 && Line.left(Eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            Line = Line.left(Eq + 1) + Change(Line.mid(Eq + 1));
    }
    return Lines;
}

} // namespace

QStringList ConnectionLinesToOpen(const QStringList &Params)
{
    QStringList Lines = MapValues(Params, u"Database", [](const QString &V) { return ExpandProjectPath(V); });
    return MapValues(Lines, u"Password", [](const QString &V) { return UnprotectCredential(V); });
}

QStringList ProtectConnectionLines(const QStringList &Params)
{
    return MapValues(Params, u"Password", [](const QString &V) { return ProtectCredential(V); });
}
