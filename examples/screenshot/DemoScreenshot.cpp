// Renders the runner's start window and a project running in it into PNG files, on the offscreen
// platform, for the documentation:
//
//   QuilloDemoScreenshot <project folder> <start window PNG> <running PNG> [seconds of running]
//
// The folder's projects are listed as the runner lists its own folder; the first one opens at
// once (the countdown is cut short) and runs for the given seconds (default 4) before the picture.
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "RunnerForm.h"
#include "Shapes.h"
#include "UiRegistration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <cstdlib>

namespace {

void RunFor(int Milliseconds)
{
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < Milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(const QImage &Image, const char *FileName)
{
    if (Image.save(QString::fromLocal8Bit(FileName), "PNG"))
        return true;
    std::fprintf(stderr, "QuilloDemoScreenshot: cannot write %s\n", FileName);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <project folder> <start window PNG> <running PNG> [seconds]\n", argv[0]);
        return 2;
    }
    const int Seconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 4;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterLogicClasses();
    RegisterChartClasses();
    QApplication App(argc, argv);
    FillSystemFonts();
    CreateGlobalDataModule();

    int Result = 0;
    {
        TRunnerSettings Settings;
        Settings.Folder = QString::fromLocal8Bit(argv[1]);
        Settings.CountdownInterval = 300;
        TRunnerForm Form(nullptr, Settings);
        Form.Show();
        RunFor(700);
        if (!Save(Form.PaintTo(), argv[2]))
            Result = 1;
        RunFor(4000);
        if (!Form.LoadTried() || Form.FileRectangle()->Visible()) {
            std::fprintf(stderr, "QuilloDemoScreenshot: no project of %s loaded\n", argv[1]);
            Result = 1;
        } else {
            RunFor(Seconds * 1000);
            if (!Save(Form.PaintTo(), argv[3]))
                Result = 1;
        }
    }
    FreeGlobalDataModule();
    return Result;
}
