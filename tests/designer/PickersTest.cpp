// The pickers filled and read as their callers do, without their modal loop, and acted on with
// keys and clicks.
#include "DesignerTreeView.h"
#include "GlobalDataModule.h"
#include "ObjectListForm.h"
#include "ObjectMethodListForm.h"
#include "ObjectPropertyListForm.h"
#include "PickerFixtures.h"
#include "XButtonP.h"
#include "XGaugeC.h"
#include "XPlcMTag.h"
#include "XTreeViewItem.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The filters and the show-all flag are statics of the picker classes, so they outlive a form and
// a test. SetUp and TearDown both reset them; a filter left by one test would otherwise hide rows
// in the next.
class Pickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pickers list only what has a picture.
        CreateGlobalDataModule();
        TObjectListForm::RememberedFilter().clear();
        TObjectPropertyListForm::RememberedFilter().clear();
        TObjectPropertyListForm::RememberedShowAll() = false;
        // The names are added out of alphabetical order, so an expected list in sorted order shows
        // that the picker sorted it.
        scope = Add<TPickScope>("Scope1");
        gauge = Add<TXGaugeC>("Gauge1");
        button = Add<TXButtonP>("Button1");
        value = Add<TXValue>("Value1");
        derived = Add<TPickDerivedValue>("Derived1");
        tag = Add<TXPlcMTag>("Tag1");
        // The scope refers to another listed object, which lets a later test check that a picker
        // does not open such a reference.
        scope->SetTarget(gauge);
    }
    void TearDown() override
    {
        TObjectListForm::RememberedFilter().clear();
        TObjectPropertyListForm::RememberedFilter().clear();
        TObjectPropertyListForm::RememberedShowAll() = false;
    }
    // Passes root to the constructor and makes it the parent as well. The returned pointer is for
    // looking at the object; the tests do not delete it.
    template <typename T> T *Add(const char *Name)
    {
        auto *Obj = new T(&root);
        Obj->SetName(QString::fromLatin1(Name));
        Obj->SetParent(&root);
        return Obj;
    }
    // visualItemRect gives viewport coordinates, so the row is scrolled into view first and the
    // click goes to the viewport instead of the tree widget itself.
    static void ClickRow(QTreeWidget *Tree, QTreeWidgetItem *Row)
    {
        Tree->scrollToItem(Row);
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Row).center());
    }

    TControl root;
    TPickScope *scope = nullptr;
    TXGaugeC *gauge = nullptr;
    TXButtonP *button = nullptr;
    TXValue *value = nullptr;
    TPickDerivedValue *derived = nullptr;
    TXPlcMTag *tag = nullptr;
};

TEST_F(Pickers, TheObjectListFiltersByDirectionAndByExactClassName)
{
    TObjectListForm form;
    form.SetIOFilter(QStringLiteral(".IO.I."));
    // A null root gives an empty list. The same form is then filled again with a real root, so one
    // form can be filled more than once.
    form.MakeListTreeView(nullptr, {});
    EXPECT_TRUE(VisibleRows(form.Tree()).isEmpty());
    form.MakeListTreeView(&root, {});
    // The filter lists the accepted directions between dots. Scope1 is IO and Gauge1 is I, so both
    // match a part of ".IO.I.".
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"Gauge1", "Scope1", "Tag1"}))
        << "an output-only button and objects with no direction are left out";
    EXPECT_EQ(ItemExText(FindRow(form.Tree(), QStringLiteral("Scope1"))), QStringLiteral("/  IO"));
    EXPECT_EQ(ItemExText(FindRow(form.Tree(), QStringLiteral("Gauge1"))), QStringLiteral("/  I"));

    TObjectListForm classes;
    // The class filter takes several names separated by commas. Derived1 stays out because its
    // class has another name.
    classes.MakeListTreeView(&root, QStringLiteral("TXPlcMTag,TXValue"));
    EXPECT_EQ(VisibleRows(classes.Tree()), (QStringList{"Tag1", "Value1"})) << "no derived class of another name";
    // An object without a direction keeps the slash and the two spaces, with nothing after them.
    EXPECT_EQ(ItemExText(FindRow(classes.Tree(), QStringLiteral("Value1"))), QStringLiteral("/  "));
}

TEST_F(Pickers, TheObjectListRemembersItsFilterAndEnablesOkWithoutASelection)
{
    {
        // The inner block destroys this form before the next one is made, so the text found there
        // can come only from the remembered filter.
        TObjectListForm form;
        form.MakeListTreeView(&root, {});
        form.show();
        EXPECT_FALSE(form.OkButton()->isEnabled());
        // The keys arrive one at a time, as from a user, and the list follows without Enter. Case
        // is ignored: "gau" finds Gauge1.
        QTest::keyClicks(form.FindEdit(), QStringLiteral("gau"));
        EXPECT_EQ(VisibleRows(form.Tree()), QStringList{"Gauge1"});
        EXPECT_TRUE(form.OkButton()->isEnabled()) << "a matching row enables Ok";
        // Ok can therefore close the dialog with no object chosen, and a caller has to check for
        // null.
        EXPECT_EQ(form.GetSelectedObject(), nullptr) << "the caller still finds no selection";
        // The edit now holds "gauzz", which matches no row. The two Backspaces below bring back
        // "gau", the text the next form must start with.
        QTest::keyClicks(form.FindEdit(), QStringLiteral("zz"));
        EXPECT_FALSE(form.OkButton()->isEnabled());
        QTest::keyClick(form.FindEdit(), Qt::Key_Backspace);
        QTest::keyClick(form.FindEdit(), Qt::Key_Backspace);
    }
    TObjectListForm next;
    EXPECT_EQ(next.FindEdit()->text(), QStringLiteral("gau"));
    // The default object does not match the remembered "gau", so its row stays hidden: the filter
    // wins over the default name.
    next.SetDefaultObjectName(QStringLiteral("Button1"));
    next.MakeListTreeView(&root, {});
    EXPECT_EQ(VisibleRows(next.Tree()), QStringList{"Gauge1"}) << "applied while filling";

    // Without this the remembered "gau" would hide Button1 and there would be no row to preselect.
    TObjectListForm::RememberedFilter().clear();
    TObjectListForm preset;
    preset.SetDefaultObjectName(QStringLiteral("Button1"));
    preset.MakeListTreeView(&root, {});
    preset.show();
    EXPECT_EQ(preset.GetSelectedObject(), button);
    EXPECT_FALSE(preset.OkButton()->isEnabled()) << "a preselected row waits for a click";
    QTest::keyClick(preset.Tree(), Qt::Key_Return);
    // A result of 0 is also QDialog::Rejected, so this shows that the dialog was not accepted, not
    // that it is still open.
    EXPECT_EQ(preset.result(), 0) << "Enter does nothing while Ok is disabled";
    // Clicking a row does what preselection does not: it enables Ok, after which Enter in the tree
    // accepts the dialog.
    ClickRow(preset.Tree(), FindRow(preset.Tree(), QStringLiteral("Tag1")));
    EXPECT_TRUE(preset.OkButton()->isEnabled());
    EXPECT_EQ(preset.GetSelectedObject(), tag);
    QTest::keyClick(preset.Tree(), Qt::Key_Return);
    EXPECT_EQ(preset.result(), int(QDialog::Accepted));
}

TEST_F(Pickers, MultipleSelectionGivesTheRowsInDisplayOrder)
{
    TObjectListForm form;
    form.SetMultiSelect(true);
    form.MakeListTreeView(&root, {});
    // Value1 is selected before Button1, yet the result starts with the button: the order comes
    // from the rows, not from the order of selecting.
    FindRow(form.Tree(), QStringLiteral("Value1"))->setSelected(true);
    FindRow(form.Tree(), QStringLiteral("Button1"))->setSelected(true);
    EXPECT_EQ(form.GetSelectedObjects(), (QList<TFmxObject *>{button, value}));
}

TEST_F(Pickers, TheListPickerKeepsItsOrderWhenAsked)
{
    TSelectInListForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select In List Form"));
    // Sorting is turned off before the rows are added. Sorted as text, they would read 115200,
    // 300, 9600.
    form.SetSorted(false);
    for (const char *Rate : {"9600", "115200", "300"})
        form.AddItem(QString::fromLatin1(Rate), {}, -1);
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"9600", "115200", "300"}));
    form.show();
    // "00" occurs in all three rates, so no row may vanish or move. The single "0" further down is
    // the same check after clearing the edit.
    QTest::keyClicks(form.FindEdit(), QStringLiteral("00"));
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"9600", "115200", "300"}));
    form.FindEdit()->clear();
    QTest::keyClicks(form.FindEdit(), QStringLiteral("0"));
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"9600", "115200", "300"})) << "the order survives the filter";
    // These keys are appended to the "0" already in the edit. The filter becomes "006", which none
    // of the rates contains.
    QTest::keyClicks(form.FindEdit(), QStringLiteral("06"));
    EXPECT_TRUE(VisibleRows(form.Tree()).isEmpty());
    EXPECT_FALSE(form.OkButton()->isEnabled());
    // The fixture does not name this class in its resets, so the test clears the filter it typed.
    TSelectInListForm::RememberedFilter().clear();
}

TEST_F(Pickers, ThePropertyPickerOffersQuickPropertiesUnlessAllAreAsked)
{
    TObjectPropertyListForm form;
    // The depth limit, the excluded names and the other settings are made before MakeListTreeView,
    // which uses them while filling.
    form.SetMethodDeepLevel(3);
    form.SetExcludeComponentNames(QStringLiteral("Tag1"));
    form.MakeListTreeView(&root);
    // VisibleRows puts two spaces before a child row, and a property row ends in " : ". FindRow is
    // given the text without the indent.
    const QStringList quick = VisibleRows(form.Tree());
    EXPECT_TRUE(quick.contains(QStringLiteral("Scope1"))) << quick.join('|').toStdString();
    EXPECT_TRUE(quick.contains(QStringLiteral("  Level : ")));
    EXPECT_FALSE(quick.contains(QStringLiteral("  Caption : ")));
    EXPECT_TRUE(quick.contains(QStringLiteral("  Value : "))) << "the value's quick property";
    EXPECT_FALSE(quick.contains(QStringLiteral("Tag1"))) << "excluded by name";

    // Checking the box changes the rows at once, with no new call of MakeListTreeView, and also
    // writes the flag shared by all forms of this class.
    form.PrpertyesCheckBox()->setChecked(true);
    EXPECT_TRUE(TObjectPropertyListForm::RememberedShowAll());
    const QStringList all = VisibleRows(form.Tree());
    for (const char *Row : {"  Caption : ", "  Level : ", "  Name : "})
        EXPECT_TRUE(all.contains(QString::fromLatin1(Row))) << Row << " in " << all.join('|').toStdString();

    // A property row gives its object and path; an object row gives no property.
    QTreeWidgetItem *level = FindRow(form.Tree(), QStringLiteral("Level : "));
    // Here just property rows enable Ok. The object comes from the row's main item, the property
    // name from its path.
    form.Tree()->setCurrentItem(level);
    EXPECT_TRUE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.GetSelectedObject(), scope);
    EXPECT_EQ(form.GetSelectedPropertyName(), QStringLiteral("Level"));
    form.Tree()->setCurrentItem(FindRow(form.Tree(), QStringLiteral("Scope1")));
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(form.GetSelectedPropertyName(), QString());

    // Enter in the filter edit filters the object rows and disables "Ok".
    form.Tree()->setCurrentItem(level);
    form.FindEdit()->setText(QStringLiteral("scope"));
    QTest::keyClick(form.FindEdit(), Qt::Key_Return);
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_EQ(TObjectPropertyListForm::RememberedFilter(), QStringLiteral("scope"));
    const QStringList filtered = VisibleRows(form.Tree());
    EXPECT_TRUE(filtered.contains(QStringLiteral("Scope1")));
    EXPECT_FALSE(filtered.contains(QStringLiteral("Value1")));
    // The filter "scope" would otherwise be taken over by the form created next.
    TObjectPropertyListForm::RememberedFilter().clear();

    // The next opening restores the box, and with it every property.
    TObjectPropertyListForm next;
    next.MakeListTreeView(&root);
    // The flag is still true from the box checked above. It is restored after filling, and this
    // call alone brings the full property list back.
    next.RestoreShowAll();
    EXPECT_TRUE(next.PrpertyesCheckBox()->isChecked());
    EXPECT_TRUE(VisibleRows(next.Tree()).contains(QStringLiteral("  Caption : ")));
}

TEST_F(Pickers, ThePropertyPickerFollowsObjectPathsAndDropsObjectsWithNothingLeft)
{
    TObjectPropertyListForm form;
    // The type filter looks below the first level: Scope1 stays because its Fill leads to a
    // TAlphaColor, while Level, of another type, goes.
    form.SetMethodTypeFilter(QStringLiteral("TAlphaColor"));
    form.MakeListTreeView(&root);
    const QStringList rows = VisibleRows(form.Tree());
    EXPECT_TRUE(rows.contains(QStringLiteral("Scope1"))) << rows.join('|').toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("Value1"))) << "it has no colour";
    EXPECT_FALSE(rows.contains(QStringLiteral("  Level : ")));
    QTreeWidgetItem *scopeRow = FindRow(form.Tree(), QStringLiteral("Scope1"));
    ASSERT_NE(scopeRow, nullptr);
    QTreeWidgetItem *fill = nullptr;
    // Searches just the direct children of Scope1, so a "Fill : " row under another object cannot
    // be taken by mistake.
    for (int i = 0; i < scopeRow->childCount(); ++i)
        if (scopeRow->child(i)->text(0) == QStringLiteral("Fill : "))
            fill = scopeRow->child(i);
    ASSERT_NE(fill, nullptr);
    // One child is left because the type filter also applies inside the brush, where Color alone
    // has the wanted type.
    ASSERT_EQ(fill->childCount(), 1);
    auto *color = dynamic_cast<TXTreeViewItem *>(fill->child(0));
    // The path starts at the property and leaves out the object's name. The object itself is
    // reached through the main item of the row.
    EXPECT_EQ(color->FullName, QStringLiteral("Fill.Color"));
    EXPECT_EQ(color->FItemMain->ReferangeObject, scope);
    EXPECT_EQ(color->foreground(0).color(), QColor(Qt::white)) << "a leaf";
    EXPECT_EQ(fill->foreground(0).color().rgba(), 0xFFFFFACDu) << "a row with children";

    // Preselected by object and path; the object's other properties are offered too then.
    TObjectPropertyListForm preset;
    preset.SetMethodTypeFilter(QStringLiteral("TAlphaColor"));
    preset.SetDefaultObjectName(QStringLiteral("Scope1"));
    preset.SetDefaultPropertyName(QStringLiteral("Fill.Color"));
    preset.MakeListTreeView(&root);
    EXPECT_EQ(preset.GetSelectedObject(), scope);
    EXPECT_EQ(preset.GetSelectedPropertyName(), QStringLiteral("Fill.Color"));
    EXPECT_TRUE(VisibleRows(preset.Tree()).contains(QStringLiteral("  Level : ")));
}

TEST_F(Pickers, TheSubObjectPickerNeverEntersAnotherDesignObject)
{
    TObjectObjectListForm form;
    // Types are separated by semicolons here, not by commas as in the object list. TFmxObject
    // would let the gauge reference through by type, so its absence below comes from the gauge
    // being a design object of its own.
    form.SetMethodTypeFilter(QStringLiteral("TBrush;TFmxObject"));
    form.SetMethodDeepLevel(2);
    form.SetOnlyComponentNames(QStringLiteral("Scope1"));
    form.MakeListTreeView(&root);
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"Scope1", "  Fill : "}))
        << "the reference to the gauge is neither offered nor opened";
    QTreeWidgetItem *fill = FindRow(form.Tree(), QStringLiteral("Fill : "));
    EXPECT_EQ(ItemExText(fill), QStringLiteral("TBrush"));
    form.Tree()->setCurrentItem(fill);
    EXPECT_TRUE(form.OkButton()->isEnabled());
    // The selected object is the owner, Scope1, not the brush. A caller reaches the brush by
    // following the path "Fill" from it.
    EXPECT_EQ(form.GetSelectedObject(), scope);
    EXPECT_EQ(form.GetSelectedPropertyName(), QStringLiteral("Fill"));
}

TEST_F(Pickers, TheMethodPickerListsByKindAndGivesCallTexts)
{
    // Makes a new form for each combination of the three switches, so no setting carries over.
    // Returns the method names under Scope1, or an empty list if that object has no row.
    const auto Methods = [&](bool Func, bool Proc, bool Params) {
        TObjectMethosListForm form;
        form.SetFuncInlude(Func);
        form.SetProcInclude(Proc);
        form.SetParameterInclude(Params);
        form.MakeListTreeView(&root, {});
        QStringList names;
        if (QTreeWidgetItem *row = FindRow(form.Tree(), QStringLiteral("Scope1")))
            for (int i = 0; i < row->childCount(); ++i)
                names.append(row->child(i)->text(0));
        return names;
    };
    // Reset is a procedure without parameters, SetRange a procedure with two, and Average a
    // function. Each combination must let through its own kind.
    const QStringList procs = Methods(false, true, false);
    EXPECT_TRUE(procs.contains(QStringLiteral("Reset")));
    EXPECT_FALSE(procs.contains(QStringLiteral("SetRange")));
    EXPECT_FALSE(procs.contains(QStringLiteral("Average")));
    EXPECT_TRUE(Methods(false, true, true).contains(QStringLiteral("SetRange")));
    const QStringList funcs = Methods(true, false, false);
    EXPECT_TRUE(funcs.contains(QStringLiteral("Average")));
    EXPECT_FALSE(funcs.contains(QStringLiteral("Reset")));

    TObjectMethosListForm form;
    form.SetFuncInlude(true);
    form.SetProcInclude(true);
    form.SetParameterInclude(true);
    form.SetDefaultObjectName(QStringLiteral("Scope1"));
    form.SetDefaultMethodName(QStringLiteral("SetRange"));
    form.MakeListTreeView(&root, {});
    auto *range = dynamic_cast<TXTreeViewItem *>(form.SelectedItem());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->text(0), QStringLiteral("SetRange"));
    // The row shows parameter names with their types. The call text below keeps the names and
    // drops the types: "Scope1.SetRange( a , b )".
    EXPECT_EQ(ItemExText(range), QStringLiteral("( a : v , b : Integer )"));
    EXPECT_EQ(ItemExText(FindRow(form.Tree(), QStringLiteral("Average"))), QStringLiteral(" : Double"));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    // Reading the text has a side effect: it moves the selection to the object row. A second read
    // gives an empty string, so a caller must keep the first result.
    EXPECT_EQ(form.GetSelectedMethodBody(), QStringLiteral("Scope1.SetRange( a , b )"));
    EXPECT_EQ(form.SelectedItem()->text(0), QStringLiteral("Scope1")) << "the object row is left selected";
    EXPECT_EQ(form.GetSelectedMethodBody(), QString());

    form.Tree()->setCurrentItem(FindRow(form.Tree(), QStringLiteral("Reset")));
    TFmxObject *object = nullptr;
    // The old text shows that the call overwrites the argument instead of leaving it alone.
    QString method = QStringLiteral("old");
    // Despite its name this call fills both arguments from the selection. It also moves the
    // selection to the object row, which is why the second call empties the method name.
    form.SetObjectAndProperty(object, method);
    EXPECT_EQ(object, scope);
    EXPECT_EQ(method, QStringLiteral("Reset"));
    form.SetObjectAndProperty(object, method);
    EXPECT_EQ(method, QString()) << "the object row is no method";
}

TEST_F(Pickers, TheEventPickerListsTheEventsOfOneObject)
{
    TObjectEventListForm form;
    form.SetDefaultObjectName(QStringLiteral("Scope1"));
    form.SetDefaultEventName(QStringLiteral("OnRange"));
    // Takes the object itself, not the root that the other pickers start from.
    form.MakeListTreeView(scope);
    EXPECT_EQ(VisibleRows(form.Tree()), (QStringList{"Scope1", "  OnChange", "  OnRange"}));
    EXPECT_EQ(form.GetSelectedEventName(), QStringLiteral("OnRange"));
    // Filling again replaces the rows of the scope, and the default event name finds nothing to
    // select.
    form.MakeListTreeView(value);
    EXPECT_TRUE(VisibleRows(form.Tree()).isEmpty()) << "no events, no rows";
    EXPECT_EQ(form.GetSelectedEventName(), QString());
}

} // namespace
