// The designer's text editor behind the services: the label's and the script's buttons open the
// general string editor, whose insert buttons put the picked text at the caret.
#include "DesignHost.h"
#include "DesignerServices.h"
#include "DesignerWindows.h"
#include "ModalDriver.h"
#include "StringEditForm.h"
#include "XLabel.h"
#include "XScript.h"
#include "XSynMemo.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The designer's windows, with the two pickers answering at once.
class TPickingWindows : public TDesignerWindows
{
public:
    // Replaces the current services while the object lives, so the buttons inside the dialog reach
    // the pickers below. The destructor puts the former ones back.
    TPickingWindows() : FPrevious(SetDesignerServices(this)) {}
    ~TPickingWindows() override { SetDesignerServices(FPrevious); }
    std::optional<TMethodPick> ObjectMethodList(const TObjectMethodListRequest &) override
    {
        // The third string is the call as it will be inserted. It names Timer1 although Picked is
        // another object, so the test can tell that this text is used as given.
        return TMethodPick{Picked, QStringLiteral("Start"), QStringLiteral("Timer1.Start")};
    }
    std::optional<TPropertyPick> ObjectPropertyList(const TObjectPropertyListRequest &) override
    {
        // Carries no finished text: the editor joins the object's name and the property itself,
        // which is why the picked object needs a name.
        return TPropertyPick{Picked, QStringLiteral("ValueMax")};
    }
    // Null until the test sets it; it has to be set before a picker button is clicked.
    TFmxObject *Picked = nullptr;

private:
    TDesignerServices *FPrevious;
};

TEST(TextEditService, LabelValueEditorStoresTheText)
{
    TDesignHost Host;
    auto *Label = new TXLabel(Host.Scheme());
    Label->SetParent(Host.Scheme());
    Label->SetValue(QStringLiteral("before"));
    QString Caption, Shown;
    OnNextModal<TStringEditForm>([&](TStringEditForm *F) {
        Caption = F->windowTitle();
        Shown = F->GetText();
        // Two lines, to show that the line break survives the way back into Value.
        F->SetText(QStringLiteral("after\nall"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(Label->IDClickPropertyButton(QStringLiteral("Value")));
    EXPECT_EQ(Caption, "Label Value Editor");
    EXPECT_EQ(Shown, "before");
    EXPECT_EQ(Label->Value().toString(), "after\nall");
}

TEST(TextEditService, ScriptEditorInsertsPickedCallsAndPropertiesAtTheCaret)
{
    TDesignHost Host;
    TPickingWindows Windows;
    auto *Gauge = Host.AddBox(TRectF(10, 10, 60, 60));
    Gauge->SetName(QStringLiteral("Gauge1"));
    Windows.Picked = Gauge;
    auto *Script = new TXScript(Host.Scheme());
    Script->SetName(QStringLiteral("Script1"));
    Script->SetParent(Host.Scheme());
    Script->SetScriptCode(QStringLiteral("begin\n  \nend."));

    // Each starts with a value the checks reject, so a callback that never ran cannot pass.
    bool SelectorEnabled = true, ButtonsShown = false;
    int Syntax = -1;
    QSize Size;
    OnNextModal<TStringEditForm>([&](TStringEditForm *F) {
        SelectorEnabled = F->SyntaxComboBox->isEnabled();
        Syntax = F->SyntaxComboBox->currentIndex();
        // Read inside the callback, because isVisible is true only while the dialog itself is on
        // screen.
        ButtonsShown = F->MethodSelectButton->isVisible() && F->PropertySelectButton->isVisible();
        Size = F->size();
        F->ScriptEditor->SetCursor(2, 1);
        // The order matters. Each insertion leaves the caret behind its text, so the property
        // follows directly after the call.
        QTest::mouseClick(F->MethodSelectButton, Qt::LeftButton);
        QTest::mouseClick(F->PropertySelectButton, Qt::LeftButton);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(Script->IDClickPropertyButton(QStringLiteral("ScriptCode")));
    EXPECT_FALSE(SelectorEnabled);
    // Index 6 is "Pascal Syntax" in the editor's list; for a script the choice is fixed, hence the
    // disabled box.
    EXPECT_EQ(Syntax, 6);
    EXPECT_TRUE(ButtonsShown);
    EXPECT_EQ(Size, QSize(850, 600));
    // The line's two spaces, then "Timer1.Start", then "Gauge1.ValueMax " with the trailing space
    // that is added after a property.
    EXPECT_EQ(Script->ScriptCode(), "begin\n  Timer1.StartGauge1.ValueMax \nend.");
}

} // namespace
