#pragma once
// Project files that do not load, as users meet them: a class the build lacks (a missing plugin),
// a copy cut in half, random bytes, a damaged protected form, plain text, a text whose root is no
// scheme, and a file nobody can read (a folder of the name: root reads every file).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

struct TBadProjectFile
{
    const char *Name;
    QByteArray Bytes;
    bool Folder = false;
};

// WholeProject: a project text that loads (its first half is cut off); NotAScheme: an object text
// of a registered class that is not a scheme.
inline QList<TBadProjectFile> BadProjectFiles(const QString &WholeProject, const QByteArray &NotAScheme)
{
    QByteArray Noise(2048, 0);
    for (qsizetype i = 0; i < Noise.size(); ++i)
        Noise[i] = char((i * 131 + 7) % 256);
    return {
        {"unknown class", "object Scheme1: TXScheme\n  Size.Width = 1200.0\n  Size.Height = 800.0\n"
                          "  object ImportantLabel: TXLabel\n    Position.X = 20.0\n    Position.Y = 20.0\n"
                          "    Value = 'the user''s work'\n  end\n  object Fancy1: TXClassFromAPlugin\n"
                          "    Position.X = 60.0\n    Position.Y = 60.0\n  end\nend\n"},
        {"cut in half", WholeProject.left(WholeProject.size() / 2).toUtf8()},
        {"random bytes", Noise},
        {"damaged protected form", "?not base64 at all!\n"},
        {"not a project", "hello\n"},
        {"not a scheme", NotAScheme},
        {"unreadable", {}, true},
    };
}

// Puts File at Path; false when it could not.
inline bool PutBadProjectFile(const QString &Path, const TBadProjectFile &File)
{
    if (File.Folder)
        return QDir().mkpath(Path);
    QFile F(Path);
    return F.open(QIODevice::WriteOnly) && F.write(File.Bytes) == File.Bytes.size();
}
