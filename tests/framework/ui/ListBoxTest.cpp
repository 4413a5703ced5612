// List boxes, image lists, styles and timers.
#include "Form.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "ListBox.h"
#include "Shapes.h"
#include "StyleBook.h"
#include "Text.h"
#include "Timer.h"
#include "UiTestSupport.h"
#include "WaitUntil.h"
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Fills a premultiplied ARGB image with one colour, so a test can tell which picture was drawn or
// chosen from a single pixel.
QImage Solid(int W, int H, QColor C)
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(C);
    return img;
}

// A borderless 200 x 200 form holding a 120 x 60 list with five rows. At 19 a row they need 95, so
// the list starts out too short for its content, and the scrolling tests build on that. Only the
// form is held by an owning pointer; the list is attached to it through SetParent and is not
// deleted here.
struct ListFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>();
    TListBox *list = new TListBox;
    void SetUp() override
    {
        form->SetBorderStyle(TFormBorderStyle::None);
        form->SetBounds(0, 0, 200, 200);
        list->SetParent(form.get());
        list->SetBounds(10, 10, 120, 60);
        list->SetItems({"alpha", "beta", "gamma", "delta", "epsilon"});
    }
    // Presses and releases at the centre of the control, sent through the form in absolute
    // coordinates, so the form has to find the target itself. The control's centre must therefore
    // be in view: a row scrolled out of the list would not be under that point.
    void Click(TControl *C)
    {
        const TPointF p = C->LocalToAbsolute(C->LocalRect().center());
        form->MouseDown(TMouseButton::Left, {}, p.x(), p.y());
        form->MouseUp(TMouseButton::Left, {}, p.x(), p.y());
    }
};

} // namespace

TEST_F(ListFixture, ItemsStackAndTheirTextsAreStyleParts)
{
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Items(), (QStringList{"alpha", "beta", "gamma", "delta", "epsilon"}));
    for (int k = 0; k < list->Count(); ++k) {
        // Row k starts at 19 * k, so the fifth one starts at 76. Its width is that of the
        // viewport, not the 120 of the whole box.
        EXPECT_EQ(list->ListItems(k)->BoundsRect(), TRectF(0, 19 * k, list->ViewportSize().width(), 19));
        auto *text = qobject_cast<TText *>(list->ListItems(k)->FindStyleResource("text"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text(), list->ListItems(k)->Text());
        EXPECT_FALSE(list->ListItems(k)->Stored());
    }
    EXPECT_TRUE(list->VScrollBar()->Visible()) << "5 x 19 does not fit in 60";
    // Five rows of 10 need 50 and fit in the box, so the last row starts at 40 and the scroll bar
    // goes away again.
    list->SetItemHeight(10);
    EXPECT_EQ(list->ListItems(4)->BoundsRect().top(), 40);
    EXPECT_FALSE(list->VScrollBar()->Visible());
    // The framed box shows its style's background.
    auto *bg = qobject_cast<TRectangle *>(list->FindStyleResource("background"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->Fill()->Color(), 0xFFFFFFFFu);
}

// The change count runs through the whole test: one for the first click, none for the second click
// on the same row, three for the Down keys and one for Home, which makes the 5 checked further on.
TEST_F(ListFixture, ClicksAndArrowKeysSelect)
{
    int changes = 0;
    QStringList clicked;
    list->OnChange = [&](TFmxObject *) { ++changes; };
    list->OnItemClick = [&](TCustomListBox *, TListBoxItem *item) { clicked << item->Text(); };
    EXPECT_EQ(list->ItemIndex(), -1);

    Click(list->ListItems(1));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Selected()->Text(), "beta");
    EXPECT_EQ(clicked, QStringList{"beta"});
    EXPECT_EQ(form->Focused(), list) << "a click on an item focuses its list";
    Click(list->ListItems(1));
    EXPECT_EQ(changes, 1) << "the same item again is no change";

    // Selected rows paint highlighted.
    const TPointF at = list->ListItems(1)->LocalToAbsolute({100, 9});
    EXPECT_FALSE(Near(Px(form->PaintTo(), int(at.x()), int(at.y())), Qt::white));

    // The key is assigned anew inside each later call. The assignment yields the variable itself,
    // so every call starts from a full key code, whatever the call before did to it.
    int key = vkDown;
    QChar ch;
    form->KeyDown(key, ch, {});
    form->KeyDown(key = vkDown, ch, {});
    form->KeyDown(key = vkDown, ch, {});
    EXPECT_EQ(list->ItemIndex(), 4);
    // The selected item scrolled into view.
    EXPECT_GE(list->ViewportPosition().y(), 5 * 19 - list->ViewportSize().height() - 0.001);
    form->KeyDown(key = vkHome, ch, {});
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->ViewportPosition().y(), 0);
    EXPECT_EQ(changes, 5);

    list->SetItemIndex(-1);
    EXPECT_EQ(list->Selected(), nullptr);
    // With five rows, 99 names none. The index was -1 before the call, so this shows that 99 is
    // neither kept nor clamped to the last row.
    list->SetItemIndex(99);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(ListFixture, ItemPicturesComeFromTheImageList)
{
    // This image list is a local of the test body and is destroyed before the fixture's form and
    // list box, so the box outlives the pictures it was given.
    TImageList images;
    images.Add("Red", Solid(16, 16, Qt::red));
    list->SetImages(&images);
    list->ListItems(0)->SetImageIndex(0);
    list->ListItems(1)->SetImageIndex(7); // no such picture: nothing drawn
    const QImage img = form->PaintTo();
    // The point (8, 9) falls inside a 16 x 16 picture at the left of a row. The same spot is read
    // in both rows: red where the index names a picture, still white where it does not.
    const TPointF p0 = list->ListItems(0)->LocalToAbsolute({8, 9});
    const TPointF p1 = list->ListItems(1)->LocalToAbsolute({8, 9});
    EXPECT_TRUE(Near(Px(img, int(p0.x()), int(p0.y())), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(Px(img, int(p1.x()), int(p1.y())), Qt::white));
}

// One name can hold several sizes. The three bitmaps under spellings of the first name share index
// 0, so the next name gets index 1 and the count is 2, not 4.
TEST(ImageList, NamedPicturesAtTheBestSize)
{
    TImageList list;
    EXPECT_EQ(list.Add("TXTimer", Solid(16, 16, Qt::red)), 0);
    list.AddSourceBitmap("txtimer", Solid(24, 24, Qt::green));
    list.AddSourceBitmap("TXTimer", Solid(32, 32, Qt::blue));
    EXPECT_EQ(list.Add("Cancel", Solid(12, 12, Qt::black)), 1);
    EXPECT_EQ(list.SourceIndexOf("TXTIMER"), 0);
    EXPECT_EQ(list.SourceIndexOf("Cancel"), 1);
    EXPECT_EQ(list.SourceIndexOf("NoSuchPicture"), -1);
    EXPECT_EQ(list.Count(), 2);

    // The best size is the largest one that fits the wanted size in both directions, or the
    // smallest one if none fits. For 40 x 20 the height decides: 24 and 32 are too tall, so 16 is
    // taken although the width has room. For 8 x 8 nothing fits, and 16 is the smallest.
    struct {
        TSizeF want, best;
    } cases[] = {{{16, 16}, {16, 16}}, {{20, 20}, {16, 16}}, {{24, 30}, {24, 24}},
                 {{100, 100}, {32, 32}}, {{8, 8}, {16, 16}}, {{40, 20}, {16, 16}}};
    for (const auto &c : cases)
        EXPECT_EQ(list.BestSize(0, c.want), c.best) << c.want.width() << "x" << c.want.height();
    // There are only two pictures, so index 5 gives an empty size.
    EXPECT_EQ(list.BestSize(5, {16, 16}), TSizeF());

    EXPECT_EQ(list.Bitmap({24, 24}, 0).pixelColor(3, 3), QColor(Qt::green));
    // No 48 x 48 source exists. The largest, the blue 32 x 32 one, is taken and stretched, so the
    // result has the size asked for and not that of its source.
    const QImage stretched = list.Bitmap({48, 48}, 0);
    EXPECT_EQ(stretched.size(), QSize(48, 48));
    EXPECT_EQ(stretched.pixelColor(24, 24), QColor(Qt::blue));
    // Index 2 is one past the end and gives a null image.
    EXPECT_TRUE(list.Bitmap({16, 16}, 2).isNull());
}

TEST(ImageList, LinksHearOfChangesAndOfTheListGoing)
{
    auto list = std::make_unique<TImageList>();
    TGlyphImageLink link(nullptr);
    int changes = 0;
    link.OnChange = [&] { ++changes; };
    // Setting the list and setting the index each give one notice, even though the list is still
    // empty and index 0 has no picture yet.
    link.SetImages(list.get());
    link.SetImageIndex(0);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(link.BitmapExists());
    // The link is not touched here. Its index 0 becomes valid once the list gets a first picture.
    list->Add("Ok", Solid(16, 16, Qt::green));
    EXPECT_TRUE(link.BitmapExists());
    // Adding a picture has raised the count too, so the count is taken again here to show that the
    // end of the list gives exactly one more notice.
    const int before = changes;
    // The list goes while the link still points to it. The link has to drop that pointer, or the
    // calls below would reach a destroyed list.
    list.reset();
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(link.Images(), nullptr);
    EXPECT_FALSE(link.BitmapExists());
}

TEST(ImageList, LinksLeaveInAnyOrderAndTheRestStillHear)
{
    TImageList list;
    constexpr int Count = 6;
    std::vector<std::unique_ptr<TGlyphImageLink>> links;
    // The counters get their full size before any callback refers to them, and each link counts in
    // its own slot.
    std::vector<int> changes(Count, 0);
    for (int i = 0; i < Count; ++i) {
        links.push_back(std::make_unique<TGlyphImageLink>(nullptr));
        // The index is captured by value because the callbacks run after the loop variable is
        // gone; the counters are captured by reference so that the test sees them.
        links.back()->OnChange = [&changes, i] { ++changes[i]; };
        links.back()->SetImages(&list);
    }
    // The first, one in the middle and the last leave; one moves to no list and back.
    links[0].reset();
    links[3].reset();
    links[5]->SetImages(nullptr);
    links[2]->SetImages(nullptr);
    links[2]->SetImages(&list);
    // Attaching and detaching links gives notices of its own, so the counters start again from
    // zero and hold only what the next Add causes. Link 2, which left and came back, must then
    // count 2 like links 1 and 4; a double registration would show as 4.
    std::fill(changes.begin(), changes.end(), 0);
    list.Add("Ok", Solid(16, 16, Qt::green));
    EXPECT_EQ(changes, (std::vector<int>{0, 2, 2, 0, 2, 0})); // a source and an image: two changes

    // Names are found without regard to case until the list is cleared.
    EXPECT_EQ(list.SourceIndexOf("OK"), 0);
    list.Clear();
    EXPECT_EQ(list.SourceIndexOf("Ok"), -1);
    // After clearing, indexes start again at 0, and the new spelling of the name is the one looked
    // up.
    EXPECT_EQ(list.Add("ok", Solid(16, 16, Qt::red)), 0);
    EXPECT_EQ(list.SourceIndexOf("OK"), 0);
}

TEST(Text, AutoSizeFollowsTheTextTheFontAndTheWrapOfEachLabel)
{
    // The font size and automatic sizing are set before the text, so the label is already
    // measuring itself when the text arrives.
    auto label = [](double fontSize, const QString &text) {
        auto t = std::make_unique<TText>();
        t->TextSettings()->Font()->SetSize(fontSize);
        t->SetAutoSize(true);
        t->SetText(text);
        return t;
    };
    const auto small = label(10, "Pump"), large = label(20, "Pump");
    EXPECT_GT(large->Width(), small->Width());
    EXPECT_GT(large->Height(), small->Height());

    // This label passes through other texts and a font change and must end up the same size as a
    // label made that way from the start. The size thus depends on the current text and font, not
    // on earlier ones.
    const auto other = label(10, "Pump");
    EXPECT_EQ(other->Size()->Size(), small->Size()->Size());
    other->SetText("Pump station");
    EXPECT_GT(other->Width(), small->Width());
    other->SetText("Pump");
    other->TextSettings()->Font()->SetSize(20);
    EXPECT_EQ(other->Size()->Size(), large->Size()->Size());

    // Wrapped, the label keeps its width and grows down.
    other->SetWidth(40);
    other->TextSettings()->SetWordWrap(true);
    other->SetText("Pump station north");
    EXPECT_EQ(other->Width(), 40);
    // The large label is one line at the same font size, so this asks for at least two lines, with
    // 1 allowed for rounding.
    EXPECT_GT(other->Height(), 2 * large->Height() - 1);
}

TEST(Style, NamedStylesAndTheirParts)
{
    TStyleBook *book = TStyleBook::Default();
    for (const char *name : {"scrollboxstyle", "framedscrollboxstyle", "listboxstyle", "listboxitemstyle",
                             "_listboxitemstyle", "treeviewitemstyle", "_treeviewitemstyle"})
        EXPECT_TRUE(book->HasStyle(name)) << name;
    // The book itself answers an unknown name with null. The fallback to a control's own style,
    // checked at the end of this test, happens in the control.
    EXPECT_EQ(book->CreateStyle("nosuchstyle"), nullptr);

    // A styled control finds its parts; a lookup of another style replaces them.
    TLayout host;
    TListBoxItem item;
    item.SetParent(&host);
    ASSERT_TRUE(item.FindStyleResource("text"));
    EXPECT_EQ(item.FindStyleResource("extext"), nullptr);
    // The part "extext" exists only in the tree view style and was not found before, so finding it
    // proves that the style was exchanged.
    item.SetStyleLookup("_treeviewitemstyle");
    EXPECT_TRUE(qobject_cast<TText *>(item.FindStyleResource("extext")));
    EXPECT_EQ(item.ResourceControl()->Index(), 0) << "the style lies beneath the children";
    // An unknown lookup falls back to the control's own style.
    item.SetStyleLookup("nosuchstyle");
    EXPECT_TRUE(item.FindStyleResource("text"));
    EXPECT_EQ(item.FindStyleResource("extext"), nullptr);
}

TEST(Timer, RunsOnlyWithAPositiveIntervalWhileEnabled)
{
    TTimer timer;
    EXPECT_FALSE(timer.Enabled()) << "made stopped";
    int ticks = 0;
    timer.OnTimer = [&](TTimer *) { ++ticks; };
    // Enabled and running are separate states: the timer is enabled while its interval is 0, stays
    // enabled at -5, and runs in neither case.
    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.IsRunning());
    timer.SetInterval(-5);
    EXPECT_FALSE(timer.IsRunning());

    // Enabled is still set from before, so a positive interval is enough to start the timer.
    timer.SetInterval(5);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.IsRunning());
    const int stopped = ticks;
    // Events are served for 30 ms, time for about six ticks at 5 ms, so a tick that was still
    // pending would be counted here.
    ServeEventsFor(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks, stopped);
}

TEST(Timer, MadeOnAWorkerItStaysStoppedUntilTheUiThreadStartsIt)
{
    std::unique_ptr<TTimer> timer;
    // The worker is joined at once, so the two threads never use the timer at the same time.
    std::thread([&] {
        timer = std::make_unique<TTimer>();
        timer->SetInterval(10);
        timer->SetEnabled(true);
    }).join();
    EXPECT_TRUE(timer->Enabled());
    EXPECT_FALSE(timer->IsRunning());
    // Enabled was set on the worker, so this call on the test's own thread is what starts the
    // timer.
    timer->SetInterval(20);
    EXPECT_TRUE(timer->IsRunning());
    // Freed off the UI thread while running: no tick reaches the freed timer.
    std::thread([&] { timer.reset(); }).join();
    // 50 ms covers two intervals of 20 ms, so a tick left behind for the destroyed timer would
    // arrive while events are served here.
    ServeEventsFor(std::chrono::milliseconds(50));
}

TEST_F(ListFixture, SortedOrdersByTextIgnoringCaseAndKeepsEqualOnesInOrder)
{
    list->SetItems({"b", "A", "c"});
    list->SetSorted(true);
    EXPECT_EQ(list->Items(), (QStringList{"A", "b", "c"}));
    // New items and renamed ones find their place; equal texts keep the order they came in.
    list->AddItem("a")->SetDetail("second a");
    list->AddItem("B");
    EXPECT_EQ(list->Items(), (QStringList{"A", "a", "b", "B", "c"}));
    EXPECT_EQ(list->ListItems(1)->Detail(), "second a");
    // Renaming the first item, "A", moves it to the end, and the other four each move up one
    // place.
    list->ListItems(0)->SetText("z");
    EXPECT_EQ(list->Items(), (QStringList{"a", "b", "B", "c", "z"}));
    // Rows follow the new order.
    EXPECT_EQ(list->ListItems(4)->BoundsRect().top(), 4 * 19);
}

TEST_F(ListFixture, ColumnsAndTheHorizontalStyleLayItemsInAGrid)
{
    list->SetItems({"1", "2", "3", "4"});
    list->SetColumns(2);
    // Two columns share the viewport width, and items fill a row before starting the next: item 3
    // goes to column 1 of row 1, at (half, 19).
    const double half = list->ViewportSize().width() / 2;
    EXPECT_EQ(list->ListItems(0)->BoundsRect(), TRectF(0, 0, half, 19));
    EXPECT_EQ(list->ListItems(1)->BoundsRect(), TRectF(half, 0, half, 19));
    EXPECT_EQ(list->ListItems(2)->BoundsRect(), TRectF(0, 19, half, 19));
    EXPECT_EQ(list->ListItems(3)->BoundsRect(), TRectF(half, 19, half, 19));

    // Back to one column first, so that the horizontal style alone decides the places checked
    // below.
    list->SetColumns(1);
    list->SetListStyle(TListStyle::Horizontal);
    list->SetItemWidth(50);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(list->ListItems(k)->BoundsRect(), TRectF(50 * k, 0, 50, list->ViewportSize().height())) << k;
    EXPECT_TRUE(list->HScrollBar()->Visible()) << "four 50-wide items do not fit in 120";
}

TEST_F(ListFixture, ItemsThatAreNotSelectableArePassedOverByClicksAndKeys)
{
    list->ListItems(1)->SetSelectable(false);
    list->ListItems(2)->SetSelectable(false);
    int clicks = 0;
    list->ListItems(1)->OnClick = [&](TControl *) { ++clicks; };
    Click(list->ListItems(1));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(clicks, 1) << "the item still hears its click";

    Click(list->ListItems(0));
    int key = vkDown;
    QChar ch;
    // Down from row 0 skips rows 1 and 2 and lands on 3; Up goes back over the same two.
    form->KeyDown(key, ch, {});
    EXPECT_EQ(list->ItemIndex(), 3);
    form->KeyDown(key = vkUp, ch, {});
    EXPECT_EQ(list->ItemIndex(), 0);
    // Nothing selectable further up: the selection stays.
    form->KeyDown(key = vkUp, ch, {});
    EXPECT_EQ(list->ItemIndex(), 0);

    int doubles = 0;
    list->ListItems(3)->OnDblClick = [&](TControl *) { ++doubles; };
    // Row 3 starts at 57, so a point 5 below its top lies at 62, outside a box 60 high. The list
    // must scroll before the absolute point is worked out, or the double click would miss the row.
    list->ScrollToItem(list->ListItems(3));
    const TPointF p = list->ListItems(3)->LocalToAbsolute({5, 5});
    form->MouseDoubleClick(TMouseButton::Left, {}, p.x(), p.y());
    EXPECT_EQ(doubles, 1);
}

namespace {
// Counts how often the list lays out its items and passes each call on, so the rows still get
// their real places.
class TCountingListBox : public TListBox
{
public:
    using TListBox::TListBox;
    int Layouts = 0;

protected:
    void LayoutItems(const QList<TListBoxItem *> &Items) override
    {
        ++Layouts;
        TListBox::LayoutItems(Items);
    }
};
} // namespace

TEST_F(ListFixture, AThousandItemsAddedInOneUpdateAreLaidOutOnceAndTheLastCanBeShown)
{
    auto *counted = new TCountingListBox;
    counted->SetParent(form.get());
    counted->SetBounds(10, 80, 120, 60);
    // Setting the parent and the bounds may already have laid the list out, so counting starts
    // here.
    counted->Layouts = 0;
    counted->BeginUpdate();
    EXPECT_EQ(counted->UpdateCount(), 1);
    TListBoxItem *last = nullptr;
    for (int k = 0; k < 1000; ++k)
        last = counted->AddItem(QString::number(k));
    // No row has a place yet, because layout waits for the end of the update. The request has to
    // be kept until then: the position checked below is the very bottom, 19000 less the viewport
    // height.
    counted->ScrollToItem(last);
    EXPECT_EQ(counted->Layouts, 0);
    counted->EndUpdate();
    EXPECT_EQ(counted->UpdateCount(), 0);
    EXPECT_GE(counted->Layouts, 1);
    EXPECT_LE(counted->Layouts, 2) << "the box settles its scroll bars in two rounds at most";
    EXPECT_EQ(last->BoundsRect().top(), 999 * 19);
    EXPECT_DOUBLE_EQ(counted->ViewportPosition().y(), 1000 * 19 - counted->ViewportSize().height());

    counted->ScrollToItem(counted->ListItems(0));
    EXPECT_EQ(counted->ViewportPosition().y(), 0);
}

TEST_F(ListFixture, AlternatingRowsAreShaded)
{
    // Without a selection no highlight can change the colours being compared.
    list->SetItemIndex(-1);
    const auto rowPixel = [&](const QImage &img, int k) {
        const TPointF p = list->ListItems(k)->LocalToAbsolute({100, 2});
        return Px(img, int(p.x()), int(p.y()));
    };
    QImage plain = form->PaintTo();
    EXPECT_EQ(rowPixel(plain, 0), rowPixel(plain, 1));
    // Only row 1, the odd one of the three sampled, changes its colour; rows 0 and 2 keep the
    // plain background.
    list->SetAlternatingRowBackground(true);
    QImage shaded = form->PaintTo();
    EXPECT_EQ(rowPixel(shaded, 0), rowPixel(plain, 0));
    EXPECT_NE(rowPixel(shaded, 1), rowPixel(shaded, 0));
    EXPECT_EQ(rowPixel(shaded, 2), rowPixel(shaded, 0));
}
