// What the designer sees of the data sources: palette entries and nestings, the add buttons, the
// editors and builders through the designer's services, the tags' short information; and a
// project naming every class loads in the runner.
#include "ComponentReader.h"
#include "CoreRegistries.h"
#include "DataSourceRegistration.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "Strings.h"
#include "TestSupport.h"
#include "XDatabase.h"
#include "XScheme.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSourceDesign, PaletteEntriesAndNestings)
{
    TDesignerRegistries designer([] { RegisterDataSourceClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDatabase")), "Database");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXQuery")), "Query");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDbTag")), "Db Tag");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDbParam")), "Db Parameter");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXDatabase"), QStringLiteral("TXQuery")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXQuery"), QStringLiteral("TXDbTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXQuery"), QStringLiteral("TXDbParam")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXDbTag"), QStringLiteral("TXLinkToValue")));
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXQuery.SQL")), 0);
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXDatabase.VendorLib")), 0);
}

TEST(DataSourceDesign, ButtonsAndEditors)
{
    TXScheme scheme;
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&scheme);
    database->SetState(TComponentStateFlag::csDesigning);
    auto *query = new TXQuery(&scheme);
    query->SetName(QStringLiteral("Query1"));
    query->SetParent(database);
    query->SetState(TComponentStateFlag::csDesigning);

    // without services (the runner) nothing opens
    query->RunWizard();
    database->RunWizard();
    EXPECT_TRUE(query->IDClickPropertyButton(QStringLiteral("SQL")));

    TFakeDesignerServices services;
    query->AddNewTag();
    query->AddNewParam();
    QStringList children;
    for (TFmxObject *child : query->ChildList())
        if (qobject_cast<TXDbTag *>(child) || qobject_cast<TXDbParam *>(child))
            children << child->Name();
    EXPECT_EQ(children, QStringList({"DbTag1", "DbParam1"}));

    services.TextEdits.Answer = [](const TTextEditRequest &R) { return R.Caption == u"SQL  Editor" ? u"SELECT * FROM T"_qs : u"libfb.so"_qs; };
    EXPECT_TRUE(query->IDClickPropertyButton(QStringLiteral("SQL")));
    EXPECT_EQ(services.TextEdits.Requests.last().SyntaxIndex, 1);
    EXPECT_EQ(query->SQL(), "SELECT * FROM T");
    EXPECT_FALSE(query->IDClickPropertyButton(QStringLiteral("GeneratorName")));
    EXPECT_TRUE(database->IDClickPropertyButton(QStringLiteral("VendorLib")));
    EXPECT_EQ(services.TextEdits.Requests.last().Caption, "Vendor library Path Editor");
    EXPECT_EQ(database->VendorLib(), "libfb.so");

    services.QueryBuilders.Answer = [](const TQueryBuilderRequest &R) { return R.Sql + u" WHERE ID = :ID"_qs; };
    query->RunWizard();
    EXPECT_EQ(query->SQL(), "SELECT * FROM T WHERE ID = :ID");

    services.ConnectionEditors.Answer = [](const TConnectionEditorRequest &) {
        return TConnectionEditorResult{{QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=@TEST.sdb")}, QStringLiteral("CUSTOMER")};
    };
    database->RunWizard();
    EXPECT_EQ(database->ConnectionParams()->ToStringList(), QStringList({"DriverID=SQLite", "Database=@TEST.sdb"}));
    auto *added = qobject_cast<TXQuery *>(scheme.FindComponent(QStringLiteral("Query2")));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), "Query2");
    EXPECT_EQ(added->SQL(), "SELECT * FROM CUSTOMER");
    EXPECT_EQ(added->Database(), database);

    auto *tag = qobject_cast<TXDbTag *>(scheme.FindComponent(QStringLiteral("DbTag1")));
    ASSERT_NE(tag, nullptr);
    tag->SetFieldName(QStringLiteral("ID"));
    tag->SetDefaultValue(QStringLiteral("5"));
    EXPECT_EQ(tag->IDGetShortInfo(), "\"ID\"=5 Real");
    tag->SetTagType(TXDBTagType::ttVirtual);
    EXPECT_EQ(tag->IDGetShortInfo(), "\"ID\"=5 Virtual");
    EXPECT_GE(tag->IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("DefaultValue")), 0);
}

TEST(DataSourceDesign, RunnerLoadsEveryClass)
{
    const QString text = QStringLiteral(
        "object Database1: TXDatabase\n"
        "  AutoConnect = True\n"
        "  VendorLib = 'libfbclient.so'\n"
        "  object Query1: TXQuery\n"
        "    SQL = 'SELECT * FROM T WHERE ID = :ID'\n"
        "    AutoOpen = True\n"
        "    MaxAffectRecords = 50\n"
        "    object DbTag1: TXDbTag\n"
        "      FieldName = 'NAME'\n"
        "      TagType = ttVirtual\n"
        "    end\n"
        "    object DbParam1: TXDbParam\n"
        "      ParamName = 'id'\n"
        "      DefaultValue = '5'\n"
        "    end\n"
        "  end\n"
        "end\n");
    std::unique_ptr<TComponent> root(ComponentFromText(text));
    auto *database = qobject_cast<TXDatabase *>(root.get());
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->AutoConnect());
    auto *query = qobject_cast<TXQuery *>(database->FindComponent(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->MaxAffectRecords(), 50);
    EXPECT_EQ(query->Database(), database);
    auto *tag = qobject_cast<TXDbTag *>(database->FindComponent(QStringLiteral("DbTag1")));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->TagType(), TXDBTagType::ttVirtual);
    auto *param = qobject_cast<TXDbParam *>(database->FindComponent(QStringLiteral("DbParam1")));
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->ParamName(), "id");
}

} // namespace
