// What the designer sees of the network objects: palette entries and nestings, the add button,
// the wizard and the value editor through the designer's services, and the tag's properties by
// type. The runner offers no window: without services the buttons do nothing.
#include "CoreRegistries.h"
#include "Environment.h"
#include "WaitUntil.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "NetworkRegistration.h"
#include "Shapes.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XHParam.h"
#include "XHTTPApiMethod.h"
#include "XHTTPServer.h"
#include "XJsonParser.h"
#include "XScheme.h"
#include "XUserMenager.h"
#include "XUtilsLib.h"

#include <gtest/gtest.h>

namespace {

// Checks how the network classes present themselves to the designer. The registration tests load
// the network classes into a TDesignerRegistries and query the caption, nesting and
// special-property tables by class name. The object tests build components by hand, mostly in a
// TXScheme and in the csDesigning state, then call the same entry points a designer would. Where a
// button needs a dialog, TFakeDesignerServices returns a scripted answer and records the request,
// so both directions can be checked. Properties that depend on a type are judged by the design
// object's list of invisible names, read again after each change.
TEST(NetworkDesign, PaletteEntriesAndNestings)
{
    // The lookups below are global functions, so the registries are held in a named local that
    // lives until the end of the test.
    TDesignerRegistries designer([] { RegisterNetworkClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXJsonParser")), "Json Parser");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXUtilsLib")), "Utils Library");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJsonParser"), QStringLiteral("TXJPTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJsonParser"), QStringLiteral("TXEventCommad")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJPTag"), QStringLiteral("TXLinkToValue")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXUtilsLib"), QStringLiteral("TXLinkToValue")));
    // Entries have the form Class.Property. IndexOf gives -1 for a missing entry, so 0 or more
    // means it is registered.
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXJsonParser.Value")), 0);
}

// Gives each test its own scheme with one parser in it. The scheme is declared before the parser
// because the parser's initializer passes it as the owner.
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
    // Lists the parser's direct child tags as Name=Path, in child order. Children of other classes
    // are skipped because qobject_cast gives null for them, and a tag without a path ends in a
    // bare equals sign.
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
    // True means that Value is a property with a button, even though no editor could open.
    // NoPathResult gets false further down, with the services present.
    EXPECT_TRUE(parser->IDClickPropertyButton(QStringLiteral("Value")));

    // The services exist from here to the end of the test, so the calls that must find none have
    // to stay above this line.
    TFakeDesignerServices services;
    parser->AddNewTag();
    EXPECT_EQ(TagNames(), QStringList{"JPTag1="});

    // The scripted editor ignores its request and returns this text, which the click must then
    // store as the parser's Value.
    services.TextEdits.Answer = [](const TTextEditRequest &) { return QStringLiteral(R"({"a":{"b":[{"c":1}]}})"); };
    EXPECT_TRUE(parser->IDClickPropertyButton(QStringLiteral("Value")));
    ASSERT_EQ(services.TextEdits.Requests.size(), 1);
    EXPECT_EQ(services.TextEdits.Requests[0].Caption, "Json Value Editor");
    EXPECT_EQ(VarToStr(parser->Value()), R"({"a":{"b":[{"c":1}]}})");
    EXPECT_FALSE(parser->IDClickPropertyButton(QStringLiteral("NoPathResult")));
    EXPECT_TRUE(parser->Idle()) << "an edited text is not parsed while designing";

    // The scripted wizard returns a changed text together with two chosen paths. RunWizard has to
    // store the text and create one tag for each path.
    services.JsonWizards.Answer = [](const TJsonWizardRequest &) {
        return TJsonWizardResult{QStringLiteral(R"({"a":{"b":[{"c":2}]},"d":3})"), {QStringLiteral("a.b[0].c"), QStringLiteral("d")}};
    };
    parser->RunWizard();
    ASSERT_EQ(services.JsonWizards.Requests.size(), 1);
    // The request must carry the text stored by the editor step and the one tag made by AddNewTag,
    // so this part depends on both earlier steps.
    EXPECT_EQ(services.JsonWizards.Requests[0].Text, R"({"a":{"b":[{"c":1}]}})");
    ASSERT_EQ(services.JsonWizards.Requests[0].Tags.size(), 1);
    EXPECT_EQ(services.JsonWizards.Requests[0].Tags[0].Name, "JPTag1");
    // The existing tag is kept and the numbering goes on after it: JPTag1 stays without a path,
    // and the two paths become JPTag2 and JPTag3 in the order of the answer.
    EXPECT_EQ(TagNames(), QStringList({"JPTag1=", "JPTag2=a.b[0].c", "JPTag3=d"}));
    EXPECT_EQ(VarToStr(parser->Value()), R"({"a":{"b":[{"c":2}]},"d":3})");
}

// A tag drops its query only when the notification names that query. The first notification names
// the parser and must leave the reference alone; the second names the query and must clear it, or
// the tag would keep a pointer to a deleted object.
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
    // A property counts as hidden when its name is in the invisible list. The list is fetched on
    // each call, so the answer follows the type set just before.
    auto hidden = [&](const char *Name) {
        return tag.IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QString::fromLatin1(Name)) >= 0;
    };
    struct Case
    {
        TXJpTagType type;
        bool query, serialize;
    };
    // Each row gives the expected visibility. For tDataSerialize, Query is shown and both
    // serialize properties are hidden; the two column types are the reverse, and tValue hides all
    // three.
    for (const Case &c : {Case{TXJpTagType::tValue, false, false}, Case{TXJpTagType::tOneColSerialize, false, true},
                          Case{TXJpTagType::tAllColsSerialize, false, true}, Case{TXJpTagType::tDataSerialize, true, false}}) {
        tag.SetJPTagType(c.type);
        EXPECT_EQ(!hidden("Query"), c.query) << int(c.type);
        EXPECT_EQ(!hidden("SerializeAddColName"), c.serialize) << int(c.type);
        EXPECT_EQ(!hidden("SerializeNameSeparator"), c.serialize) << int(c.type);
    }
    EXPECT_TRUE(hidden("Value"));
}

TEST(WebServerDesign, RegistrationsPropertiesByAuthorizationAndANewMethod)
{
    TDesignerRegistries designer([] { RegisterNetworkClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXHTTPServer")), "HTTP Server");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXHTTPApiMethod")), "HTTP Api Method");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXHTTPServer"), QStringLiteral("TXHTTPApiMethod")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXHTTPServer"), QStringLiteral("TXLabel")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXHTTPServer"), QStringLiteral("TXScript")));
    for (const char *Child : {"TXHParam", "TXScript", "TXLangRungBlock", "TXEventCommad", "TXQuery", "TXReport",
                              "TXfReport", "TXLangLinkValues"})
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXHTTPApiMethod"), QString::fromLatin1(Child))) << Child;
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXHTTPServer.UserMenager")), 0);

    TXScheme scheme;
    auto *server = new TXHTTPServer(&scheme);
    server->SetName(QStringLiteral("HTTPServer1"));
    server->SetParent(&scheme);
    server->SetState(TComponentStateFlag::csDesigning);
    // The step that follows placing a new object is called by hand, since no designer does it
    // here. The short info joins the port, 90, and the HTML folder.
    server->IDDoAfterNew();
    EXPECT_EQ(server->HTMLFolder(), "Html");
    EXPECT_EQ(server->DownloadFolder(), "Download");
    EXPECT_EQ(server->IDGetShortInfo(), "90 : Html");
    auto hidden = [&](const char *Name) {
        return server->IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QString::fromLatin1(Name)) >= 0;
    };
    struct Case
    {
        TXAutorizationType Type;
        bool User, Manager;
    };
    // Name and password are shown only for atDefaultUser, and the manager reference only for
    // atUserMenager. With atNone all three are hidden.
    for (const Case &c : {Case{TXAutorizationType::atNone, false, false}, Case{TXAutorizationType::atDefaultUser, true, false},
                          Case{TXAutorizationType::atUserMenager, false, true}}) {
        server->SetAutorizationType(c.Type);
        EXPECT_EQ(!hidden("DefaultUserName"), c.User) << int(c.Type);
        EXPECT_EQ(!hidden("DefaultPassword"), c.User) << int(c.Type);
        EXPECT_EQ(!hidden("UserMenager"), c.Manager) << int(c.Type);
    }

    // A new method: its name's digits, three parameters, the caption and short info.
    auto *method = new TXHTTPApiMethod(&scheme);
    method->SetName(QStringLiteral("HTTPApiMethod7"));
    method->SetParent(server);
    method->SetState(TComponentStateFlag::csDesigning);
    // The name has to be set before this call, because the 7 in API7 is taken from HTTPApiMethod7.
    method->IDDoAfterNew();
    EXPECT_EQ(method->APIMethod(), "API7");
    EXPECT_EQ(method->IDGetShortInfo(), "Am=\"API7");
    EXPECT_EQ(method->HomeParent(), server);
    QStringList params;
    for (TFmxObject *child : method->ChildList())
        if (auto *p = qobject_cast<TXHParam *>(child))
            params << p->Name();
    EXPECT_EQ(params, QStringList({"HParam1", "HParam2", "HParam3"}));
    // With HParam1 to HParam3 present, the next parameter must become HParam4. It is looked up in
    // the scheme by name, not among the method's children.
    method->AddParam();
    EXPECT_TRUE(scheme.FindComponent(QStringLiteral("HParam4")));
    // The template has no request.
    EXPECT_EQ(method->ReqParamsCount(), QVariant(0));
    EXPECT_EQ(method->ReqParamName(QStringLiteral("x")), QVariant(QString()));
    EXPECT_EQ(method->ReqAuthExists(), QVariant(false));
    EXPECT_EQ(method->ResNo(), 200);
    EXPECT_EQ(method->ResContentType(), "text/html");
    EXPECT_EQ(method->ResCharSet(), "utf-8");

    // A data source inside a method serves one request: a table there never loads by itself, and
    // the tags of either kind take no value links.
    auto *table = new TXCsvTable(&scheme);
    auto *looseTable = new TXCsvTable(&scheme);
    auto *query = new TXQuery(&scheme);
    // The casts give both elements the same pointer type, which a braced list in a range-based for
    // needs.
    for (TXDbComunicator *source : {static_cast<TXDbComunicator *>(table), static_cast<TXDbComunicator *>(query)}) {
        source->SetParent(method);
        auto *tag = new TXDbTag(&scheme);
        // The tag's design type depends on where its source sits, so the source is put into the
        // method and the tag into the source before the type is read.
        tag->SetParent(source);
        EXPECT_FALSE(tag->IDGetDesignType().Contains(TPelmarkType::dtValueIn)) << source->metaObject()->className();
        auto *param = new TXDbParam(&scheme);
        param->SetParent(source);
        EXPECT_FALSE(param->IDGetDesignType().Contains(TPelmarkType::dtValueIn)) << source->metaObject()->className();
    }
    // The table already sits in the method, so the setter's true must not take effect. The loose
    // table below gets the same call and keeps it.
    table->SetAutoLoad(true);
    EXPECT_FALSE(table->AutoLoad());
    looseTable->SetParent(&scheme);
    looseTable->SetAutoLoad(true);
    EXPECT_TRUE(looseTable->AutoLoad());
    // The counterpart outside a method: the same tag class does accept value links here, which
    // shows that the refusal above comes from the method around the source.
    auto *looseTag = new TXDbTag(&scheme);
    looseTag->SetParent(looseTable);
    EXPECT_TRUE(looseTag->IDGetDesignType().Contains(TPelmarkType::dtValueIn));

    // Browser opens the address of the server with the method's path.
    QStringList opened;
    // The handler takes the place of the desktop's browser and only collects the targets.
    SetShellOpenHandler([&](TShellOpenKind, const QString &Target) { opened << Target; });
    method->Browser();
    // The open request may arrive after Browser has returned, so the test waits for it.
    EXPECT_TRUE(WaitUntil([&] { return !opened.isEmpty(); }));
    // The handler refers to a local list, so it must be removed before the test ends.
    SetShellOpenHandler(nullptr);
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:90/API7"});
}

// Covers the user manager, its groups and the access items. An access item belongs in a group and
// is refused directly under the manager, while groups may also nest in groups.
TEST(UserRightsDesign, RegistrationsAndANewGroup)
{
    TDesignerRegistries designer([] { RegisterNetworkClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXUserMenager")), "User Menager");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXHttpApiAccess")), "HTTP Api Access");
    // A group has no caption entry, yet the nesting rules below know it.
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXUserGroup")), "");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXUserMenager"), QStringLiteral("TXUserGroup")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXUserMenager"), QStringLiteral("TXUserAccess")));
    for (const char *Child : {"TXUserGroup", "TXUserAccess", "TXUserHtmlAccess", "TXHttpApiAccess", "TXLabel"})
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXUserGroup"), QString::fromLatin1(Child))) << Child;
    for (const char *Entry : {"TXUserMenager.DBTagUser", "TXUserMenager.DBTagPassword", "TXUserMenager.DBTagGroup",
                              "TXUserAccess.RefObject", "TXHttpApiAccess.RefObject"})
        EXPECT_GE(SpecialPropertyList()->IndexOf(QString::fromLatin1(Entry)), 0) << Entry;

    TXScheme scheme;
    auto *group = new TXUserGroup(&scheme);
    group->SetName(QStringLiteral("UserGroup12"));
    group->SetParent(&scheme);
    // Before the new-object step the group has the default G1. The step then takes the digits of
    // the component name, so UserGroup12 gives G12.
    EXPECT_EQ(group->GroupName(), "G1");
    group->IDDoAfterNew();
    EXPECT_EQ(group->GroupName(), "G12");
    auto *item = new TXUserHtmlAccess(&scheme);
    item->SetName(QStringLiteral("Html1"));
    // No target has been set, so only the item's name and the fixed parts appear. The spaces,
    // including the last one, belong to the expected text.
    EXPECT_EQ(item->IDGetShortInfo(), "Html1 ~>   Access ");
}

} // namespace
