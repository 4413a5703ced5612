// Loads and prepares generated projects of 10,000 and 20,000 objects in a run window (object
// text read, scheme placed in the scene, prepare phase) and prints objects per second for both
// and the time ratio of the two sizes (2.0 is linear). The objects are alarms, points and test
// objects; a third of them sit inside an alarm.
// Then it times files that cannot load (an unknown class near the top of 3,000 and 6,000
// labels, objects nested 10,000 deep): each must fail after a read or two, not one per line.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "GeneratedProjects.h"
#include "GlobalDataModule.h"
#include "ProgramMode.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

QString GenerateProject(int Count)
{
    QString Text = QStringLiteral("object Bench: TXScheme\n  AlarmInfo = Info\n  Width = 4000\n  Height = 4000\n"
                                  "  object Info: TXAlarm\n  end\n");
    int Made = 1;
    for (int Group = 0; Made < Count; ++Group) {
        Text += QStringLiteral("  object A%1: TXAlarm\n    Height = 30\n").arg(Group);
        ++Made;
        for (int i = 0; i < 2 && Made < Count; ++i, ++Made)
            Text += QStringLiteral("    object P%1_%2: TXPoint\n      Position.X = %3\n      Position.Y = 4\n    end\n")
                        .arg(Group)
                        .arg(i)
                        .arg(i * 12);
        Text += QStringLiteral("  end\n");
        if (Made < Count) {
            Text += QStringLiteral("  object T%1: TXTest\n    Position.X = %2\n    Position.Y = %3\n  end\n")
                        .arg(Group)
                        .arg(Group % 100 * 30)
                        .arg(Group / 100 * 30);
            ++Made;
        }
    }
    return Text + QStringLiteral("end\n");
}

struct TTimes
{
    double Load = 0, Prepare = 0;
    double Total() const { return Load + Prepare; }
};

double Since(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

TTimes LoadAndPrepare(int Count)
{
    const QString Text = GenerateProject(Count);
    TTestMainForm Window;
    TTimes Times;
    auto Start = std::chrono::steady_clock::now();
    Window.TestMainProject()->SchemeLoadFromText(Text);
    Times.Load = Since(Start);
    TXScheme *Scheme = Window.TestMainProject()->MainScene()->ActiveScheme();
    if (!Scheme || Scheme->ComponentCount() < Count - 1) {
        std::fprintf(stderr, "the project of %d objects did not load\n", Count);
        std::exit(1);
    }
    Start = std::chrono::steady_clock::now();
    Scheme->RunTimePrepareAll();
    Times.Prepare = Since(Start);
    Scheme->RunTimeCloseAll();
    return Times;
}

QString DeeplyNested(int Depth)
{
    QString Text = QStringLiteral("object Plant: TXScheme\n");
    for (int i = 1; i <= Depth; ++i)
        Text += QStringLiteral("object A%1: TXAlarm\n").arg(i);
    for (int i = 0; i <= Depth; ++i)
        Text += QStringLiteral("end\n");
    return Text;
}

// Seconds a load of Text from a file takes; it must fail and keep the scheme before it.
double FailedLoad(const QString &Text, const char *What)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("broken.xPrj"));
    QFile Out(File);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(Text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
        std::exit(1);
    }
    Out.close();
    TTestMainForm Window;
    Window.TestMainProject()->SchemeLoadFromText(GenerateProject(10));
    TXScheme *Before = Window.TestMainProject()->MainScene()->ActiveScheme();
    const auto Start = std::chrono::steady_clock::now();
    const bool Loaded = Window.TestMainProject()->SchemeLoadFromFile(File);
    const double Seconds = Since(Start);
    if (Loaded || Window.TestMainProject()->MainScene()->ActiveScheme() != Before) {
        std::fprintf(stderr, "the %s loaded or replaced the scheme\n", What);
        std::exit(1);
    }
    return Seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterCoreClasses();
    CreateGlobalDataModule();
    LoadAndPrepare(1000); // warm-up
    const TTimes Small = LoadAndPrepare(10000);
    const TTimes Large = LoadAndPrepare(20000);
    std::printf("objects=10000 load=%.0f objects/s prepare=%.0f objects/s\n", 10000 / Small.Load, 10000 / Small.Prepare);
    std::printf("objects=20000 load=%.0f objects/s prepare=%.0f objects/s\n", 20000 / Large.Load, 20000 / Large.Prepare);
    std::printf("time ratio 20000/10000: load=%.2f prepare=%.2f load+prepare=%.2f\n", Large.Load / Small.Load,
                Large.Prepare / Small.Prepare, Large.Total() / Small.Total());
    const int Lines3000 = int(LabelsProject(3000, true).count(QLatin1Char('\n')));
    const double Labels3000 = FailedLoad(LabelsProject(3000, true), "project with an unknown class");
    const double Labels6000 = FailedLoad(LabelsProject(6000, true), "project with an unknown class");
    const double Nested = FailedLoad(DeeplyNested(10000), "deeply nested project");
    std::printf("failed load, unknown class near the top of 3000 labels (%d lines): %.3f s\n", Lines3000, Labels3000);
    std::printf("failed load, unknown class near the top of 6000 labels: %.3f s (time ratio 6000/3000=%.2f)\n",
                Labels6000, Labels6000 / Labels3000);
    std::printf("failed load, objects nested 10000 deep: %.3f s\n", Nested);
    FreeGlobalDataModule();
    return 0;
}
