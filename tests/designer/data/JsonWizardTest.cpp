// The JSON wizard behind a JSON parser's wizard button: the tree of members and elements with
// their paths, used leaves in red without a tick, "Ok" only after a click, one JSON-path tag per
// picked free leaf, the stored text's line breaks, the messages of an empty or broken text, and
// the tick the tree's row delegate paints.
#include "DataWindowsSupport.h"
#include "DesignerTreeView.h"
#include "Json.h"
#include "JsonTestForm.h"
#include "Variants.h"
#include "XJTvItem.h"
#include "XJsonParser.h"
#include "CodeEditorPane.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives each test a parser below the host's scheme. A test registers its answer with OnNextModal,
// calls Open, and then reads the parser's value and Tags to see what the wizard left behind. The
// base constructor has already made Host when the parser is created.
struct JsonWizard : DataWindowsTest
{
    TXJsonParser *Parser = nullptr;

    JsonWizard()
    {
        Parser = new TXJsonParser(Host.Scheme());
        Parser->SetState(TComponentStateFlag::csDesigning);
        Parser->SetName(QStringLiteral("JsonParser1"));
        Parser->SetParent(Host.Scheme());
    }
    // The path is set before the tag joins the parser. A tag added before Open makes the leaf at
    // its path a used one.
    TXJPTag *AddTag(const QString &Name, const QString &Path)
    {
        auto *tag = new TXJPTag(Host.Scheme());
        tag->SetState(TComponentStateFlag::csDesigning);
        tag->SetName(Name);
        tag->SetPath(Path);
        tag->SetParent(Parser);
        return tag;
    }
    // Calls the button's handler directly, with the button as sender, so no visible window is
    // needed. The answer to the wizard must be registered beforehand.
    void Open() { Parser->WizardButton()->OnClick(Parser->WizardButton()); }
    // Keeps the order of the child list, on which the tests rely when they index the result;
    // children of other classes are passed over.
    QList<TXJPTag *> Tags() const
    {
        QList<TXJPTag *> tags;
        for (TFmxObject *child : Parser->ChildList())
            if (auto *tag = qobject_cast<TXJPTag *>(child))
                tags << tag;
        return tags;
    }
    // The first row with this text. The cast is unchecked, so the tree may hold only TXJTvItem
    // rows. A missing row is recorded as a failure and given back as null, which ClickRow stops at
    // before it clicks.
    static TXJTvItem *Row(TJsonTestForm *F, const QString &Text)
    {
        for (QTreeWidgetItem *row : F->TreeView1->AllItems())
            if (row->text(0) == Text)
                return static_cast<TXJTvItem *>(row);
        ADD_FAILURE() << "no row " << Text.toStdString();
        return nullptr;
    }
};

TEST_F(JsonWizard, TheTreeShowsMembersAndElementsWithTheirPathsAndPickedFreeLeavesBecomeTags)
{
    // The text holds an object, an array with an object element, a leaf whose name contains a dot,
    // and the leaf n, which the tag added next makes a used one.
    Parser->SetValue(QStringLiteral(R"({"a":{"b":[{"c":1}]},"x.y":"v","n":2})"));
    AddTag(QStringLiteral("JPTag1"), QStringLiteral("n"));
    QString title, keyText;
    QStringList rows, existing;
    bool okBefore = true, okAfter = false;
    QStringList colours, flags;
    OnNextModal<TJsonTestForm>([&](TJsonTestForm *F) {
        title = F->windowTitle();
        for (QTreeWidgetItem *r : F->TreeView1->AllItems()) {
            auto *row = static_cast<TXJTvItem *>(r);
            // Text and path are joined with an equals sign, so one list comparison checks the
            // rows, their order and their paths.
            rows << row->text(0) + u'=' + row->FullPath;
            colours << row->foreground(0).color().name(QColor::HexArgb);
            flags << (row->FlagVisible() ? QStringLiteral("tick") : QStringLiteral("-"));
        }
        for (QTreeWidgetItem *r : F->ExistListTreeView->AllItems())
            existing << r->text(0) + ItemExText(r);
        // The state of "Ok" is read before the first click and again after it, since the click is
        // what enables the button.
        okBefore = F->OkButton->isEnabled();
        ClickRow(F->TreeView1, Row(F, QStringLiteral("c")));
        okAfter = F->OkButton->isEnabled();
        keyText = F->KeyEdit->text();
        // A used leaf, an array row and a free leaf picked with Ctrl: only the free leaves count.
        ClickRow(F->TreeView1, Row(F, QStringLiteral("n")), Qt::ControlModifier);
        ClickRow(F->TreeView1, Row(F, QStringLiteral("b")), Qt::ControlModifier);
        ClickRow(F->TreeView1, Row(F, QStringLiteral("x.y")), Qt::ControlModifier);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    // Cleared so that the "ROI" command found later comes from this wizard run and not from the
    // setup.
    Host.Commands.clear();
    Open();
    EXPECT_EQ(title, "JSON Text");
    // A member adds a dot and its name, an element its index in brackets: a, a.b, a.b[0],
    // a.b[0].c. The name x.y contains a dot itself and is therefore written quoted in brackets.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("a=a"), QStringLiteral("b=a.b"), QStringLiteral("b[0]=a.b[0]"),
                                 QStringLiteral("c=a.b[0].c"), QStringLiteral("x.y=[\"x.y\"]"), QStringLiteral("n=n")}));
    const QString burly = QStringLiteral("#ffdeb887"), white = QStringLiteral("#ffffffff"), red = QStringLiteral("#ffff0000");
    // In row order: the containers a, b and b[0], then the free leaves c and x.y in white, then
    // the used leaf n in red. Only the white ones carry a tick.
    EXPECT_EQ(colours, (QStringList{burly, burly, burly, white, white, red}));
    EXPECT_EQ(flags, (QStringList{"-", "-", "-", "tick", "tick", "-"}));
    EXPECT_EQ(existing, QStringList{QStringLiteral("JPTag1 n")});
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(keyText, "a.b[0].c");

    const QList<TXJPTag *> tags = Tags();
    // One tag from before and two new ones, for c and x.y; the picked rows n and b added none. The
    // new names go on from JPTag1.
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[1]->Name(), "JPTag2");
    EXPECT_EQ(tags[1]->Path(), "a.b[0].c");
    EXPECT_EQ(tags[2]->Name(), "JPTag3");
    EXPECT_EQ(tags[2]->Path(), "[\"x.y\"]");
    EXPECT_TRUE(Host.Commands.contains(QStringLiteral("ROI")));
    // The paths lead to their values.
    TJsonValue document;
    ASSERT_GT(JsonRead(VarToStr(Parser->Value()), document), 0);
    for (const auto &[path, value] : {std::pair{tags[1]->Path(), QStringLiteral("1")}, {tags[2]->Path(), QStringLiteral("v")}}) {
        // The stored path is resolved again in the parser's own text, which shows that the quoted
        // form is readable too: it leads to v.
        const TJsonValue *found = JsonFindPath(document, path);
        ASSERT_NE(found, nullptr) << path.toStdString();
        EXPECT_EQ(found->ValueText(), value);
    }
}

TEST_F(JsonWizard, CancelChangesNothingAndOkStoresTheEditedTextWithItsLineBreaks)
{
    const QString text = QStringLiteral(R"({"p":1,"q":2})");
    Parser->SetValue(text);
    OnNextModal<TJsonTestForm>([&](TJsonTestForm *F) {
        F->SetEditorText(QStringLiteral(R"({"z":0})"));
        // The edited text reaches the tree through this button, so it has to be pressed before the
        // row z can be clicked.
        QTest::mouseClick(F->TreeButton, Qt::LeftButton);
        ClickRow(F->TreeView1, Row(F, QStringLiteral("z")));
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    Open();
    // Although a free leaf was picked in an edited text, neither the text nor a tag is taken over.
    EXPECT_EQ(VarToStr(Parser->Value()), text);
    EXPECT_TRUE(Tags().isEmpty());

    // Two free leaves in a parser without tags; a blank last line keeps its line break.
    OnNextModal<TJsonTestForm>([&](TJsonTestForm *F) {
        F->EditorPane()->SetLines({text, QStringLiteral("  ")});
        QTest::mouseClick(F->TreeButton, Qt::LeftButton);
        ClickRow(F->TreeView1, Row(F, QStringLiteral("p")));
        ClickRow(F->TreeView1, Row(F, QStringLiteral("q")), Qt::ControlModifier);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    Open();
    // The two lines are joined by one break, and the blank last line gets another one after it.
    EXPECT_EQ(VarToStr(Parser->Value()), text + QStringLiteral("\n  \n"));
    const QList<TXJPTag *> tags = Tags();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->Name(), "JPTag1");
    EXPECT_EQ(tags[0]->Path(), "p");
    EXPECT_EQ(tags[1]->Name(), "JPTag2");
    EXPECT_EQ(tags[1]->Path(), "q");

    // Without a blank last line no break follows it.
    OnNextModal<TJsonTestForm>([&](TJsonTestForm *F) {
        F->EditorPane()->SetLines({QStringLiteral("{"), QStringLiteral(R"("p":1})")});
        // The tree button isn't pressed here, so this row belongs to the text the wizard opened
        // with. The click is needed only to enable "Ok"; p is already used by JPTag1.
        ClickRow(F->TreeView1, F->TreeView1->topLevelItem(0));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    Open();
    EXPECT_EQ(VarToStr(Parser->Value()), QStringLiteral("{\n\"p\":1}"));
}

TEST_F(JsonWizard, AnEmptyOrBrokenTextIsReportedAndABrokenOneKeepsTheTree)
{
    TJsonTestForm form;
    // The messages are checked by position below, so the list has to start empty. value() gives an
    // empty string for a missing entry, which fails the comparison instead of crashing.
    Host.Messages.clear();
    form.SetEditorText(QStringLiteral(R"({"a":1})"));
    form.TreeButtonClick();
    // This one row is the tree that the broken texts below must leave standing.
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 1);
    form.SetEditorText(QStringLiteral(R"({"t":})"));
    QTest::mouseClick(form.TreeButton, Qt::LeftButton);
    EXPECT_EQ(Host.Messages.value(0), "JsonTestForm: Parse Error: -6");
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
    // An array at the top level is refused as well, and only the sign of its code is checked. The
    // count of 1 also shows that its two elements didn't replace the tree.
    form.SetEditorText(QStringLiteral("[1,2]"));
    form.TreeButtonClick();
    EXPECT_TRUE(Host.Messages.value(1).startsWith(QStringLiteral("JsonTestForm: Parse Error: -"))) << Host.Messages.value(1).toStdString();
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
    // Spaces and line breaks alone count as empty. Unlike a broken text, an empty one clears the
    // tree.
    form.SetEditorText(QStringLiteral("  \n "));
    form.TreeButtonClick();
    EXPECT_EQ(Host.Messages.value(2), "JsonTestForm: Json Is Empty");
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 0);
}

TEST_F(JsonWizard, TheRowDelegatePaintsTheTickOfAFreeLeafOnly)
{
    TDesignerTreeView tree(nullptr, 16);
    tree.resize(200, 60);
    auto *ticked = new TXJTvItem(&tree);
    auto *plain = new TXJTvItem(&tree);
    ticked->SetFlagVisible(true);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Counts the bright pixels in a square of 10 by 10 that starts 20 pixels from the row's left
    // edge, where the tick is painted. The rows have no text, so on the dark background only the
    // tick can exceed the grey value of 160.
    const auto whiteAt = [&](QTreeWidgetItem *Row) {
        const QImage image = tree.viewport()->grab().toImage();
        const QRect r = tree.visualItemRect(Row);
        int white = 0;
        for (int x = r.left() + 20; x < r.left() + 30; ++x)
            for (int y = r.top(); y < r.top() + 10; ++y)
                if (qGray(image.pixel(x, y)) > 160)
                    ++white;
        return white;
    };
    EXPECT_GT(whiteAt(ticked), 0);
    EXPECT_EQ(whiteAt(plain), 0);
    // The same row goes from no bright pixel to some, so the flag alone decides and not the row's
    // position.
    plain->SetFlagVisible(true);
    EXPECT_GT(whiteAt(plain), 0);
}

} // namespace
