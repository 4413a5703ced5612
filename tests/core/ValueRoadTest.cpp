// The value's road: values, links, property and object references, from a provider on any
// thread to targets on the UI thread.
#include "ClassRegistry.h"
#include "Dispatcher.h"
#include "ObjectText.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XPropertyRef.h"
#include "XValue.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

// A shape whose property remembers on which thread it was last written and read.
class TRecordingShape : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(double Level READ Level WRITE SetLevel)
public:
    using TRectangle::TRectangle;
    double Level() const
    {
        readOnUiThread = TDispatcher::IsUIThread();
        return m_level;
    }
    void SetLevel(double Value)
    {
        writtenOnUiThread = TDispatcher::IsUIThread();
        m_level = Value;
    }
    mutable bool readOnUiThread = false;
    bool writtenOnUiThread = false;

private:
    double m_level = 0;
};

namespace {

// A scheme-like root that owns and holds every object of a test.
struct TScheme
{
    TRectangle root;
    TScheme() { root.SetName(QStringLiteral("Scheme")); }

    template <class T>
    T *Add(const char *Name, TFmxObject *Parent = nullptr)
    {
        auto *obj = new T(&root);
        obj->SetName(QString::fromLatin1(Name));
        obj->SetParent(Parent ? Parent : &root);
        return obj;
    }
};

TXPropertyRef *AddRef(TScheme &S, const char *Name, TFmxObject *Parent, TFmxObject *Target, const char *Path)
{
    auto *ref = S.Add<TXPropertyRef>(Name, Parent);
    ref->SetRefObject(Target);
    ref->SetPropertyName(QString::fromLatin1(Path));
    return ref;
}

// What the scheme's prepare phase does for a provider and its references.
void Prepare(TControl *Provider)
{
    GetDesignInterface(Provider)->IDGetDesignImplementObject()->AddAllLinkToValue(Provider);
    for (TFmxObject *child : Provider->ChildList())
        if (IDesignInterface *design = GetDesignInterface(child))
            design->IRInitialize();
}

} // namespace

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
    designed.SetState(TComponentStateFlag::csDesigning);
    for (const Case &c : cases) {
        designed.SetValue(c.text);
        EXPECT_EQ(designed.Value(), c.designed) << c.text.toStdString();
        running.SetValue(c.text);
        EXPECT_EQ(running.Value(), c.text) << "a running project stores values as given";
    }
    designed.SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(designed.IDGetShortInfo(), QStringLiteral("12.5:Double"));
}

TEST(ValueRoad, WorkerValuesReachUiThreadTargetsBeforeTheCallReturns)
{
    TScheme s;
    auto *shape = s.Add<TRecordingShape>("Shape");
    auto *number = s.Add<TXValue>("Number");
    auto *mode = s.Add<TXValue>("Mode");
    auto *copy = s.Add<TXValue>("Copy");
    s.Add<TXLinkToValue>("ToCopy", number)->SetToObject(copy);
    AddRef(s, "ToX", number, shape, "Position.X");
    AddRef(s, "ToLevel", number, shape, "Level");
    AddRef(s, "ToCorner", mode, shape, "CornerType");
    Prepare(number);
    Prepare(mode);
    ASSERT_EQ(GetDesignInterface(number)->IDGetDesignImplementObject()->LinkToValueObjects().Count(), 3);

    number->SetValue(42);
    EXPECT_EQ(copy->Value(), QVariant()) << "setting a value runs no links";

    std::atomic<bool> done{false};
    double seenX = 0, seenLevel = 0;
    int seenCorner = -1;
    std::thread worker([&] {
        GetDesignInterface(number)->IDGetDesignImplementObject()->AllLinkValueRun(number);
        seenX = shape->Position()->X();
        seenLevel = shape->Level();
        mode->IRSetLinkToValue(QStringLiteral("Bevel")); // an enumeration by name...
        GetDesignInterface(mode)->IDGetDesignImplementObject()->AllLinkValueRun(mode);
        seenCorner = int(shape->CornerType());
        mode->IRSetLinkToValue(2); // ...and by number
        GetDesignInterface(mode)->IDGetDesignImplementObject()->AllLinkValueRun(mode);
        done = true;
        TDispatcher::NotifyWaiters();
    });
    EXPECT_TRUE(TDispatcher::WaitServing([&] { return done.load(); }, std::chrono::seconds(30)));
    worker.join();

    EXPECT_EQ(seenX, 42) << "the worker's call returns after the targets ran";
    EXPECT_EQ(seenLevel, 42);
    EXPECT_EQ(seenCorner, int(TCornerType::Bevel));
    EXPECT_EQ(shape->CornerType(), TCornerType::InnerRound);
    EXPECT_TRUE(shape->writtenOnUiThread);
    EXPECT_EQ(copy->Value(), 42);
}

TEST(XPropertyRef, ReadsThroughTheDispatcherAndGivesEnumerationsAsText)
{
    TScheme s;
    auto *shape = s.Add<TRecordingShape>("Shape");
    shape->SetLevel(7.5);
    shape->SetCornerType(TCornerType::Bevel);
    TXPropertyRef *level = AddRef(s, "Level", nullptr, shape, "level");
    TXPropertyRef *corner = AddRef(s, "Corner", nullptr, shape, "CornerType");
    level->IRInitialize();
    corner->IRInitialize();
    EXPECT_EQ(corner->Value(), QStringLiteral("Bevel"));

    QVariant read;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        read = level->IRGetLinkToValue();
        done = true;
        TDispatcher::NotifyWaiters();
    });
    TDispatcher::WaitServing([&] { return done.load(); }, std::chrono::seconds(30));
    worker.join();
    EXPECT_EQ(read, 7.5);
    EXPECT_TRUE(shape->readOnUiThread);
}

TEST(XPropertyRef, IgnoresWritesUntilResolvedAndReportsRefusedOnes)
{
    TScheme s;
    auto *shape = s.Add<TRectangle>("Shape");
    auto *alarm = s.Add<TXAlarm>("Errors");
    TXPropertyRef *misspelled = AddRef(s, "Wrong", nullptr, shape, "Positon.X");
    TXPropertyRef *corner = AddRef(s, "Corner", nullptr, shape, "CornerType");

    corner->SetValue(QStringLiteral("Bevel"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round) << "before the run starts nothing is written";

    misspelled->IRInitialize();
    corner->IRInitialize();
    EXPECT_FALSE(misspelled->IsResolved());
    misspelled->SetValue(5);
    EXPECT_EQ(shape->Position()->X(), 0);
    EXPECT_EQ(misspelled->Value(), QString());

    corner->SetState(TComponentStateFlag::csDesigning);
    corner->SetValue(QStringLiteral("Bevel"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round) << "designing ignores writes";
    corner->SetState(TComponentStateFlag::csDesigning, false);

    corner->IRSetErrotAlarmIfNil(alarm);
    corner->IRSetErrotAlarmIfNil(shape); // not an alarm, and one is set already
    EXPECT_EQ(corner->AlarmError(), alarm);
    corner->SetValue(QStringLiteral("Sharp"));
    EXPECT_EQ(shape->CornerType(), TCornerType::Round);
    ASSERT_EQ(alarm->Count(), 1);
    EXPECT_TRUE(alarm->Text().startsWith(QStringLiteral("Corner:"))) << alarm->Text().toStdString();
    EXPECT_GT(alarm->Text().size(), int(QStringLiteral("Corner:").size()));
}

TEST(References, ARemovedTargetClearsWhatPointedAtIt)
{
    TScheme s;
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

    delete shape;
    EXPECT_EQ(link->ToObject(), nullptr);
    EXPECT_EQ(ref->RefObject(), nullptr);
    EXPECT_EQ(ref->PropertyName(), QString());
    EXPECT_FALSE(ref->IsResolved());
    EXPECT_EQ(objectRef->RefObject(), nullptr);
    EXPECT_EQ(link->IDGetShortInfo(), QStringLiteral("Source.Value ->?.Value "));
    link->IRRunLinkToValue(source); // a link without target does nothing

    auto *orphan = new TXLinkToValue(&s.root);
    EXPECT_EQ(orphan->IDGetShortInfo(), QStringLiteral("?"));
}

TEST(References, ReadBackFromTextResolveByName)
{
    RegisterClasses<TRectangle>();
    TScheme s;
    auto *shape = s.Add<TRectangle>("Shape");
    auto *source = s.Add<TXValue>("Source");
    source->SetValue(3);
    s.Add<TXLinkToValue>("Link", source)->SetToObject(shape);
    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(ObjectToDfmText(&s.root), error));
    ASSERT_TRUE(copy) << error.toStdString();
    auto *link = qobject_cast<TXLinkToValue *>(copy->FindComponent(QStringLiteral("Link")));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->ToObject(), copy->FindComponent(QStringLiteral("Shape")));
    auto *value = qobject_cast<TXValue *>(copy->FindComponent(QStringLiteral("Source")));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Value(), 3);
}

#include "ValueRoadTest.moc"
