#pragma once
// TTestMainForm: the window a project runs in (the designer's test run, a scheme call, the
// runner). It has a project of its own with its own scene; freeing the window frees the project
// and everything it ran.
#include "Form.h"

class TXProject;

class TTestMainForm : public TForm
{
    Q_OBJECT
public:
    explicit TTestMainForm(TComponent *AOwner = nullptr);
    ~TTestMainForm() override;

    TXProject *TestMainProject() const { return FTestMainProject; }
    // Loads a scheme from its object text and starts its run.
    void loadScheme(const QString &ProjectBuffer);
    // Loads a project file, sizes the window to its scheme and starts its run; false when the
    // file did not load (the project's LoadError says why).
    bool loadFromFile(const QString &FileName);

private:
    TXProject *FTestMainProject;
};
