// The reference rows the landed objects add to the designer's "On Referanges" tree: one row per
// reference they hold, in their own order, nothing for an empty one.
#include "ClassRegistry.h"
#include "DesignHost.h"
#include "ReferenceTree.h"
#include "Rtti.h"
#include "XAlarm.h"

#include <gtest/gtest.h>

namespace {

// One recorded call of the tree handler. The pointers are only compared, never owned. Owner stands
// before Target here but after it in the handler's arguments, and as both have the same type, a
// swap in the initialiser would still compile.
struct TRow
{
    QString Text;
    TFmxObject *Owner;
    TFmxObject *Target;
    TFmxObject *Parent;
};

// Collects rows for as long as it is in scope. The installed handler captures this, so a recorder
// must stay where it was built. The destructor sets the handler to null and does not restore an
// earlier one, so two recorders should not overlap.
class RecordedRows
{
public:
    RecordedRows()
    {
        SetReferenceTreeHandler([this](const QString &Prop, TFmxObject *Target, TFmxObject *Owner, TFmxObject *Parent) {
            Rows.append({ReferenceTreeItemText(Prop, Target, Owner), Owner, Target, Parent});
        });
    }
    ~RecordedRows() { SetReferenceTreeHandler(nullptr); }
    QList<TRow> Rows;
};

// The properties are listed in the order in which their rows must appear.
struct TCase
{
    const char *ClassName;
    QStringList Properties;
};

// Each class is asked for its rows three times: with no reference set, with all but the first, and
// with all. An ASSERT that fails ends the whole test, so later classes are then not tried.
TEST(ReferenceRows, EachObjectListsItsReferencesInOrderAndSkipsEmptyOnes)
{
    const QString alarms[] = {QStringLiteral("AlarmError"), QStringLiteral("AlarmInfo")};
    const QList<TCase> cases = {
        {"TXScript", {alarms[0], alarms[1]}},
        {"TXTextLogger", {alarms[0], alarms[1]}},
        {"TXModBusTCPClient", {alarms[0], alarms[1], QStringLiteral("ActiveLed")}},
        {"TXModBusRTUClient", {alarms[0], alarms[1], QStringLiteral("ActiveLed")}},
        {"TXLedP", {QStringLiteral("OffPath"), QStringLiteral("OnPath"), QStringLiteral("NullPath")}},
        {"TXCheckBoxP", {QStringLiteral("OffPath"), QStringLiteral("OnPath"), QStringLiteral("NullPath")}},
        {"TXButtonP", {QStringLiteral("Path")}},
        {"TXGaugeC", {alarms[0]}},
        {"TXGaugeL", {alarms[0]}},
        {"TXEditN", {alarms[0]}},
        {"TXEditD", {alarms[0]}},
        {"TXTrackBar", {alarms[0]}},
        {"TXDigitalN", {alarms[0]}},
        {"TXLangRungBlock", {alarms[0]}},
        {"TXLangLinkValues", {alarms[0]}},
        {"TXLangLinkValuesEx", {alarms[0]}},
        {"TXLangLinkValuesIfEx", {alarms[0]}},
    };
    TDesignHost Host;
    TXScheme *scheme = Host.Scheme();
    // Any object would do as the parent row; the test only checks that the same pointer comes back
    // in each row.
    TFmxObject *parentRow = scheme;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.ClassName);
        auto *obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(c.ClassName), scheme));
        ASSERT_TRUE(obj);
        obj->SetParent(scheme);
        // Dropping the two leading letters turns TXScript into ObjScript. All objects stay in one
        // scheme until the end, so the names are built to differ.
        obj->SetName(QStringLiteral("Obj") + QString::fromLatin1(c.ClassName).mid(2));
        IDesignInterface *design = qobject_cast<IDesignInterface *>(obj);
        ASSERT_TRUE(design);
        {
            // The inner block removes this recorder's handler before the next recorder installs
            // its own.
            RecordedRows none;
            design->IDAddOnReferangesOnObject(parentRow);
            EXPECT_TRUE(none.Rows.isEmpty());
        }
        // Fill every reference but the first, then all: the empty one is left out, the order kept.
        QList<TFmxObject *> targets;
        for (const QString &prop : c.Properties) {
            const QMetaObject *cls = GetRttiProperty(obj, prop).ObjectClass();
            ASSERT_TRUE(cls) << prop.toStdString();
            // An alarm property or one declared as TXLedP gets an object of exactly its declared
            // class; any other property gets a TXPath. The class name is compared through
            // QByteArray so that the characters are compared, not two pointers.
            const QString targetClass = cls->inherits(&TXAlarm::staticMetaObject) || cls->className() == QByteArray("TXLedP")
                ? QString::fromLatin1(cls->className())
                : QStringLiteral("TXPath");
            auto *target = qobject_cast<TFmxObject *>(CreateComponent(targetClass, scheme));
            ASSERT_TRUE(target);
            target->SetParent(scheme);
            target->SetName(QString::fromLatin1(c.ClassName).mid(2) + prop);
            targets << target;
        }
        // The pass from 1 has to come first, since nothing is ever cleared again.
        // TXModBusTCPClient gives two rows, then three; a class with a single property gives none,
        // then one.
        for (int from : {1, 0}) {
            for (int i = from; i < c.Properties.size(); ++i)
                SetPropValue(obj, c.Properties[i], QVariant::fromValue<QObject *>(targets[i]));
            RecordedRows rec;
            design->IDAddOnReferangesOnObject(parentRow);
            // The size is asserted first because the loop below indexes the rows.
            ASSERT_EQ(rec.Rows.size(), c.Properties.size() - from);
            for (int i = from; i < c.Properties.size(); ++i) {
                // With from at 1, property 1 is expected in row 0.
                const TRow &row = rec.Rows[i - from];
                // For the script's first alarm the text is "ObjScript.AlarmError <~
                // ScriptAlarmError".
                EXPECT_EQ(row.Text, obj->Name() + QLatin1Char('.') + c.Properties[i] + QStringLiteral(" <~ ") + targets[i]->Name());
                EXPECT_EQ(row.Owner, obj);
                EXPECT_EQ(row.Target, targets[i]);
                EXPECT_EQ(row.Parent, parentRow);
            }
        }
    }
}

TEST(ReferenceRows, TheSchemeListsItsAlarmsAndNothingWithoutAHandler)
{
    TDesignHost Host;
    TXScheme *scheme = Host.Scheme();
    auto *alarm = qobject_cast<TFmxObject *>(CreateComponent(QStringLiteral("TXAlarm"), scheme));
    alarm->SetParent(scheme);
    alarm->SetName(QStringLiteral("Alarm1"));
    SetPropValue(scheme, QStringLiteral("AlarmError"), QVariant::fromValue<QObject *>(alarm));
    // No handler installed (the runner): the call adds nothing and does not fail.
    scheme->IDAddOnReferangesOnObject(scheme);
    // Created after the first call, so the single row expected below can come only from the
    // second.
    RecordedRows rec;
    scheme->IDAddOnReferangesOnObject(scheme);
    ASSERT_EQ(rec.Rows.size(), 1);
    EXPECT_EQ(rec.Rows[0].Text, scheme->Name() + QStringLiteral(".AlarmError <~ Alarm1"));
}

} // namespace
