// Object text and clones: nesting follows the visual parent, design helpers are left out, and a
// clone's references point into the copy, to itself or outside as they did.
#include "ClassRegistry.h"
#include "DesignFixtures.h"
#include "Image.h"
#include "ObjectText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks that a visual tree written as text reads back the same, that bad text is reported, and
// that a clone's references lead to the right objects. RegisterFixtures makes the classes known by
// name, which reading needs in order to create them, so the round-trip and clone tests call it
// first. Make then builds each tree with owner and parent given separately: nesting in the text
// follows the parent.
void RegisterFixtures()
{
    RegisterClasses<TTestDesignControl, TTestLink, TRectangle>();
}

// The order of the calls matters, because the tests find the copied objects by their index among
// the children.
template <class T>
T *Make(TComponent *Owner, TFmxObject *Parent, const char *Name)
{
    auto *obj = new T(Owner);
    obj->SetName(QString::fromLatin1(Name));
    obj->SetParent(Parent);
    return obj;
}

} // namespace

TEST(ObjectText, WritesTheStoredVisualTreeAndReadsItBack)
{
    RegisterFixtures();
    TComponent owner;
    auto *box = Make<TTestDesignControl>(&owner, nullptr, "Box");
    auto *pump = Make<TRectangle>(&owner, box, "Pump");
    pump->SetSize(40, 30);
    Make<TTestLink>(&owner, box, "Link")->SetTarget(pump);
    box->IRSetIcon(box); // a design helper: not part of the text

    const QString text = ObjectToDfmText(box);
    EXPECT_TRUE(text.startsWith(QStringLiteral("object Box: TTestDesignControl")));
    EXPECT_FALSE(text.contains(QStringLiteral("TImage")));

    // Filled beforehand to show that a successful read leaves the text alone. Success is told by
    // the returned pointer, not by an empty error.
    QString error = QStringLiteral("untouched");
    std::unique_ptr<TComponent> copy(DfmTextToObject(text, error));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(copy->Owner(), nullptr);
    auto *copyBox = qobject_cast<TTestDesignControl *>(copy.get());
    ASSERT_NE(copyBox, nullptr);
    ASSERT_EQ(copyBox->ChildrenCount(), 2);
    auto *copyPump = qobject_cast<TRectangle *>(copyBox->Children(0));
    ASSERT_NE(copyPump, nullptr);
    // The copied children belong to the copied root, so deleting the root through the unique_ptr
    // frees them too.
    EXPECT_EQ(copyPump->Owner(), copy.get());
    EXPECT_EQ(copyPump->Size()->Size(), QSizeF(40, 30));
    // The reference must lead to the new Pump and not back to the one it was written from.
    EXPECT_EQ(qobject_cast<TTestLink *>(copyBox->Children(1))->Target(), copyPump);
    // Writing the copy again compares whatever the text holds, including what is not checked one
    // by one above.
    EXPECT_EQ(ObjectToDfmText(copy.get()), text);
    EXPECT_FALSE(copy->IsDesigning());
    std::unique_ptr<TComponent> designed(DfmTextToObject(text, error, true));
    EXPECT_TRUE(designed->IsDesigning());
}

TEST(ObjectText, ReadFailureGivesNullAndTheMessage)
{
    QString error;
    EXPECT_EQ(DfmTextToObject(QStringLiteral("object X: TXNoSuchClass\nend\n"), error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("Class TXNoSuchClass not found"))) << error.toStdString();
    error.clear();
    // Here a property value has the wrong type. It must end like the unknown class, with null and
    // a message, and not with a half-filled object.
    EXPECT_EQ(DfmTextToObject(QStringLiteral("object X: TRectangle\n  Width = 'wide'\nend\n"), error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ObjectToDfmText(nullptr), QString());
    EXPECT_EQ(CloneComponentAndReferanges(nullptr), nullptr);
}

TEST(ObjectText, CloneKeepsReferencesInsideOutsideAndToItself)
{
    RegisterFixtures();
    TComponent scheme;
    TRectangle area;
    auto *outside = Make<TRectangle>(&scheme, &area, "Outside");
    auto *box = Make<TTestDesignControl>(&scheme, &area, "Box");
    auto *pump = Make<TRectangle>(&scheme, box, "Pump");
    auto *toSibling = Make<TTestLink>(&scheme, box, "ToSibling");
    auto *toOutside = Make<TTestLink>(&scheme, box, "ToOutside");
    auto *toBox = Make<TTestLink>(&scheme, box, "ToBox");
    toSibling->SetTarget(pump);
    toOutside->SetTarget(outside);
    toBox->SetTarget(box);
    // The root of the clone carries a reference of its own, which has to be handled like those of
    // its children.
    box->SetTarget(outside);

    std::unique_ptr<TComponent> copy(CloneComponentAndReferanges(box));
    ASSERT_NE(copy, nullptr);
    auto *copyBox = qobject_cast<TTestDesignControl *>(copy.get());
    ASSERT_NE(copyBox, nullptr);
    // The clone belongs to no tree yet; the caller has to give it a parent.
    EXPECT_EQ(copyBox->Parent(), nullptr);
    // Children keep the order in which they were made: 0 is Pump, 1 ToSibling, 2 ToOutside, 3
    // ToBox.
    auto child = [&](int i) { return qobject_cast<TTestLink *>(copyBox->Children(i)); };
    EXPECT_EQ(child(1)->Target(), copyBox->Children(0)); // the copied sibling
    EXPECT_NE(child(1)->Target(), pump);
    EXPECT_EQ(child(2)->Target(), outside); // still the outside object
    EXPECT_EQ(child(3)->Target(), copyBox); // the copy itself
    EXPECT_EQ(copyBox->Target(), outside);
    // The original is untouched.
    EXPECT_EQ(toSibling->Target(), pump);
    EXPECT_EQ(toBox->Target(), box);
}
