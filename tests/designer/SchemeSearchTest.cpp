// The right panel's searches: objects by name or class, the objects the mouse cannot reach, the
// link objects and the references, their filter and the double-click that selects a row's object.
#include "ClassRegistry.h"
#include "DesignHost.h"
#include "DesignerTreeView.h"
#include "Rtti.h"
#include "SchemeSearch.h"
#include "XAlarm.h"
#include "XTreeViewItem.h"

#include <gtest/gtest.h>

namespace {

// CreateComponent gets the scheme whatever the Parent is; the place in the tree comes from
// SetParent. The check is an EXPECT because ASSERT needs a void function, so ClassName must name a
// registered class derived from TFmxObject.
TFmxObject *Make(TDesignHost &Host, const char *ClassName, TFmxObject *Parent, const QString &Name)
{
    auto *obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(ClassName), Host.Scheme()));
    EXPECT_TRUE(obj) << ClassName;
    obj->SetParent(Parent);
    obj->SetName(Name);
    return obj;
}

// Rows are returned in tree order, so comparing the list checks the order too. Nested rows are not
// visited. VisibleOnly drops the rows a filter has hidden.
QStringList Texts(const TDesignerTreeView &Tree, bool VisibleOnly = false)
{
    QStringList rows;
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        if (!VisibleOnly || !Tree.topLevelItem(i)->isHidden())
            rows << Tree.topLevelItem(i)->text(0);
    return rows;
}

// Takes the first top-level row whose text is equal, case included, or null if there is none.
QTreeWidgetItem *Row(const TDesignerTreeView &Tree, const QString &Text)
{
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        if (Tree.topLevelItem(i)->text(0) == Text)
            return Tree.topLevelItem(i);
    return nullptr;
}

// GaugeC1 and GaugeL1 in the scheme, Panel1 (a box) holding Hidden1, and a box that is never designed.
struct SearchScheme
{
    SearchScheme()
    {
        GaugeC = Make(Host, "TXGaugeC", Host.Scheme(), QStringLiteral("GaugeC1"));
        GaugeL = Make(Host, "TXGaugeL", Host.Scheme(), QStringLiteral("GaugeL1"));
        Panel = Host.AddBox({10, 10, 200, 200});
        Panel->SetName(QStringLiteral("Panel1"));
        Hidden = Host.AddBox({20, 20, 40, 40});
        Hidden->SetParent(Panel);
        Hidden->SetName(QStringLiteral("Hidden1"));
        // Invisible and locked: the two flags that the inaccessible search must report for this
        // box.
        Hidden->SetVisible(false);
        Hidden->SetLocked(true);
        // Its name would match the search for GAU and its invisibility the inaccessible search, so
        // it turns up in either list unless dtDontDesign is respected.
        NotDesigned = Host.AddBox({20, 20, 40, 40}, {TPelmarkType::dtDontDesign});
        NotDesigned->SetName(QStringLiteral("GaugeGhost"));
        NotDesigned->SetVisible(false);
    }
    TDesignHost Host;
    TDesignerTreeView Tree{nullptr, 17};
    TFmxObject *GaugeC, *GaugeL;
    TDesignBox *Panel, *Hidden, *NotDesigned;
};

TEST(SchemeSearch, ByNameOrClassInAnyCaseNeverTheSchemeOrUndesignedObjects)
{
    SearchScheme S;
    // GAUGEC finds TXGaugeC but not TXGaugeL, so a class matches on a part of its name, behind the
    // TX. Two empty texts find nothing rather than everything.
    const struct
    {
        QString Name, Class;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("GAU"), {}, {QStringLiteral("GaugeC1"), QStringLiteral("GaugeL1")}},
        {{}, QStringLiteral("GAUGE"), {QStringLiteral("GaugeC1"), QStringLiteral("GaugeL1")}},
        {{}, QStringLiteral("GAUGEC"), {QStringLiteral("GaugeC1")}},
        {QStringLiteral("HIDDEN"), {}, {QStringLiteral("Hidden1")}},
        {QStringLiteral("SCHEME"), QStringLiteral("SCHEME"), {}},
        {{}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.Name + QLatin1Char('/') + c.Class).toStdString());
        // All cases share one tree, so each search has to replace the rows of the one before.
        FindNameOrClass(S.Host.Scheme(), &S.Tree, c.Name, c.Class);
        EXPECT_EQ(Texts(S.Tree), c.Expected);
    }
    FindNameOrClass(S.Host.Scheme(), &S.Tree, QStringLiteral("HIDDEN"), {});
    // The extra text starts with the path of parents, here the panel that holds Hidden1. Only this
    // start is compared.
    EXPECT_TRUE(ItemExText(S.Tree.topLevelItem(0)).startsWith(QStringLiteral(" \\ Panel1    ")));
}

TEST(SchemeSearch, InaccessiblesCarryTheirFlagsInOrder)
{
    SearchScheme S;
    auto *Gauge = qobject_cast<TControl *>(S.GaugeL);
    // The gauge gets the two flags Hidden1 lacks, so between them the two rows cover all four
    // marks: -h-e here, -v-l there.
    Gauge->SetHitTest(false);
    Gauge->SetEnabled(false);
    FindInaccessibles(S.Host.Scheme(), &S.Tree);
    // GaugeC1 and Panel1 have no flag set and must stay out of the list.
    EXPECT_EQ(Texts(S.Tree), (QStringList{QStringLiteral("GaugeL1"), QStringLiteral("Hidden1")}));
    EXPECT_EQ(ItemExText(Row(S.Tree, QStringLiteral("Hidden1"))), QStringLiteral(" \\ Panel1  -v-l"));
    // This fixture does not name the scheme, so the expected path asks it for its name.
    EXPECT_EQ(ItemExText(Row(S.Tree, QStringLiteral("GaugeL1"))), QStringLiteral(" \\ ") + S.Host.Scheme()->Name() + QStringLiteral("  -h-e"));
}

TEST(SchemeSearch, ADoubleClickOnATopLevelRowSelectsItsObjectAndOnANestedRowDoesNothing)
{
    SearchScheme S;
    FindNameOrClass(S.Host.Scheme(), &S.Tree, QStringLiteral("GAUGEC"), {});
    auto *nested = new TXTreeViewItem(S.Tree.topLevelItem(0));
    // The nested row carries a valid object, so the refusal below must come from its level and not
    // from a missing object.
    nested->TagObject = S.GaugeL;
    S.Tree.setCurrentItem(nested);
    EXPECT_FALSE(SelectFoundObject(&S.Tree, S.Host.Scene(), &S.Host.ObjectInspector));
    EXPECT_NE(S.Host.Scene()->SelectedObject(), S.GaugeL);
    // SelectFoundObject works on the tree's current row, so setting that row stands in for the
    // double-click.
    S.Tree.setCurrentItem(S.Tree.topLevelItem(0));
    EXPECT_TRUE(SelectFoundObject(&S.Tree, S.Host.Scene(), &S.Host.ObjectInspector));
    EXPECT_EQ(S.Host.Scene()->SelectedObject(), S.GaugeC);
    // The object inspector is told as well, by the name of the object.
    EXPECT_TRUE(S.Host.ObjectInspector.Found.contains(QStringLiteral("GaugeC1")));
}

TEST(SchemeSearch, LinksAreTopLevelRowsWithTheirDesignParentAndTheFilterReadsOnlyTheRowText)
{
    TDesignHost Host;
    TDesignerTreeView Tree(nullptr, 17);
    // A scheme without links gives an empty tree.
    FillLinksTree(Host.Scheme(), &Tree);
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
    // Three levels deep: a link in a tag in a communicator.
    TFmxObject *client = Make(Host, "TXModBusTCPClient", Host.Scheme(), QStringLiteral("ModBusTCPClient1"));
    TFmxObject *tag = Make(Host, "TXPlcMTag", client, QStringLiteral("PlcMTag1"));
    TFmxObject *link = Make(Host, "TXLinkToValue", tag, QStringLiteral("LinkToValue1"));
    TFmxObject *gauge = Make(Host, "TXGaugeC", Host.Scheme(), QStringLiteral("GaugeC1"));
    // The link needs its target before the tree is filled, because the gauge's name becomes part
    // of the row text that the filter reads below.
    SetPropValue(link, QStringLiteral("ToObject"), QVariant::fromValue<QObject *>(gauge));
    FillLinksTree(Host.Scheme(), &Tree);
    // The client and the tag get no rows of their own, and the link is not nested under them.
    ASSERT_EQ(Tree.topLevelItemCount(), 1);
    QTreeWidgetItem *row = Tree.topLevelItem(0);
    EXPECT_EQ(row->text(0), GetDesignInterface(link)->IDGetShortInfo());
    // Only the direct parent is named: the tag appears, the client above it does not.
    EXPECT_EQ(ItemExText(row), QStringLiteral("{PlcMTag1 / LinkToValue1}"));
    // The link's name is only in the grey text: filtering by it hides the row; by the gauge's it shows.
    FilterTreeView(&Tree, QStringLiteral("linktovalue1"));
    EXPECT_TRUE(Texts(Tree, true).isEmpty());
    FilterTreeView(&Tree, QStringLiteral("gaugec1"));
    EXPECT_EQ(Texts(Tree, true).size(), 1);
    // This filter hides the row first, so the empty filter after it has to bring the row back.
    FilterTreeView(&Tree, QStringLiteral("nothing"));
    FilterTreeView(&Tree, QString());
    EXPECT_EQ(Texts(Tree, true).size(), 1);
}

TEST(SchemeSearch, OnReferangesHoldsTheRowsTheObjectsReport)
{
    TDesignHost Host;
    TDesignerTreeView Tree(nullptr, 17);
    TFmxObject *alarm = Make(Host, "TXAlarm", Host.Scheme(), QStringLiteral("Alarm1"));
    // The name is fixed because it appears in the expected row texts.
    Host.Scheme()->SetName(QStringLiteral("Scheme1"));
    SetPropValue(Host.Scheme(), QStringLiteral("AlarmError"), QVariant::fromValue<QObject *>(alarm));
    TFmxObject *gauge = Make(Host, "TXGaugeC", Host.Scheme(), QStringLiteral("GaugeC1"));
    // Both references point at the same alarm, yet each owner gets its own row.
    SetPropValue(gauge, QStringLiteral("AlarmError"), QVariant::fromValue<QObject *>(alarm));
    FillOnReferangesTree(Host.Scheme(), &Tree);
    // The gauge comes first although the scheme's reference was set earlier. Unlike the search by
    // name, this list includes the scheme itself.
    EXPECT_EQ(Texts(Tree), (QStringList{QStringLiteral("GaugeC1.AlarmError <~ Alarm1"),
                                        QStringLiteral("Scheme1.AlarmError <~ Alarm1")}));
    // The extra text is the class of the object referred to, not that of the row's owner.
    EXPECT_EQ(ItemExText(Tree.topLevelItem(0)), QStringLiteral("TXAlarm"));
    // The rows carry their owner, so a double-click selects it.
    Tree.setCurrentItem(Tree.topLevelItem(0));
    EXPECT_TRUE(SelectFoundObject(&Tree, Host.Scene(), &Host.ObjectInspector));
    EXPECT_EQ(Host.Scene()->SelectedObject(), gauge);
    // The filter ignores case: scheme1 keeps the Scheme1 row and hides the gauge's.
    FilterTreeView(&Tree, QStringLiteral("scheme1"));
    EXPECT_EQ(Texts(Tree, true), QStringList{QStringLiteral("Scheme1.AlarmError <~ Alarm1")});
}

} // namespace
