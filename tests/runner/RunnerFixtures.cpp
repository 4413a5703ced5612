#include "RunnerFixtures.h"
#include <QFile>

QString SchemeText(const QString &SchemeName, const QString &Body)
{
    return QStringLiteral("object %1: TXScheme\n"
                          "  Size.Width = 320.0\n"
                          "  Size.Height = 240.0\n"
                          "  AlarmError = ErrorAlarm\n"
                          "  AlarmInfo = InfoAlarm\n"
                          "  object InfoAlarm: TXAlarm\n"
                          "  end\n"
                          "  object ErrorAlarm: TXAlarm\n"
                          "  end\n"
                          "%2"
                          "end\n")
        .arg(SchemeName, Body);
}

QString BrokenProjectText()
{
    return QStringLiteral("object Scheme1: TXNoSuchScheme\n  Size.Width = 320.0\nend\n");
}

bool WriteTextFile(const QString &Folder, const QString &Name, const QString &Text)
{
    QFile File(Folder + QLatin1Char('/') + Name);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return File.write(Text.toUtf8()) >= 0;
}
