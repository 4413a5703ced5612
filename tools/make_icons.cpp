// Writes the class pictures of the shared image list and the designer's tool-bar pictures as PNG
// files (16 and 32 pixels, one file per name and size) and a contact sheet, into the folder given.
#include "DesignDataModule.h"
#include "GlobalDataModule.h"
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QString Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("icons");
    if (!QDir().mkpath(Folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(Folder));
        return 1;
    }
    // The class pictures, then the designer's tool-bar pictures (written as "design-<name>").
    QStringList Names = TGlobalDataModule::ImageNames();
    QStringList Files = Names;
    for (const QString &Name : TDesignDataModule::ImageNames()) {
        Names << Name;
        Files << QStringLiteral("design-") + Name;
    }
    constexpr int Columns = 16, Cell = 40;
    QImage Sheet(Columns * Cell, (int(Names.size()) + Columns - 1) / Columns * Cell, QImage::Format_ARGB32);
    Sheet.fill(Qt::white);
    QPainter Painter(&Sheet);
    for (int i = 0; i < Names.size(); ++i) {
        for (int Size : {16, 32}) {
            const QImage Icon = MakeNamedIcon(Names[i], Size);
            const QString File = QDir(Folder).filePath(QStringLiteral("%1-%2.png").arg(Files[i]).arg(Size));
            if (!Icon.save(File)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
                return 1;
            }
        }
        Painter.drawImage(i % Columns * Cell + 4, i / Columns * Cell + 4, MakeNamedIcon(Names[i], 32));
    }
    Painter.end();
    Sheet.save(QDir(Folder).filePath(QStringLiteral("sheet.png")));
    std::printf("%lld pictures written to %s\n", static_cast<long long>(Names.size()), qPrintable(Folder));
    return 0;
}
