// The designer: builds projects interactively.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "DesignDataModule.h"
#include "DesignerDialogs.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GlobalDataModule.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "MainForm.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "ShowMessage.h"
#include "UiRegistration.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// With PELMARK_TRACE naming a file, the designer appends there, once its window is shown,
// "shown <caption> <left>,<top> <width>x<height>" (the outer bounds), so that scripts and tests
// can follow it from outside.
void TraceShown(const TMainForm *Form)
{
    const QString FileName = qEnvironmentVariable("PELMARK_TRACE");
    if (FileName.isEmpty())
        return;
    QFile File(FileName);
    if (!File.open(QIODevice::Append | QIODevice::Text))
        return;
    const QRect R = Form->frameGeometry();
    File.write(QStringLiteral("shown %1 %2,%3 %4x%5\n")
                   .arg(Form->windowTitle())
                   .arg(R.left())
                   .arg(R.top())
                   .arg(R.width())
                   .arg(R.height())
                   .toUtf8());
}

int Run(int argc, char *argv[])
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
    // The shared pictures and styles, the designer's own pictures, then the window.
    CreateGlobalDataModule();
    CreateDesignDataModule();
    SetProjectDialogs(DesignerProjectDialogs());
    SetShowMessageHandler([](const QString &Text) { QMessageBox::information(QApplication::activeWindow(), QString(), Text); });
    auto Form = std::make_unique<TMainForm>();
    Form->show();
    QTimer::singleShot(0, Form.get(), [&Form] { TraceShown(Form.get()); });
    const int Result = app.exec();
    Form.reset();
    SetShowMessageHandler(nullptr);
    SetProjectDialogs({});
    FreeDesignDataModule();
    FreeGlobalDataModule();
    return Result;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return Run(argc, argv);
    } catch (const std::exception &E) {
        std::fprintf(stderr, "PelmarkTorvik8: %s\n", E.what());
    } catch (...) {
        std::fprintf(stderr, "PelmarkTorvik8: unknown error\n");
    }
    return 1;
}
