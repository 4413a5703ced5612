// The design interface's default implementation: its design data, link points, icons, and the
// link list that value sources run.
#include "DesignFixtures.h"
#include "Exception.h"
#include "Image.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <thread>

TEST(DesignImpl, RefusesAMissingOwner)
{
    try {
        TDesignImplClass impl(nullptr);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // The text is compared exactly, including its leading space.
        EXPECT_EQ(e.Message(), QStringLiteral(" DesigImplementClass No Owner"));
    }
}

TEST(DesignImpl, AnObjectAnswersTheInterfaceThroughItsImplementation)
{
    // The flag set is given to the control, whose own override answers for it; calls the control
    // does not override go on to the implementation object.
    TTestDesignControl obj(nullptr, {TPelmarkType::dtValueIn});
    QObject plain;
    IDesignInterface *design = GetDesignInterface(&obj);
    ASSERT_NE(design, nullptr);
    // An object without the interface and a null pointer both give null, so callers need only one
    // check.
    EXPECT_EQ(GetDesignInterface(&plain), nullptr);
    EXPECT_EQ(GetDesignInterface(nullptr), nullptr);
    EXPECT_EQ(design->IDGetDesignImplementObject(), obj.IDGetDesignImplementObject());
    // Closes the circle: from the object to its interface, on to the implementation, and back to
    // the same interface.
    EXPECT_EQ(design->IDGetDesignImplementObject()->OwnerInterface(), design);
    EXPECT_TRUE(design->IDGetDesignType().Contains(TPelmarkType::dtValueIn));
    // Defaults come from the implementation.
    EXPECT_EQ(design->IDGetMaxCountInParent(), 0);
    EXPECT_FALSE(design->IDClickPropertyButton(QStringLiteral("Port")));
    EXPECT_TRUE(VarIsEmpty(design->IRGetLinkToValue()));
    // Both ways lead to the same list, not to two equal ones.
    EXPECT_EQ(design->IDGetFastPropertyes(), obj.IDGetDesignImplementObject()->IDGetFastPropertyes());
}

TEST(DesignImpl, HiddenPropertiesAndTheRebuildFlag)
{
    TTestDesignControl obj;
    TDesignImplClass *impl = obj.IDGetDesignImplementObject();
    EXPECT_FALSE(obj.IDGetNeedRebuildProperty());
    // The property was never hidden, so showing it changes nothing and the rebuild flag stays
    // down.
    impl->SetVisiblePeProperty(QStringLiteral("Value"));
    EXPECT_FALSE(obj.IDGetNeedRebuildProperty());
    impl->SetInvisiblePeProperty(QStringLiteral("Value"));
    // Hiding a name twice keeps one entry, hence the count of 1.
    impl->SetInvisiblePeProperty(QStringLiteral("Value"));
    EXPECT_EQ(obj.IDGetInvisiblePePropertyes()->Count(), 1);
    EXPECT_TRUE(obj.IDGetNeedRebuildProperty());
    obj.IDClearNeedRebuildProperty();
    // The flag was just cleared and the name is still in the list, so hiding it again must not
    // raise the flag. Only a real change asks for a rebuild.
    impl->SetInvisiblePeProperty(QStringLiteral("Value"));
    EXPECT_FALSE(obj.IDGetNeedRebuildProperty());
    impl->SetVisiblePeProperty(QStringLiteral("Value"));
    EXPECT_TRUE(obj.IDGetNeedRebuildProperty());
    EXPECT_EQ(obj.IDGetInvisiblePePropertyes()->Count(), 0);
}

// The names given before anyone asks for the lists are there, in order and once, when asked.
TEST(DesignImpl, PropertyListsKeepWhatWasGivenBeforeTheyWereAskedFor)
{
    TTestDesignControl obj;
    TDesignImplClass *impl = obj.IDGetDesignImplementObject();
    // Nothing has read the lists yet, so these calls have to be kept until someone does. Value is
    // hidden twice and Delay is hidden and shown again, which leaves Value alone in the list.
    impl->SetInvisiblePeProperty(QStringLiteral("Value"));
    impl->SetInvisiblePeProperty(QStringLiteral("Delay"));
    impl->SetInvisiblePeProperty(QStringLiteral("Value"));
    impl->SetVisiblePeProperty(QStringLiteral("Delay"));
    EXPECT_TRUE(obj.IDGetNeedRebuildProperty());
    obj.IDClearNeedRebuildProperty();
    impl->SetVisiblePeProperty(QStringLiteral("Delay"));
    EXPECT_FALSE(obj.IDGetNeedRebuildProperty()) << "showing a shown property changes nothing";
    impl->AddFastProperty(QStringLiteral("Value"));
    impl->AddFastProperty(QStringLiteral("ValueMax"));
    EXPECT_EQ(obj.IDGetInvisiblePePropertyes()->Text(), QStringLiteral("Value\n"));
    EXPECT_EQ(obj.IDGetFastPropertyes()->Text(), QStringLiteral("Value\nValueMax\n"));
    // The lists have been read by now, and later names must still reach them, added at the end.
    impl->AddFastProperty(QStringLiteral("ValueMin"));
    impl->SetInvisiblePeProperty(QStringLiteral("Delay"));
    EXPECT_EQ(obj.IDGetFastPropertyes()->Text(), QStringLiteral("Value\nValueMax\nValueMin\n"));
    EXPECT_EQ(obj.IDGetInvisiblePePropertyes()->Text(), QStringLiteral("Value\nDelay\n"));
}

TEST(DesignImpl, MinimumSize)
{
    TTestDesignControl obj;
    TDesignImplClass *impl = obj.IDGetDesignImplementObject();
    // Each side has its own minimum, and zero or a negative value sets none. With a minimum of 20
    // x 40, a size of 30 x 10 keeps its width, already above 20, and has its height raised to 40.
    const struct
    {
        QSizeF min;
        float w, h, expectW, expectH;
    } cases[] = {
        {{-1, -1}, 5, 7, 5, 7},   // no minimum
        {{50, 0}, 30, 10, 50, 10}, // width only
        {{0, 0}, 1, 1, 1, 1},
        {{20, 40}, 30, 10, 30, 40},
    };
    for (const auto &c : cases) {
        impl->SetMinSize(c.min);
        float w = c.w, h = c.h;
        // Width and height go in by reference and are corrected in place, so fresh copies are made
        // for each case.
        obj.IDCheckSize(w, h);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
    }
    // IRCheckSize applies the same rule to the object's own size: the width goes from 30 to 50,
    // and the height has no minimum and stays at 30.
    impl->SetMinSize({50, -1});
    obj.SetSize(30, 30);
    obj.IRCheckSize();
    EXPECT_EQ(obj.Width(), 50);
    EXPECT_EQ(obj.Height(), 30);
}

TEST(DesignImpl, PointIOFromTheDesignFlags)
{
    QObject plain;
    TTestDesignControl both(nullptr, {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut});
    TTestDesignControl in(nullptr, {TPelmarkType::dtValueIn});
    TTestDesignControl out(nullptr, {TPelmarkType::dtValueOut});
    TTestDesignControl none;
    // An object without the design interface counts as going both ways, while a design object with
    // neither flag gives PoN. The two cases must not be mixed up.
    EXPECT_EQ(TDesignImplClass::GetPointIO(&plain), TXPointIO::PoIO);
    EXPECT_EQ(TDesignImplClass::GetPointIO(&both), TXPointIO::PoIO);
    EXPECT_EQ(TDesignImplClass::GetPointIO(&in), TXPointIO::PoI);
    EXPECT_EQ(TDesignImplClass::GetPointIO(&out), TXPointIO::PoO);
    EXPECT_EQ(TDesignImplClass::GetPointIO(&none), TXPointIO::PoN);
}

TEST(DesignImpl, IconIsAnUnstoredChildThatIsReplaced)
{
    // The provider paints red for the expected class name and blue for any other, so the pixel
    // read below also tells which name it was asked for.
    SetDesignIconProvider([](const QString &ClassName) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(ClassName == QLatin1String("TTestDesignControl") ? Qt::red : Qt::blue);
        return image;
    });
    TTestDesignControl obj;
    TImage *first = obj.IRSetIcon(&obj);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), &obj);
    // The icon is only a decoration: it is not saved with the object and does not take mouse hits
    // from it.
    EXPECT_FALSE(first->Stored());
    EXPECT_FALSE(first->HitTest());
    EXPECT_EQ(first->BoundsRect(), QRectF(2, 2, 16, 16));
    EXPECT_EQ(first->Bitmap()->Pixel(8, 8), 0xFFFF0000u);
    // A QPointer turns null when its object is destroyed, which shows that the old icon is deleted
    // and not merely taken off the parent.
    QPointer<TImage> watch(first);
    TImage *second = obj.IRSetIcon(&obj);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(obj.IRGetIcon(), second);
    EXPECT_EQ(obj.ChildrenCount(), 1);
    // The provider outlives this test, so it is removed to keep the painted icons out of the
    // others.
    SetDesignIconProvider(nullptr);
}

TEST(DesignImpl, ReferenceAndCommandObjectsAreWeak)
{
    TTestDesignControl obj;
    // Neither object has an owner or a parent, so the test can delete them while the references
    // are still set.
    auto *command = new TTestDesignControl;
    command->SetName(QStringLiteral("Command1"));
    auto *source = new TTestDesignControl;
    obj.IRSetCommandObject(command);
    obj.IRSetReferangeObject(source);
    EXPECT_EQ(obj.IRGetCommandName(), QStringLiteral("Command1"));
    EXPECT_EQ(obj.IRGetReferangeObject(), source);
    delete command;
    delete source;
    // After the deletes the name reads as empty and the reference as null; neither getter may
    // touch the dead object.
    EXPECT_EQ(obj.IRGetCommandName(), QString());
    EXPECT_EQ(obj.IRGetReferangeObject(), nullptr);
}

TEST(DesignImpl, DraggingMovesTheSenderWhileTheLeftButtonIsDown)
{
    TTestDesignControl obj;
    TDesignImplClass *impl = obj.IDGetDesignImplementObject();
    obj.Position()->SetPoint({10, 10});
    impl->SetMouseDownPos({5, 5});
    // Dragging needs both the mouse-down flag and the left button in the shift state. The first
    // two moves each lack one of them and must leave the object alone.
    impl->NewMousePosition(8, 9, TShiftStateItem::Left, &obj);
    EXPECT_EQ(obj.Position()->Point(), QPointF(10, 10)); // not pressed yet
    impl->SetMouseIsDown(true);
    impl->NewMousePosition(8, 9, TShiftState(), &obj);
    EXPECT_EQ(obj.Position()->Point(), QPointF(10, 10)); // no left button
    impl->NewMousePosition(8, 9, TShiftStateItem::Left, &obj);
    // The move is the distance from the mouse-down point, 8 - 5 = 3 and 9 - 5 = 4, added to 10,
    // 10.
    EXPECT_EQ(obj.Position()->Point(), QPointF(13, 14));
}

namespace {

// A value source with two link children and one child that is no link, inside its own parent.
struct LinkedSource
{
    TTestDesignControl source{nullptr, {TPelmarkType::dtValueOut}};
    TTestLink *link1 = new TTestLink;
    TTestLink *link2 = new TTestLink;
    TTestDesignControl *other = new TTestDesignControl;
    LinkedSource()
    {
        // The child that is no link sits between the two links, so collecting has to step over it
        // and go on rather than stop there.
        link1->SetParent(&source);
        other->SetParent(&source);
        link2->SetParent(&source);
    }
    TDesignImplClass *Impl() { return source.IDGetDesignImplementObject(); }
};

} // namespace

TEST(DesignImplLinks, CollectsLinkChildrenOnceHoweverOftenItIsPrepared)
{
    LinkedSource s;
    s.Impl()->AddAllLinkToValue(&s.source);
    s.Impl()->AddAllLinkToValue(&s.source); // a second run prepares the same objects again
    // Two preparations leave each link in the list once, in child order. A duplicate would make a
    // link run twice for one value.
    EXPECT_EQ(s.Impl()->LinkToValueObjects().Items(), (QList<QObject *>{s.link1, s.link2}));
    // Each collected link is called with the source as its argument, and the test link records
    // that call.
    s.Impl()->AllLinkValueRun(&s.source);
    ASSERT_EQ(s.link1->Runs().size(), 1);
    EXPECT_EQ(s.link1->Runs()[0].source, &s.source);
    EXPECT_EQ(s.link2->Runs().size(), 1);

    // A link destroyed meanwhile is skipped.
    delete s.link1;
    // Only the second link is left, so its record grows from 1 to 2 and the list shrinks to one
    // entry without being prepared again.
    s.Impl()->AllLinkValueRun(&s.source);
    EXPECT_EQ(s.link2->Runs().size(), 2);
    EXPECT_EQ(s.Impl()->LinkToValueObjects().Count(), 1);
}

TEST(DesignImplLinks, NoDesignChildrenNoLinks)
{
    TTestDesignControl source;
    // A plain rectangle has no design interface, so it must be passed over when the links are
    // collected.
    auto *plainChild = new TRectangle;
    plainChild->SetParent(&source);
    TDesignImplClass *impl = source.IDGetDesignImplementObject();
    impl->AddAllLinkToValue(&source);
    EXPECT_EQ(impl->LinkToValueObjects().Count(), 0);
    impl->AllLinkValueRun(&source); // nothing to run, nothing happens
}

TEST(DesignImpl, DesignFlagDefaultsAndTheirText)
{
    TTestDesignControl obj;
    TDesignImplClass *impl = obj.IDGetDesignImplementObject();
    // These are the answers of the implementation object itself, which apply where the owner does
    // not override the call.
    EXPECT_TRUE(impl->IDGetDesignType().IsEmpty());
    EXPECT_EQ(impl->IDGetClassType(), TXClassTypes{TXClassType::ctComponent});
    EXPECT_EQ(impl->MinSize(), QSizeF(-1, -1));
    EXPECT_EQ(impl->IDGetContentTop(), QPointF(0, 0));
    // The implementation has no implementation object of its own and answers null; the owner's
    // override is what returns it.
    EXPECT_EQ(impl->IDGetDesignImplementObject(), nullptr);
    ASSERT_NE(impl->IRGetIcon(), nullptr); // made at creation, not yet placed
    EXPECT_EQ(impl->IRGetIcon()->Parent(), nullptr);

    // The sets are registered with their members in order, so they read and write by name.
    TTestScheme scheme;
    // Members come out in the order of the enumeration, by name, so a renamed or moved flag
    // changes the text that is written.
    EXPECT_EQ(scheme.IDGetDesignType().ToText(),
              QStringLiteral("[dtIsScheme, dtDontResize, dtDontMove, dtDontRotate, dtDontCopy, dtDontDelete, "
                             "dtDontSelectForChange, NoSnapToGrid]"));
    // Pins two places in the enumeration: grIncludeObserver is 0 and dtRepResetLine is 33. A
    // member inserted between them would shift the second and fail here.
    EXPECT_EQ(TPelmarkTypes::FromText(QStringLiteral("[grIncludeObserver, dtRepResetLine]")).Ordinals(),
              (QList<int>{0, 33}));
    EXPECT_EQ(TXClassTypes{TXClassType::ctLinkTo}.Ordinals(), QList<int>{16});
    EXPECT_TRUE(IsSchemeObject(&scheme));
    EXPECT_FALSE(IsSchemeObject(&obj));
}
