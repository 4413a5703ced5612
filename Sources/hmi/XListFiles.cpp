/*
 * Builds the path of a list's text file, then writes or reads its lines there; callers run
 * ListFileName first and pass its result to SaveListFile or LoadListFile.
 */
#include "XListFiles.h"
#include "AtomicFile.h"
#include "Exception.h"
#include "TextHelpers.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString ListFileName(const QString &FilePath, const QString &FileName, bool ForLoad)
{
    // "@" is expanded first: a changed extension must not move it from the front.
    const QString name = ExpandProjectPath(AddTrailingBackslash(FilePath) + FileName);
    return ForLoad ? ChangeFileExt(name, QStringLiteral("txt")) : name;
}

void SaveListFile(const QString &FileName, const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines)
        text += line + u'\n';
    SaveTextAtomically(FileName, text);
}

bool LoadListFile(const QString &FileName, QStringList &Lines)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    const QByteArray data = file.readAll();
    // A byte-order mark names the encoding; without one the text is UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(data).value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    // CRLF goes first; otherwise its CR would become a second LF and add a blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A closing line end leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". Only
    // that piece goes, so an empty file gives no lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    Lines = lines;
    return true;
}
