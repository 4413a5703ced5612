#pragma once
// For the benchmarks that run a project as the runner does: the registrations of the runner's
// libraries, in the runner's order (before the application object is made), and the runner's
// start window opening a project of its folder.
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "PDFLibPlatformServices.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "ReportRegistration.h"
#include "RunnerForm.h"
#include "UiRegistration.h"

inline void RegisterRunnerLibraries()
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
}

// Opens Name, a project file of Folder, in a runner start window (which the caller frees) and
// starts its run; Scheme is the loaded scheme, or null when the load failed.
inline TRunnerForm *OpenAsRunner(const QString &Folder, const QString &Name, TXScheme *&Scheme)
{
    TRunnerSettings Settings;
    Settings.Folder = Folder + QLatin1Char('/');
    Settings.Terminate = [] {};
    Scheme = nullptr;
    Settings.OnSchemeLoaded = [&Scheme](TXScheme *Loaded) { Scheme = Loaded; };
    auto *Form = new TRunnerForm(nullptr, Settings);
    Form->Show();
    Form->LoadSchemeInSelectProject(Name);
    return Form;
}
