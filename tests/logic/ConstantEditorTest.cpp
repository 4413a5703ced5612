// The constant's text opens the designer's text editor through the designer services.
#include "DesignerServices.h"
#include "FakeDesignerServices.h"
#include "LangExpression.h"

#include <gtest/gtest.h>

namespace {

TEST(LangConstantEditor, ConstantValueOpensTheConstantTextEditor)
{
    TXLangConstant Constant;
    Constant.SetConstantValue(QStringLiteral("12"));
    TFakeDesignerServices Services;
    // The fake editor returns "42" as the text the user confirmed and keeps every request in
    // Requests, so the checks below can read what the editor was opened with.
    Services.TextEdits.Answer = [](const TTextEditRequest &) { return QStringLiteral("42"); };
    EXPECT_TRUE(Constant.IDClickPropertyButton(QStringLiteral("ConstantValue")));
    ASSERT_EQ(Services.TextEdits.Requests.size(), 1);
    const TTextEditRequest &R = Services.TextEdits.Requests[0];
    EXPECT_EQ(R.Caption, "Constant Text  Editor");
    EXPECT_EQ(R.Width, 800);
    EXPECT_EQ(R.Height, 150);
    EXPECT_EQ(R.SyntaxIndex, 0);
    EXPECT_TRUE(R.SyntaxEnabled);
    EXPECT_EQ(R.Text, "12");
    // The request above carries "12", the text from before the edit; the answer "42" is then
    // written back to the constant.
    EXPECT_EQ(Constant.ConstantValue(), "42");

    // With no answer set, the click still counts as handled and the old text stays.
    Services.TextEdits.Answer = nullptr;
    EXPECT_TRUE(Constant.IDClickPropertyButton(QStringLiteral("ConstantValue")));
    EXPECT_EQ(Constant.ConstantValue(), "42");
    EXPECT_FALSE(Constant.IDClickPropertyButton(QStringLiteral("ValueType")));
}

} // namespace
