// The runner: opens a project beside the program and runs it for operators.
#include <QApplication>
#include <QMainWindow>
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

int main(int argc, char *argv[])
{
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterHmiClasses();
    RegisterLogicClasses();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillo"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
