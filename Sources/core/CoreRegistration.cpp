#include "CoreRegistration.h"
#include "ContainerRegistration.h"
#include "CoreObjectsRegistration.h"
#include "CoreRegistries.h"
#include "DesignTypes.h"
#include "FmxStreamTree.h"
#include "ProjectRegistration.h"
#include "BaseForm.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "ScriptRegistration.h"
#include "ValueClassesRegistration.h"
#include "XAlarm.h"
#include "XAlarmLabel.h"
#include "XAlarmMenager.h"
#include "XBaseTagContiner.h"
#include "XLabel.h"
#include "XLedP.h"
#include "XPointTest.h"
#include "XScheme.h"
#include "XScript.h"
#include "XStorage.h"
#include "XValue.h"

namespace {

// Constructors that change a property they inherit register the new value as their own stored
// default: a value left out of the text is the value a freshly made object already holds, so an
// inherited default (TabStop True) is written when an engineer chooses it and comes back.
void RegisterConstructedDefaults()
{
    RegisterPropertyDefaults(&TXScheme::staticMetaObject, {{"TabStop", false}, {"StyleName", QString()}});
    RegisterPropertyDefaults(&TXAlarm::staticMetaObject,
                             {{"Align", QStringLiteral("Top")}, {"TabStop", false}, {"Padding.Left", 10.0}});
    RegisterPropertyDefaults(&TAlarmLabel::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXAlarmMenager::staticMetaObject, {{"TabStop", false}, {"CanFocus", true}});
    RegisterPropertyDefaults(&TXBaseTagContiner::staticMetaObject,
                             {{"TabStop", false}, {"ClipChildren", true}, {"Stroke.Thickness", 2.0}});
    RegisterPropertyDefaults(&TXBaseStorageContiner::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TStorageScrollBox::staticMetaObject, {{"HitTest", false}, {"TabStop", false}});
    RegisterPropertyDefaults(&TLabelBase::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXLabel::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXLedP::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXPoint::staticMetaObject, {{"TabStop", false}, {"Fill.Gradient.Style", QStringLiteral("Radial")}});
    RegisterPropertyDefaults(&TXTest::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXValue::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXLinkToValue::staticMetaObject, {{"TabStop", false}, {"Padding.Left", 5.0}});
    RegisterPropertyDefaults(&TGlyphBase::staticMetaObject, {{"HitTest", false}, {"TabStop", false}});
    RegisterStoredCondition(&TGlyphBase::staticMetaObject, "ImageIndex", [](const QObject *o) {
        const auto *glyph = static_cast<const TGlyphBase *>(o);
        return glyph->Action() || glyph->ImageIndex() != -1;
    });
}

// The types the designer shows where the C++ type says less: colours held as numbers, file
// names held as strings, path shapes held as plain objects.
void RegisterCorePropertyTypeNames()
{
    const QString color = QStringLiteral("TAlphaColor"), fileName = QStringLiteral("TFileName");
    for (const QMetaObject *c : {&TLabelBase::staticMetaObject, &TAlarmLabel::staticMetaObject,
                                 &TXLabel::staticMetaObject, &TBaseForm::staticMetaObject})
        RegisterPropertyTypeName(c, "FontColor", color);
    for (const char *p : {"FilePath", "FileName"})
        RegisterPropertyTypeName(&TXScript::staticMetaObject, p, fileName);
    for (const char *p : {"OnPath", "OffPath", "NullPath"})
        RegisterPropertyTypeName(&TXLedP::staticMetaObject, p, QStringLiteral("TXPath"));
}

} // namespace

void RegisterCoreClasses()
{
    RegisterDesignTypes();
    // Project texts nest objects by their visual parent. RegisterUiClasses() installs the rule
    // too; installing it again here keeps core's texts right where only core is registered.
    InstallFmxStreamTree();
    BuildCoreRegistries();
    RegisterProjectClasses();
    RegisterValueClasses();
    RegisterScriptClasses();
    RegisterContainerClasses();
    RegisterCoreObjectClasses();
    RegisterConstructedDefaults();
    RegisterCorePropertyTypeNames();
}
