// What the designer sees of the data sources: palette entries and nestings, the add buttons, the
// editors and builders through the designer's services, the tags' short information; and a
// project naming every class loads in the runner.
#include "ComponentReader.h"
#include "CoreRegistries.h"
#include "DataSourceRegistration.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "Form.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "XScene.h"
#include "Strings.h"
#include "TestSupport.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XRTag.h"
#include "XRecipes.h"
#include "XScheme.h"
#include "XValue.h"

#include <gtest/gtest.h>

// The scene a window keeps, through which the pickers find the scheme.
class TPickerScene : public TControl, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IXScene)
public:
    using TControl::TControl;
    // The scheme is whatever the test has put into the public field, and null as long as nothing
    // is set.
    TControl *ActiveSchemeControl() const override { return ActiveScheme; }
    TControl *ActiveScheme = nullptr;
};

namespace {

TEST(DataSourceDesign, PaletteEntriesAndNestings)
{
    // The lambda registers the data source classes while the designer registries are set up. The
    // checks after it read the shared caption map, nesting rules and property list.
    TDesignerRegistries designer([] { RegisterDataSourceClasses(); });
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDatabase")), "Database");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXQuery")), "Query");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDbTag")), "Db Tag");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDbParam")), "Db Parameter");
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXDatabase"), QStringLiteral("TXQuery")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXQuery"), QStringLiteral("TXDbTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXQuery"), QStringLiteral("TXDbParam")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXDbTag"), QStringLiteral("TXLinkToValue")));
    // Entries have the form Class.Property. IndexOf gives -1 for a missing entry, so 0 or more
    // means that it is listed.
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXQuery.SQL")), 0);
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXDatabase.VendorLib")), 0);

    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXCsvTable")), "Csv Table");
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXRecipes")), "Recipes");
    // A class without a caption reads as an empty text, so this one has no palette entry although
    // it may be nested below.
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXRTag")), "") << "made only by its parents' buttons";
    for (const char *child : {"TXDbTag", "TXDbParam", "TXEventCommad"})
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXCsvTable"), QString::fromLatin1(child))) << child;
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXRecipes"), QStringLiteral("TXRTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXJTServer"), QStringLiteral("TXRTag")));
    // Nesting depends on the parent: the same class that TXRecipes and TXJTServer accept is
    // refused directly under a scheme, and it takes no value links itself.
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXScheme"), QStringLiteral("TXRTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXRTag"), QStringLiteral("TXLinkToValue")));
}

// The design menus: a query and a table offer only what their buttons do not make.
TEST(DataSourceDesign, DesignMenusOfferTheirEntries)
{
    TDesignerRegistries designer([] { RegisterDataSourceClasses(); });
    TForm window;
    window.SetClientWidth(400);
    window.SetClientHeight(300);
    new TXScene(&window);
    // Opens the design menu of an object and returns the class names it offers. The object goes
    // under the window, the menu forms are then found among the window's children, and the class
    // name is taken from the Detail of each list item. The object must implement IDesignInterface,
    // as the cast is used without a check.
    auto offered = [&](TFmxObject *Object) {
        Object->SetParent(&window);
        dynamic_cast<IDesignInterface *>(Object)->IDSetPopUp(10, 10);
        QStringList classes;
        QList<TPopUpMenuForm *> menus;
        for (TFmxObject *child : window.ChildList())
            if (auto *menu = qobject_cast<TPopUpMenuForm *>(child)) {
                menus << menu;
                for (int i = 0; i < menu->ListBox()->Count(); ++i)
                    classes << menu->ListBox()->ListItems(i)->Detail();
            }
        // Deleted only after the loop, because freeing a menu inside it would change the child
        // list being walked. With the menus gone, the next call collects only its own entries.
        qDeleteAll(menus);
        // The query and the table are locals of the test, so the window must not keep them as
        // children.
        Object->SetParent(nullptr);
        return classes;
    };
    TXQuery query;
    query.SetName(QStringLiteral("Query1"));
    // The nesting rules also allow TXDbTag and TXDbParam under a query. They are missing here
    // because the query's own buttons make them.
    EXPECT_EQ(offered(&query), QStringList({"TXEventCommad", "TXLabel"}));
    TXCsvTable table;
    table.SetName(QStringLiteral("CsvTable1"));
    EXPECT_EQ(offered(&table), QStringList({"TXEventCommad"}));
}

TEST(DataSourceDesign, FileObjectsWindowsAndButtons)
{
    TControl window;
    TPickerScene scene;
    TXScheme scheme;
    scheme.SetParent(&window);
    // This is the way the pickers take: from the window through its TagObject to the scene, and
    // from there to the active scheme.
    window.SetTagObject(&scene);
    scene.ActiveScheme = &scheme;
    scheme.SetState(TComponentStateFlag::csDesigning);
    // Names the object, places it on the scheme and puts it in design state, then returns the same
    // pointer so that the caller keeps the concrete class.
    auto make = [&](auto *obj, const QString &name) {
        obj->SetName(name);
        obj->SetParent(&scheme);
        obj->SetState(TComponentStateFlag::csDesigning);
        return obj;
    };
    TXCsvTable *table = make(new TXCsvTable(&scheme), QStringLiteral("CsvTable1"));
    TXRecipes *recipes = make(new TXRecipes(&scheme), QStringLiteral("Recipes1"));
    TXValue *value1 = make(new TXValue(&scheme), QStringLiteral("Value1"));
    TXValue *value2 = make(new TXValue(&scheme), QStringLiteral("Value2"));
    QStringList posted;
    TLogSubscription log([&](QObject *, const QString &text) { posted << text; });
    // Collects only direct children, in the order of the child list, so the indexes used below
    // follow the order in which the tags were added.
    auto tagsOf = [](TFmxObject *parent) {
        QList<TXRTag *> tags;
        for (TFmxObject *child : parent->ChildList())
            if (auto *tag = qobject_cast<TXRTag *>(child))
                tags << tag;
        return tags;
    };

    // without services (the runner) nothing opens and nothing changes
    EXPECT_TRUE(table->IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(table->FileName(), "CSV.csv");
    recipes->RunWizard();
    EXPECT_TRUE(tagsOf(recipes).isEmpty());

    // From here on the objects find designer services, so the same clicks that did nothing above
    // now lead to requests, which are recorded and answered by the lambdas.
    TFakeDesignerServices services;
    // One answer serves both classes: the filter of the request tells whether recipes or a table
    // is asking.
    services.OpenFiles.Answer = [](const TFileDialogRequest &r) {
        return r.Filter.contains(u"*.rec"_qs) ? u"/plant/recipes/batch.rec"_qs : u"/plant/data/level.csv"_qs;
    };
    EXPECT_TRUE(table->IDClickPropertyButton(QStringLiteral("FilePath")));
    EXPECT_EQ(services.OpenFiles.Requests.last().Filter, " Files (*.csv)|*.csv|All files (*.*)|*.*");
    // The chosen path is split after its last slash: "/plant/data/level.csv" becomes the folder
    // "/plant/data/", slash included, and the name "level.csv".
    EXPECT_EQ(table->FilePath(), "/plant/data/");
    EXPECT_EQ(table->FileName(), "level.csv");
    // False means that the property has no editor of its own, unlike the two file properties.
    EXPECT_FALSE(table->IDClickPropertyButton(QStringLiteral("Filter")));
    EXPECT_TRUE(recipes->IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(services.OpenFiles.Requests.last().Filter, " Files (*.rec)|*.rec|All files (*.*)|*.*");
    EXPECT_EQ(recipes->FilePath(), "/plant/recipes/");
    EXPECT_EQ(recipes->FileName(), "batch.rec");

    table->AddNewTag();
    table->AddNewParam();
    QStringList names;
    // Only tags and parameters are gathered, so other children of the table cannot disturb the
    // comparison of names.
    for (TFmxObject *child : table->ChildList())
        if (qobject_cast<TXDbTag *>(child) || qobject_cast<TXDbParam *>(child))
            names << child->Name();
    EXPECT_EQ(names, QStringList({"DbTag1", "DbParam1"}));
    table->IDDoAfterNew();
    EXPECT_EQ(table->Stroke()->Color(), 0x60000000u);

    // the wizard: one reference tag on "Value" per chosen object, then the layout
    services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{value1, value2}}; };
    // Forgets the earlier messages, so that the "ROI" found below was posted by the wizard.
    posted.clear();
    recipes->RunWizard();
    const TObjectListRequest &asked = services.ObjectLists.Requests.last();
    EXPECT_TRUE(asked.MultiSelect);
    EXPECT_EQ(asked.IOFilter, ".IO.I.O.");
    EXPECT_EQ(asked.Caption, " Select: Objects With \"Ctrl\" Key");
    EXPECT_EQ(asked.BaseFMXObject, &scheme);
    const QList<TXRTag *> tags = tagsOf(recipes);
    ASSERT_EQ(tags.size(), 2);
    // The tags follow the order of the answer: RTag1 refers to value1, the second one to value2.
    EXPECT_EQ(tags[0]->Name(), "RTag1");
    EXPECT_EQ(tags[0]->RefObject(), value1);
    EXPECT_EQ(tags[1]->RefObject(), value2);
    EXPECT_EQ(tags[1]->PropertyName(), "Value");
    EXPECT_TRUE(posted.contains(QStringLiteral("ROI")));
    // The button adds a single tag without asking for objects, and its name takes the next number
    // after the two from the wizard.
    recipes->AddNewTag();
    EXPECT_EQ(tagsOf(recipes).size(), 3);
    EXPECT_NE(scheme.FindComponent(QStringLiteral("RTag3")), nullptr);

    // the reference tag's property picker
    services.ObjectPropertyLists.Answer = [&](const TObjectPropertyListRequest &) {
        // The pick names another object as well as another property, so both halves of the
        // reference change, from Value1.Value to Value2.Position.X.
        return TPropertyPick{value2, QStringLiteral("Position.X")};
    };
    EXPECT_TRUE(tags[0]->IDClickPropertyButton(QStringLiteral("PropertyName")));
    const TObjectPropertyListRequest &picker = services.ObjectPropertyLists.Requests.last();
    EXPECT_TRUE(picker.ShowAllPropertiesBox);
    EXPECT_EQ(picker.MethodDeepLevel, 3);
    // The tag leaves itself out of the choice and opens the picker at its present target, which is
    // still the one set by the wizard.
    EXPECT_EQ(picker.ExcludeComponentNames, "RTag1");
    EXPECT_EQ(picker.DefaultObjectName, "Value1");
    EXPECT_EQ(picker.DefaultPropertyName, "Value");
    EXPECT_EQ(tags[0]->IDGetShortInfo(), "RTag1.Value <~> Value2.Position.X");
    EXPECT_FALSE(tags[0]->IDClickPropertyButton(QStringLiteral("Description")));
    // Both links are undone before the locals are destroyed: the scene no longer points to the
    // scheme, and the window no longer has it as a child.
    scene.ActiveScheme = nullptr;
    scheme.SetParent(nullptr);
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
    // The scheme owns the query, but the database is its parent. That is why the lookups by name
    // further down go through the scheme.
    query->SetParent(database);
    query->SetState(TComponentStateFlag::csDesigning);

    // without services (the runner) nothing opens
    query->RunWizard();
    database->RunWizard();
    // As with the file objects, the click is reported as handled although there is no editor to
    // open.
    EXPECT_TRUE(query->IDClickPropertyButton(QStringLiteral("SQL")));

    TFakeDesignerServices services;
    query->AddNewTag();
    query->AddNewParam();
    QStringList children;
    for (TFmxObject *child : query->ChildList())
        if (qobject_cast<TXDbTag *>(child) || qobject_cast<TXDbParam *>(child))
            children << child->Name();
    EXPECT_EQ(children, QStringList({"DbTag1", "DbParam1"}));

    // Both text editors use the same service, so the caption decides between the SQL text and the
    // library path.
    services.TextEdits.Answer = [](const TTextEditRequest &R) { return R.Caption == u"SQL  Editor" ? u"SELECT * FROM T"_qs : u"libfb.so"_qs; };
    EXPECT_TRUE(query->IDClickPropertyButton(QStringLiteral("SQL")));
    EXPECT_EQ(services.TextEdits.Requests.last().SyntaxIndex, 1);
    EXPECT_EQ(query->SQL(), "SELECT * FROM T");
    EXPECT_FALSE(query->IDClickPropertyButton(QStringLiteral("GeneratorName")));
    EXPECT_TRUE(database->IDClickPropertyButton(QStringLiteral("VendorLib")));
    EXPECT_EQ(services.TextEdits.Requests.last().Caption, "Vendor library Path Editor");
    EXPECT_EQ(database->VendorLib(), "libfb.so");

    // The builder is handed the current SQL and its answer replaces the whole text, so the result
    // is the statement from the editor with the WHERE clause added.
    services.QueryBuilders.Answer = [](const TQueryBuilderRequest &R) { return R.Sql + u" WHERE ID = :ID"_qs; };
    query->RunWizard();
    EXPECT_EQ(query->SQL(), "SELECT * FROM T WHERE ID = :ID");

    // The answer has two parts: the connection parameters for the database, and a table name for
    // which a query is to be made.
    services.ConnectionEditors.Answer = [](const TConnectionEditorRequest &) {
        return TConnectionEditorResult{{QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=@TEST.sdb")}, QStringLiteral("CUSTOMER")};
    };
    database->RunWizard();
    EXPECT_EQ(database->ConnectionParams()->ToStringList(), QStringList({"DriverID=SQLite", "Database=@TEST.sdb"}));
    // Query1 is taken, so the new query gets the next number. It selects from the table that was
    // chosen and belongs to the database whose wizard ran.
    auto *added = qobject_cast<TXQuery *>(scheme.FindComponent(QStringLiteral("Query2")));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), "Query2");
    EXPECT_EQ(added->SQL(), "SELECT * FROM CUSTOMER");
    EXPECT_EQ(added->Database(), database);

    auto *tag = qobject_cast<TXDbTag *>(scheme.FindComponent(QStringLiteral("DbTag1")));
    ASSERT_NE(tag, nullptr);
    tag->SetFieldName(QStringLiteral("ID"));
    tag->SetDefaultValue(QStringLiteral("5"));
    // The text is built from the field name in quotes, the default value and the kind of tag. Only
    // the last part changes when the tag becomes virtual.
    EXPECT_EQ(tag->IDGetShortInfo(), "\"ID\"=5 Real");
    tag->SetTagType(TXDBTagType::ttVirtual);
    EXPECT_EQ(tag->IDGetShortInfo(), "\"ID\"=5 Virtual");
    // While the tag is virtual, DefaultValue has to be among the properties hidden from the
    // designer; -1 would mean that it is still shown.
    EXPECT_GE(tag->IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("DefaultValue")), 0);
}

TEST(DataSourceDesign, RunnerLoadsEveryClass)
{
    // The text covers nesting, an enumeration value, quotes inside a string and a reference
    // between two branches, each of which is checked after loading.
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
        "  object CsvTable1: TXCsvTable\n"
        "    FileName = 'plant.csv'\n"
        "    Delimiter = ','\n"
        "    WithFieldName = True\n"
        "    Filter = 'NAME = '':P'''\n"
        "    object DbTag2: TXDbTag\n"
        "      FieldName = 'NAME'\n"
        "    end\n"
        "  end\n"
        "  object Recipes1: TXRecipes\n"
        "    FileName = 'batch.rec'\n"
        "    object RTag1: TXRTag\n"
        "      RefObject = DbTag2\n"
        "      PropertyName = 'Description'\n"
        "    end\n"
        "  end\n"
        "end\n");
    // The pointer frees the root at the end of the test. The other objects are looked up through
    // it and must not be deleted separately.
    std::unique_ptr<TComponent> root(ComponentFromText(text));
    auto *database = qobject_cast<TXDatabase *>(root.get());
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->AutoConnect());
    auto *query = qobject_cast<TXQuery *>(database->FindComponent(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->MaxAffectRecords(), 50);
    // The text sets no database for the query, so this link comes from nesting the query inside
    // Database1.
    EXPECT_EQ(query->Database(), database);
    auto *tag = qobject_cast<TXDbTag *>(database->FindComponent(QStringLiteral("DbTag1")));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->TagType(), TXDBTagType::ttVirtual);
    auto *param = qobject_cast<TXDbParam *>(database->FindComponent(QStringLiteral("DbParam1")));
    ASSERT_NE(param, nullptr);
    // The name keeps the lower case of the text, although the SQL writes the parameter as :ID.
    EXPECT_EQ(param->ParamName(), "id");
    auto *table = qobject_cast<TXCsvTable *>(database->FindComponent(QStringLiteral("CsvTable1")));
    ASSERT_NE(table, nullptr);
    // Inside a quoted string two quotes stand for one, so 'NAME = '':P''' is read as NAME = ':P'.
    EXPECT_EQ(table->Filter(), "NAME = ':P'");
    EXPECT_TRUE(table->WithFieldName());
    EXPECT_EQ(table->Delimiter(), ",");
    auto *rtag = qobject_cast<TXRTag *>(database->FindComponent(QStringLiteral("RTag1")));
    ASSERT_NE(rtag, nullptr);
    // DbTag2 lies under CsvTable1 and the tag under Recipes1, so the reference has to be resolved
    // by name across the whole tree, not among siblings.
    EXPECT_EQ(rtag->RefObject(), database->FindComponent(QStringLiteral("DbTag2")));
    EXPECT_EQ(rtag->Parent(), database->FindComponent(QStringLiteral("Recipes1")));
}


} // namespace

#include "DataSourceDesignTest.moc"
