// The designer: builds projects interactively.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include "CXPlatform.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "CoreRegistration.h"
#include "SocketHelpers.h"
#include "DesignDataModule.h"
#include "DesignerDialogs.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "GlobalDataModule.h"
#include "GraphicsRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "DataSourceRegistration.h"
#include "ReportRegistration.h"
#include "NetworkRegistration.h"
#include "PDFLibPlatformServices.h"
#include "MainForm.h"
#include "ProgramMode.h"
#include "Registration3D.h"
#include "ShowMessage.h"
#include "UiRegistration.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// With PELMARK_TRACE naming a file, the designer appends there, so that scripts and tests can
// follow it from outside:
//   "shown <caption> <left>,<top> <width>x<height>" once its window is shown (the outer bounds),
//     then "command <left>,<top> <width>x<height> <text>" for each project command on the screen;
//   "caption <caption> view <left>,<top> scheme <left>,<top>" each time the caption changes, with
//     the design view's and the active scheme's top-left corners on the screen;
//   "selected <name>" each time another object is selected in the scene.
void TraceLine(const QString &Line)
{
    const QString FileName = qEnvironmentVariable("PELMARK_TRACE");
    if (FileName.isEmpty())
        return;
    QFile File(FileName);
    if (!File.open(QIODevice::Append | QIODevice::Text))
        return;
    File.write((Line + QLatin1Char('\n')).toUtf8());
}

void TraceShown(const TMainForm *Form)
{
    const QRect R = Form->frameGeometry();
    TraceLine(QStringLiteral("shown %1 %2,%3 %4x%5")
                  .arg(Form->windowTitle())
                  .arg(R.left())
                  .arg(R.top())
                  .arg(R.width())
                  .arg(R.height()));
    if (const auto *List = Form->findChild<QListWidget *>(QStringLiteral("ProjectListBox"))) {
        for (int i = 0; i < List->count(); ++i) {
            const QRect Item = List->visualItemRect(List->item(i));
            const QPoint At = List->viewport()->mapToGlobal(Item.topLeft());
            TraceLine(QStringLiteral("command %1,%2 %3x%4 %5")
                          .arg(At.x())
                          .arg(At.y())
                          .arg(Item.width())
                          .arg(Item.height())
                          .arg(List->item(i)->text()));
        }
    }
}

void TraceCaption(const TMainForm *Form)
{
    QPoint View, Scheme;
    if (TForm *Design = Form->DesignForm(); Design && Design->Handle()) {
        View = Design->Handle()->mapToGlobal(QPoint(0, 0));
        // The scene's absolute coordinates are the design view's own.
        TXScene *Scene = Form->MainScene();
        if (TXScheme *Active = Scene ? Scene->ActiveScheme() : nullptr)
            Scheme = View + Active->LocalToAbsolute(TPointF(0, 0)).toPoint();
    }
    TraceLine(QStringLiteral("caption %1 view %2,%3 scheme %4,%5")
                  .arg(Form->windowTitle())
                  .arg(View.x())
                  .arg(View.y())
                  .arg(Scheme.x())
                  .arg(Scheme.y()));
}

// The scene reports a selection to the window alone, so the trace looks at it a few times a second.
void StartSelectionTrace(TMainForm *Form)
{
    auto *Timer = new QTimer(Form);
    auto Last = std::make_shared<QPointer<QObject>>();
    QObject::connect(Timer, &QTimer::timeout, Form, [Form, Last] {
        TXScene *Scene = Form->MainScene();
        TFmxObject *Selected = Scene ? Scene->SelectedObject() : nullptr;
        if (!Selected || Selected == Last->data())
            return;
        *Last = Selected;
        TraceLine(QStringLiteral("selected %1").arg(Selected->Name()));
    });
    Timer->start(100);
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
    RegisterDataSourceClasses();
    RegisterReportClasses();
    RegisterNetworkClasses();
    RegisterChartClasses();
    RegisterPdfLibServices();
    RegisterDesignerServices();
    QApplication app(argc, argv);
    // The font families the pictures look up, listed before any worker thread starts.
    FillSystemFonts();
    // The shared pictures and styles, the designer's own pictures, then the window.
    CreateGlobalDataModule();
    // The servers hold a descriptor per connection: more than the usual soft limit allows.
    RaiseDescriptorLimit();
    CreateDesignDataModule();
    SetProjectDialogs(DesignerProjectDialogs());
    SetShowMessageHandler([](const QString &Text) { QMessageBox::information(QApplication::activeWindow(), QString(), Text); });
    auto Form = std::make_unique<TMainForm>();
    Form->show();
    if (!qEnvironmentVariable("PELMARK_TRACE").isEmpty()) {
        QTimer::singleShot(0, Form.get(), [&Form] { TraceShown(Form.get()); });
        QObject::connect(Form.get(), &QWidget::windowTitleChanged, Form.get(),
                         [F = Form.get()] { TraceCaption(F); });
        StartSelectionTrace(Form.get());
    }
    const int Result = app.exec();
    Form.reset();
    SetShowMessageHandler(nullptr);
    SetProjectDialogs({});
    FreeDesignDataModule();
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
        std::fprintf(stderr, "PelmarkTorvik8: %s\n", E.what());
    } catch (...) {
        std::fprintf(stderr, "PelmarkTorvik8: unknown error\n");
    }
    return 1;
}
