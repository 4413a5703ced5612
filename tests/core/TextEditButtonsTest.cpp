// The long texts of the value label and the script object open the designer's text editor
// through the designer services; what the editor answers is stored, a cancel changes nothing.
#include "ContainerFixtures.h"
#include "DesignerServices.h"
#include "FakeDesignerServices.h"
#include "XLabel.h"
#include "XScript.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEditButtons, LabelValueOpensTheLabelValueEditor)
{
    TXLabel Label;
    Label.SetValue(QStringLiteral("old"));
    // Without the designer's windows the button is still the label's, and nothing changes.
    EXPECT_TRUE(Label.IDClickPropertyButton(QStringLiteral("Value")));
    EXPECT_EQ(Label.Value().toString(), "old");

    // The label is not told about the fake; its construction alone makes the next click reach it.
    // The click above ran before it existed.
    TFakeDesignerServices Services;
    Services.TextEdits.Answer = [](const TTextEditRequest &) { return QStringLiteral("new\ntext"); };
    EXPECT_TRUE(Label.IDClickPropertyButton(QStringLiteral("Value")));
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(Services.TextEdits.Requests.size(), 1);
    // This reference points into the request list, so it is read before the next click adds a
    // request and may move the elements.
    const TTextEditRequest &Request = Services.TextEdits.Requests[0];
    EXPECT_EQ(Request.Caption, "Label Value Editor");
    EXPECT_EQ(Request.Text, "old");
    EXPECT_EQ(Request.SyntaxIndex, 0);
    // MethodText is a callable that the editor uses for its method picker. The label leaves it
    // empty, while the script object below supplies one.
    EXPECT_FALSE(Request.MethodText);
    EXPECT_EQ(Label.Value().toString(), "new\ntext");

    Services.TextEdits.Answer = nullptr; // cancelled
    // The result tells whether the object handles this button, not whether the value changed, so a
    // cancel still returns true.
    EXPECT_TRUE(Label.IDClickPropertyButton(QStringLiteral("Value")));
    EXPECT_EQ(Label.Value().toString(), "new\ntext");
    // Other buttons stay the inspector's.
    EXPECT_FALSE(Label.IDClickPropertyButton(QStringLiteral("ValueAfterPaste")));
    // Two requests are the answered and the cancelled click. The click before the fake existed and
    // the one on ValueAfterPaste opened no editor.
    EXPECT_EQ(Services.TextEdits.Requests.size(), 2);
}

TEST(TextEditButtons, ScriptCodeOpensTheScriptEditorWithItsPickers)
{
    TSchemeWindow W;
    auto *Gauge = new TTestDesignControl(W.Scheme);
    Gauge->SetName(QStringLiteral("Gauge1"));
    Gauge->SetParent(W.Scheme);
    auto *Script = new TXScript(W.Scheme);
    Script->SetName(QStringLiteral("Script1"));
    Script->SetParent(W.Scheme);

    TFakeDesignerServices Services;
    // The full text deliberately differs from the object's name plus the method, so the check for
    // "Timer1.Start" below proves that the pick's own text is inserted.
    Services.ObjectMethodLists.Answer = [Gauge](const TObjectMethodListRequest &) {
        return TMethodPick{Gauge, QStringLiteral("Start"), QStringLiteral("Timer1.Start")};
    };
    // A property pick carries no full text. The inserted text is put together from the object's
    // name, a point, the property and a closing blank: "Gauge1.ValueMax ".
    Services.ObjectPropertyLists.Answer = [Gauge](const TObjectPropertyListRequest &) {
        return TPropertyPick{Gauge, QStringLiteral("ValueMax")};
    };
    QString Method, Property;
    // Plays a user who opens both pickers while the editor is up and then accepts. The picked
    // texts are kept for the checks after the loop.
    Services.TextEdits.Answer = [&](const TTextEditRequest &R) {
        Method = R.MethodText();
        Property = R.PropertyText();
        return QStringLiteral("begin\nend.");
    };
    // Pairs each language with the syntax index the editor must be opened with. The indexes do not
    // follow the order of the languages, so a new language needs its own row.
    const struct
    {
        TXScriptLanguage Language;
        int Index;
    } Cases[] = {{TXScriptLanguage::slPascal, 6},
                 {TXScriptLanguage::clCPP, 4},
                 {TXScriptLanguage::clBasic, 5},
                 {TXScriptLanguage::clJavaScript, 3}};
    for (const auto &Case : Cases) {
        // The previous round stored the editor's answer as the code, so it is put back to "x" for
        // the check of the text sent.
        Script->SetScriptCode(QStringLiteral("x"));
        Script->SetScriptLanguage(Case.Language);
        EXPECT_TRUE(Script->IDClickPropertyButton(QStringLiteral("ScriptCode")));
        // Requests pile up over the rounds, so the last one belongs to this click.
        const TTextEditRequest &R = Services.TextEdits.Requests.last();
        EXPECT_EQ(R.SyntaxIndex, Case.Index);
        EXPECT_FALSE(R.SyntaxEnabled);
        EXPECT_EQ(R.Caption, "Script  Editor");
        EXPECT_EQ(R.Width, 850);
        EXPECT_EQ(R.Height, 600);
        EXPECT_EQ(R.Text, "x");
        EXPECT_EQ(Script->ScriptCode(), "begin\nend.");
    }
    EXPECT_EQ(Method, "Timer1.Start");
    EXPECT_EQ(Property, "Gauge1.ValueMax ");
    const TObjectMethodListRequest &M = Services.ObjectMethodLists.Requests.last();
    EXPECT_TRUE(M.FuncInlude && M.ProcInclude && M.ParameterInclude);
    EXPECT_EQ(M.BaseFMXObject, W.Scheme);
    EXPECT_EQ(M.ExcludeNameFilter, "Scheme1");
    const TObjectPropertyListRequest &P = Services.ObjectPropertyLists.Requests.last();
    EXPECT_EQ(P.MethodDeepLevel, 3);
    EXPECT_TRUE(P.ShowAllPropertiesBox);
    EXPECT_EQ(P.BaseFMXObject, W.Scheme);

    // A picker closed without a choice inserts nothing; a cancelled editor keeps the code.
    Services.ObjectMethodLists.Answer = nullptr;
    // Here the editor does run and calls the method picker before it cancels. Method thus changes
    // from "Timer1.Start" to an empty text, while the code keeps the last accepted answer.
    Services.TextEdits.Answer = [&](const TTextEditRequest &R) -> std::optional<QString> {
        Method = R.MethodText();
        return std::nullopt;
    };
    EXPECT_TRUE(Script->IDClickPropertyButton(QStringLiteral("ScriptCode")));
    EXPECT_EQ(Method, "");
    EXPECT_EQ(Script->ScriptCode(), "begin\nend.");
}

} // namespace
