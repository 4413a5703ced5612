// The grid lists only what an object's own class declares, so each design class publishes again
// the inherited properties it shows: its name, its size, its fill...
#include "ClassRegistry.h"
#include "InspectorFixtures.h"
#include "PropertyInspector.h"
#include "Strings.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include <QSet>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Each class is checked twice against its list: the property must be declared by the class itself,
// and the grid must show a row for it when an instance is selected. The first check reads only the
// meta-object; the second needs a live object and a grid that has finished filling.
TEST(RepublishedProperties, EveryDesignClassShowsWhatItPublishesAgain)
{
    // Each pair holds a registered class name and the names expected of it, parted by single
    // spaces. Names are compared with their case, so "position" under TXScript and "Position"
    // under TXTimer are different entries and must match the declarations exactly. A doubled or
    // trailing space would produce an empty name, which then fails as a missing property. The
    // lists are a minimum: a property that a class declares but that is not named here goes
    // unnoticed, so a newly republished property is covered only once it is added.
    const QList<std::pair<const char *, const char *>> classes{
        {"TXScheme", "Scale Name Size Tag StyleName Touch"},
        {"TXAlarm", "Height Fill Stroke Corners CornerType XRadius YRadius Hint ShowHint Name"},
        {"TXAlarmGliph", "Data Fill Stroke Name"},
        {"TXAlarmLabel", "Name"},
        {"TXAlarmMenager", "Align Size Enabled Locked HitTest Opacity Position Margins RotationCenter RotationAngle Visible Hint ShowHint Name"},
        {"TXStorage", "Text RunVisible OpenInScheme HomeParent HomePosition SchemePosition MaxWidth MaxHeight Fill Stroke Size Position Visible Locked Name"},
        {"TXScript", "AlarmError AlarmInfo Visible Locked Fill Stroke Name position"},
        {"TXLedP", "Size Align ClipChildren Locked HitTest Enabled Fill Stroke Name Margins Hint ShowHint Visible Opacity"},
        {"TXLabel", "Size Fill Sides Stroke Align ClipChildren CornerType Corners XRadius YRadius Enabled Locked HitTest Opacity Margins Position RotationCenter RotationAngle Name Hint ShowHint Visible"},
        {"TXValue", "Name Position Visible"},
        {"TXLinkToValue", "Name Position Visible"},
        {"TXPropertyRef", "Name Position Visible"},
        {"TXObjectRef", "Name Position Visible"},
        {"TXPropertyObs", "Name Position Visible"},
        {"TXTimer", "Name Position"},
        {"TXPoint", "Fill Stroke Opacity Position Name Visible"},
        {"TXBlink", "Position Locked Name"},
        {"TXButtonP", "Size Align Fill Stroke ClipChildren Enabled Locked HitTest Margins Position RotationCenter Name Visible RotationAngle Hint ShowHint Scale TabStop TabOrder"},
        {"TXCheckBoxP", "Size Align ClipChildren Enabled Locked HitTest Opacity Fill Stroke Name Margins RotationAngle RotationCenter Visible Hint ShowHint TabStop position TabOrder"},
        {"TXTrackBar", "Size ClipChildren Frequency Align Tracking Position Enabled Locked HitTest Opacity Margins RotationAngle RotationCenter Visible Name Hint ShowHint Scale TabStop TabOrder"},
        {"TXDotText", "Text Delay Font Fill TextStyle Orientation DigitCount Spacing Palette LedStyle LowLedsVisible TextAlign Margin ScrollDirection Position Enabled Locked HitTest Opacity Margins Visible Name Hint ShowHint ClipChildren Stroke Scale"},
        {"TXEditS", "Align Size ClipChildren Position Enabled Locked HitTest Opacity Margins Scale RotationAngle RotationCenter Visible Name Hint ShowHint TabStop TabOrder"},
        {"TXEditN", "Align Size ClipChildren Position Enabled Locked HitTest Opacity Margins Scale RotationAngle RotationCenter Visible Name Hint ShowHint TabStop TabOrder"},
        {"TXEditD", "Size ClipChildren Align Position Enabled Locked HitTest Opacity Margins RotationAngle RotationCenter Visible Name Hint ShowHint Scale TabStop TabOrder"},
        {"TXGaugeC", "Size Align ClipChildren Enabled Locked HitTest Padding Opacity Name Fill Stroke Margins RotationAngle RotationCenter Visible Hint ShowHint position"},
        {"TXGaugeL", "Size Align ClipChildren Enabled Locked HitTest Opacity RotationAngle RotationCenter Visible Fill Stroke Hint ShowHint Name position data"},
        {"TXDigitalN", "Fill Stroke Corners CornerType XRadius YRadius Size Align ClipChildren Enabled Locked HitTest Opacity RotationAngle RotationCenter Visible Name Hint ShowHint position"},
        {"TXTextLogger", "Name"},
        {"TXPlcMTag", "ReadCount WriteCount IsWrite IsWriteError IsReadError ReadType Delay IsFirstRecive FirstRecive RegFunction RegType RegsEndian Duplicate ToProtocolValue RemainingMs LastReadTime Name Position Description"},
        {"TXPlcMRegister", "RegFunction RegType Name"},
        {"TXPlcMRegisters", "MaxWidth MaxHeight Name"},
        {"TXModBusTCPClient", "ReadTagCount ActiveLed AlarmError AlarmInfo Name"},
        {"TXModBusRTUClient", "ReadTagCount ActiveLed AlarmError AlarmInfo Name"},
        {"TXModBusRTUraw", "ActiveLed AlarmError AlarmInfo ReadTagCount MaxWidth MaxHeight Locked Name Fill Stroke Position"},
        {"TXSerialPort", "Position Name Visible"},
        {"TXUsbSerialPort", "Position Name Visible"},
        {"TXBlueToothPort", "Position Name Visible"},
        {"TXLangBracket", "Name Width Fill"},
        {"TXLangOperator", "Name"},
        {"TXLangConstant", "Name"},
        {"TXLangPropRef", "Name"},
        {"TXLangObjRef", "Name"},
        {"TXLangMetRef", "Name"},
        {"TXLangRungEx", "Position Size Fill Stroke Track Remark Name"},
        {"TXLangRungMet", "Position Size Fill Stroke Remark Name"},
        {"TXLangRungBlock", "Track Position Size Scale Visible Fill Stroke Name"},
        {"TXLangRungSubBlock", "Position Fill Stroke Track Remark Name"},
        {"TXLangRungIF", "Position Size Fill Stroke Track Remark Name"},
        {"TXLangRungLoop", "Position Size Fill Stroke Track Remark Name"},
        {"TXLangThenBlock", "Fill Stroke Height Track Name"},
        {"TXLangElseBlock", "Fill Stroke Width Height Name"},
        {"TXLangLinkValues", "Remark Fill Position Width Height Name"},
        {"TXLangLinkValuesEx", "AlarmError UseTask Remark RunVisible Fill Position Name"},
        {"TXLangLinkValuesIfEx", "AlarmError UseTask Remark RunVisible Fill Position Name"},
        {"TXEventCommad", "Name Position Visible"},
        {"TXRectangle", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke XRadius YRadius Corners CornerType Sides"},
        {"TXCircle", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke"},
        {"TXLine", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke LineType"},
        {"TXEllipse", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke"},
        {"TXPie", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke StartAngle EndAngle"},
        {"TXArc", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke StartAngle EndAngle"},
        {"TXCalloutRect", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke XRadius YRadius Corners CornerType Sides CalloutWidth CalloutLength CalloutPosition CalloutOffset"},
        {"TXGrid", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke XRadius YRadius Corners CornerType Sides"},
        {"TXPath", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Fill Stroke Data WrapMode"},
        {"TXImage", "Name Align Position Size RotationAngle RotationCenter Scale Opacity Visible Enabled Locked HitTest ClipChildren Margins Hint ShowHint Bitmap WrapMode DisableInterpolation"},
        {"TXArrow", "Name"},
        {"TXInPoint", "Name"},
        {"TXTest", "Name"},
        {"TXLangLinkDir", "Name"},
        {"TXShadowEffect", "Distance Direction Softness Opacity ShadowColor Trigger Name"},
        {"TXReflectionEffect", "Opacity Offset Length Trigger Name"},
        {"TXGlowEffect", "Softness Opacity GlowColor Trigger Name"},
        {"TXInnerGlowEffect", "Softness Opacity GlowColor Trigger Name"},
        {"TXBlurEffect", "Softness Trigger Name"},
        {"TXBevelEffect", "Direction Size Trigger Name"},
    };
    // One grid serves all classes, so at the start of each round it may still hold the rows of the
    // previous object. The wait further down exists for that reason.
    TZPropertyInspector grid;
    for (const auto &[className, names] : classes) {
        // The property messages below print only the property's name; this trace adds the class to
        // every failure in the round.
        SCOPED_TRACE(className);
        // An unregistered or misspelt class name gives no meta-object, and the assertion then ends
        // the test for all the classes after it as well.
        const QMetaObject *meta = FindClass(QString::fromLatin1(className));
        ASSERT_TRUE(meta);
        // Holds only what the class declares itself. A property that is merely inherited is
        // absent, so removing a redeclaration from a class makes its name fail here even though
        // the object can still be read through the base class. A set is enough because the order
        // of declaration is not tested.
        QSet<QString> own;
        for (const TRttiProperty &p : GetOwnPropertyList(meta))
            own.insert(p.Name());
        // Owns the object created next and is destroyed at the end of the round, so instances do
        // not pile up and each class starts under a fresh owner with no siblings. The grid is
        // declared outside the loop and outlives every one of these objects.
        TComponent owner;
        // The cast gives null both when creation fails and when the class is not a TFmxObject, so
        // every class in the list has to derive from that type.
        auto *obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(className), &owner));
        ASSERT_TRUE(obj);
        grid.SetSelectedObject(obj);
        // The grid may rebuild its rows after the selection call has returned. Having some row is
        // not proof enough, because it could belong to the previous class; the first row must
        // carry the new object in PropObject. An empty grid gives a null first item, which counts
        // as not ready yet.
        ASSERT_TRUE(WaitUntil([&] {
            auto *first = static_cast<TPropTreeItem *>(grid.topLevelItem(0));
            return first && first->PropObject == obj;
        }));
        // Takes the text of column 0 from the top-level items only. The sub-rows of a property
        // such as Size or Fill are not collected, so a name found only at a deeper level does not
        // count as shown.
        QSet<QString> rows;
        for (int i = 0; i < grid.topLevelItemCount(); ++i)
            rows.insert(grid.topLevelItem(i)->text(0));
        // Take LineType of TXLine: it must be in own, and if IndexOf gives -1 the object does not
        // hide it, so it must be in rows too. An index of 0 or more means hidden, and then only
        // the declaration is required.
        for (const QString &name : QString::fromLatin1(names).split(' ')) {
            // These are expectations and not assertions, so one run reports every missing name of
            // a class and goes on to the next class.
            EXPECT_TRUE(own.contains(name)) << name.toStdString();
            // A property the object hides from the grid has no row.
            if (grid.InvisibleProperties()->IndexOf(name) < 0)
                EXPECT_TRUE(rows.contains(name)) << name.toStdString() << " has no row";
        }
    }
}

} // namespace
