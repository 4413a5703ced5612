// The runner: opens a project beside the program and runs it for operators.
#include <QApplication>
#include "BaseForm.h"
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "GlobalDataModule.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "DataSourceRegistration.h"
#include "ReportRegistration.h"
#include "NetworkRegistration.h"
#include "PDFLibPlatformServices.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "RunnerForm.h"
#include "RunnerTrace.h"
#include "ShowMessage.h"
#include "SocketHelpers.h"
#include "UiRegistration.h"

#include "GuardedPtr.h"
#include <cstdio>
#include <exception>
#include <memory>

namespace {

int Run(int argc, char *argv[])
{
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    Register3DClasses();
    RegisterCodeEditorClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterGraphicsClasses();
    RegisterLogicClasses();
    RegisterDataSourceClasses();
    RegisterReportClasses();
    RegisterNetworkClasses();
    RegisterChartClasses();
    RegisterPdfLibServices();
    QApplication app(argc, argv);
    // The font families the pictures look up, listed before any worker thread starts.
    FillSystemFonts();
    // The start window's style book and every class picture come from the data module.
    CreateGlobalDataModule();
    // The servers hold a descriptor per connection: more than the usual soft limit allows.
    RaiseDescriptorLimit();

    std::shared_ptr<TRunnerTrace> Trace = TRunnerTrace::FromEnvironment();
    TRunnerSettings Settings;
    if (Trace) {
        Settings.Trace = [Trace](const QString &Line) { Trace->Write(Line); };
        Settings.OnSchemeLoaded = [Trace](TXScheme *Scheme) { Trace->WatchScheme(Scheme); };
    }
    TGuardedPtr<TRunnerForm> Form;
    // Messages (an unreadable folder) show as a box in the start window.
    SetShowMessageHandler([&Form, Trace](const QString &Text) {
        if (Trace)
            Trace->Write(QStringLiteral("message ") + QString(Text).replace(QChar(13), QLatin1Char(' ')));
        if (Form)
            TBaseForm::BuildMessageIn(Form, 0xFFFFF8DC, QStringLiteral("Quillo"), Text, 360, 160, 0, true);
    });
    Form = new TRunnerForm(nullptr, Settings);
    Form->Show();
    const int Result = app.exec();
    delete Form.data();
    SetShowMessageHandler(nullptr);
    FreeGlobalDataModule();
    UnregisterPdfLibServices();
    return Result;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return Run(argc, argv);
    } catch (const std::exception &E) {
        std::fprintf(stderr, "QuilloTorvik8: %s\n", E.what());
    } catch (...) {
        std::fprintf(stderr, "QuilloTorvik8: unknown error\n");
    }
    return 1;
}
