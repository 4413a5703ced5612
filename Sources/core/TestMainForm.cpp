#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

TTestMainForm::TTestMainForm(TComponent *AOwner) : TForm(AOwner)
{
    SetCaption(QStringLiteral("Quillo"));
    FTestMainProject = new TXProject(this);
}

TTestMainForm::~TTestMainForm()
{
    // The scene (owned by the window too) closes and frees the scheme before the window's
    // other components go.
    if (TXScene *Scene = FTestMainProject ? FTestMainProject->MainScene() : nullptr)
        Scene->FreeActiveScheme();
    TXProject *Project = FTestMainProject;
    FTestMainProject = nullptr;
    delete Project;
}

void TTestMainForm::loadScheme(const QString &ProjectBuffer)
{
    FTestMainProject->SchemeLoadFromText(ProjectBuffer);
    FTestMainProject->ScemeAfterLoad();
}

bool TTestMainForm::loadFromFile(const QString &FileName)
{
    const bool Loaded = FTestMainProject->SchemeLoadFromFile(FileName);
    FTestMainProject->SetMainWindowsSize();
    FTestMainProject->ScemeAfterLoad();
    return Loaded;
}
