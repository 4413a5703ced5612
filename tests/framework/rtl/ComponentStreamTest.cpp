/*
 * Checks that a tree of components written as text and read back comes out the same, and that
 * defaults, error messages and read options act as declared. The sample classes publish properties
 * of many kinds, and the fixture registers them before each test, because the reader finds a class
 * by the name in the text. Most tests build a tree in code or give it as text, pass it through the
 * writer or reader, and compare texts or objects. The trace pointer of the sample class and the
 * installed stream tree outlive a test, so a test that sets one must clear it again.
 */
#include "ClassRegistry.h"
#include "Collection.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "PropertyDefaults.h"
#include "SetType.h"
#include "StreamError.h"
#include "StreamTree.h"
#include "Strings.h"
#include "XLangEvent.h"
#include "TestSupport.h"
#include "TextParser.h"
#include <QPointer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

namespace XStreamTest {
// Q_ENUM_NS works only in a namespace marked so; together they give the enums the names at run
// time that a text such as "Kind = tgFloat" needs.
Q_NAMESPACE
enum class TXWordKind { tgUint16, tgInt16, tgUint32, tgFloat };
Q_ENUM_NS(TXWordKind)
enum class TXFlag { fl00, fl01, fl02, fl03, fl04, fl05, fl06, fl07, fl08, fl09, fl10, fl11, fl12, fl13, fl14, fl15,
                    fl16, fl17, fl18, fl19, fl20, fl21, fl22, fl23, fl24, fl25, fl26, fl27, fl28, fl29, fl30, fl31,
                    fl32, fl33, fl34 };
// The values run up to 34, past the last bit of a 32-bit mask, so a set holding fl34 shows whether
// the upper members survive writing and reading.
Q_ENUM_NS(TXFlag)
} // namespace XStreamTest

using XStreamTest::TXFlag;
using XStreamTest::TXWordKind;
using TXFlags = TSet<TXFlag>;

namespace {

class TXStreamPen : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Thickness READ Thickness WRITE SetThickness)
public:
    using TPersistent::TPersistent;
    quint32 Color() const { return m_color; }
    void SetColor(quint32 v) { m_color = v; }
    double Thickness() const { return m_thickness; }
    void SetThickness(double v) { m_thickness = v; }

private:
    // As a decimal number this is 4278190080, the form in which the expected texts below show it.
    quint32 m_color = 0xFF000000;
    double m_thickness = 1;
};

class TXStreamColumn : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(TComponent *Source READ Source WRITE SetSource)
public:
    using TCollectionItem::TCollectionItem;
    QString Title() const { return m_title; }
    void SetTitle(const QString &v) { m_title = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }
    TComponent *Source() const { return m_source; }
    void SetSource(TComponent *v) { m_source = v; }

private:
    QString m_title;
    int m_width = 64;
    // The column does not own its source: the pointer turns null when that component is freed.
    QPointer<TComponent> m_source;
};

class TXStreamColumns : public TCollection
{
    Q_OBJECT
public:
    explicit TXStreamColumns(QObject *Owner = nullptr) : TCollection(ItemClassOf<TXStreamColumn>(), Owner) {}
    TXStreamColumn *Column(int Index) const { return ItemAs<TXStreamColumn>(Index); }
};

// Records what the reader did to it.
struct TTrace
{
    bool LoadingWhileRead = false;
    bool DesigningWhileRead = false;
    // Collected over the Loaded calls of all objects: one object that has its target by then is
    // enough to set it.
    bool TargetSetBeforeLoaded = false;
    int Loaded = 0;
};

// One published property of every kind the stream writes.
class TXStreamSample : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(float Single READ Single WRITE SetSingle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TXWordKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TXFlags Flags READ Flags WRITE SetFlags)
    Q_PROPERTY(TXStreamPen *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TComponent *Target READ Target WRITE SetTarget)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(TStrings *Items READ Items WRITE SetItems)
    Q_PROPERTY(TXStreamColumns *Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    // Counts the living objects, so a test can tell whether a failed read freed what it had built.
    // A plain int is enough, because the main thread just waits in join while another thread makes
    // and frees samples.
    static inline int Alive = 0;
    // Null except while a test wants a record; the setter and Loaded test it before they write.
    static inline TTrace *Trace = nullptr;

    // The pen, the string list and the columns are made once here and stay for the object's life.
    // Their setters copy into them, so a reader can fill them in place and a pointer got from the
    // getter stays valid.
    explicit TXStreamSample(TComponent *AOwner = nullptr)
        : TComponent(AOwner), m_pen(new TXStreamPen(this)), m_items(new TStringList(this)),
          m_columns(new TXStreamColumns(this))
    {
        ++Alive;
    }
    ~TXStreamSample() override { --Alive; }

    int Count() const { return m_count; }
    void SetCount(int v)
    {
        m_count = v;
        // Taken during the read, since the state may be another once the reader has returned. An
        // object whose text has no Count line does not come through here.
        if (Trace) {
            Trace->LoadingWhileRead = IsLoading();
            Trace->DesigningWhileRead = IsDesigning();
        }
    }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    float Single() const { return m_single; }
    void SetSingle(float v) { m_single = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    TXWordKind Kind() const { return m_kind; }
    void SetKind(TXWordKind v) { m_kind = v; }
    TXFlags Flags() const { return m_flags; }
    void SetFlags(const TXFlags &v) { m_flags = v; }
    TXStreamPen *Pen() const { return m_pen; }
    void SetPen(TXStreamPen *v) { if (v) m_pen->Assign(v); }
    TComponent *Target() const { return m_target; }
    void SetTarget(TComponent *v) { m_target = v; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &v) { m_lines = v; }
    TStrings *Items() const { return m_items; }
    void SetItems(TStrings *v) { if (v) m_items->Assign(v); }
    TXStreamColumns *Columns() const { return m_columns; }
    void SetColumns(TXStreamColumns *v) { if (v) m_columns->Assign(v); }
    TXLangEvent OnChange() const { return m_onChange.Get(); }
    void SetOnChange(const TXLangEvent &v) { m_onChange.Set(v); }

    void Loaded() override
    {
        if (Trace) {
            ++Trace->Loaded;
            // The |= matters: in the options test B has no target, and a plain assignment in its
            // call could wipe out what A recorded.
            Trace->TargetSetBeforeLoaded |= m_target != nullptr;
        }
        TComponent::Loaded();
    }

private:
    int m_count = 0;
    qint64 m_big = 0;
    double m_ratio = 0;
    float m_single = 0;
    QString m_caption;
    bool m_active = false;
    TXWordKind m_kind = TXWordKind::tgUint16;
    TXFlags m_flags;
    TXStreamPen *m_pen;
    QPointer<TComponent> m_target;
    QVariant m_value;
    QByteArray m_data;
    QStringList m_lines;
    TStringList *m_items;
    TXStreamColumns *m_columns;
    TXEventField m_onChange;
};

// Two timers alike but for the registered default of Delay.
class TXStreamTimer : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
public:
    using TComponent::TComponent;
    int Delay() const { return m_delay; }
    void SetDelay(int v) { m_delay = v; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool v) { m_loop = v; }

private:
    // These two must equal the defaults registered for TXStreamDefaultTimer. A property left out
    // of the text is not set on reading, so the object keeps what its construction gave it.
    int m_delay = 1000;
    bool m_loop = true;
};

// Adds no property or value; it is a class of its own so that defaults can be registered for it
// and not for its base. With the same values the base writes "Delay = 1000" and "Loop = True", and
// this one writes neither.
class TXStreamDefaultTimer : public TXStreamTimer
{
    Q_OBJECT
public:
    using TXStreamTimer::TXStreamTimer;
};

// A pen class with a stored default of its own, held by a marker whose constructor changes it;
// the marker's note is written only while it is not shared.
class TXStreamInk : public TXStreamPen
{
    Q_OBJECT
public:
    using TXStreamPen::TXStreamPen;
};

class TXStreamMarker : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TXStreamInk *Ink READ Ink WRITE SetInk)
    Q_PROPERTY(bool Shared READ Shared WRITE SetShared)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
public:
    explicit TXStreamMarker(TComponent *owner = nullptr) : TComponent(owner), m_ink(new TXStreamInk(this))
    {
        // Differs from the 1 that the ink class starts with, so the ink's own default would be
        // wrong here: a left-out thickness comes back as 3 in a marker.
        m_ink->SetThickness(3);
    }
    TXStreamInk *Ink() const { return m_ink; }
    void SetInk(TXStreamInk *v) { m_ink->SetThickness(v->Thickness()); }
    bool Shared() const { return m_shared; }
    void SetShared(bool v) { m_shared = v; }
    QString Note() const { return m_note; }
    void SetNote(const QString &v) { m_note = v; }

private:
    TXStreamInk *m_ink;
    bool m_shared = false;
    QString m_note;
};

// Runs before each test of the fixture, so the same registrations are made again and again with
// the same values.
void RegisterTestClasses()
{
    RegisterSetType<TXFlag>();
    // Just the classes named after "object X:" in a text need to be here. Pens, inks, string lists
    // and collections are made by their owner's constructor, and column items by their collection.
    RegisterClasses<TXStreamSample, TXStreamTimer, TXStreamDefaultTimer, TXStreamMarker>();
    RegisterPropertyDefault(&TXStreamInk::staticMetaObject, "Thickness", 1.0);
    // The path starts at the owner's class and goes through the sub-object. It takes precedence
    // over the 1.0 registered for the ink class itself, but only for an ink held by a marker.
    RegisterPropertyDefault(&TXStreamMarker::staticMetaObject, "Ink.Thickness", 3.0);
    // Asked when a marker is written; false leaves the Note line out. It has no say in reading.
    RegisterStoredCondition(&TXStreamMarker::staticMetaObject, "Note",
                            [](const QObject *o) { return !static_cast<const TXStreamMarker *>(o)->Shared(); });
    RegisterPropertyDefault(&TXStreamDefaultTimer::staticMetaObject, "Delay", 1000);
    RegisterPropertyDefault(&TXStreamDefaultTimer::staticMetaObject, "Loop", true);
    // Registered at the base class, so it holds for the derived ones: the expected texts have no
    // Tag line until a test sets the tag to something other than 0.
    RegisterPropertyDefault(&TComponent::staticMetaObject, "Tag", 0);
}

class ComponentStream : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// The owner frees the object. The name is set after the owner is known, so it can be found through
// the owner's FindComponent.
TXStreamSample *Sample(TComponent *owner, const char *name)
{
    auto *s = new TXStreamSample(owner);
    s->SetName(name);
    return s;
}

// The caller owns the root that was read, and the objects below it go with the root.
std::unique_ptr<TComponent> Read(const QString &text, const TReadOptions &options = {})
{
    return std::unique_ptr<TComponent>(ComponentFromText(text, options));
}

// Returns the message of a read error, or a fixed text if the read succeeds, so that a missing
// error shows up as a plain mismatch in the comparison. Other exceptions pass through and fail the
// test.
QString ReadError(const QString &text)
{
    try {
        Read(text);
    } catch (const EReadError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Comparing the two texts covers the whole tree at once, but a value lost in the first writing
// would be missing from both. The checks on the objects read back are there for that.
TEST_F(ComponentStream, NestedTreeOfEveryKindWritesTheSameTextTwice)
{
    TXStreamSample root;
    root.SetName("Scheme1");
    root.SetCount(-7);
    root.SetBig(Q_INT64_C(1) << 60);
    root.SetRatio(0.1);
    root.SetSingle(0.3f);
    // Holds letters outside ASCII, a CR LF and a lone LF, quotes, and a last line long enough to
    // be split in the text; all of it must come back as it was.
    root.SetCaption(QString::fromUtf8("Pr\u00fcfung \u2013 \u6e29\u5ea6\r\nsecond line with 'quotes'\n"
                                      "and a third line long enough to be continued on another line of the text"));
    root.SetActive(true);
    root.SetKind(TXWordKind::tgFloat);
    root.SetFlags({TXFlag::fl01, TXFlag::fl34});
    root.Pen()->SetColor(0xFF00A0B0);
    root.Pen()->SetThickness(2.5);
    root.SetValue(QVariant(1.25));
    // The length must be given: the first byte is zero, and without a length the array would end
    // there and be empty.
    root.SetData(QByteArray("\x00\x01\xfe\xff", 4));
    root.SetLines({QString::fromUtf8("\u00e4"), "", "it's"});
    root.Items()->AddStrings(QStringList{"one", QString::fromUtf8("zw\u00f6lf")});

    TXStreamSample *panel = Sample(&root, "Panel1");
    // Together with the double in the root, the variants below hold a string, an int and a bool.
    // The text does not name the type, so the form of the value has to tell it.
    panel->SetValue(QString("text"));
    TXStreamSample *inner = Sample(panel, "Inner1");
    inner->SetValue(QVariant(42));
    TXStreamSample *later = Sample(&root, "Label9");
    later->SetValue(QVariant(true));
    panel->SetTarget(later); // defined after Panel1 in the text
    inner->SetTarget(&root);
    auto *timer = new TXStreamTimer(&root);
    timer->SetName("Timer1");
    auto *column = static_cast<TXStreamColumn *>(root.Columns()->Add());
    column->SetTitle(QString::fromUtf8("Temperatur \u00b0C"));
    column->SetSource(timer);
    root.Columns()->Add(); // left at its defaults

    const QString first = ComponentToText(&root);
    // The CR in the caption and the letters outside ASCII must therefore appear as character
    // codes, not as themselves.
    for (QChar c : first)
        ASSERT_TRUE(c.unicode() == '\n' || (c.unicode() >= 32 && c.unicode() < 127)) << "not plain ASCII";
    EXPECT_FALSE(first.contains("OnChange"));
    // 0xFF00A0B0 is 4278190080 + 41136 = 4278231216; the value is written as an unsigned decimal
    // number.
    EXPECT_TRUE(first.contains("  Pen.Color = 4278231216\n"));
    EXPECT_TRUE(first.contains("  Flags = [fl01, fl34]\n"));
    EXPECT_TRUE(first.contains("    Target = Label9\n"));
    // The degree sign is character 176 and stands between two quoted parts. The second item writes
    // its title and width although they are untouched, since no defaults are registered for the
    // column class; its empty Source gets no line.
    EXPECT_TRUE(first.contains("  Columns = <\n    item\n      Title = 'Temperatur '#176'C'\n"
                               "      Width = 64\n      Source = Timer1\n    end\n    item\n"
                               "      Title = ''\n      Width = 64\n    end>\n"));

    const std::unique_ptr<TComponent> copy = Read(first);
    EXPECT_EQ(ComponentToText(copy.get()), first);

    auto *root2 = qobject_cast<TXStreamSample *>(copy.get());
    ASSERT_TRUE(root2);
    EXPECT_EQ(root2->Caption(), root.Caption());
    EXPECT_EQ(root2->Single(), 0.3f);
    // The type is checked on its own, because two variants holding equal numbers can compare equal
    // although one is an int and the other a double.
    EXPECT_EQ(root2->Value().metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(root2->Flags(), root.Flags());
    EXPECT_EQ(root2->Data(), root.Data());
    EXPECT_EQ(root2->Lines(), root.Lines());
    EXPECT_EQ(root2->Items()->Text(), root.Items()->Text());
    ASSERT_EQ(root2->Columns()->Count(), 2);
    EXPECT_EQ(root2->Columns()->Column(0)->Title(), column->Title());
    // The source must be the timer of the new tree, not the one the original column points to.
    EXPECT_EQ(root2->Columns()->Column(0)->Source(), root2->FindComponent("Timer1"));
    // Without a visual layer, nesting follows ownership.
    auto *panel2 = qobject_cast<TXStreamSample *>(root2->FindComponent("Panel1"));
    ASSERT_TRUE(panel2);
    auto *inner2 = qobject_cast<TXStreamSample *>(panel2->FindComponent("Inner1"));
    ASSERT_TRUE(inner2);
    EXPECT_EQ(panel2->Target(), root2->FindComponent("Label9"));
    EXPECT_EQ(inner2->Target(), root2);
    EXPECT_EQ(inner2->Value(), QVariant(42));
    EXPECT_FALSE(root2->IsLoading());

    // A tree read again with the plan its first reading left gives the same objects, and so does
    // a reading on another thread that shares the plan.
    const TTextObject tree = TextParser::Parse(first);
    // The first reading gets no plan and fills this one through its last argument; the later
    // readings take it as their third argument and leave it unchanged.
    std::shared_ptr<const TReadPlan> plan;
    const std::unique_ptr<TComponent> learning(ComponentFromTree(tree, {}, nullptr, &plan));
    ASSERT_TRUE(plan);
    EXPECT_EQ(ComponentToText(learning.get()), first);
    const std::unique_ptr<TComponent> planned(ComponentFromTree(tree, {}, plan.get(), nullptr));
    EXPECT_EQ(ComponentToText(planned.get()), first);
    QString elsewhere;
    // The lambda works on locals by reference, which holds because join follows at once. The
    // objects made on the thread are also written and freed there.
    std::thread([&] {
        const std::unique_ptr<TComponent> other(ComponentFromTree(tree, {}, plan.get(), nullptr));
        elsewhere = ComponentToText(other.get());
    }).join();
    EXPECT_EQ(elsewhere, first);
}

// A state read of the objects writes their text on any thread, and a state read again tells
// objects that changed from objects that did not.
TEST_F(ComponentStream, AStateWritesTheTextAnywhereAndTellsEveryChange)
{
    TXStreamSample root;
    root.SetName("Scheme1");
    root.SetRatio(0.1);
    root.SetValue(QVariant(0.0));
    root.SetFlags({TXFlag::fl01});
    root.Pen()->SetThickness(2.5);
    root.Items()->AddStrings(QStringList{"one"});
    TXStreamSample *panel = Sample(&root, "Panel1");
    panel->SetTarget(&root);
    auto *column = static_cast<TXStreamColumn *>(root.Columns()->Add());
    column->SetTitle("T");

    const QString text = ComponentToText(&root);
    const TComponentState state = ComponentState(&root);
    QString elsewhere;
    // The thread touches only the state and not the objects, which belong to the main thread.
    std::thread([&] { elsewhere = state.Text(); }).join();
    EXPECT_EQ(elsewhere, text);
    EXPECT_TRUE(ComponentState(&root) == state);

    // Declared after root and so destroyed before it. The other way round, root would already have
    // freed the object it owns.
    std::unique_ptr<TXStreamSample> extra;
    struct Change
    {
        const char *Name;
        std::function<void()> Make, Undo;
    };
    // Each Undo must restore exactly what the first state saw, because every step is compared with
    // that state. The variant case goes from 0.0 to 0: the number is equal, so only its type can
    // make the states differ.
    const Change changes[] = {
        {"a value", [&] { root.SetRatio(0.2); }, [&] { root.SetRatio(0.1); }},
        {"a variant's type", [&] { root.SetValue(QVariant(0)); }, [&] { root.SetValue(QVariant(0.0)); }},
        {"a set", [&] { root.SetFlags({TXFlag::fl02}); }, [&] { root.SetFlags({TXFlag::fl01}); }},
        {"a sub-object's value", [&] { root.Pen()->SetThickness(3); }, [&] { root.Pen()->SetThickness(2.5); }},
        {"a line of a string list", [&] { root.Items()->Add("two"); }, [&] { root.Items()->Delete(1); }},
        {"a collection item's value", [&] { column->SetTitle("U"); }, [&] { column->SetTitle("T"); }},
        {"a reference's target", [&] { panel->SetTarget(panel); }, [&] { panel->SetTarget(&root); }},
        {"an object's name", [&] { panel->SetName("Panel2"); }, [&] { panel->SetName("Panel1"); }},
        {"a new object", [&] { extra.reset(Sample(&root, "Extra")); }, [&] { extra.reset(); }},
    };
    // A changed state must differ from the first one and still write the same text as the live
    // objects; after Undo a fresh state must equal the first again.
    for (const Change &c : changes) {
        c.Make();
        const TComponentState changed = ComponentState(&root);
        EXPECT_FALSE(changed == state) << c.Name;
        EXPECT_EQ(changed.Text(), ComponentToText(&root)) << c.Name;
        EXPECT_NE(changed.Text(), text) << c.Name;
        c.Undo();
        EXPECT_TRUE(ComponentState(&root) == state) << c.Name;
    }
}

// OnClick is not even a property of the sample, yet its line passes, whereas the unknown Delai in
// the error test below is refused. A reference to a name that is not in the text ends as null
// without an error.
TEST_F(ComponentStream, UnresolvedReferenceBecomesEmptyAndEventLinesAreIgnored)
{
    const std::unique_ptr<TComponent> obj = Read("object A: TXStreamSample\n"
                                                 "  Target = Elsewhere\n"
                                                 "  OnChange = A1Change\n"
                                                 "  OnClick = A1Click\n"
                                                 "end\n");
    auto *a = qobject_cast<TXStreamSample *>(obj.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Target(), nullptr);
    EXPECT_FALSE(a->OnChange().IsAssigned());
    // The null Target, the empty variant Value and the event have no line at all, while empty
    // strings, sets and lists are written as empty.
    EXPECT_EQ(ComponentToText(a), "object A: TXStreamSample\n"
                                  "  Count = 0\n  Big = 0\n  Ratio = 0.0\n  Single = 0.0\n  Caption = ''\n"
                                  "  Active = False\n  Kind = tgUint16\n  Flags = []\n"
                                  "  Pen.Color = 4278190080\n  Pen.Thickness = 1.0\n"
                                  "  Data = {}\n  Lines = ()\n  Items = ()\n  Columns = <>\n"
                                  "end\n");
}

TEST_F(ComponentStream, StoredDefaultsLeaveOutOnlyWhatTheyDeclare)
{
    TXStreamTimer plain;
    plain.SetName("Timer1");
    EXPECT_EQ(ComponentToText(&plain), "object Timer1: TXStreamTimer\n  Delay = 1000\n  Loop = True\nend\n");

    TXStreamDefaultTimer withDefault;
    withDefault.SetName("Timer2");
    EXPECT_EQ(ComponentToText(&withDefault), "object Timer2: TXStreamDefaultTimer\nend\n");
    withDefault.SetDelay(250);
    withDefault.SetLoop(false);
    withDefault.SetTag(3);
    // Tag comes first because the properties of the base class precede those of the derived one.
    EXPECT_EQ(ComponentToText(&withDefault),
              "object Timer2: TXStreamDefaultTimer\n  Tag = 3\n  Delay = 250\n  Loop = False\nend\n");
}

TEST_F(ComponentStream, OwnersOverrideSubObjectDefaultsAndConditionsDecideStorage)
{
    // The marker's constructor thickness is its default, not the ink class's: its 3 is left out,
    // and a 1 is written, so it does not come back as 3.
    TXStreamMarker marker;
    marker.SetName("Marker1");
    marker.SetNote("n");
    // Ink.Color appears because no default is registered for it; the constructor's thickness of 3
    // equals the marker's default and is missing.
    EXPECT_EQ(ComponentToText(&marker), "object Marker1: TXStreamMarker\n  Ink.Color = 4278190080\n  Shared = False\n  Note = 'n'\nend\n");
    marker.Ink()->SetThickness(1);
    const QString text = ComponentToText(&marker);
    EXPECT_TRUE(text.contains("  Ink.Thickness = 1.0\n")) << text.toStdString();
    std::unique_ptr<TComponent> copy = Read(text);
    EXPECT_EQ(static_cast<TXStreamMarker *>(copy.get())->Ink()->Thickness(), 1.0);

    // A shared marker leaves its note out; a text that has one still reads it.
    marker.SetShared(true);
    EXPECT_FALSE(ComponentToText(&marker).contains("Note"));
    copy = Read("object M: TXStreamMarker\n  Shared = True\n  Note = 'kept'\nend\n");
    EXPECT_EQ(static_cast<TXStreamMarker *>(copy.get())->Note(), QStringLiteral("kept"));

    // The paths are checked when they are registered: Nope is not a property of the ink, and
    // Shared is a bool with nothing below it. A wrong name in a condition is refused as well.
    EXPECT_THROW(RegisterPropertyDefault(&TXStreamMarker::staticMetaObject, "Ink.Nope", 1), EPropertyError);
    EXPECT_THROW(RegisterPropertyDefault(&TXStreamMarker::staticMetaObject, "Shared.X", 1), EPropertyError);
    EXPECT_THROW(RegisterStoredCondition(&TXStreamMarker::staticMetaObject, "Nope", [](const QObject *) { return true; }),
                 EPropertyError);
}

TEST_F(ComponentStream, ErrorTextsNameObjectPropertyAndLine)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"object A: TXStreamSample\n  object B: TXStreamTimer\n    Delai = 5\n  end\nend",
         "Error reading B.Delai: Property Delai does not exist (line 3)"},
        {"object A: TXStreamSample\n  Pen.Colour = 5\nend",
         "Error reading A.Pen.Colour: Property Pen.Colour does not exist (line 2)"},
        {"object A: TXStreamSample\n  object B: TXNoSuchClass\n  end\nend",
         "Error reading B: Class TXNoSuchClass not found (line 2)"},
        {"object A: TXStreamSample\n  Count = 'seven'\nend", "Error reading A.Count: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Count = 99999999999\nend", "Error reading A.Count: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Kind = tgNoSuch\nend", "Error reading A.Kind: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Flags = [fl01, flNo]\nend", "Error reading A.Flags: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Active = 1.5\nend", "Error reading A.Active: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Pen = 3\nend", "Error reading A.Pen: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Target = 3\nend", "Error reading A.Target: Invalid property value (line 2)"},
        {"object A: TXStreamSample\n  Target.Count = 3\nend", "Error reading A.Target.Count: Invalid property path (line 2)"},
        {"object A: TXStreamSample\n  object B: TXStreamTimer\n  end\n  Target = B\n  object C: TXStreamSample\n"
         "    Target = A\n    Count = 1\n  end\n  Lines = ( 1 )\nend",
         "Error reading A.Lines: Invalid property value (line 9)"},
        {"object A: TXStreamSample\n  object B: TXStreamTimer\n  end\n  object b: TXStreamTimer\n  end\nend",
         "Error reading b: A component named b already exists (line 4)"},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, so that objects left behind by one do not make the following
        // ones fail too.
        const int alive = TXStreamSample::Alive;
        EXPECT_EQ(ReadError(QString::fromUtf8(c.text)), c.message) << c.text;
        EXPECT_EQ(TXStreamSample::Alive, alive) << "objects left behind by " << c.text;
    }
}

TEST_F(ComponentStream, LoadingAndDesigningOptions)
{
    // Target names B before B is defined, so it can be resolved only after the whole text has been
    // read. Count stands in A alone, so A's setter records the two states.
    const QString text = "object A: TXStreamSample\n  Count = 1\n  Target = B\n"
                         "  object B: TXStreamSample\n  end\nend\n";
    TTrace trace;
    TXStreamSample::Trace = &trace;
    {
        const auto obj = Read(text);
        EXPECT_TRUE(trace.LoadingWhileRead);
        EXPECT_FALSE(trace.DesigningWhileRead);
        // One call each for A and B.
        EXPECT_EQ(trace.Loaded, 2);
        EXPECT_TRUE(trace.TargetSetBeforeLoaded) << "references are resolved before Loaded";
        EXPECT_FALSE(obj->IsLoading());
        EXPECT_FALSE(obj->IsDesigning());
    }
    // Loaded and TargetSetBeforeLoaded only add up, so the second reading needs a fresh record.
    trace = {};
    {
        const auto obj = Read(text, TReadOptions{.Loading = false, .Designing = true});
        EXPECT_FALSE(trace.LoadingWhileRead);
        EXPECT_TRUE(trace.DesigningWhileRead);
        EXPECT_TRUE(obj->IsDesigning());
        // The option reaches the nested objects as well, not just the root.
        EXPECT_TRUE(obj->Components(0)->IsDesigning());
    }
    // The trace is a local variable; left set, the pointer would outlive it and the next sample
    // read would write through it.
    TXStreamSample::Trace = nullptr;
}

namespace {

// A stand-in for the control layer: objects with a parent apart from their owner.
class TXStreamVisual : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
    // Leaves the parent's list and clears the children's links, so objects may be freed in any
    // order. When the root goes, this body runs before the objects it owns are freed; their links
    // must be null by then, or each would reach into the list of a destroyed parent. The links are
    // set directly because SetParentVisual would change m_children during the loop.
    ~TXStreamVisual() override
    {
        SetParentVisual(nullptr);
        for (TXStreamVisual *c : std::as_const(m_children))
            c->m_parent = nullptr;
    }
    void SetParentVisual(TXStreamVisual *p)
    {
        // Leaves the old list before joining the new one, so an object is in one list at most.
        // Null just detaches it, and giving the same parent again moves it to the end.
        if (m_parent)
            m_parent->m_children.removeOne(this);
        m_parent = p;
        if (p)
            p->m_children.append(this);
    }
    TXStreamVisual *ParentVisual() const { return m_parent; }
    const QList<TXStreamVisual *> &ChildrenVisual() const { return m_children; }

private:
    TXStreamVisual *m_parent = nullptr;
    QList<TXStreamVisual *> m_children;
};

// Tells the writer which objects to nest in a block, and the reader how to attach a child to the
// block around it. Ownership plays no part in either.
class TVisualTree : public IStreamTree
{
public:
    QList<TComponent *> StreamChildren(TComponent *Obj, TComponent *) const override
    {
        QList<TComponent *> result;
        // An object outside the visual layer has no children here, so its block stays without
        // nested objects.
        if (auto *v = qobject_cast<TXStreamVisual *>(Obj))
            for (TXStreamVisual *c : v->ChildrenVisual())
                result.append(c);
        return result;
    }
    void SetStreamParent(TComponent *Child, TComponent *Parent, TComponent *) const override
    {
        qobject_cast<TXStreamVisual *>(Child)->SetParentVisual(qobject_cast<TXStreamVisual *>(Parent));
    }
};

} // namespace

TEST_F(ComponentStream, WithAVisualLayerBlocksFollowParentsAndTheRootOwnsAll)
{
    RegisterClass<TXStreamVisual>();
    const TVisualTree tree;
    // The tree is a local object and holds for all reading and writing from here on, so it must be
    // taken out before the function ends.
    SetStreamTree(&tree);
    const QString text = "object Scheme1: TXStreamVisual\n"
                         "  object Panel1: TXStreamVisual\n"
                         "    object Label1: TXStreamVisual\n"
                         "    end\n"
                         "  end\n"
                         "  object Panel2: TXStreamVisual\n"
                         "  end\n"
                         "end\n";
    {
        const auto root = Read(text);
        // Label1 stands inside Panel1 but belongs to the root. With nesting by ownership Panel1
        // would own it, and the root would have 2 components instead of 3.
        ASSERT_EQ(root->ComponentCount(), 3);
        for (TComponent *c : root->ComponentList())
            EXPECT_EQ(c->Owner(), root.get());
        auto *label = qobject_cast<TXStreamVisual *>(root->FindComponent("Label1"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->ParentVisual(), root->FindComponent("Panel1"));
        EXPECT_EQ(ComponentToText(root.get()), text);
    }
    // Comes after the root has been freed at the end of the block; from here on nesting follows
    // ownership again, as the other tests expect.
    SetStreamTree(nullptr);
}

#include "ComponentStreamTest.moc"
