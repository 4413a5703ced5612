// The path clipper and transform dialogs, driven through their controls on real path shapes.
#include "Layout.h"
#include "LogChannel.h"
#include "ModalDriver.h"
#include "PathClipperForm.h"
#include "PathData.h"
#include "PathTransformForm.h"
#include "Position.h"
#include "XPath.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The closing Z matters, because the tests count Z characters to count outlines. With the path at
// 0,0, the square covers 0 to 100 on both axes, and every probe point below is chosen against
// that.
const QString kSquare = QStringLiteral("M0,0 L100,0 L100,100 L0,100 Z");

// The ellipse's box starts at 0,0, so the centre lies at half of Size. Circle(80) placed at 60,60
// is therefore centred on 100,100 with radius 40.
QString Circle(double Size)
{
    TPathData Data;
    Data.AddEllipse(TRectF(0, 0, Size, Size));
    return Data.Data();
}

struct ClipperFixture : ::testing::Test
{
    // The member order matters: path is built with the address of root, so root comes first. The
    // log's callback writes into commands, so log is declared after it and destroyed before it.
    TLayout root;
    TXPath *path = MakePath(QStringLiteral("Path1"), &root, kSquare, {0, 0});
    TPathClipperForm form;
    QStringList commands;
    // Texts logged with a sender are dropped; what arrives without one is kept as a command, so a
    // test can ask whether an operation issued it.
    TLogSubscription log{[this](QObject *Sender, const QString &Text) {
        if (!Sender)
            commands << Text;
    }};

    ClipperFixture()
    {
        root.SetSize(400, 400);
        form.SetPath(path);
        form.show();
    }
    // Root is passed as the owner even when Parent is another path. The wrap mode is set to
    // Original because the clipper refuses a child with another mode, as the test with the Fit
    // child shows.
    TXPath *MakePath(const QString &Name, TFmxObject *Parent, const QString &Data, const TPointF &At)
    {
        auto *P = new TXPath(&root);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetWrapMode(TPathWrapMode::Original);
        P->Data()->SetData(Data);
        P->Position()->SetPoint(At);
        return P;
    }
    // At is measured in the coordinates of path, so kSquare at 50,0 covers x from 50 to 150.
    TXPath *Child(const QString &Name, const QString &Data, const TPointF &At) { return MakePath(Name, path, Data, At); }
    // Operation is the list row: 0 unites, 1 intersects, 2 cuts the child out of the path, 3 cuts
    // the path out of the child. The row must be chosen before the click, since the button is
    // disabled until then. A failed ASSERT here leaves Run but not the calling test.
    void Run(int Operation, bool DeleteSource)
    {
        form.ClipperDeleteOriginalCheckBox->setChecked(DeleteSource);
        form.ClipperListBox->setCurrentRow(Operation);
        ASSERT_TRUE(form.ClipperButton->isEnabled());
        QTest::mouseClick(form.ClipperButton, Qt::LeftButton);
    }
    // The click goes to the centre of the tab's rectangle, which is in the tab bar's own
    // coordinates, so the bar and not the tab widget receives it.
    void ClickTab(int Index)
    {
        QTabBar *Bar = form.TabControl->tabBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Index).center());
    }
    // Panels and labels are found by object name. The label is used without a check, so a
    // MessagePanel must contain a MessageText.
    QStringList Shown() const
    {
        QStringList Texts;
        for (QFrame *Panel : form.findChildren<QFrame *>(QStringLiteral("MessagePanel")))
            Texts << Panel->findChild<QLabel *>(QStringLiteral("MessageText"))->text();
        return Texts;
    }
    bool Inside(double X, double Y) const { return path->Data()->PointInPath({X, Y}); }
};

TEST_F(ClipperFixture, UnionOfTwoOverlappingChildrenIsOneOutlineAndFreesThem)
{
    // A QPointer turns null when its object is deleted, which is how the tests see whether a child
    // was freed.
    QPointer<TXPath> Right = Child(QStringLiteral("Path2"), kSquare, {50, 0});
    QPointer<TXPath> Below = Child(QStringLiteral("Path3"), kSquare, {0, 50});
    EXPECT_FALSE(form.ClipperButton->isEnabled());
    Run(0, true);
    EXPECT_EQ(path->Data()->Data().count(QLatin1Char('Z')), 1) << path->Data()->Data().toStdString();
    // Path2 covers x 50 to 150 and Path3 y 50 to 150. So 140,20 lies in Path2 alone, 20,140 in
    // Path3 alone, and 140,140 in neither; a bounding box would wrongly contain the last.
    EXPECT_TRUE(Inside(20, 20));
    EXPECT_TRUE(Inside(140, 20));
    EXPECT_TRUE(Inside(20, 140));
    EXPECT_FALSE(Inside(140, 140));
    EXPECT_TRUE(Right.isNull());
    EXPECT_TRUE(Below.isNull());
    EXPECT_TRUE(commands.contains(QStringLiteral("ROI")));
}

TEST_F(ClipperFixture, CutTopLeavesTheChildOutsideThePathAndKeepsTheChildWithoutDeleteSource)
{
    // The circle is centred on the square's corner at 100,100 with radius 40. The point 125,125 is
    // about 35 away and outside the square, while 80,80 is about 28 away and inside both.
    QPointer<TXPath> Round = Child(QStringLiteral("Path2"), Circle(80), {60, 60});
    Run(3, false);
    EXPECT_TRUE(Inside(125, 125));  // the circle beyond the square
    EXPECT_FALSE(Inside(80, 80));   // the circle over the square is cut away
    EXPECT_FALSE(Inside(20, 20));   // the square itself is gone
    ASSERT_FALSE(Round.isNull());
    EXPECT_FALSE(commands.contains(QStringLiteral("ROI")));
}

TEST_F(ClipperFixture, IntersectAndCutBottomUseOnlyTheTopmostChild)
{
    // Path2 covers y 60 to 160 and Path3 x 60 to 160. Path3 is added last and so is topmost; the
    // intersection is x 60 to 100, and 20,80 would not be in it even though Path2 covers that
    // point.
    Child(QStringLiteral("Path2"), kSquare, {0, 60});
    QPointer<TXPath> Top = Child(QStringLiteral("Path3"), kSquare, {60, 0});
    Run(1, false);
    EXPECT_TRUE(Inside(80, 20));
    EXPECT_FALSE(Inside(20, 80));
    EXPECT_FALSE(Inside(20, 20));

    // The first run replaced the path's data but kept both children, so restoring the square is
    // enough for a second run. Cutting Path3 away leaves x 0 to 60; 20,80 stays inside, which
    // shows that Path2 was not cut as well.
    path->Data()->SetData(kSquare);
    Run(2, true);
    EXPECT_TRUE(Inside(20, 80));
    EXPECT_FALSE(Inside(80, 20));
    EXPECT_TRUE(Top.isNull());
    EXPECT_EQ(path->ChildrenCount(), 1);
}

TEST_F(ClipperFixture, AHoleSurvivesIntersect)
{
    // The inner square runs the same way round as the outer one, so the hole cannot rest on
    // opposite directions. The child covers x 30 to 130, which leaves 30 to 100 with the hole from
    // 40 to 60 whole: two outlines.
    path->Data()->SetData(kSquare + QStringLiteral(" M40,40 L60,40 L60,60 L40,60 Z"));
    Child(QStringLiteral("Path2"), kSquare, {30, 0});
    Run(1, true);
    const QString Text = path->Data()->Data();
    EXPECT_EQ(Text.count(QLatin1Char('Z')), 2) << Text.toStdString();
    EXPECT_TRUE(Inside(35, 50));
    EXPECT_FALSE(Inside(50, 50)); // in the hole
    EXPECT_FALSE(Inside(10, 50));
}

TEST_F(ClipperFixture, UnsuitableChildrenAreReportedAndLeftAlone)
{
    QPointer<TXPath> Turned = Child(QStringLiteral("Path2"), kSquare, {50, 0});
    Turned->SetRotationAngle(15);
    QPointer<TXPath> Fitted = Child(QStringLiteral("Path3"), kSquare, {0, 50});
    Fitted->SetWrapMode(TPathWrapMode::Fit);
    const QString TurnedData = Turned->Data()->Data();
    // Deleting the source is switched on, so the children surviving shows that refused ones are
    // exempt from it. Had Path2 been merged as an unturned square, 140,20 would be inside.
    Run(0, true);
    EXPECT_TRUE(Shown().contains(QStringLiteral("\"Path2.RotationAngle\" Need 0."))) << Shown().join('|').toStdString();
    EXPECT_TRUE(Shown().contains(QStringLiteral("\"Path3.WrapMode\" Need Original.")));
    ASSERT_FALSE(Turned.isNull());
    ASSERT_FALSE(Fitted.isNull());
    EXPECT_EQ(Turned->Data()->Data(), TurnedData);
    EXPECT_FALSE(Inside(140, 20));
}

TEST_F(ClipperFixture, AClipThatFailsRestoresThePathAndKeepsItsChildren)
{
    const QString Before = kSquare + QStringLiteral(" M40,40 L60,40 L60,60 L40,60 Z");
    path->Data()->SetData(Before);
    const QString ChildText = kSquare + QStringLiteral(" M10,10 L20,10 L20,20 Z");
    // Far beyond what the clipper can take at two decimals.
    QPointer<TXPath> Far = Child(QStringLiteral("Path2"), ChildText, {1e14, 0});
    Run(0, true);
    // The expected text goes through a TPathData too, so that both sides are written in the same
    // format and a difference in spacing or number style cannot fail the test.
    TPathData Expected;
    Expected.SetData(Before);
    EXPECT_EQ(path->Data()->Data(), Expected.Data());
    ASSERT_FALSE(Far.isNull());
    Expected.SetData(ChildText);
    EXPECT_EQ(Far->Data()->Data(), Expected.Data());
    EXPECT_TRUE(Shown().contains(QStringLiteral("\"Path1\" Cliping Execute. ")));
    EXPECT_FALSE(commands.contains(QStringLiteral("ROI")));
}

TEST_F(ClipperFixture, AddHolesListsChildPathsAndAppendsTheSuitableOnes)
{
    const QString Hole = QStringLiteral("M0,0 L20,0 L20,20 L0,20 Z");
    QPointer<TXPath> Inner = Child(QStringLiteral("Path2"), Hole, {40, 40});
    QPointer<TXPath> Turned = Child(QStringLiteral("Path3"), Hole, {10, 10});
    Turned->SetRotationAngle(15);
    ClickTab(1);
    ASSERT_EQ(form.CildrenPathsListBox->count(), 2);
    EXPECT_EQ(form.CildrenPathsListBox->item(0)->text(), "1 : Path2");
    EXPECT_EQ(form.CildrenPathsListBox->item(0)->checkState(), Qt::Checked);
    // A child that cannot be used is still listed, but unchecked. After the click it is the one
    // row left, because the checked child was merged and freed.
    EXPECT_EQ(form.CildrenPathsListBox->item(1)->checkState(), Qt::Unchecked);

    QTest::mouseClick(form.InflateButton, Qt::LeftButton);
    EXPECT_TRUE(Inner.isNull());
    ASSERT_FALSE(Turned.isNull());
    EXPECT_EQ(path->Data()->Data().count(QLatin1Char('Z')), 2);
    EXPECT_FALSE(Inside(50, 50)); // the hole, moved to where the child stood
    EXPECT_TRUE(Inside(30, 30));
    EXPECT_TRUE(commands.contains(QStringLiteral("ROI")));
    EXPECT_EQ(form.CildrenPathsListBox->count(), 1);
}

TEST_F(ClipperFixture, DeleteHoleListsOnlyFiguresLongerThanTenCharacters)
{
    // Figures are numbered from 0, which is the outer square and is not listed. Figure 2, "M1,1
    // Z", is too short, so rows 0 and 1 carry the numbers 1 and 3; a row index is not a figure
    // number.
    path->Data()->SetData(kSquare + QStringLiteral(" M40,40 L60,40 L60,60 Z M1,1 Z M70,70 L80,70 L80,80 Z"));
    ClickTab(2);
    QStringList Items;
    for (int i = 0; i < form.IncludePathsListBox->count(); ++i)
        Items << form.IncludePathsListBox->item(i)->text();
    EXPECT_EQ(Items, QStringList({"1", "3"}));
    EXPECT_FALSE(form.DleteSpeedButton->isEnabled());
    form.IncludePathsListBox->setCurrentRow(0);
    ASSERT_TRUE(form.DleteSpeedButton->isEnabled());
    QTest::mouseClick(form.DleteSpeedButton, Qt::LeftButton);
    EXPECT_FALSE(path->Data()->Data().contains(QStringLiteral("M40,40")));
    EXPECT_TRUE(path->Data()->Data().contains(QStringLiteral("M70,70")));
    EXPECT_EQ(form.IncludePathsListBox->count(), 1);
}

TEST(PathDialogsTest, ThePathMenuOpensThemWithThePathAndItsName)
{
    TLayout root;
    auto *path = new TXPath(&root);
    path->SetName(QStringLiteral("Path7"));
    path->SetParent(&root);
    path->IDDoAfterNew();
    QString Caption;
    TXPath *Seen = nullptr;
    // The handler is registered before the action because the dialog is modal: the action returns
    // once the handler has clicked Close. The values are copied out so they can be checked after
    // that.
    OnNextModal<TPathClipperForm>([&](TPathClipperForm *F) {
        Caption = F->windowTitle();
        Seen = F->Path();
        EXPECT_EQ(F->TabControl->currentIndex(), 0);
        QTest::mouseClick(F->CloseButton, Qt::LeftButton);
    });
    path->ClipToolsAction();
    EXPECT_EQ(Caption, "Path7  Clipper  ");
    EXPECT_EQ(Seen, path);

    // Transform: the node commands act in node-edit mode only.
    path->SetState(TComponentStateFlag::csDesigning);
    const QString Before = path->Data()->Data();
    // The same steps run twice, first outside node-edit mode, where the data must stay as it was,
    // then inside it, where the first point must move right by the box's value of 10.
    auto MoveRight = [&] {
        OnNextModal<TPathTransformForm>([&](TPathTransformForm *F) {
            Caption = F->windowTitle();
            EXPECT_EQ(F->OffsetMoveNumberBox->value(), 10);
            EXPECT_FALSE(F->TabControl->isTabEnabled(1));
            QTest::mouseClick(F->MoveRightButton, Qt::LeftButton);
            QTest::mouseClick(F->CloseButton, Qt::LeftButton);
        });
        path->TransformToolsAction();
    };
    MoveRight();
    EXPECT_EQ(Caption, "Path7  Transform ");
    EXPECT_EQ(path->Data()->Data(), Before);
    path->SetEdit(true);
    const double X0 = path->Data()->Points(0).Point.x();
    MoveRight();
    EXPECT_DOUBLE_EQ(path->Data()->Points(0).Point.x(), X0 + 10);
}

} // namespace
