/*
 * Finds the design or report interface behind a plain QObject and routes design operations to the
 * object that holds their data. GetDesignInterface does the lookup, and the flag queries ask its
 * result or answer an empty set when there is none. A class derived from TDesignInterfaceForwarder
 * reaches its TDesignImplClass through IDGetDesignImplementObject on each forwarded call, so its
 * own overrides win and the rest falls through. The only state kept here is the lookup table, one
 * per thread.
 */
#include "DesignInterface.h"
#include "DesignImplClass.h"
#include "FmxObject.h"
#include <QHash>
#include <limits>

IDesignInterface *GetDesignInterface(const QObject *Obj)
{
    if (!Obj)
        return nullptr;
    // Whether a class answers the interface, and where the interface sits in its objects, is
    // the class's own: the cast walks the class chain comparing interface ids once per class and
    // thread, and is looked up from then on (the run asks it of every object several times).
    constexpr qptrdiff None = std::numeric_limits<qptrdiff>::min();
    // Being thread_local, the table needs no lock, but each thread fills its own. None is the
    // lowest qptrdiff, so an offset of 0 still counts as a real one.
    thread_local QHash<const QMetaObject *, qptrdiff> offsets;
    auto *obj = const_cast<QObject *>(Obj);
    // One entry serves every object that returns the same meta-object pointer, so the interface
    // must sit at the same offset in all of them.
    const QMetaObject *meta = obj->metaObject();
    auto it = offsets.constFind(meta);
    if (it == offsets.constEnd()) {
        IDesignInterface *design = qobject_cast<IDesignInterface *>(obj);
        // A refusal is stored too, so its cast is not repeated either. With an object at 0x1000
        // whose interface part lies at 0x1018, the entry is 0x18; a later object of that class at
        // 0x2000 then gives 0x2018 without a cast.
        it = offsets.insert(meta, design ? reinterpret_cast<char *>(design) - reinterpret_cast<char *>(obj) : None);
    }
    return *it == None ? nullptr : reinterpret_cast<IDesignInterface *>(reinterpret_cast<char *>(obj) + *it);
}

IReportInterface *GetReportInterface(const QObject *Obj)
{
    // No table here: each call on a non-null object pays for the qobject_cast.
    return Obj ? qobject_cast<IReportInterface *>(const_cast<QObject *>(Obj)) : nullptr;
}

bool HasDesignInterface(const QObject *Obj)
{
    return GetDesignInterface(Obj) != nullptr;
}

TPelmarkTypes DesignTypesOf(const QObject *Obj)
{
    IDesignInterface *design = GetDesignInterface(Obj);
    return design ? design->IDGetDesignType() : TPelmarkTypes();
}

TXClassTypes ClassTypesOf(const QObject *Obj)
{
    IDesignInterface *design = GetDesignInterface(Obj);
    return design ? design->IDGetClassType() : TXClassTypes();
}

bool IsSchemeObject(const QObject *Obj)
{
    // A null object gives an empty set and a plain component gives ctComponent, so both answer
    // false.
    return ClassTypesOf(Obj).Contains(TXClassType::ctDesign);
}

// Every operation goes to the object's TDesignImplClass; an object without one answers as the
// default implementation would with nothing to work on.
#define XS_FORWARD(call, fallback)                                                                                     \
    if (TDesignImplClass *impl = IDGetDesignImplementObject())                                                         \
        return impl->call;                                                                                             \
    return fallback;

// The macro supplies the whole body, returns included; void() as fallback lets the same text serve
// operations without a result. Forwarding ends after one step, since TDesignImplClass implements
// the operations itself.
void TDesignInterfaceForwarder::IDAfterChildExclude() { XS_FORWARD(IDAfterChildExclude(), void()) }
void TDesignInterfaceForwarder::IDAfterChangeParent() { XS_FORWARD(IDAfterChangeParent(), void()) }
bool TDesignInterfaceForwarder::IDClickPropertyButton(const QString &Value) { XS_FORWARD(IDClickPropertyButton(Value), false) }
// nullptr means there is no implementation object, so a caller has to test the list before using
// it.
TStringList *TDesignInterfaceForwarder::IDGetFastPropertyes() { XS_FORWARD(IDGetFastPropertyes(), nullptr) }
TStringList *TDesignInterfaceForwarder::IDGetInvisiblePePropertyes() { XS_FORWARD(IDGetInvisiblePePropertyes(), nullptr) }
// The fallback repeats TDesignImplClass's own answer, not an empty set. Braces do not shield
// commas from the preprocessor, so a second flag inside them would split the macro argument.
TXClassTypes TDesignInterfaceForwarder::IDGetClassType() { XS_FORWARD(IDGetClassType(), TXClassTypes{TXClassType::ctComponent}) }
TPelmarkTypes TDesignInterfaceForwarder::IDGetDesignType() { XS_FORWARD(IDGetDesignType(), TPelmarkTypes()) }
int TDesignInterfaceForwarder::IDGetMaxCountInParent() { XS_FORWARD(IDGetMaxCountInParent(), 0) }
QPointF TDesignInterfaceForwarder::IDGetContentTop() { XS_FORWARD(IDGetContentTop(), QPointF()) }
// The coordinates pass through by reference, so a change reaches the caller; without an
// implementation object they stay as given.
void TDesignInterfaceForwarder::IDSetPosition(float &X, float &Y, float &Z) { XS_FORWARD(IDSetPosition(X, Y, Z), void()) }
void TDesignInterfaceForwarder::IDCheckSize(float &setWidth, float &setHeight) { XS_FORWARD(IDCheckSize(setWidth, setHeight), void()) }
void TDesignInterfaceForwarder::IDCreateLink(TFmxObject *Value) { XS_FORWARD(IDCreateLink(Value), void()) }
QString TDesignInterfaceForwarder::IDGetShortInfo() { XS_FORWARD(IDGetShortInfo(), QString()) }
void TDesignInterfaceForwarder::IDSetPopUp(float PosX, float PosY) { XS_FORWARD(IDSetPopUp(PosX, PosY), void()) }
void TDesignInterfaceForwarder::IDDoPropertyInspectorChangeProperty(const QString &FullPropertyName) { XS_FORWARD(IDDoPropertyInspectorChangeProperty(FullPropertyName), void()) }
void TDesignInterfaceForwarder::IDDoAfterMove() { XS_FORWARD(IDDoAfterMove(), void()) }
void TDesignInterfaceForwarder::IDDoAfterChildMove() { XS_FORWARD(IDDoAfterChildMove(), void()) }
void TDesignInterfaceForwarder::IDDoAfterPaste() { XS_FORWARD(IDDoAfterPaste(), void()) }
void TDesignInterfaceForwarder::IDDRungSimpleChange() { XS_FORWARD(IDDRungSimpleChange(), void()) }
void TDesignInterfaceForwarder::IDDoChildAftereDelete() { XS_FORWARD(IDDoChildAftereDelete(), void()) }
void TDesignInterfaceForwarder::IDDoAfterNew() { XS_FORWARD(IDDoAfterNew(), void()) }
void TDesignInterfaceForwarder::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) { XS_FORWARD(IDDoNotification(CurrObject, NType, Parameter), void()) }
void TDesignInterfaceForwarder::IDResize() { XS_FORWARD(IDResize(), void()) }
void TDesignInterfaceForwarder::IDDoAfterSelect() { XS_FORWARD(IDDoAfterSelect(), void()) }
void TDesignInterfaceForwarder::IDDoBeforeSelect() { XS_FORWARD(IDDoBeforeSelect(), void()) }
void TDesignInterfaceForwarder::IDAddOnReferangesOnObject(TFmxObject *Value) { XS_FORWARD(IDAddOnReferangesOnObject(Value), void()) }
// IDGetDesignImplementObject is left out of the forwarding because the macro itself calls it:
// forwarded, it would call itself without end.
bool TDesignInterfaceForwarder::IDGetNeedRebuildProperty() { XS_FORWARD(IDGetNeedRebuildProperty(), false) }
void TDesignInterfaceForwarder::IDClearNeedRebuildProperty() { XS_FORWARD(IDClearNeedRebuildProperty(), void()) }
TImage *TDesignInterfaceForwarder::IRSetIcon(TFmxObject *Value) { XS_FORWARD(IRSetIcon(Value), nullptr) }
TImage *TDesignInterfaceForwarder::IRGetIcon() { XS_FORWARD(IRGetIcon(), nullptr) }
void TDesignInterfaceForwarder::IRSetLinkToObject(TFmxObject *Value) { XS_FORWARD(IRSetLinkToObject(Value), void()) }
void TDesignInterfaceForwarder::IRSetReciveCount(int value) { XS_FORWARD(IRSetReciveCount(value), void()) }
void TDesignInterfaceForwarder::IRSetErrotAlarmIfNil(TFmxObject *Value) { XS_FORWARD(IRSetErrotAlarmIfNil(Value), void()) }
void TDesignInterfaceForwarder::IRSetInfoAlarmIfNil(TFmxObject *Value) { XS_FORWARD(IRSetInfoAlarmIfNil(Value), void()) }
void TDesignInterfaceForwarder::IRSetReferangeObject(TFmxObject *Value) { XS_FORWARD(IRSetReferangeObject(Value), void()) }
TFmxObject *TDesignInterfaceForwarder::IRGetReferangeObject() { XS_FORWARD(IRGetReferangeObject(), nullptr) }
void TDesignInterfaceForwarder::IRSetCommandObject(TFmxObject *Value) { XS_FORWARD(IRSetCommandObject(Value), void()) }
QString TDesignInterfaceForwarder::IRGetCommandName() { XS_FORWARD(IRGetCommandName(), QString()) }
void TDesignInterfaceForwarder::IRCheckSize() { XS_FORWARD(IRCheckSize(), void()) }
// TDesignImplClass does nothing in the run phases from here to IRClose, so a class that takes part
// in one must override it.
void TDesignInterfaceForwarder::IRInitialize() { XS_FORWARD(IRInitialize(), void()) }
void TDesignInterfaceForwarder::IRAfterRun() { XS_FORWARD(IRAfterRun(), void()) }
void TDesignInterfaceForwarder::IRAfterConnect() { XS_FORWARD(IRAfterConnect(), void()) }
void TDesignInterfaceForwarder::IRConnect() { XS_FORWARD(IRConnect(), void()) }
void TDesignInterfaceForwarder::IRClose() { XS_FORWARD(IRClose(), void()) }
void TDesignInterfaceForwarder::IRRunLinkToValue(TFmxObject *Value) { XS_FORWARD(IRRunLinkToValue(Value), void()) }
void TDesignInterfaceForwarder::IRSetLinkToValue(const QVariant &value) { XS_FORWARD(IRSetLinkToValue(value), void()) }
QVariant TDesignInterfaceForwarder::IRGetLinkToValue() { XS_FORWARD(IRGetLinkToValue(), QVariant()) }
