/*
 * Checks the image component: mirroring another image's picture by reference, its design-time look
 * and menu, and its mouse events. The mirror tests share two images in one owner, a red source and
 * an empty mirror, and watch what setting, losing or refreshing the reference does to the mirror's
 * own bitmap. The picture is taken over when the reference is set and again on a refresh notice,
 * not continuously. The mouse tests send presses and releases through an input router, first to
 * plain handlers and then to a whole scheme in which an event command starts a rung block.
 */
#include "Bitmap.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Form.h"
#include "GraphicsTestSupport.h"
#include "InputRouter.h"
#include "Layout.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Render.h"
#include "Strings.h"
#include "XImage.h"
#include "XShapes.h"

namespace {

// Twenty pixels square in a single colour, so the pixel at (10, 10) that Centre reads lies well
// inside the picture.
QImage Filled(QColor Color)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Color);
    return image;
}

// A picture and an image that mirrors it, both in one owner.
struct MirrorFixture : ::testing::Test
{
    // The layout is both owner and parent of the two images, so writing it as text includes both.
    // The source is parented first and therefore comes first in that text.
    TLayout owner;
    TXImage *source = new TXImage(&owner);
    TXImage *mirror = new TXImage(&owner);

    MirrorFixture()
    {
        owner.SetName(QStringLiteral("Owner"));
        source->SetName(QStringLiteral("Image1"));
        mirror->SetName(QStringLiteral("Image2"));
        source->SetParent(&owner);
        mirror->SetParent(&owner);
        source->Bitmap()->SetImage(Filled(Qt::red));
    }
    static TAlphaColor Centre(const TXImage *Image) { return Image->Bitmap()->Pixel(10, 10); }
    bool BitmapRowHidden() const
    {
        // A non-negative index means that the designer hides the Bitmap row, which is expected
        // while the picture comes from a reference.
        return mirror->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("Bitmap")) >= 0;
    }
};

TEST_F(MirrorFixture, ShowsTheReferencedPictureAndStoresOnlyTheReference)
{
    mirror->SetImageReferange(source);
    EXPECT_EQ(Centre(mirror), 0xFFFF0000u);

    const QString text = ComponentToText(&owner);
    // The text is cut where the mirror begins: the part before it must hold the source's pixels,
    // the part after it the reference and no Bitmap entry.
    const qsizetype second = text.indexOf(QStringLiteral("object Image2"));
    ASSERT_GT(second, 0);
    EXPECT_TRUE(text.left(second).contains(QStringLiteral("Bitmap.PNG"))) << "the source keeps its pixels";
    EXPECT_FALSE(text.mid(second).contains(QStringLiteral("Bitmap"))) << text.toStdString();
    EXPECT_TRUE(text.mid(second).contains(QStringLiteral("ImageReferange = Image1")));

    // Reading resolves the reference and takes the picture again.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXImage *>(copy->FindComponent(QStringLiteral("Image2")));
    ASSERT_NE(read, nullptr);
    // The reference must point to the Image1 inside the copy, not to the original source, which is
    // still alive here.
    EXPECT_EQ(read->ImageReferange(), copy->FindComponent(QStringLiteral("Image1")));
    EXPECT_EQ(Centre(read), 0xFFFF0000u);

    // An image cannot mirror itself: it would store no pixels and lose its picture.
    source->SetImageReferange(source);
    EXPECT_EQ(source->ImageReferange(), nullptr);
    EXPECT_TRUE(ComponentToText(source).contains(QStringLiteral("Bitmap.PNG")));
}

TEST_F(MirrorFixture, ClearingOrLosingTheReferenceEmptiesTheMirror)
{
    mirror->SetState(TComponentStateFlag::csDesigning);
    mirror->SetImageReferange(source);
    EXPECT_TRUE(BitmapRowHidden());
    mirror->SetImageReferange(nullptr);
    EXPECT_TRUE(mirror->Bitmap()->IsEmpty());
    EXPECT_FALSE(BitmapRowHidden());

    // The designer's notice before the source is deleted; notices about others change nothing.
    mirror->SetImageReferange(source);
    // The owner stands for an object the mirror does not refer to, so its notice must leave the
    // reference alone.
    mirror->IDDoNotification(&owner, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(mirror->ImageReferange(), source);
    mirror->IDDoNotification(source, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(mirror->ImageReferange(), nullptr);
    EXPECT_TRUE(mirror->Bitmap()->IsEmpty());

    // A source freed another way takes the reference with it.
    mirror->SetImageReferange(source);
    // Here no notice is sent beforehand. The fixture's source pointer is dangling from this line
    // on, so the rest of the test may use just the mirror.
    delete source;
    EXPECT_EQ(mirror->ImageReferange(), nullptr);
}

TEST_F(MirrorFixture, ARunTimeChangeOfTheSourceShowsOnlyAfterRefresh)
{
    mirror->SetImageReferange(source);
    source->Bitmap()->SetImage(Filled(Qt::blue));
    // The mirror still holds the red picture it took when the reference was set. The owner's
    // refresh notice changes nothing either, and blue arrives with the notice that names the
    // source.
    EXPECT_EQ(Centre(mirror), 0xFFFF0000u);
    mirror->IDDoNotification(&owner, TXNotificationType::ntRefreshImages, {});
    EXPECT_EQ(Centre(mirror), 0xFFFF0000u);
    mirror->IDDoNotification(source, TXNotificationType::ntRefreshImages, {});
    EXPECT_EQ(Centre(mirror), 0xFF0000FFu);
}

TEST_F(MirrorFixture, DesignPaintShowsTheFrameAndTheStateDot)
{
    mirror->SetBounds(0, 0, 60, 60);
    // One pixel inside the state dot, rendered anew on each call so that it follows the changes
    // made between the checks.
    const auto dot = [&] { return RenderControl(mirror).pixelColor(14, 2); };
    EXPECT_EQ(dot().alpha(), 0) << "nothing while running";
    mirror->SetState(TComponentStateFlag::csDesigning);
    const QColor own = dot();
    EXPECT_GT(own.green(), own.red()) << "green: an own bitmap";
    mirror->SetImageReferange(source);
    // The source picture is red as well, so leaving it in place could pass for the dark red dot.
    mirror->Bitmap()->SetSize(0, 0); // the dot alone, without the picture under it
    const QColor mirrored = dot();
    EXPECT_GT(mirrored.red(), mirrored.green()) << "dark red: a mirror";
    // The strip covers columns 0 and 1 and rows 10 to 59, 100 pixels in all and below the dot.
    // Asking for more than 15 lets a line with gaps pass.
    EXPECT_GT(PaintedPixels(RenderControl(mirror), QRect(0, 10, 2, 50)), 15) << "the frame";
}

TEST_F(MirrorFixture, TheReferenceViewGetsARowOnlyForASetReference)
{
    QStringList rows;
    SetReferenceTreeHandler([&](const QString &Prop, TFmxObject *Target, TFmxObject *Owner, TFmxObject *Parent) {
        rows << ReferenceTreeItemText(Prop, Target, Owner) + QStringLiteral(" under ") + Parent->objectName();
    });
    // Called before a reference is set, this must add no row. The single expected row below
    // therefore comes from the second call.
    mirror->IDAddOnReferangesOnObject(&owner);
    mirror->SetImageReferange(source);
    mirror->IDAddOnReferangesOnObject(&owner);
    // The handler is global and captures the local list, so it has to be removed before the test
    // ends.
    SetReferenceTreeHandler(nullptr);
    EXPECT_EQ(rows, QStringList{QStringLiteral("Image2.ImageReferange <~ Image1 under Owner")});
}

TEST(Image, PressAndReleaseFireDownChangeUpChange)
{
    TLayout root;
    root.SetSize(200, 200);
    auto *image = new TXImage(&root);
    image->SetParent(&root);
    image->SetBounds(10, 10, 50, 50);
    QStringList log;
    // Each handler appends its own word to the shared log, which makes the order of the events
    // visible as well as their number.
    const auto note = [&](const char *What) { return TXLangEvent(nullptr, [&log, What] { log << What; }); };
    image->SetOnMouseDownEvent(note("down"));
    image->SetOnMouseUpEvent(note("up"));
    image->SetOnMouseChange(note("change"));
    root.InputRouter()->MouseDown({30, 30});
    root.InputRouter()->MouseUp({30, 30});
    EXPECT_EQ(log, (QStringList{"down", "change", "up", "change"}));
    log.clear();
    root.InputRouter()->MouseDown({30, 30}, TMouseButton::Right);
    EXPECT_EQ(log, (QStringList{"down", "change"}));
}

TEST(Image, AnEventCommandOnMouseUpRunsARungBlock)
{
    // The release on Image1 makes EventCommad1 call Run on Block1. Its rung evaluates the constant
    // 0.25 and writes the result to the Opacity of Rectangle1, which is the effect the test can
    // observe.
    const QString body = QStringLiteral(R"(  object Image1: TXImage
    Position.X = 10
    Position.Y = 10
    Size.Width = 60
    Size.Height = 60
    object EventCommad1: TXEventCommad
      EventName = 'OnMouseUp'
      RefObject = Block1
      RefCommand = 'Run'
    end
  end
  object Rectangle1: TXRectangle
    Position.X = 200
  end
  object Block1: TXLangRungBlock
    Position.X = 200
    Position.Y = 100
    object RungEx1: TXLangRungEx
      object PropRef1: TXLangPropRef
        LangBaseTypes = [lbResultRef]
        ToObject = Rectangle1
        PropertyName = 'Opacity'
      end
      object EqualDir1: TXLangEqualDir
      end
      object Bracket1: TXLangBracket
        LangBaseTypes = [lbMainBracked]
        object Const1: TXLangConstant
          ConstantValue = '0.25'
        end
      end
    end
  end
)");
    TSchemeRun run(SchemeText(body));
    ASSERT_TRUE(run.Scheme());
    auto *image = run.Get<TXImage>("Image1");
    auto *rect = run.Get<TXRectangle>("Rectangle1");
    ASSERT_TRUE(image && rect);
    // The point is the middle of the 60 x 60 image, converted to window coordinates because the
    // window's router receives it.
    const TPointF at = image->LocalToAbsolute(TPointF(30, 30));
    run.Window()->InputRouter()->MouseDown(at);
    // Opacity must still be untouched after the press, so the later 0.25 can come from the release
    // alone.
    EXPECT_EQ(rect->Opacity(), 1.0) << "the press is not bound";
    run.Window()->InputRouter()->MouseUp(at);
    EXPECT_DOUBLE_EQ(rect->Opacity(), 0.25);
}

TEST(Image, TheDesignMenuOffersAnEventCommand)
{
    TGraphicsDesigner designer;
    TForm window;
    window.SetClientWidth(400);
    window.SetClientHeight(300);
    new TXScene(&window);
    auto *image = new TXImage(&window);
    image->SetName(QStringLiteral("Image1"));
    image->SetParent(&window);
    image->IDSetPopUp(10, 10);
    QStringList offered;
    // The popup menu is found among the window's children, and each list item carries the offered
    // class name in Detail. Comparing the whole list also catches extra entries.
    for (TFmxObject *child : window.ChildList())
        if (auto *menu = qobject_cast<TPopUpMenuForm *>(child))
            for (int i = 0; i < menu->ListBox()->Count(); ++i)
                offered << menu->ListBox()->ListItems(i)->Detail();
    EXPECT_EQ(offered, QStringList{QStringLiteral("TXEventCommad")});
}

} // namespace
