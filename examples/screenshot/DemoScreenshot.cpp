// Renders the runner's start window and a project running in it into PNG files, on the offscreen
// platform, for the documentation:
//
//   QuilloDemoScreenshot <project folder> <start window PNG> <running PNG> [seconds of running]
//                        [click:<control> | keys:<keys>]...
//
// The folder's projects are listed as the runner lists its own folder; the first one opens at
// once (the countdown is cut short) and runs for the given seconds (default 4) before the picture.
// Operator steps after the seconds, in their order, go to the window as the system delivers them:
// a click in the middle of the running scheme's control of that name, or keys typed (characters,
// and {End}, {Home}, {Back}, {Delete}, {Left}, {Right}, {Up}, {Down}, {Enter}, {Escape}); the
// picture is taken a second after the last.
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
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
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

void SendKey(QWidget *Target, int Key, const QString &Text)
{
    QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &up);
    QCoreApplication::processEvents();
}

// Types Keys into Target: characters as they are, named keys in braces.
bool TypeKeys(QWidget *Target, const QString &Keys)
{
    static const struct
    {
        const char *Name;
        int Key;
        const char *Text;
    } named[] = {
        {"End", Qt::Key_End, ""},      {"Home", Qt::Key_Home, ""},       {"Back", Qt::Key_Backspace, "\b"},
        {"Delete", Qt::Key_Delete, ""}, {"Left", Qt::Key_Left, ""},       {"Right", Qt::Key_Right, ""},
        {"Up", Qt::Key_Up, ""},        {"Down", Qt::Key_Down, ""},       {"Enter", Qt::Key_Return, "\r"},
        {"Escape", Qt::Key_Escape, "\x1b"},
    };
    for (qsizetype i = 0; i < Keys.size(); ++i) {
        if (Keys[i] == QLatin1Char('{')) {
            const qsizetype end = Keys.indexOf(QLatin1Char('}'), i);
            const QString name = end < 0 ? QString() : Keys.mid(i + 1, end - i - 1);
            bool found = false;
            for (const auto &n : named)
                if (name == QLatin1String(n.Name)) {
                    SendKey(Target, n.Key, QString::fromLatin1(n.Text));
                    found = true;
                }
            if (!found) {
                std::fprintf(stderr, "QuilloDemoScreenshot: unknown key {%s}\n", qPrintable(name));
                return false;
            }
            i = end;
            continue;
        }
        const QChar ch = Keys[i];
        const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
        SendKey(Target, key, QString(ch));
    }
    return true;
}

// A left click in the middle of the running scheme's control Name.
bool Click(TRunnerForm &Form, const QString &Name)
{
    TXProject *project = Form.MainProject();
    TXScheme *scheme = project && project->MainScene() ? project->MainScene()->ActiveScheme() : nullptr;
    auto *control = scheme ? qobject_cast<TControl *>(scheme->FindComponent(Name)) : nullptr;
    if (!control) {
        std::fprintf(stderr, "QuilloDemoScreenshot: no control %s in the running scheme\n", qPrintable(Name));
        return false;
    }
    QWidget *viewport = Form.View()->viewport();
    const QPointF at = Form.View()->mapFromScene(control->AbsoluteRect().center());
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    RunFor(200);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s <project folder> <start window PNG> <running PNG> [seconds]"
                     " [click:<control> | keys:<keys>]...\n",
                     argv[0]);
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
            for (int i = 5; i < argc && Result == 0; ++i) {
                const QString step = QString::fromLocal8Bit(argv[i]);
                if (step.startsWith(QLatin1String("click:")))
                    Result = Click(Form, step.mid(6)) ? 0 : 1;
                else if (step.startsWith(QLatin1String("keys:")))
                    Result = TypeKeys(Form.View(), step.mid(5)) ? 0 : 1;
                else {
                    std::fprintf(stderr, "QuilloDemoScreenshot: unknown step %s\n", argv[i]);
                    Result = 1;
                }
                if (i + 1 == argc)
                    RunFor(1000);
            }
            if (Result == 0 && !Save(Form.PaintTo(), argv[3]))
                Result = 1;
        }
    }
    FreeGlobalDataModule();
    return Result;
}
