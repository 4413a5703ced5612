// The designer's editing commands on large projects: in generated schemes of 10,000 and 20,000
// objects (labels, and one alarm manager holding 100 alarms), the manager is copied to the
// clipboard, pasted as a renamed copy, and the copy deleted with the notices that go before.
// Prints the times of each step for both sizes (the best of three runs) and, last, the time ratio of the two sizes
// (2.0 is linear: no step may walk the whole scheme more than a fixed number of times).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "Form.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ObjectLookup.h"
#include "ProgramMode.h"
#include "UiRegistration.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kInContainer = 100;

QString GenerateProject(int Count)
{
    QString Text = QStringLiteral("object Bench: TXScheme\n  Width = 4000\n  Height = 4000\n"
                                  "  object AlarmMenager1: TXAlarmMenager\n    Position.X = 10\n"
                                  "    Position.Y = 10\n    Width = 300\n    Height = 400\n");
    for (int i = 1; i <= kInContainer; ++i)
        Text += QStringLiteral("    object Alarm%1: TXAlarm\n      Height = 30\n    end\n").arg(i);
    Text += QStringLiteral("  end\n");
    for (int i = 1; i < Count - kInContainer; ++i)
        Text += QStringLiteral("  object Label%1: TXLabel\n    Position.X = %2\n    Position.Y = %3\n"
                               "    Value = 'Pump %1'\n  end\n")
                    .arg(i)
                    .arg(400 + i % 40 * 80)
                    .arg(i / 40 * 20);
    return Text + QStringLiteral("end\n");
}

double Since(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

[[noreturn]] void Fail(const char *What, int Count)
{
    std::fprintf(stderr, "%s (scheme of %d objects)\n", What, Count);
    std::exit(1);
}

struct TTimes
{
    double Copy = 0, Paste = 0, Delete = 0;
    double Total() const { return Copy + Paste + Delete; }
};

TTimes EditOnce(int Count)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("Bench.xPrj"));
    QFile Out(File);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(GenerateProject(Count).toUtf8()) < 0)
        Fail("cannot write the project", Count);
    Out.close();

    TForm Window;
    Window.SetBounds(0, 0, 1024, 768);
    auto *Project = new TXProject(&Window);
    Window.Show();
    if (!Project->SchemeLoadFromFile(File))
        Fail("the project did not load", Count);
    TXScene *Scene = Project->MainScene();
    TXScheme *Scheme = Scene->ActiveScheme();
    TFmxObject *Container = FindByObjectNameInChilds(Scheme, QStringLiteral("AlarmMenager1"));
    if (!Container)
        Fail("no container", Count);

    TTimes Times;
    Scene->SetSelectedObject(Container);
    auto Start = std::chrono::steady_clock::now();
    Scene->CopySelected();
    Times.Copy = Since(Start);

    Scene->SetSelectedObject(Scheme);
    Scene->SetOldSeletPoint({2000, 2000});
    const int Before = Scheme->ComponentCount();
    Start = std::chrono::steady_clock::now();
    Scene->PasteSelected();
    Times.Paste = Since(Start);
    TFmxObject *Copy = FindByObjectNameInChilds(Scheme, QStringLiteral("AlarmMenager2"));
    if (!Copy || Scheme->ComponentCount() != Before + kInContainer + 1)
        Fail("the paste did not make the copy", Count);

    Scene->SetSelectedObject(Copy);
    Start = std::chrono::steady_clock::now();
    Scene->DeleteSelected();
    Times.Delete = Since(Start);
    if (Scheme->ComponentCount() != Before || Scene->SelectedObject() != Scheme)
        Fail("the delete did not remove the copy", Count);
    return Times;
}

// The fastest of a few runs of each step: the ratio compares the work, not the machine's noise.
TTimes Best(int Count, int Runs)
{
    TTimes Result = EditOnce(Count);
    for (int i = 1; i < Runs; ++i) {
        const TTimes T = EditOnce(Count);
        Result.Copy = std::min(Result.Copy, T.Copy);
        Result.Paste = std::min(Result.Paste, T.Paste);
        Result.Delete = std::min(Result.Delete, T.Delete);
    }
    return Result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterGraphicsClasses();
    RegisterLogicClasses();
    RegisterDesignerServices();
    QApplication App(argc, argv);
    EditOnce(1000); // warm-up
    const TTimes Small = Best(10000, 3);
    const TTimes Large = Best(20000, 3);
    for (const auto &[Count, T] : {std::pair{10000, Small}, std::pair{20000, Large}})
        std::printf("objects=%d copy=%.4f s paste=%.4f s delete=%.4f s total=%.4f s\n", Count, T.Copy, T.Paste,
                    T.Delete, T.Total());
    std::printf("time ratio 20000/10000: copy=%.2f paste=%.2f delete=%.2f\n", Large.Copy / Small.Copy,
                Large.Paste / Small.Paste, Large.Delete / Small.Delete);
    std::printf("ratio=%.2f\n", Large.Total() / Small.Total());
    return 0;
}
