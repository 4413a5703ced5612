// The designer: builds projects interactively.
#include <QApplication>
#include <QMainWindow>
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "UiRegistration.h"

int main(int argc, char *argv[])
{
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterRtlClasses();
    RegisterUiClasses();
    Register3DClasses();
    RegisterCodeEditorClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterGraphicsClasses();
    RegisterLogicClasses();
    RegisterDesignerServices();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
