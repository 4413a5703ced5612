/*
 * Exercises access by name to published properties, methods and events, using two small component
 * classes and a pen sub-object declared here. Look-ups start from a class's staticMetaObject or
 * from a live object, yield a TRttiProperty, and reads, writes, defaults, type names and event
 * bindings build on that. The tests set state through one route, by name or by setter, and check
 * it through the other. Registered classes, defaults and type names belong to the class and not to
 * an object, so they outlast the test that registers them.
 */
#include "ClassRegistry.h"
#include "EnumText.h"
#include "Exception.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "PublishedMethod.h"
#include "Rtti.h"
#include "SetType.h"
#include "XLangEvent.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QPointer>
#include <atomic>
#include <thread>
#include <vector>

namespace XRttiTest {
// Gives the namespace its own meta-object, which Q_ENUM_NS needs to record the member names. The
// conversions between enum values and text in the tests depend on those recorded names.
Q_NAMESPACE
enum class TXWordKind { tgUint16, tgInt16, tgUint32, tgFloat };
Q_ENUM_NS(TXWordKind)
// More members than a 32-bit flag word holds.
enum class TXPart { xp00, xp01, xp02, xp03, xp04, xp05, xp06, xp07, xp08, xp09, xp10, xp11, xp12, xp13, xp14, xp15, xp16, xp17, xp18, xp19, xp20, xp21, xp22, xp23, xp24, xp25, xp26, xp27, xp28, xp29, xp30, xp31, xp32, xp33, xp34, xp35, xp36, xp37, xp38, xp39 };
Q_ENUM_NS(TXPart)
} // namespace XRttiTest

using XRttiTest::TXPart;
using XRttiTest::TXWordKind;
using TXParts = TSet<TXPart>;

namespace {

// A persistent object that is not a component. It serves as the sub-object behind Pen, and also as
// the wrong kind of object where a component is required.
class TXPen : public TPersistent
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
    quint32 m_color = 0xFF000000;
    double m_thickness = 1;
};

// One published property of every kind.
class TXSample : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TXWordKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TXParts Parts READ Parts WRITE SetParts)
    Q_PROPERTY(TXPen *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TComponent *Target READ Target WRITE SetTarget)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    // The pen is created once and m_pen is not reassigned afterwards, so Pen() returns the same
    // object for the life of the sample.
    explicit TXSample(TComponent *AOwner = nullptr) : TComponent(AOwner), m_pen(new TXPen(this)) {}

    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    TXWordKind Kind() const { return m_kind; }
    void SetKind(TXWordKind v) { m_kind = v; }
    TXParts Parts() const { return m_parts; }
    void SetParts(const TXParts &v) { m_parts = v; }
    TXPen *Pen() const { return m_pen; }
    // Copies the values into the existing pen instead of taking the pointer, so two samples do not
    // end up sharing one pen. The comma keeps both copies under the if: with a null argument
    // neither runs and the pen stays as it is.
    void SetPen(TXPen *v) { if (v) m_pen->SetColor(v->Color()), m_pen->SetThickness(v->Thickness()); }
    TComponent *Target() const { return m_target; }
    // Keeps the bare pointer without taking ownership; null means no target.
    void SetTarget(TComponent *v) { m_target = v; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    TXLangEvent OnChange() const { return FOnChange.Get(); }
    void SetOnChange(const TXLangEvent &v) { FOnChange.Set(v); }

    void Change() { FOnChange.Fire(); }

    // Q_INVOKABLE makes these callable by name. Their order of declaration counts, because a test
    // compares the full list of published methods.
    Q_INVOKABLE QString Describe() const { return QStringLiteral("sample"); }
    Q_INVOKABLE int Add(int a, int b) const { return a + b; }
    Q_INVOKABLE QVariant Echo(const QVariant &v) const { return v; }
    Q_INVOKABLE void Touch() { ++touched; }
    Q_INVOKABLE void SetKindByName(TXWordKind k) { m_kind = k; }
    Q_INVOKABLE void Fail() { throw EConvertError(QStringLiteral("failed on purpose")); }

    // Counts calls of Touch, which returns nothing, so a test can tell that it really ran.
    int touched = 0;

public slots:
    // A public slot without Q_INVOKABLE: it is in the meta-object, yet calling it by name must be
    // refused.
    void NotPublished() {}

private:
    int m_count = 0;
    double m_ratio = 0;
    QString m_caption;
    bool m_active = false;
    TXWordKind m_kind = TXWordKind::tgUint16;
    TXParts m_parts;
    TXPen *m_pen;
    TComponent *m_target = nullptr;
    QVariant m_value;
    TXEventField FOnChange;
};

// Re-publishes Count as "count", adds its own properties and redefines Describe.
class TXSampleEx : public TXSample
{
    Q_OBJECT
    Q_PROPERTY(int count READ Count WRITE SetCount)
    Q_PROPERTY(QString Extra READ Extra WRITE SetExtra)
public:
    using TXSample::TXSample;
    QString Extra() const { return m_extra; }
    void SetExtra(const QString &v) { m_extra = v; }
    // Hides the base method instead of overriding it, as Describe is not virtual. Which one runs
    // by name therefore depends on the look-up starting at the object's own class.
    Q_INVOKABLE QString Describe() const { return QStringLiteral("sample ex"); }

private:
    QString m_extra;
};

// What a library's registration function does for these types.
void RegisterTestTypes()
{
    // Several tests call this within one process, so registering the same set type again must do
    // no harm.
    RegisterSetType<TXPart>();
}

// Keeps order and spelling, so comparing the result checks both the sequence of properties and
// which spelling won.
QStringList Names(const QList<TRttiProperty> &list)
{
    QStringList names;
    for (const TRttiProperty &p : list)
        names.append(p.Name());
    return names;
}

} // namespace

TEST(Rtti, EveryKindIsClassified)
{
    RegisterTestTypes();
    using K = TPropertyKind;
    // Tag and Name are declared by TComponent, so the table covers inherited properties as well as
    // those of TXSample.
    const struct { const char *name; K kind; } cases[] = {
        {"Count", K::pkInteger},        {"Ratio", K::pkFloat},      {"Caption", K::pkString},
        {"Active", K::pkBoolean},       {"Kind", K::pkEnumeration}, {"Parts", K::pkSet},
        {"Pen", K::pkPersistent},       {"Target", K::pkReference}, {"Value", K::pkVariant},
        {"OnChange", K::pkEvent},       {"Tag", K::pkInteger},      {"Name", K::pkString},
    };
    for (const auto &c : cases) {
        const TRttiProperty p = FindProperty(&TXSample::staticMetaObject, QString::fromLatin1(c.name));
        // Stops at a name that is not found, since the kind of an invalid property would say
        // nothing useful.
        ASSERT_TRUE(p.IsValid()) << c.name;
        EXPECT_EQ(p.Kind(), c.kind) << c.name << " is " << PropertyKindName(p.Kind()).toStdString();
    }
    // objectName is a real Qt property inherited from QObject, but it must stay hidden; components
    // publish Name instead. An unknown name gives an invalid property here and does not throw.
    EXPECT_FALSE(FindProperty(&TXSample::staticMetaObject, "objectName"));
    EXPECT_FALSE(FindProperty(&TXSample::staticMetaObject, "Missing"));
}

TEST(Rtti, ReadAndWriteByNameAndPathInAnyCase)
{
    TComponent root;
    auto *s = new TXSample(&root);
    auto *other = new TComponent(&root);
    other->SetName("Other");

    // The values mix native types with text that has to be converted to the property's type: "2.5"
    // becomes a double, "True" a bool and "TGFLOAT" the member tgFloat.
    SetPropValue(s, "count", 7);
    SetPropValue(s, "RATIO", "2.5");
    SetPropValue(s, "Caption", QStringLiteral("Hello"));
    SetPropValue(s, "active", "True");
    SetPropValue(s, "Kind", "TGFLOAT");
    // The order in the text does not matter: this reads back below as "[xp00, xp33, xp39]", by
    // ordinal. Two of the members lie beyond the first 32.
    SetPropValue(s, "Parts", "[xp39, xp00, xp33]");
    // A path is resolved step by step: "pen" on the sample, then "color" on the object found
    // there. The setter of the pen runs, not SetPen.
    SetPropValue(s, "pen.color", 0xFF112233u);
    SetPropValue(s, "Pen.Thickness", 3.0);
    SetPropValue(s, "target", QVariant::fromValue(other));
    SetPropValue(s, "Value", QVariant(QStringLiteral("v")));

    EXPECT_EQ(s->Count(), 7);
    EXPECT_DOUBLE_EQ(s->Ratio(), 2.5);
    EXPECT_EQ(s->Caption(), "Hello");
    EXPECT_TRUE(s->Active());
    EXPECT_EQ(s->Kind(), TXWordKind::tgFloat);
    EXPECT_EQ(s->Parts(), (TXParts{TXPart::xp00, TXPart::xp33, TXPart::xp39}));
    EXPECT_EQ(s->Pen()->Color(), 0xFF112233u);
    EXPECT_DOUBLE_EQ(s->Pen()->Thickness(), 3.0);
    EXPECT_EQ(s->Target(), other);
    EXPECT_EQ(s->Value(), QVariant(QStringLiteral("v")));

    EXPECT_EQ(GetPropValue(s, "COUNT").toInt(), 7);
    EXPECT_EQ(GetPropValue(s, "PEN.COLOR").toUInt(), 0xFF112233u);
    EXPECT_EQ(GetPropValue(s, "Value"), QVariant(QStringLiteral("v")));
    // Text comes back in the declared spelling, whatever case was used to write the value or to
    // name the property.
    EXPECT_EQ(GetEnumOrSetText(s, "kind"), "tgFloat");
    EXPECT_EQ(GetEnumOrSetText(s, "parts"), "[xp00, xp33, xp39]");

    // A reference is cleared with an empty value; the owned sub-object stays.
    SetPropValue(s, "Target", QVariant());
    EXPECT_EQ(s->Target(), nullptr);
}

TEST(Rtti, BadValuesAndNamesAreRefusedAndLeaveTheObjectAlone)
{
    TXSample s;
    // Start values that differ from the defaults 0 and tgUint16, so a refused write that reset the
    // property would be noticed as well as one that stored something.
    s.SetCount(3);
    s.SetKind(TXWordKind::tgInt16);
    TXPen notAComponent;
    // The Count rows cover text that is no number, a fraction, one step past either end of int
    // (2147483648 and -2147483649), numeric values too large for int, and NaN. Kind has ordinals 0
    // to 3, so 99 is refused. A set needs its brackets and no empty element. The Target row passes
    // a live object of the wrong class, and "Count.X" tries to go through a plain number.
    const struct { const char *path; QVariant value; } cases[] = {
        {"Count", QStringLiteral("abc")},
        {"Count", QStringLiteral("12.5x")},
        {"Count", QStringLiteral("12.5")},
        {"Count", QStringLiteral("2147483648")},
        {"Count", QStringLiteral("-2147483649")},
        {"Count", QStringLiteral("99999999999999")},
        {"Count", 1e10},
        {"Count", qlonglong(1) << 40},
        {"Count", std::numeric_limits<double>::quiet_NaN()},
        {"Active", QStringLiteral("perhaps")},
        {"Kind", QStringLiteral("tgNothing")},
        {"Kind", 99},
        {"Parts", QStringLiteral("[xp01, nope]")},
        {"Parts", QStringLiteral("xp01")},
        {"Parts", QStringLiteral("[xp01,,xp02]")},
        {"Target", QVariant::fromValue<QObject *>(&notAComponent)},
        {"Missing", 1},
        {"Pen.Missing", 1},
        {"Count.X", 1},
        {"OnChange", QStringLiteral("Touch")},
    };
    // Expects the common base type, because the rows fail for different reasons: a value that
    // cannot be converted or a property that cannot be found.
    for (const auto &c : cases)
        EXPECT_THROW(SetPropValue(&s, QString::fromLatin1(c.path), c.value), Exception) << c.path;
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Kind(), TXWordKind::tgInt16);
    // "[xp01, nope]" starts with a valid member, so an empty set here shows that the text is
    // converted completely before anything is stored.
    EXPECT_TRUE(s.Parts().IsEmpty());
    // the edges of the range, and whole numbers in other forms, are taken
    const struct { QVariant value; int count; } taken[] = {
        {QStringLiteral("2147483647"), 2147483647}, {QStringLiteral("-2147483648"), -2147483647 - 1},
        {QStringLiteral(" 12 "), 12}, {QStringLiteral("1e3"), 1000}, {12.0, 12}, {qlonglong(-5), -5}};
    // What counts is that the value is whole, not how it is written: "1e3" gives 1000 and 12.0
    // gives 12, while "12.5" was refused above. The lowest int is spelled -2147483647 - 1 because
    // 2147483648 itself does not fit an int.
    for (const auto &t : taken) {
        SetPropValue(&s, "Count", t.value);
        EXPECT_EQ(s.Count(), t.count) << t.value.toString().toStdString();
    }

    // Reading an unknown name throws too, and the message repeats the name as the caller spelled
    // it. FAIL is reached only if nothing was thrown.
    try {
        GetPropValue(&s, "Colour");
        FAIL();
    } catch (const EPropertyError &e) {
        EXPECT_EQ(e.Message(), "Property Colour does not exist");
    }
}

TEST(Rtti, PathsThroughReferencesAndEmptyLinks)
{
    TComponent root;
    auto *a = new TXSample(&root);
    auto *b = new TXSample(&root);
    a->SetTarget(b);
    b->SetCaption("B");

    // Receives the object that holds the last property of the path, which is often not the object
    // the path started from. GetValue must be given this object.
    QObject *owner = nullptr;
    TRttiProperty p = ResolvePropertyPath(a, "Pen.Color", &owner);
    ASSERT_TRUE(p);
    EXPECT_EQ(owner, a->Pen());
    EXPECT_EQ(p.Name(), "Color");

    // The same walk through a reference: the owner is now b, a separate component, and the value
    // read is b's caption.
    p = ResolvePropertyPath(a, "target.caption", &owner);
    ASSERT_TRUE(p);
    EXPECT_EQ(owner, b);
    EXPECT_EQ(p.GetValue(owner).toString(), "B");

    // An empty link, an unknown head and a head that is no object give nothing.
    for (const char *path : {"Target.Target.Caption", "Font.Size", "Count.Caption", "", "Pen."}) {
        // Set to a non-null object before each call, so the null check below proves that the
        // function cleared it. In "Target.Target.Caption" the first step reaches b, whose own
        // Target is empty.
        owner = a;
        EXPECT_FALSE(ResolvePropertyPath(a, QString::fromLatin1(path), &owner)) << path;
        EXPECT_EQ(owner, nullptr) << path;
    }
    // A null start object gives an invalid property and no exception.
    EXPECT_FALSE(ResolvePropertyPath(nullptr, "Caption", &owner));
    EXPECT_FALSE(GetRttiProperty(nullptr, "Caption"));
}

TEST(Rtti, RepublishedSpellingIsOnePropertyInAncestorOrder)
{
    const QStringList base = Names(GetPropertyList(&TXSample::staticMetaObject));
    EXPECT_EQ(base, (QStringList{"Name", "Tag", "Count", "Ratio", "Caption", "Active", "Kind", "Parts", "Pen",
                                 "Target", "Value", "OnChange"}));
    QStringList derived = base;
    // The descendant's spelling takes over the ancestor's place at index 2 and adds no second
    // entry; only Extra, which is new, goes to the end.
    derived[2] = "count";
    derived.append("Extra");
    EXPECT_EQ(Names(GetPropertyList(&TXSampleEx::staticMetaObject)), derived);
    // The own list holds just what the class itself declares, so the re-published count appears
    // here although its accessors are inherited.
    EXPECT_EQ(Names(GetOwnPropertyList(&TXSampleEx::staticMetaObject)), (QStringList{"count", "Extra"}));
    EXPECT_EQ(Names(GetOwnPropertyList(&TComponent::staticMetaObject)), (QStringList{"Name", "Tag"}));

    TXSampleEx ex;
    // Either spelling reaches the one property, which reports itself as "count" when asked through
    // the descendant.
    SetPropValue(&ex, "COUNT", 5);
    EXPECT_EQ(ex.Count(), 5);
    EXPECT_EQ(GetRttiProperty(&ex, "Count").Name(), "count");
}

TEST(Rtti, SetTypeBeyond32MembersToAndFromText)
{
    // xp31 and xp32 sit on either side of the 32-bit boundary, where a set kept in a single 32-bit
    // word would go wrong.
    TXParts parts{TXPart::xp00, TXPart::xp31, TXPart::xp32, TXPart::xp39};
    EXPECT_EQ(parts.Count(), 4);
    EXPECT_TRUE(parts.Contains(TXPart::xp32));
    EXPECT_FALSE(parts.Contains(TXPart::xp01));
    EXPECT_EQ(parts.ToText(), "[xp00, xp31, xp32, xp39]");
    // Case, order and spaces around brackets, commas and names are all ignored when reading.
    EXPECT_EQ(TXParts::FromText(" [ XP39 ,xp00,xp32 , xp31 ] "), parts);
    EXPECT_EQ(TXParts::FromText("[]"), TXParts());
    EXPECT_EQ(TXParts().ToText(), "[]");
    // xp40 is one past the last declared member.
    EXPECT_THROW(TXParts::FromText("[xp40]"), EConvertError);
    EXPECT_THROW(TXParts::FromText("xp00"), EConvertError);

    // Pascal's operators.
    const TXParts low{TXPart::xp00, TXPart::xp31};
    // Minus is difference, times is intersection, plus is union and <= is subset: {0, 31, 32, 39}
    // minus {0, 31} leaves {32, 39}.
    EXPECT_EQ(parts - low, (TXParts{TXPart::xp32, TXPart::xp39}));
    EXPECT_EQ(parts * low, low);
    EXPECT_EQ(low + TXParts{TXPart::xp39}, (TXParts{TXPart::xp00, TXPart::xp31, TXPart::xp39}));
    EXPECT_TRUE(low <= parts);
    EXPECT_FALSE(parts <= low);

    // Generic conversions, without knowing the C++ type.
    const QVariant v = QVariant::fromValue(parts);
    EXPECT_TRUE(IsSetType(v.metaType()));
    EXPECT_EQ(v.toString(), "[xp00, xp31, xp32, xp39]");
    QVariant text(QStringLiteral("[xp05]"));
    // convert changes the variant in place, from a string to the set type. The next line reads it
    // as a set, so a failure has to stop the test here.
    ASSERT_TRUE(text.convert(v.metaType()));
    EXPECT_EQ(text.value<TXParts>(), TXParts{TXPart::xp05});
    // Ordinals are the members' positions in the enum, in ascending order.
    EXPECT_EQ(SetOrdinals(v), (QList<int>{0, 31, 32, 39}));
    EXPECT_EQ(SetFromOrdinals(v.metaType(), {1, 2}).value<TXParts>(), (TXParts{TXPart::xp01, TXPart::xp02}));
    EXPECT_EQ(SetFromText(v.metaType(), "[xp03]").value<TXParts>(), TXParts{TXPart::xp03});

    // A set of 128 members still fits; the element enum is the same.
    using TWide = TSet<TXPart, 192>;
    TWide wide{TXPart::xp39};
    EXPECT_EQ(wide.ToText(), "[xp39]");
}

TEST(Rtti, EnumerationTextsBothWays)
{
    EXPECT_EQ(EnumToText(TXWordKind::tgUint32), "tgUint32");
    EXPECT_EQ(EnumFromText<TXWordKind>("TGINT16"), TXWordKind::tgInt16);
    EXPECT_THROW(EnumFromText<TXWordKind>("tgInt64"), EConvertError);
    const QVariant v = QVariant::fromValue(TXWordKind::tgFloat);
    EXPECT_EQ(EnumToText(v), "tgFloat");
    // tgUint32 is the third member, so its ordinal is 2. The variant overload takes the enum type
    // at run time from the meta type.
    EXPECT_EQ(EnumVariantValue(EnumFromText(v.metaType(), "tgUint32")), 2);
    // The name comes without its enclosing namespace.
    EXPECT_EQ(QString::fromLatin1(EnumOfType(v.metaType()).name()), "TXWordKind");
}

TEST(Rtti, StoredDefaultsAreInheritedAndOverridden)
{
    // Defaults may be given as text for enums and sets, and are later compared with the typed
    // value of the property.
    RegisterPropertyDefault(&TXSample::staticMetaObject, "Count", 10);
    RegisterPropertyDefault(&TXSample::staticMetaObject, "Kind", "tgUint32");
    RegisterPropertyDefault(&TXSample::staticMetaObject, "Parts", "[xp01, xp35]");
    // The descendant overrides the default for Count under its own spelling. With both objects at
    // 10, only the base sample is at its default; the other one needs 20.
    RegisterPropertyDefault(&TXSampleEx::staticMetaObject, "count", 20);
    EXPECT_THROW(RegisterPropertyDefault(&TXSample::staticMetaObject, "Nope", 1), EPropertyError);

    TXSample s;
    TXSampleEx ex;
    s.SetCount(10);
    ex.SetCount(10);
    EXPECT_TRUE(IsStoredDefault(&s, "Count"));
    EXPECT_FALSE(IsStoredDefault(&ex, "Count"));
    ex.SetCount(20);
    EXPECT_TRUE(IsStoredDefault(&ex, "count"));

    s.SetKind(TXWordKind::tgUint32);
    EXPECT_TRUE(IsStoredDefault(&s, "Kind"));
    ex.SetKind(TXWordKind::tgUint32); // inherited from TXSample
    EXPECT_TRUE(IsStoredDefault(&ex, "kind"));
    // Built in the opposite order from the registered text, yet equal, because sets compare by
    // membership.
    s.SetParts({TXPart::xp35, TXPart::xp01});
    EXPECT_TRUE(IsStoredDefault(&s, "Parts"));
    s.SetParts({TXPart::xp35});
    EXPECT_FALSE(IsStoredDefault(&s, "Parts"));
    EXPECT_FALSE(IsStoredDefault(&s, "Ratio")); // no default: always written

    // What the writer writes.
    auto written = [&](const char *name) { return IsPropertyWritten(&s, GetRttiProperty(&s, name)); };
    // Back at the default of 10, so Count is left out. Ratio is still 0 but has no registered
    // default, so even that is written.
    s.SetCount(10);
    EXPECT_FALSE(written("Count"));
    EXPECT_TRUE(written("Ratio"));
    EXPECT_FALSE(written("Value")); // unassigned variant
    EXPECT_FALSE(written("Target")); // empty reference
    // The property is declared with STORED false.
    EXPECT_FALSE(written("OnChange"));
    EXPECT_TRUE(written("Pen"));
    // An assigned zero is not the same as an unassigned variant: it carries a type and a value, so
    // it has to be written.
    s.SetValue(0);
    EXPECT_TRUE(written("Value"));
}

TEST(Rtti, PublishedMethodsOwnClassFirstAndQObjectHidden)
{
    TXSample base;
    TXSampleEx ex;
    EXPECT_EQ(InvokePublishedMethod(&base, "describe").toString(), "sample");
    EXPECT_EQ(InvokePublishedMethod(&ex, "DESCRIBE").toString(), "sample ex");
    // Arguments are converted to the parameter types before the call: the text "3" becomes 3, and
    // 2 + 3 gives 5.
    EXPECT_EQ(InvokePublishedMethod(&ex, "add", {2, QStringLiteral("3")}).toInt(), 5);
    EXPECT_EQ(InvokePublishedMethod(&ex, "Echo", {QStringLiteral("x")}), QVariant(QStringLiteral("x")));
    // A method without a result gives an invalid variant, so the counter has to show that the call
    // took place.
    EXPECT_FALSE(InvokePublishedMethod(&ex, "Touch").isValid());
    EXPECT_EQ(ex.touched, 1);
    InvokePublishedMethod(&ex, "SetKindByName", {QStringLiteral("tgFloat")});
    EXPECT_EQ(ex.Kind(), TXWordKind::tgFloat);
    // The exception thrown inside the method reaches the caller with its own type. A wrong number
    // of arguments is a different error from an argument that cannot be converted.
    EXPECT_THROW(InvokePublishedMethod(&ex, "Fail"), EConvertError);
    EXPECT_THROW(InvokePublishedMethod(&ex, "Add", {1}), EPropertyError);
    EXPECT_THROW(InvokePublishedMethod(&ex, "Add", {1, QStringLiteral("x")}), EConvertError);

    // The first three come from QObject, NotPublished is a slot, and Nothing does not exist. They
    // raise the same error, so hidden and unknown names look alike to the caller.
    for (const char *hidden : {"deleteLater", "destroyed", "objectNameChanged", "NotPublished", "Nothing"})
        EXPECT_THROW(InvokePublishedMethod(&ex, QString::fromLatin1(hidden)), EPropertyError) << hidden;

    QStringList listed;
    for (const QMetaMethod &m : GetPublishedMethodList(&TXSampleEx::staticMetaObject))
        listed.append(QString::fromLatin1(m.name()));
    // Describe appears once although two classes declare it, and the check below shows that the
    // entry is the descendant's. Inherited methods follow in the order of declaration.
    EXPECT_EQ(listed, (QStringList{"Describe", "Add", "Echo", "Touch", "SetKindByName", "Fail"}));
    EXPECT_EQ(GetPublishedMethodList(&TXSampleEx::staticMetaObject).first().enclosingMetaObject(),
              &TXSampleEx::staticMetaObject);
}

TEST(Rtti, EventsBindToMethodsAndHoldTheReceiverWeakly)
{
    TXSample source;
    // Created without an owner so that it can be deleted halfway, while the event is still bound
    // to it.
    auto *receiver = new TXSampleEx;
    BindEventToMethod(&source, "onchange", receiver, "touch");
    const TXLangEvent bound = source.OnChange();
    EXPECT_TRUE(bound.IsAssigned());
    EXPECT_EQ(bound.Receiver(), receiver);
    EXPECT_EQ(bound.MethodName(), "Touch");
    // One firing through the object's own method and one by name, hence a count of 2.
    source.Change();
    FireEvent(&source, "OnChange");
    EXPECT_EQ(receiver->touched, 2);

    // Refused bindings must leave the existing one alone. A handler has to be a published method
    // without parameters, and the source property has to be an event, which Caption is not.
    EXPECT_THROW(BindEventToMethod(&source, "OnChange", receiver, "Add"), EPropertyError); // takes arguments
    EXPECT_THROW(BindEventToMethod(&source, "OnChange", receiver, "deleteLater"), EPropertyError);
    EXPECT_THROW(BindEventToMethod(&source, "Caption", receiver, "Touch"), EPropertyError);

    delete receiver;
    // Deleting the receiver is enough to make the event unassigned; no explicit unbinding is
    // needed.
    EXPECT_FALSE(source.OnChange().IsAssigned());
    source.Change(); // nothing to call, nothing happens

    int calls = 0;
    // A handler can also be a plain callable with no receiver. It then stays bound until it is
    // replaced or cleared.
    source.SetOnChange(TXLangEvent(nullptr, [&calls] { ++calls; }));
    source.Change();
    EXPECT_EQ(calls, 1);
    ClearEvent(&source, "OnChange");
    source.Change();
    EXPECT_EQ(calls, 1);
}

TEST(Rtti, EventRebindWhileFiringFromAnotherThread)
{
    // Every firing reaches exactly one of the two handlers, however often the binding changes.
    TXSample source;
    // The handlers run on the firing thread while the sums are read on this one, so the counters
    // are atomic.
    std::atomic<int> a{0}, b{0};
    const TXLangEvent toA(nullptr, [&a] { ++a; });
    const TXLangEvent toB(nullptr, [&b] { ++b; });
    // Bound before the thread starts, because a firing that found no handler would leave the total
    // short.
    source.SetOnChange(toA);
    constexpr int fires = 20000;
    std::atomic<bool> done{false};
    std::thread firing([&] {
        for (int i = 0; i < fires; ++i)
            source.Change();
        done = true;
    });
    // Swaps handlers for as long as the other thread fires: even rounds bind toB, odd rounds toA.
    for (int i = 0; !done; ++i)
        source.SetOnChange(i % 2 ? toA : toB);
    // Joined before the counters are read, and before the locals that the thread uses by reference
    // go out of scope.
    firing.join();
    // A lost firing would make the sum smaller than 20000 and a doubled one larger; how it splits
    // between the two handlers is left to timing.
    EXPECT_EQ(a + b, fires);
}

TEST(Rtti, AccessByNameFromManyThreadsAtOnce)
{
    // The first look-ups of a class race to build its tables.
    RegisterTestTypes();
    constexpr int threads = 4, rounds = 200;
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&good, t] {
            // Each thread works on its own object, so what the threads share is the class-level
            // look-up data and not the property values.
            TXSampleEx own;
            for (int i = 0; i < rounds; ++i) {
                // The value depends on round and thread, up to 199 + 3 = 202, so a stale or
                // foreign value would be noticed in the check below.
                SetPropValue(&own, "Count", i + t);
                SetPropValue(&own, "Parts", "[xp01, xp39]");
                if (GetPropValue(&own, "count").toInt() == i + t && own.Parts().Count() == 2
                    && InvokePublishedMethod(&own, "Describe").toString() == "sample ex")
                    ++good;
            }
        });
    for (std::thread &w : workers)
        w.join();
    // Workers only count successes, and the total is compared here after the joins: 4 * 200 = 800.
    EXPECT_EQ(good, threads * rounds);
}

TEST(Rtti, ClassRegistryCreatesByNameAndListsDescendants)
{
    RegisterRtlClasses();
    RegisterClasses<TXSample, TXSampleEx, TXPen>();
    RegisterClass<TXSample>(); // again: nothing happens

    TComponent owner;
    // The name is matched in any case, and the new component belongs to the owner, so the test
    // does not delete it.
    TComponent *c = CreateComponent("txsampleex", &owner);
    ASSERT_NE(qobject_cast<TXSampleEx *>(c), nullptr);
    EXPECT_EQ(c->Owner(), &owner);
    EXPECT_EQ(FindClass("TXSAMPLE"), &TXSample::staticMetaObject);
    EXPECT_THROW(CreateComponent("TXUnknown", &owner), EClassNotFound);
    // TXPen is registered but is no component, which is a different error from a name that nobody
    // registered.
    EXPECT_THROW(CreateComponent("TXPen", &owner), EComponentError);
    // No owner is passed in this call, so the caller holds the result and must free it.
    std::unique_ptr<TPersistent> pen(CreatePersistent("TXPen"));
    EXPECT_NE(qobject_cast<TXPen *>(pen.get()), nullptr);

    // The result is one comma-separated string that leaves out the class asked about.
    EXPECT_EQ(GetDescendantClassNames(&TXSample::staticMetaObject), "TXSampleEx");
    EXPECT_EQ(GetDescendantClassNames(&TXSampleEx::staticMetaObject), "");
    // Checked by membership and not by equality, because other registered components may be listed
    // too. TXPen descends from TPersistent directly and so must be absent.
    const QStringList underComponent = GetDescendantClassNames("TComponent").split(',');
    EXPECT_TRUE(underComponent.contains("TXSample") && underComponent.contains("TXSampleEx"));
    EXPECT_FALSE(underComponent.contains("TComponent") || underComponent.contains("TXPen"));
}

TEST(Rtti, AssignCopiesPublishedStateButNotNameOrEvents)
{
    TComponent root;
    auto *a = new TXSample(&root);
    auto *b = new TXSample(&root);
    a->SetName("A");
    b->SetName("B");
    b->SetCount(4);
    b->SetKind(TXWordKind::tgUint32);
    b->SetParts({TXPart::xp38});
    b->Pen()->SetColor(0xFF00FF00);
    b->SetTarget(&root);
    int fired = 0;
    b->SetOnChange(TXLangEvent(nullptr, [&fired] { ++fired; }));

    a->Assign(b);
    EXPECT_EQ(a->Name(), "A");
    EXPECT_EQ(a->Count(), 4);
    EXPECT_EQ(a->Kind(), TXWordKind::tgUint32);
    EXPECT_EQ(a->Parts(), TXParts{TXPart::xp38});
    EXPECT_EQ(a->Pen()->Color(), 0xFF00FF00u);
    // The colour was copied into a's own pen and the pen object itself was not taken over. Target,
    // by contrast, is a plain reference, so both samples now point to the same component.
    EXPECT_NE(a->Pen(), b->Pen());
    EXPECT_EQ(a->Target(), &root);
    EXPECT_FALSE(a->OnChange().IsAssigned());
}

TEST(Rtti, InspectableProperties)
{
    EXPECT_TRUE(IsInspectableProperty(FindProperty(&TXSample::staticMetaObject, "Parts")));
    EXPECT_TRUE(IsInspectableProperty(FindProperty(&TXSample::staticMetaObject, "Pen")));
    EXPECT_FALSE(IsInspectableProperty(FindProperty(&TXSample::staticMetaObject, "OnChange")));
    // An invalid property is simply not inspectable, so callers may pass a failed look-up straight
    // in.
    EXPECT_FALSE(IsInspectableProperty(TRttiProperty()));

    // Object-valued properties open at most two levels of rows; plain values go anywhere.
    const TRttiProperty pen = FindProperty(&TXSample::staticMetaObject, "Pen");
    const TRttiProperty target = FindProperty(&TXSample::staticMetaObject, "Target");
    const TRttiProperty count = FindProperty(&TXSample::staticMetaObject, "Count");
    for (int level : {0, 1})
        EXPECT_TRUE(IsInspectableProperty(pen, level) && IsInspectableProperty(target, level)) << level;
    // Levels count from 0, so level 2 is the first one where an object-valued property is refused,
    // whether it is an owned sub-object or a reference.
    EXPECT_FALSE(IsInspectableProperty(pen, 2));
    EXPECT_FALSE(IsInspectableProperty(target, 3));
    EXPECT_TRUE(IsInspectableProperty(count, 5));
    EXPECT_FALSE(IsInspectableProperty(FindProperty(&TXSample::staticMetaObject, "OnChange"), 0));
}

TEST(Rtti, PropertyTypeNames)
{
    RegisterTestTypes();
    const QMetaObject *sample = &TXSample::staticMetaObject;
    // Type names are finer than kinds: Tag is classified as pkInteger above but is named Int64
    // here.
    const QList<std::pair<const char *, const char *>> expected{
        {"Count", "Integer"},      {"Ratio", "Double"}, {"Caption", "String"}, {"Active", "Boolean"},
        {"Kind", "TXWordKind"},    {"Parts", "TXParts"}, {"Pen", "TXPen"},     {"Target", "TComponent"},
        {"Value", "Variant"},      {"OnChange", "TXLangEvent"}, {"Name", "String"}, {"Tag", "Int64"},
    };
    // Checked before the registrations below, which change the name reported for Target.
    for (const auto &[name, type] : expected)
        EXPECT_EQ(PropertyTypeName(sample, FindProperty(sample, name)), type) << name;
    EXPECT_EQ(PropertyTypeName(sample, TRttiProperty()), "");

    // A registered name is class metadata: inherited, and replaceable by a descendant.
    RegisterPropertyTypeName(&TXPen::staticMetaObject, "Color", QStringLiteral("TAlphaColor"));
    RegisterPropertyTypeName(sample, "Target", QStringLiteral("TXPath"));
    TXPen pen;
    EXPECT_EQ(PropertyTypeName(&pen, GetRttiProperty(&pen, "color")), "TAlphaColor");
    // TXSampleEx has no name of its own for Target yet, so it takes the one registered for its
    // ancestor.
    EXPECT_EQ(PropertyTypeName(&TXSampleEx::staticMetaObject, FindProperty(sample, "Target")), "TXPath");
    RegisterPropertyTypeName(&TXSampleEx::staticMetaObject, "Target", QStringLiteral("TControl"));
    EXPECT_EQ(PropertyTypeName(&TXSampleEx::staticMetaObject, FindProperty(sample, "Target")), "TControl");
    // The descendant's replacement does not reach back to the ancestor, which still answers
    // TXPath.
    EXPECT_EQ(PropertyTypeName(sample, FindProperty(sample, "Target")), "TXPath");
    // Asks the property alone, without a class, so registered names play no part and the declared
    // type is returned.
    EXPECT_EQ(TypeNameOf(FindProperty(sample, "Target")), "TComponent");
    EXPECT_THROW(RegisterPropertyTypeName(sample, "Missing", QStringLiteral("TFileName")), EPropertyError);
}

#include "RttiTest.moc"
