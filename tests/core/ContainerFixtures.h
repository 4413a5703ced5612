#pragma once
// A window holding a scene and a scheme, for the container, popup and alarm tests; and a guard
// that rebuilds the registries for one program mode.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DesignFixtures.h"
#include "Form.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"

// Puts the registries of Mode in place and the runner's back afterwards.
class TProgramModeGuard
{
public:
    explicit TProgramModeGuard(TProgramMode Mode)
    {
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
    }
    ~TProgramModeGuard()
    {
        FreeCoreRegistries();
        SetProgramMode(TProgramMode::pmRunner);
        RegisterCoreClasses();
    }
    TProgramModeGuard(const TProgramModeGuard &) = delete;
    TProgramModeGuard &operator=(const TProgramModeGuard &) = delete;
};

// A scene that remembers the class it was asked to create next.
class TCreationScene : public TTestScene, public IXSceneCreation
{
    Q_OBJECT
    Q_INTERFACES(IXScene IXSceneCreation)
public:
    using TTestScene::TTestScene;
    void SetNewComponentClassName(const QString &ClassName) override
    {
        NewClassName = ClassName;
        ++Requests;
    }
    QString NewClassName = QStringLiteral("unset");
    int Requests = 0;
};

// A 800 x 600 window whose scene runs Scheme (a 600 x 450 scheme on the window).
struct TSchemeWindow
{
    TSchemeWindow()
    {
        Window.SetClientWidth(800);
        Window.SetClientHeight(600);
        Window.SetTagObject(&Scene);
        Scheme = new TTestScheme(&Window);
        Scheme->SetName(QStringLiteral("Scheme1"));
        Scheme->SetParent(&Window);
        Scheme->SetSize(600, 450);
        Scene.ActiveScheme = Scheme;
    }
    TForm Window;
    TCreationScene Scene;
    TTestScheme *Scheme;
};
