// The pickers through the objects that open them, shown modally by the designer's services and
// answered with clicks, as an engineer does.
#include "DesignHost.h"
#include "CoreRegistries.h"
#include "GlobalDataModule.h"
#include "GlyphBase.h"
#include "LangExpression.h"
#include "LangMetRef.h"
#include "ObjectPropertyListForm.h"
#include "PickerFixtures.h"
#include "Strings.h"
#include "XButtonP.h"
#include "XGaugeC.h"
#include "XModBusRTUClient.h"
#include "XModBusTCPClient.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"
#include "XPropertyRef.h"
#include "XTreeViewItem.h"
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class PickerCallers : public ::testing::Test
{
protected:
    // The scheme is passed as owner in every case, while Parent decides the place in the tree and
    // falls back to the scheme when none is given.
    template <typename T> T *Add(const char *Name, TFmxObject *Parent = nullptr)
    {
        auto *Obj = new T(host.Scheme());
        Obj->SetName(QString::fromLatin1(Name));
        Obj->SetParent(Parent ? Parent : host.Scheme());
        return Obj;
    }
    static QTreeWidget *TreeOf(QWidget *Window) { return Window->findChild<QTreeWidget *>(); }
    // The row is scrolled into view first, since a click outside the viewport would select
    // nothing. A failed ASSERT returns from Choose alone; the caller's action carries on.
    static void Choose(QWidget *Window, const QString &Row)
    {
        QTreeWidget *Tree = TreeOf(Window);
        QTreeWidgetItem *Item = FindRow(Tree, Row);
        ASSERT_NE(Item, nullptr) << Row.toStdString();
        Tree->scrollToItem(Item);
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Item).center());
    }
    // Requiring an enabled button makes a missing selection a clear failure. If the window then
    // stays open, TNextModal rejects it when it is a dialog, so the test does not hang.
    static void Ok(QWidget *Window)
    {
        auto *Button = Window->findChild<QPushButton *>(QStringLiteral("OkButton"));
        ASSERT_TRUE(Button && Button->isEnabled());
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    TDesignHost host;
};

TEST_F(PickerCallers, TheLinkOffersTheObjectsThatTakeValues)
{
    auto *gauge = Add<TXGaugeC>("Gauge1");
    auto *button = Add<TXButtonP>("Button1");
    auto *link = Add<TXLinkToValue>("Link1", button);
    QString caption;
    QStringList rows;
    // The helper must exist before the property button is clicked, because that call blocks in the
    // modal window and the helper's timer acts from inside it. Caption and rows are copied out for
    // checks after the window has closed.
    TNextModal act([&](QWidget *Window) {
        caption = Window->windowTitle();
        rows = VisibleRows(TreeOf(Window));
        Choose(Window, QStringLiteral("Gauge1"));
        Ok(Window);
    });
    EXPECT_TRUE(link->IDClickPropertyButton(QStringLiteral("ToObject")));
    EXPECT_TRUE(act.Acted());
    EXPECT_EQ(caption, QStringLiteral(" Select: Object Have Value"));
    EXPECT_TRUE(rows.contains(QStringLiteral("Gauge1")));
    EXPECT_FALSE(rows.contains(QStringLiteral("Button1"))) << "a button only gives values";
    EXPECT_EQ(link->ToObject(), gauge);
}

TEST_F(PickerCallers, ThePropertyReferenceTakesObjectAndPath)
{
    CreateGlobalDataModule();
    // This setting is static and outlives a single form, so it is reset to keep an earlier test
    // from changing which rows are listed.
    TObjectPropertyListForm::RememberedShowAll() = false;
    auto *value = Add<TXValue>("Value1");
    auto *ref = Add<TXPropertyRef>("Ref1");
    TNextModal act([&](QWidget *Window) {
        QTreeWidget *Tree = TreeOf(Window);
        // FindRow compares the whole text, so the blank after the colon is part of the match.
        QTreeWidgetItem *Row = FindRow(Tree, QStringLiteral("Value : "));
        ASSERT_NE(Row, nullptr) << VisibleRows(Tree).join('|').toStdString();
        Tree->setCurrentItem(Row);
        Ok(Window);
    });
    // One pick fills two properties: clicking on RefObject sets the object and the property name
    // together.
    EXPECT_TRUE(ref->IDClickPropertyButton(QStringLiteral("RefObject")));
    EXPECT_EQ(ref->RefObject(), value);
    EXPECT_EQ(ref->PropertyName(), QStringLiteral("Value"));
    EXPECT_TRUE(host.Commands.contains(QStringLiteral("RBI")));

    // Cancelled: nothing changes.
    TNextModal cancel([&](QWidget *Window) {
        QTest::mouseClick(Window->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    // The name is set to something other than the "Value" picked above, so a cancelled picker that
    // still wrote its selection would be noticed.
    ref->SetPropertyName(QStringLiteral("Visible"));
    ref->IDClickPropertyButton(QStringLiteral("PropertyName"));
    EXPECT_TRUE(cancel.Acted());
    EXPECT_EQ(ref->PropertyName(), QStringLiteral("Visible"));
}

TEST_F(PickerCallers, PickingAMethodGivesTheReferenceItsArguments)
{
    Add<TPickScope>("Scope1");
    auto *method = Add<TXLangMetRef>("MetRef1");
    TNextModal act([&](QWidget *Window) {
        EXPECT_EQ(Window->windowTitle(), QStringLiteral("Object.Methods List"));
        QTreeWidget *Tree = TreeOf(Window);
        // SetRange is the method of TPickScope that takes parameters, a QVariant and an int, so
        // choosing it must give the reference two brackets, one for each argument.
        Tree->setCurrentItem(FindRow(Tree, QStringLiteral("SetRange")));
        Ok(Window);
    });
    method->SelectMethod();
    EXPECT_EQ(method->MethodName(), QStringLiteral("SetRange"));
    int brackets = 0;
    // The children are counted by type, so a child of another kind does not disturb the result.
    for (TFmxObject *Child : method->ChildList())
        brackets += qobject_cast<TXLangBracket *>(Child) != nullptr;
    EXPECT_EQ(brackets, 2);
    EXPECT_TRUE(host.Commands.contains(QStringLiteral("ROI")));
}

TEST_F(PickerCallers, TheBitRateListKeepsItsOrder)
{
    auto *rtu = Add<TXModBusRTUClient>("RTU1");
    QString caption;
    QStringList rows;
    TNextModal act([&](QWidget *Window) {
        caption = Window->windowTitle();
        rows = VisibleRows(TreeOf(Window));
        Choose(Window, QStringLiteral("9600"));
        Ok(Window);
    });
    EXPECT_TRUE(rtu->IDClickPropertyButton(QStringLiteral("BaudRate")));
    EXPECT_EQ(caption, QStringLiteral("RTU1.BaudRate"));
    // The expected rows are read from the list itself and compared in order. Sorted as text, 9600
    // would come after any rate that begins with 1, so a sorting tree would show up here.
    QStringList rates;
    for (int i = 0; i < BaudRateList()->Count(); ++i)
        rates.append(BaudRateList()->Strings(i));
    EXPECT_EQ(rows, rates) << "unsorted";
    EXPECT_EQ(rtu->BaudRate(), 9600);
}

TEST_F(PickerCallers, TheWizardMakesTagsOfTheChosenRegistersAndTheTransactionsShowThem)
{
    auto *list = Add<TXPlcMRegisters>("Regs1");
    auto *range = Add<TXPlcMRegister>("Reg1", list);
    range->SetRegType(TXRegType::tgUint16);
    range->SetRegFunction(TXModBusRegFunction::fnHoldingReg);
    // The addresses are given in decimal and both ends count: 16 to 18 makes three registers, X0
    // to X2. The tags carry them in hexadecimal, so X0 becomes 0x10 and X1 becomes 0x11.
    range->SetRegBeginAddr(QStringLiteral("16"));
    range->SetRegEndAddr(QStringLiteral("18"));
    auto *tcp = Add<TXModBusTCPClient>("TCP1");
    ASSERT_TRUE(tcp->WizardButton()->Visible());
    ASSERT_TRUE(tcp->TransactionButton()->Visible());
    QStringList rows;
    QString hex;
    TNextModal act([&](QWidget *Window) {
        QTreeWidget *Tree = TreeOf(Window);
        rows = VisibleRows(Tree);
        hex = ItemExText(FindRow(Tree, QStringLiteral("X1")));
        // Selecting row by row builds up a multiple selection, which a plain click on each row
        // would replace.
        FindRow(Tree, QStringLiteral("X0"))->setSelected(true);
        FindRow(Tree, QStringLiteral("X1"))->setSelected(true);
        FindRow(Tree, QStringLiteral("Reg1"))->setSelected(true); // not a register: ignored
        Ok(Window);
    });
    tcp->WizardButton()->Click();
    // VisibleRows indents by two blanks per level, so this one list checks the order and the
    // nesting: list, range, registers.
    EXPECT_EQ(rows, (QStringList{"Regs1", "  Reg1", "    X0", "    X1", "    X2"}));
    EXPECT_EQ(hex, QStringLiteral("  Hex=11 Dec=17"));
    const QList<TXPlcMTag *> tags = tcp->Tags();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->RegName(), QStringLiteral("X0"));
    EXPECT_EQ(tags[0]->RegAddress(), QStringLiteral("0x10"));
    EXPECT_EQ(tags[1]->RegAddress(), QStringLiteral("0x11"));
    EXPECT_EQ(tags[1]->ReadType(), TXReadType::rtAlways);
    EXPECT_TRUE(host.Commands.contains(QStringLiteral("ROI")));

    QString caption;
    int transactions = 0;
    // The first helper stopped its timer when it acted, so this second one alone answers the
    // transactions window.
    TNextModal view([&](QWidget *Window) {
        caption = Window->windowTitle();
        // Transactions are counted as top-level rows. The tags at 0x10 and 0x11 are adjacent and
        // share one.
        transactions = TreeOf(Window)->topLevelItemCount();
        QTest::mouseClick(Window->findChild<QPushButton *>(QStringLiteral("CloseButton")), Qt::LeftButton);
    });
    tcp->TransactionButton()->Click();
    EXPECT_EQ(caption, QStringLiteral("TCP1 : Transactions"));
    EXPECT_EQ(transactions, 1) << "two neighbouring registers are read together";
}

} // namespace
