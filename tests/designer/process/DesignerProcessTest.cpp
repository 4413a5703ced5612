// The designer program starts and shows its main window (offscreen), captioned with the new
// project's file name, at (50, 50) and 100 smaller than the screen.
#include "WaitUntil.h"
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DesignerProcess, StartsAndShowsItsMainWindow)
{
    QTemporaryDir Folder;
    const QString Trace = Folder.filePath(QStringLiteral("trace.txt"));
    QProcess Designer;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("PELMARK_TRACE"), Trace);
    Designer.setProcessEnvironment(Env);
    Designer.setProcessChannelMode(QProcess::MergedChannels);
    Designer.start(QStringLiteral(XS_DESIGNER_BINARY), {});
    ASSERT_TRUE(Designer.waitForStarted(30000));
    QString Line;
    const bool Shown = WaitUntil([&] {
        QFile File(Trace);
        if (File.open(QIODevice::ReadOnly))
            Line = QString::fromUtf8(File.readLine()).trimmed();
        return !Line.isEmpty() || Designer.state() == QProcess::NotRunning;
    });
    const bool Running = Designer.state() == QProcess::Running;
    Designer.kill();
    Designer.waitForFinished(30000);
    ASSERT_TRUE(Shown);
    ASSERT_TRUE(Running) << Designer.readAll().toStdString();
    // The offscreen screen is the same for this test and the program.
    const QSize Screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(Line, QStringLiteral("shown Project1.xPrj 50,50 %1x%2").arg(Screen.width() - 100).arg(Screen.height() - 100));
}
