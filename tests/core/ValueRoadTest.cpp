// Values, links, property and object references on the UI thread: typing, resolving, refused
// writes, removal and streaming.
#include "ClassRegistry.h"
#include "Dispatcher.h"
#include "ObjectText.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "ValueFixtures.h"
#include "XAlarm.h"
#include "XPropertyRef.h"
#include "XValue.h"

#include <gtest/gtest.h>
#include <memory>


// Small trees of values, links and references are built in memory and then driven by direct calls,
// without a running project. A value types its text on the way in, a link or reference points from
// its own place to a target object, and a property reference must be initialized before its writes
// reach that target. The later tests look at the other end of a reference's life: what is left
// when the target is deleted, and whether names in the object text find the right objects again.
TEST(XValue, TypesTextsOnlyWhileDesigning)
{
    struct Case
    {
        QString text;
        QVariant designed;
    } cases[] = {
        {QStringLiteral("12.5"), 12.5},
        {QStringLiteral("0x1F"), 31.0},
        {QStringLiteral("TRUE"), true},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    TXValue running;
    TXValue designed;
    // The flag has to be set before SetValue, since the typing happens as the value is stored.
    // With it "0x1F" becomes 31.0; without it the text stays as it is.
    designed.SetState(TComponentStateFlag::csDesigning);
    for (const Case &c : cases) {
        designed.SetValue(c.text);
        EXPECT_EQ(designed.Value(), c.designed) << c.text.toStdString();
        running.SetValue(c.text);
        EXPECT_EQ(running.Value(), c.text) << "a running project stores values as given";
    }
    // The short info joins the value and its type name, so "Double" shows that the text was
    // converted.
    designed.SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(designed.IDGetShortInfo(), QStringLiteral("12.5:Double"));
}

TEST(XPropertyRef, IgnoresWritesUntilResolvedAndReportsRefusedOnes)
{
    TValueScheme s;
    auto *shape = s.Add<TRectangle>("Shape");
    auto *alarm = s.Add<TXAlarm>("Errors");
    // The path is misspelled on purpose, so that this reference can't resolve.
    TXPropertyRef *misspelled = AddRef(s, "Wrong", nullptr, shape, "Positon.X");
    TXPropertyRef *corner = AddRef(s, "Corner", nullptr, shape, "CornerType");

    corner->SetValue(QStringLiteral("Bevel"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round) << "before the run starts nothing is written";

    misspelled->IRInitialize();
    corner->IRInitialize();
    EXPECT_FALSE(misspelled->IsResolved());
    // The write is dropped without an exception: the position stays 0 and reading the reference
    // gives an empty text.
    misspelled->SetValue(5);
    EXPECT_EQ(shape->Position()->X(), 0);
    EXPECT_EQ(misspelled->Value(), QString());

    corner->SetState(TComponentStateFlag::csDesigning);
    corner->SetValue(QStringLiteral("Bevel"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round) << "designing ignores writes";
    // Passing false takes the flag away again; with it still set, the refused write below would be
    // ignored and never reach the alarm.
    corner->SetState(TComponentStateFlag::csDesigning, false);

    corner->IRSetErrotAlarmIfNil(alarm);
    corner->IRSetErrotAlarmIfNil(shape); // not an alarm, and one is set already
    EXPECT_EQ(corner->AlarmError(), alarm);
    // Resolved, running and with an alarm set, the reference now reports a text the property
    // refuses: the count goes from 0 to 1 and the shape keeps Round.
    corner->SetValue(QStringLiteral("Sharp"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round);
    ASSERT_EQ(alarm->Count(), 1);
    EXPECT_TRUE(alarm->Text().startsWith(QStringLiteral("Corner:"))) << alarm->Text().toStdString();
    // Something must follow the name and colon, but the wording of the reason is left open.
    EXPECT_GT(alarm->Text().size(), int(QStringLiteral("Corner:").size()));
}

TEST(References, ARemovedTargetClearsWhatPointedAtIt)
{
    TValueScheme s;
    auto *shape = s.Add<TRectangle>("Shape");
    auto *source = s.Add<TXValue>("Source");
    auto *link = s.Add<TXLinkToValue>("Link", source);
    link->SetToObject(shape);
    TXPropertyRef *ref = AddRef(s, "Ref", source, shape, "Position.X");
    auto *objectRef = s.Add<TXObjectRef>("ObjRef");
    objectRef->SetRefObject(shape);
    ref->IRInitialize();
    ASSERT_TRUE(ref->IsResolved());

    EXPECT_EQ(link->IDGetShortInfo(), QStringLiteral("Source.Value ->Shape.Value "));
    EXPECT_EQ(ref->IDGetShortInfo(), QStringLiteral("Ref.Value ->Shape.Position.X"))
        << "a value is no value provider, so the reference names itself";
    EXPECT_EQ(objectRef->IDGetShortInfo(), QStringLiteral("ObjRef->Shape"));
    const QString text = ObjectToDfmText(&s.root);
    for (const char *line : {"ToObject = Shape", "RefObject = Shape", "PropertyName = 'Position.X'"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();

    // The target goes without any word to the link or the references; they have to notice by
    // themselves, or the checks below would find dangling pointers.
    delete shape;
    EXPECT_EQ(link->ToObject(), nullptr);
    EXPECT_EQ(ref->RefObject(), nullptr);
    // The path is cleared together with the target, so a new target needs its property name set
    // again.
    EXPECT_EQ(ref->PropertyName(), QString());
    EXPECT_FALSE(ref->IsResolved());
    EXPECT_EQ(objectRef->RefObject(), nullptr);
    EXPECT_EQ(link->IDGetShortInfo(), QStringLiteral("Source.Value ->?.Value "));
    link->IRRunLinkToValue(source); // a link without target does nothing

    // This link has an owner but was given no parent, so there is no source to name and the info
    // shrinks to a single question mark.
    auto *orphan = new TXLinkToValue(&s.root);
    EXPECT_EQ(orphan->IDGetShortInfo(), QStringLiteral("?"));
}

TEST(References, ReadBackFromTextResolveByName)
{
    // Reading creates objects from the class names in the text, and both the root and the shape
    // are rectangles.
    RegisterClasses<TRectangle>();
    TValueScheme s;
    auto *shape = s.Add<TRectangle>("Shape");
    auto *source = s.Add<TXValue>("Source");
    source->SetValue(3);
    s.Add<TXLinkToValue>("Link", source)->SetToObject(shape);
    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(ObjectToDfmText(&s.root), error));
    ASSERT_TRUE(copy) << error.toStdString();
    auto *link = qobject_cast<TXLinkToValue *>(copy->FindComponent(QStringLiteral("Link")));
    ASSERT_TRUE(link);
    // Both trees are alive and use the same names. The link has to find the shape inside the copy;
    // a pointer to the original shape would fail here.
    EXPECT_EQ(link->ToObject(), copy->FindComponent(QStringLiteral("Shape")));
    auto *value = qobject_cast<TXValue *>(copy->FindComponent(QStringLiteral("Source")));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Value(), 3);
}

