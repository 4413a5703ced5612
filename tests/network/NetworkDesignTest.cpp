// What the designer sees of the network objects: palette entries and nestings, the add button,
// the wizard and the value editor through the designer's services, and the tag's properties by
// type. The runner offers no window: without services the buttons do nothing.
#include "CoreRegistries.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "NetworkRegistration.h"
#include "Shapes.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"
#include "XDatabase.h"
#include "XJsonParser.h"
#include "XScheme.h"
#include "XUtilsLib.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkDesign, PaletteEntriesAndNestings)
{
    TDesignerRegistries designer([] { RegisterNetworkClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXJsonParser")), "Json Parser");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXUtilsLib")), "Utils Library");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJsonParser"), QStringLiteral("TXJPTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJsonParser"), QStringLiteral("TXEventCommad")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJPTag"), QStringLiteral("TXLinkToValue")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXUtilsLib"), QStringLiteral("TXLinkToValue")));
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXJsonParser.Value")), 0);
}

struct ParserDesign : ::testing::Test
{
    TXScheme scheme;
    TXJsonParser *parser = new TXJsonParser(&scheme);

    ParserDesign()
    {
        parser->SetName(QStringLiteral("JsonParser1"));
        parser->SetParent(&scheme);
        parser->SetState(TComponentStateFlag::csDesigning);
    }
    QStringList TagNames() const
    {
        QStringList names;
        for (TFmxObject *child : parser->ChildList())
            if (auto *tag = qobject_cast<TXJPTag *>(child))
                names << tag->Name() + u'=' + tag->Path();
        return names;
    }
};

TEST_F(ParserDesign, ButtonsEditorAndWizard)
{
    // without services (the runner) the buttons do nothing
    parser->RunWizard();
    EXPECT_TRUE(parser->IDClickPropertyButton(QStringLiteral("Value")));

    TFakeDesignerServices services;
    parser->AddNewTag();
    EXPECT_EQ(TagNames(), QStringList{"JPTag1="});

    services.TextEdits.Answer = [](const TTextEditRequest &) { return QStringLiteral(R"({"a":{"b":[{"c":1}]}})"); };
    EXPECT_TRUE(parser->IDClickPropertyButton(QStringLiteral("Value")));
    ASSERT_EQ(services.TextEdits.Requests.size(), 1);
    EXPECT_EQ(services.TextEdits.Requests[0].Caption, "Json Value Editor");
    EXPECT_EQ(VarToStr(parser->Value()), R"({"a":{"b":[{"c":1}]}})");
    EXPECT_FALSE(parser->IDClickPropertyButton(QStringLiteral("NoPathResult")));
    EXPECT_TRUE(parser->Idle()) << "an edited text is not parsed while designing";

    services.JsonWizards.Answer = [](const TJsonWizardRequest &) {
        return TJsonWizardResult{QStringLiteral(R"({"a":{"b":[{"c":2}]},"d":3})"), {QStringLiteral("a.b[0].c"), QStringLiteral("d")}};
    };
    parser->RunWizard();
    ASSERT_EQ(services.JsonWizards.Requests.size(), 1);
    EXPECT_EQ(services.JsonWizards.Requests[0].Text, R"({"a":{"b":[{"c":1}]}})");
    ASSERT_EQ(services.JsonWizards.Requests[0].Tags.size(), 1);
    EXPECT_EQ(services.JsonWizards.Requests[0].Tags[0].Name, "JPTag1");
    EXPECT_EQ(TagNames(), QStringList({"JPTag1=", "JPTag2=a.b[0].c", "JPTag3=d"}));
    EXPECT_EQ(VarToStr(parser->Value()), R"({"a":{"b":[{"c":2}]},"d":3})");
}

TEST_F(ParserDesign, QueryReferenceIsClearedWithItsQuery)
{
    auto *query = new TXQuery(&scheme);
    query->SetName(QStringLiteral("Query1"));
    query->SetParent(&scheme);
    auto *tag = new TXJPTag(&scheme);
    tag->SetParent(parser);
    tag->SetQuery(query);
    tag->IDDoNotification(parser, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(tag->Query(), query);
    tag->IDDoNotification(query, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(tag->Query(), nullptr);
    EXPECT_FALSE(tag->IDClickPropertyButton(QStringLiteral("Path")));
}

TEST(JPTagDesign, PropertiesShownByType)
{
    TXJPTag tag;
    tag.SetState(TComponentStateFlag::csDesigning);
    auto hidden = [&](const char *Name) {
        return tag.IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QString::fromLatin1(Name)) >= 0;
    };
    struct Case
    {
        TXJpTagType type;
        bool query, serialize;
    };
    for (const Case &c : {Case{TXJpTagType::tValue, false, false}, Case{TXJpTagType::tOneColSerialize, false, true},
                          Case{TXJpTagType::tAllColsSerialize, false, true}, Case{TXJpTagType::tDataSerialize, true, false}}) {
        tag.SetJPTagType(c.type);
        EXPECT_EQ(!hidden("Query"), c.query) << int(c.type);
        EXPECT_EQ(!hidden("SerializeAddColName"), c.serialize) << int(c.type);
        EXPECT_EQ(!hidden("SerializeNameSeparator"), c.serialize) << int(c.type);
    }
    EXPECT_TRUE(hidden("Value"));
}

} // namespace
