// The buttons of reference tags, CSV tables and recipe sets through the designer's own windows:
// the reference tag's property picker, the tables' and recipe sets' file dialogs, and the recipe
// wizard's multi-select object picker.
#include "DataWindowsSupport.h"
#include "DesignerTreeView.h"
#include "ObjectListForm.h"
#include "ObjectPropertyListForm.h"
#include "PickerFixtures.h"
#include "TextHelpers.h"
#include "XCsvTable.h"
#include "XGaugeC.h"
#include "XLabel.h"
#include "XRTag.h"
#include "XRecipes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace {

// Fixture for tests that put real objects into the host's scheme and press their designer buttons.
// A handler for the next modal window is installed first, then the button is pressed; the handler
// drives the window and copies what it saw into locals, which the test checks after the press has
// returned.
struct TableButtons : DataWindowsTest
{
    // The scheme owns the new object even when Parent is another object; Parent only decides where
    // it is nested. Without a Parent the object sits directly in the scheme.
    template <class T>
    T *Add(const QString &Name, TFmxObject *Parent = nullptr)
    {
        auto *obj = new T(Host.Scheme());
        // Set before name and parent, so both are applied to an object that is already in design
        // state.
        obj->SetState(TComponentStateFlag::csDesigning);
        obj->SetName(Name);
        obj->SetParent(Parent ? Parent : Host.Scheme());
        return obj;
    }
    // A missing or disabled button fails the test here instead of being clicked without effect.
    // The assertion leaves only this helper, not the handler that called it.
    static void Ok(QWidget *Window)
    {
        auto *button = Window->findChild<QPushButton *>(QStringLiteral("OkButton"));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Finds the first direct child whose first column begins with Start. A null Parent ends the
    // loop at once and gives null, so the result of a row search can be passed in unchecked.
    static QTreeWidgetItem *ChildRow(QTreeWidgetItem *Parent, const QString &Start)
    {
        for (int i = 0; Parent && i < Parent->childCount(); ++i)
            if (Parent->child(i)->text(0).startsWith(Start))
                return Parent->child(i);
        return nullptr;
    }
};

TEST_F(TableButtons, TheReferenceTagsPropertyPickerStartsAtItsPropertyAndLeavesItOut)
{
    auto *label1 = Add<TXLabel>(QStringLiteral("Label1"));
    auto *label2 = Add<TXLabel>(QStringLiteral("Label2"));
    auto *recipes = Add<TXRecipes>(QStringLiteral("Recipes1"));
    auto *tag = Add<TXRTag>(QStringLiteral("RTag1"), recipes);
    tag->SetRefObject(label1);
    tag->SetPropertyName(QStringLiteral("Value"));
    bool boxShown = false;
    int depth = 0;
    QString current, currentParent;
    QStringList rows;
    TNextModal act([&](QWidget *Window) {
        auto *form = qobject_cast<TObjectPropertyListForm *>(Window);
        ASSERT_NE(form, nullptr);
        boxShown = form->PrpertyesCheckBox()->isVisible();
        depth = form->MethodDeepLevel();
        rows = VisibleRows(form->Tree());
        if (QTreeWidgetItem *row = form->Tree()->currentItem()) {
            current = row->text(0);
            currentParent = row->parent() ? row->parent()->text(0) : QString();
        }
        // The same property under the other label: accepting it must change RefObject from label1
        // to label2 while PropertyName stays "Value".
        QTreeWidgetItem *target = ChildRow(FindRow(form->Tree(), QStringLiteral("Label2")), QStringLiteral("Value"));
        ASSERT_NE(target, nullptr);
        ClickRow(form->Tree(), target);
        Ok(Window);
    });
    EXPECT_TRUE(tag->IDClickPropertyButton(QStringLiteral("PropertyName")));
    EXPECT_TRUE(act.Acted());
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(depth, 3);
    EXPECT_FALSE(rows.contains(QStringLiteral("RTag1")));
    EXPECT_TRUE(current.startsWith(QStringLiteral("Value"))) << current.toStdString();
    EXPECT_EQ(currentParent, "Label1");
    EXPECT_EQ(tag->RefObject(), label2);
    EXPECT_EQ(tag->PropertyName(), "Value");
}

TEST_F(TableButtons, TheFileButtonsOfTablesAndRecipesSetFolderAndName)
{
    auto *table = Add<TXCsvTable>(QStringLiteral("CsvTable1"));
    auto *recipes = Add<TXRecipes>(QStringLiteral("Recipes1"));
    // The folder has to exist before the files can be created in it.
    QDir(Folder.path()).mkpath(QStringLiteral("sub"));
    struct TCase
    {
        TFmxObject *Object;
        const char *Property;
        QString File;
        QString Filter;
    };
    const QList<TCase> cases{
        {table, "FileName", Folder.filePath(QStringLiteral("sub/data.csv")), QStringLiteral("Files (*.csv)")},
        {recipes, "FilePath", Folder.filePath(QStringLiteral("sub/Night.rec")), QStringLiteral("Files (*.rec)")}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Property);
        // Creates an empty file for the dialog to choose; the temporary QFile closes it at the end
        // of the statement.
        QFile(c.File).open(QIODevice::WriteOnly);
        QStringList filters;
        OnNextModal<QFileDialog>([&](QFileDialog *Dialog) {
            filters = Dialog->nameFilters();
            ChooseFileAndAccept(Dialog, c.File);
        });
        EXPECT_TRUE(qobject_cast<IDesignInterface *>(c.Object)->IDClickPropertyButton(QString::fromLatin1(c.Property)));
        EXPECT_EQ(filters, (QStringList{c.Filter, QStringLiteral("All files (*.*)")}));
        // A folder in the project is kept relative to it.
        EXPECT_EQ(c.Object->property("FilePath").toString(), QStringLiteral("@sub"));
        EXPECT_EQ(ExpandProjectPath(c.Object->property("FilePath").toString()), Folder.filePath(QStringLiteral("sub")));
        // Either button fills both properties: sub/Night.rec, chosen through FilePath, gives the
        // folder "@sub" and the name "Night.rec".
        EXPECT_EQ(c.Object->property("FileName").toString(), QFileInfo(c.File).fileName());
    }
}

TEST_F(TableButtons, TheRecipeWizardMakesAReferenceTagPerChosenObject)
{
    auto *gauge1 = Add<TXGaugeC>(QStringLiteral("Gauge1"));
    auto *gauge2 = Add<TXGaugeC>(QStringLiteral("Gauge2"));
    // Left unchosen, so a wizard that took every gauge would make three tags instead of two.
    Add<TXGaugeC>(QStringLiteral("Gauge3"));
    auto *recipes = Add<TXRecipes>(QStringLiteral("Recipes1"));
    recipes->SetSize(240, 120);
    QString caption;
    TNextModal act([&](QWidget *Window) {
        auto *form = qobject_cast<TObjectListForm *>(Window);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        ClickRow(form->Tree(), FindRow(form->Tree(), QStringLiteral("Gauge1")));
        // The plain click before this selects Gauge1 alone; Ctrl adds Gauge2 without dropping it.
        ClickRow(form->Tree(), FindRow(form->Tree(), QStringLiteral("Gauge2")), Qt::ControlModifier);
        Ok(Window);
    });
    // Emptied so that the "ROI" found at the end comes from the wizard and not from the setup
    // above.
    Host.Commands.clear();
    recipes->WizardButton()->OnClick(recipes->WizardButton());
    EXPECT_TRUE(act.Acted());
    EXPECT_EQ(caption, " Select: Objects With \"Ctrl\" Key");
    const QList<TFmxObject *> tags = DesignChildren(recipes);
    // Fatal, because tags[0] and tags[1] are indexed below.
    ASSERT_EQ(tags.size(), 2);
    QList<TFmxObject *> bound;
    for (TFmxObject *child : tags) {
        auto *tag = qobject_cast<TXRTag *>(child);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->PropertyName(), "Value");
        // The tags are nested in the recipe set but owned by the scheme, like the objects made by
        // Add.
        EXPECT_EQ(tag->Owner(), Host.Scheme());
        bound << tag->RefObject();
    }
    EXPECT_EQ(bound, (QList<TFmxObject *>{gauge1, gauge2}));
    EXPECT_EQ(tags[0]->Name(), "RTag1");
    EXPECT_EQ(tags[1]->Name(), "RTag2");
    EXPECT_TRUE(Host.Commands.contains(QStringLiteral("ROI")));
}

} // namespace
