/*
 * Exercises a vector path control: its point data and script calls, node editing, design menu and
 * tools, hit testing, storage, painting, and the controls that copy its outline. Most tests start
 * from a fixture whose path already holds the default octagon. Node editing is the central thread:
 * entering it first works the wrap mode into the data and makes one child node per path entry, a
 * moved node is written back into the data, and leaving it removes the nodes again. Tests that
 * look at nodes therefore set the design state first and then switch node edit on.
 */
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Form.h"
#include "GraphicsDesignHooks.h"
#include "GraphicsTestSupport.h"
#include "Layout.h"
#include "ListBox.h"
#include "LogChannel.h"
#include "PopUpMenuForm.h"
#include "PublishedMethod.h"
#include "Render.h"
#include "Strings.h"
#include "XButtonP.h"
#include "XLedP.h"
#include "XPath.h"
#include "XPointTest.h"

namespace {

// Z is an entry of its own, so the corners are entries 0 to 7 and the Close is entry 8, nine in
// all. The trailing space matters, because tests compare this whole string with what Data()
// returns.
const QString kOctagon =
    QStringLiteral("M5,50 L18.19,18.19 L50,5 L81.8,18.19 L95,50 L81.8,81.8 L50,95 L18.19,81.8 Z ");

// A path named Path1, as the palette places it, in a tree of its own.
struct PathFixture : ::testing::Test
{
    // Declared before path because members are initialised in order and path takes root as its
    // owner. The fixture itself never deletes path.
    TLayout root;
    TXPath *path = new TXPath(&root);

    PathFixture()
    {
        root.SetSize(300, 300);
        path->SetName(QStringLiteral("Path1"));
        path->SetParent(&root);
        // Gives the path the set-up of a newly placed control while the design state is still off;
        // tests that need that state call Design() themselves.
        path->IDDoAfterNew();
    }
    void Design() { path->SetState(TComponentStateFlag::csDesigning); }
    // Finds a node by its name, Path1P0, Path1P1 and so on, so it depends on the name set in the
    // constructor. The result is null when there is no such node, as after node edit ends.
    TXPoint *Node(int Index) const { return qobject_cast<TXPoint *>(path->FindComponent(QStringLiteral("Path1P%1").arg(Index))); }
    TPointF Point(int Index) const { return path->Data()->Points(Index).Point; }
    // The message of what Call raises (empty when it raises none).
    template <class E = Exception>
    static QString Raised(const std::function<void()> &Call)
    {
        // Only E and types derived from it are caught; anything else escapes and fails the test.
        // Naming EListError therefore checks the kind of error as well as its text.
        try {
            Call();
        } catch (const E &e) {
            return e.Message();
        }
        return {};
    }
};

TEST_F(PathFixture, ANewPathIsTheOctagonAndScriptsReadItsPoints)
{
    EXPECT_EQ(path->Data()->Data(), kOctagon);
    EXPECT_EQ(path->WrapMode(), TPathWrapMode::Original);
    EXPECT_EQ(path->Stroke()->Color(), 0x60000000u);
    EXPECT_EQ(path->Fill()->Kind(), TBrushKind::Gradient);

    // The octagon has nine entries with its Close, yet the count is 8, which is also the highest
    // index PointX names in its error below.
    EXPECT_EQ(InvokePublishedMethod(path, QStringLiteral("PointCount")), QVariant(8));
    EXPECT_EQ(InvokePublishedMethod(path, QStringLiteral("PointX"), {0}).toDouble(), 5.0);
    // The index arrives as text here and must be converted: "0" has to reach the same first point,
    // (5, 50), as the number 0 does.
    EXPECT_EQ(InvokePublishedMethod(path, QStringLiteral("PointY"), {QStringLiteral("0")}).toDouble(), 50.0);
    EXPECT_EQ(InvokePublishedMethod(path, QStringLiteral("PointY"), {3}).toDouble(), 18.19);
    // Two different errors guard the range: an index above the last entry gets the path's own
    // message, while a negative one gets the list's bounds error.
    EXPECT_EQ(Raised([&] { path->PointX(9); }), QStringLiteral("Path1 Max Point is: 8"));
    EXPECT_EQ(Raised<EListError>([&] { path->PointY(-1); }), QStringLiteral("List index out of bounds (-1)"));
    path->Data()->Clear();
    EXPECT_EQ(Raised([&] { path->PointCount(); }), QStringLiteral("Path1 No Point "));
    // With no entries the highest index is reported as -1, so even index 0 is refused.
    EXPECT_EQ(Raised([&] { path->PointX(0); }), QStringLiteral("Path1 Max Point is: -1"));
}

TEST_F(PathFixture, NodeEditMakesAnUnstoredNodePerPoint)
{
    Design();
    QStringList posted;
    // Collects only messages posted without a sender; those that name an object as sender are
    // ignored.
    TLogSubscription log([&](QObject *Sender, const QString &Text) {
        if (!Sender)
            posted << Text;
    });
    path->SetEdit(true);
    EXPECT_EQ(posted, QStringList{QStringLiteral("RBI")});
    // Eight corners and the Close each get a node. The size is asserted so that the lookups below
    // have something to find.
    ASSERT_EQ(path->Nodes().size(), 9);
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(Node(i), nullptr) << i;
    // One case for each kind of entry in the octagon. The hint is the entry's index, a carriage
    // return and the kind's name, and the colour tells the kinds apart: green for Move, yellow for
    // Line, blue for Close.
    const struct {
        int index;
        TAlphaColor colour;
        const char *hint;
    } cases[] = {{0, 0xFF008000, "0\rMove"}, {1, 0xFFFFFF00, "1\rLine"}, {8, 0xFF0000FF, "8\rClose"}};
    for (const auto &c : cases) {
        TXPoint *node = Node(c.index);
        EXPECT_EQ(node->Hint(), QString::fromLatin1(c.hint));
        EXPECT_TRUE(node->ShowHint());
        EXPECT_EQ(node->Fill()->Gradient()->Color(), c.colour);
        EXPECT_FALSE(node->UserDefined());
        EXPECT_EQ(node->Parent(), path);
    }
    // Position is the node's top left corner, not its centre: point (5, 50) less 4.5 on each axis
    // gives (0.5, 45.5). Reading a node back into the data has to add the same 4.5.
    EXPECT_EQ(Node(0)->Position()->Point(), TPointF(0.5, 45.5)) << "centred on the point, half the stroke in";
    // The nodes are children of the path and can be found by name, but they must never reach the
    // stored text, or a saved form would bring them back as ordinary components.
    EXPECT_FALSE(ComponentToText(path).contains(QStringLiteral("TXPoint")));
    // While nodes are being edited they stand for the outline, so the inspector hides both
    // properties that would change it behind their back.
    const QStringList hidden = path->IDGetInvisiblePePropertyes()->ToStringList();
    EXPECT_TRUE(hidden.contains(QStringLiteral("WrapMode")) && hidden.contains(QStringLiteral("Data")));
    // Items 3 and 4 are enabled in turn: exactly one of them is available, depending on whether
    // node edit is on.
    EXPECT_TRUE(path->PopupMenu()->Items(3)->Enabled());
    EXPECT_FALSE(path->PopupMenu()->Items(4)->Enabled());

    path->SetEdit(false);
    // Leaving node edit removes the nodes from the path's components, not just from its Nodes()
    // list.
    EXPECT_EQ(Node(0), nullptr);
    EXPECT_TRUE(path->Nodes().isEmpty());
    EXPECT_FALSE(path->IDGetInvisiblePePropertyes()->ToStringList().contains(QStringLiteral("Data")));
    EXPECT_FALSE(path->PopupMenu()->Items(3)->Enabled());
    EXPECT_TRUE(path->PopupMenu()->Items(4)->Enabled());
}

TEST_F(PathFixture, AMovedNodeChangesOnlyItsPoint)
{
    Design();
    path->SetEdit(true);
    // Held by value, so the edit below cannot change the points being compared against.
    const QVector<TPathPoint> before = path->Data()->PointList();
    TXPoint *node = Node(2);
    node->Position()->SetX(node->Position()->X() + 10);
    // Setting the position alone is not relied on; this call is the notice after a move that
    // carries the node's place into the path data.
    node->IDDoAfterMove();
    const QVector<TPathPoint> after = path->Data()->PointList();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].Kind, before[i].Kind);
        // Only entry 2 may differ: (50, 5) becomes (60, 5). Every other entry, including the
        // Close, keeps its place and kind.
        const TPointF shift = i == 2 ? TPointF(10, 0) : TPointF();
        EXPECT_NEAR(after[i].Point.x(), before[i].Point.x() + shift.x(), 1e-4);
        EXPECT_NEAR(after[i].Point.y(), before[i].Point.y(), 1e-4);
    }
}

TEST_F(PathFixture, NodeCommandsWorkOnlyInNodeEdit)
{
    path->Data()->SetData(QStringLiteral("M10,10 L90,10 L50,80 Z"));
    // Node edit is off here, so the command must leave the first point at (10, 10).
    path->MoveR(5);
    EXPECT_EQ(Point(0), TPointF(10, 10)) << "outside node edit";
    Design();
    path->SetEdit(true);
    // The cases run in order on the same path, so each expected point builds on the one before.
    // For FlipH the node's corner is at 10 - 4.5 = 5.5; mirrored in the height of 100 it is 94.5,
    // and adding 4.5 back gives 99 rather than 90. A second flip returns to 10. FlipH changes y
    // and FlipV changes x.
    const struct {
        const char *command;
        std::function<void()> run;
        TPointF first;
    } cases[] = {
        // The nodes' corners are mirrored: 2 x radius - stroke beyond the exact mirror.
        {"FlipH", [&] { path->FlipH(); }, {10, 99}},
        {"FlipH again", [&] { path->FlipH(); }, {10, 10}},
        {"FlipV", [&] { path->FlipV(); }, {99, 10}},
        {"MoveL 4", [&] { path->MoveL(4); }, {95, 10}},
        {"MoveR 6", [&] { path->MoveR(6); }, {101, 10}},
        {"MoveU 3", [&] { path->MoveU(3); }, {101, 7}},
        {"MoveD 1", [&] { path->MoveD(1); }, {101, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        c.run();
        EXPECT_NEAR(Point(0).x(), c.first.x(), 1e-4);
        EXPECT_NEAR(Point(0).y(), c.first.y(), 1e-4);
    }
    // Three corners come before the Z, so entry 3 is the Close, and rebuilding the data after each
    // command must keep it.
    EXPECT_EQ(path->Data()->Points(3).Kind, TPathPointKind::Close);
}

TEST_F(PathFixture, EnteringNodeEditLaysTheDataIntoTheBoxFirst)
{
    Design();
    // The figure is 10 by 20 in a box of 100 by 100. Stretch scales each axis on its own and fills
    // the box. Fit uses the smaller factor, 100 / 20 = 5, giving 50 by 100 centred with its left
    // edge at 25. Original leaves the figure alone.
    const struct {
        TPathWrapMode mode;
        TRectF bounds;
    } cases[] = {
        {TPathWrapMode::Stretch, {0, 0, 100, 100}},
        {TPathWrapMode::Fit, {25, 0, 50, 100}},
        {TPathWrapMode::Original, {0, 0, 10, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The previous case left node edit on; it has to end before new data and a new wrap mode
        // are set, so that each case enters it afresh.
        path->SetEdit(false);
        path->Data()->SetData(QStringLiteral("M0,0 L10,0 L10,20 L0,20 Z"));
        path->SetWrapMode(c.mode);
        path->SetEdit(true);
        // The mode falls back to Original because the scaling is now in the points themselves;
        // keeping Stretch or Fit would apply it a second time.
        EXPECT_EQ(path->WrapMode(), TPathWrapMode::Original);
        const TRectF b = path->Data()->GetBounds();
        EXPECT_NEAR(b.left(), c.bounds.left(), 1e-4);
        EXPECT_NEAR(b.width(), c.bounds.width(), 1e-4);
        EXPECT_NEAR(b.height(), c.bounds.height(), 1e-4);
    }
}

TEST_F(PathFixture, AnIncompleteCurveRaisesBeforeTheDataChanges)
{
    path->Data()->SetData(QStringLiteral("M0,0 C10,0 20,10 30,30 L40,40 Z"));
    Design();
    path->SetEdit(true);
    const QString before = path->Data()->Data();
    // The curve's end node goes (an engineer freed it): index 3 is missing.
    delete Node(3);
    EXPECT_EQ(Raised<EListError>([&] { path->MakePathFromPoints(); }), QStringLiteral("List index out of bounds (3)"));
    // The error must come before anything is written, so a failed rebuild leaves the old outline
    // whole.
    EXPECT_EQ(path->Data()->Data(), before);
}

TEST_F(PathFixture, ClipAndTransformToolsCallTheDesignersDialogs)
{
    QStringList calls;
    const auto record = [&](const char *Which) {
        return [&calls, Which](TXPath *Path, const QString &Caption) {
            calls << QString::fromLatin1(Which) + QLatin1Char(':') + Caption;
            Path->Data()->SetData(QStringLiteral("M0,0 L50,0 L50,50 Z"));
        };
    };
    int changes = 0;
    QObject::connect(path->Data(), &TPathData::Changed, [&] { ++changes; });
    QStringList messages;
    int beeps = 0;
    TLogSubscription log([&](QObject *Sender, const QString &Text) {
        if (Sender == path)
            messages << Text;
    });
    SetBeepHandler([&] { ++beeps; });

    // Without the dialogs nothing happens.
    path->ClipToolsAction();
    path->TransformToolsAction();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(changes, 0);

    SetPathClipperDialog(record("clip"));
    SetPathTransformDialog(record("transform"));
    path->ClipToolsAction();
    path->TransformToolsAction();
    EXPECT_EQ(calls, (QStringList{"clip:Path1  Clipper  ", "transform:Path1  Transform "}));
    // Each of the two tools causes two changes: one from SetData inside the dialog and one raised
    // by the tool once the dialog returns. A listener must cope with being told twice.
    EXPECT_EQ(changes, 4) << "the dialog's change, then the change event after it, twice";

    // A path that is not drawn Original is only told what to do.
    calls.clear();
    path->SetWrapMode(TPathWrapMode::Fit);
    path->ClipToolsAction();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Path1: Need Wrap mode = Original.\r\t\tUse:\r\t\tOriginal Fit\r\t\t"
                                                   "Original Stretch")});
    // The hooks are global and their functions refer to locals of this test, so they are cleared
    // before those locals go.
    SetPathClipperDialog(nullptr);
    SetPathTransformDialog(nullptr);
    SetBeepHandler(nullptr);
}

TEST_F(PathFixture, TheDesignMenuOffersFitStretchToolsAndNodeEdit)
{
    TGraphicsDesigner designer;
    TForm window;
    window.SetClientWidth(400);
    window.SetClientHeight(300);
    new TXScene(&window);
    path->SetParent(&window);
    Design();
    const auto entries = [&] {
        QStringList texts;
        QList<TListBoxItem *> items;
        for (TFmxObject *child : window.ChildList())
            if (auto *menu = qobject_cast<TPopUpMenuForm *>(child)) {
                // Clearing at each menu found means that the last popup form among the window's
                // children wins, so a menu left from an earlier call does not mix with the new
                // one.
                texts.clear();
                items.clear();
                for (int i = 0; i < menu->ListBox()->Count(); ++i) {
                    texts << menu->ListBox()->ListItems(i)->Text();
                    items << menu->ListBox()->ListItems(i);
                }
            }
        return std::make_pair(texts, items);
    };
    path->IDSetPopUp(10, 10);
    auto [texts, items] = entries();
    EXPECT_EQ(texts, (QStringList{" Original Fit.", " Original Stretch.", " Clip Tools", " Start Node Edit."}));
    ASSERT_EQ(items.size(), 4);
    // Calls the handler of " Start Node Edit." directly, passing the item as its own sender, as a
    // click would.
    items[3]->OnClick(items[3]);
    EXPECT_TRUE(path->Edit());
    // The menu is asked for again because its entries depend on the state: node edit replaces "
    // Clip Tools" with " Edit Tools." and Start with Stop.
    path->IDSetPopUp(10, 10);
    std::tie(texts, items) = entries();
    EXPECT_EQ(texts, (QStringList{" Original Fit.", " Original Stretch.", " Edit Tools.", " Stop Node Edit."}));
}

TEST_F(PathFixture, HitTestingFollowsTheOutlineOfAnOriginalPath)
{
    // PointInObject takes absolute coordinates, so the local points are converted first. (8, 8)
    // lies in the 100 by 100 box but beyond the octagon's corner at (18.19, 18.19).
    const TPointF corner = path->LocalToAbsolute(TPointF(8, 8)), centre = path->LocalToAbsolute(TPointF(50, 50));
    EXPECT_TRUE(path->PathSelect());
    EXPECT_FALSE(path->PointInObject(corner.x(), corner.y())) << "in the box, outside the octagon";
    EXPECT_TRUE(path->PointInObject(centre.x(), centre.y()));
    path->SetPathSelect(false);
    EXPECT_TRUE(path->PointInObject(corner.x(), corner.y()));

    // Only an Original path selects by its outline.
    path->SetWrapMode(TPathWrapMode::Stretch);
    path->SetPathSelect(true);
    // The setter refuses the flag while the path is stretched, unlike loading, which keeps a
    // stored flag whatever the mode.
    EXPECT_FALSE(path->PathSelect());
}

TEST_F(PathFixture, StoredSettingsReadBackWhateverTheirOrder)
{
    path->SetShowFirstPoint(true);
    path->SetRunVisible(false);
    path->SetLastFontName(QStringLiteral("DejaVu Sans"));
    const QString text = ComponentToText(path);
    // The reader hands over a new component, which the unique_ptr owns; read only borrows it and
    // must be fetched again after each reset.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXPath *>(copy.get());
    ASSERT_NE(read, nullptr) << text.toStdString();
    EXPECT_TRUE(read->PathSelect());
    EXPECT_TRUE(read->ShowFirstPoint());
    EXPECT_FALSE(read->RunVisible());
    EXPECT_EQ(read->LastFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(read->Data()->Data(), kOctagon);

    // PathSelect before WrapMode: what was stored comes back.
    copy.reset(ComponentFromText(QStringLiteral("object P: TXPath\n  PathSelect = True\n  WrapMode = Original\n  "
                                                "Data.Data = 'M0,0 L100,0 L100,100 Z'\nend\n")));
    read = qobject_cast<TXPath *>(copy.get());
    EXPECT_TRUE(read->PathSelect());
    // The triangle covers the half of the box where y is at most x, so (10, 90) is inside the box
    // but outside the outline.
    EXPECT_FALSE(read->PointInObject(10, 90)) << "the outline decides";
    // On a path that is not drawn Original the flag is kept but the box decides.
    copy.reset(ComponentFromText(QStringLiteral("object P: TXPath\n  PathSelect = True\n  WrapMode = Fit\n  "
                                                "Data.Data = 'M0,0 L100,0 L100,100 Z'\nend\n")));
    read = qobject_cast<TXPath *>(copy.get());
    EXPECT_TRUE(read->PathSelect());
    EXPECT_TRUE(read->PointInObject(10, 90));
}

TEST_F(PathFixture, DesignMarksShowTheWrapModeNodeEditAndTheFirstPoint)
{
    // With neither fill nor stroke the outline paints nothing, so the pixels counted below come
    // from design marks.
    path->Fill()->SetKind(TBrushKind::None);
    path->Stroke()->SetKind(TBrushKind::None);
    const auto painted = [&](const QRect &Area) { return PaintedPixels(RenderControl(path), Area); };
    Design();
    // The areas are x, y, width and height. The second surrounds the octagon's first point, (5,
    // 50), and the third is part of the box's bottom row.
    const QRect cornerArea(0, 0, 6, 6), firstPoint(3, 48, 4, 4), frameEdge(40, 99, 20, 1);
    EXPECT_EQ(painted(cornerArea), 0) << "Original: no corner mark";
    path->SetWrapMode(TPathWrapMode::Stretch);
    EXPECT_GT(painted(cornerArea), 5);
    path->SetWrapMode(TPathWrapMode::Original);
    EXPECT_EQ(painted(firstPoint), 0);
    path->SetShowFirstPoint(true);
    // All 4 x 4 = 16 pixels of the area are painted, so the mark covers the first point
    // completely.
    EXPECT_EQ(painted(firstPoint), 16);
    EXPECT_EQ(painted(frameEdge), 0);
    path->SetEdit(true);
    EXPECT_GT(painted(frameEdge), 5) << "the dashed frame while editing nodes";
}

TEST(Path, RunStartDropsTheMenuAndTakesRunVisible)
{
    TXPath path;
    path.SetRunVisible(false);
    ASSERT_NE(path.PopupMenu(), nullptr);
    EXPECT_EQ(path.PopupMenu()->ItemsCount(), 5);
    EXPECT_EQ(path.PopupMenu()->Items(2)->Text(), QStringLiteral("Edit "));
    // Starting the run frees the path of its design menu and only now applies RunVisible, which
    // until then is just a stored flag.
    path.IRAfterRun();
    EXPECT_EQ(path.PopupMenu(), nullptr);
    EXPECT_EQ(path.Cursor(), crArrow);
    EXPECT_FALSE(path.Visible());
    EXPECT_EQ(path.Width(), 100);
    EXPECT_FALSE(path.TabStop());
    EXPECT_EQ(path.IDGetFastPropertyes()->ToStringList(), (QStringList{"Size", "Position", "RotationAngle"}));
    EXPECT_EQ(path.IDGetInvisiblePePropertyes()->ToStringList(), QStringList{QStringLiteral("EditTools")});
}

TEST(Path, LedsAndButtonsBorrowItsOutline)
{
    // The led and the button come before Path1 in the text, so their references can only be
    // resolved once the whole scheme has been read.
    const QString body = QStringLiteral(R"(  object Led1: TXLedP
    OnPath = Path1
    Value = 'True'
  end
  object Button1: TXButtonP
    Position.X = 200
    Path = Path1
  end
  object Path1: TXPath
    Position.Y = 150
    WrapMode = Original
    Data.Data = 'M0,0 L40,0 L20,30 Z'
  end
)");
    TSchemeRun run(SchemeText(body));
    ASSERT_TRUE(run.Scheme());
    auto *path = run.Get<TXPath>("Path1");
    auto *led = run.Get<TXLedP>("Led1");
    auto *button = run.Get<TXButtonP>("Button1");
    ASSERT_TRUE(path && led && button);
    EXPECT_EQ(led->OnPath(), path);
    EXPECT_EQ(led->Data()->Data(), path->Data()->Data());
    EXPECT_EQ(button->Data()->Data(), path->Data()->Data());

    // The designer's notices after an edit of the outline and before the path is deleted.
    path->Data()->SetData(QStringLiteral("M0,0 L10,0 L10,10 L0,10 Z"));
    EXPECT_NE(led->Data()->Data(), path->Data()->Data());
    // Both controls hold copies of the outline, which go stale when the path changes; this notice
    // makes them copy it again.
    for (TFmxObject *holder : {static_cast<TFmxObject *>(led), static_cast<TFmxObject *>(button)})
        GetDesignInterface(holder)->IDDoNotification(path, TXNotificationType::ntRefreshPaths, {});
    EXPECT_EQ(led->Data()->Data(), path->Data()->Data());
    EXPECT_EQ(button->Data()->Data(), path->Data()->Data());
    for (TFmxObject *holder : {static_cast<TFmxObject *>(led), static_cast<TFmxObject *>(button)})
        GetDesignInterface(holder)->IDDoNotification(path, TXNotificationType::ntBeforeOtherDelete, {});
    // Both references must be dropped before the path goes, or the controls would be left pointing
    // at a deleted object.
    EXPECT_EQ(led->OnPath(), nullptr);
    EXPECT_EQ(button->Path(), nullptr);
}

} // namespace
