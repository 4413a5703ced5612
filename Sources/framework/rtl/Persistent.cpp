#include "Persistent.h"
#include "Exception.h"
#include "Component.h"
#include "Rtti.h"

void TPersistent::Assign(const TPersistent *Source)
{
    if (!Source)
        throw EConvertError(QStringLiteral("Cannot assign nil to a %1").arg(ClassName()));
    if (!Source->metaObject()->inherits(metaObject()) && !metaObject()->inherits(Source->metaObject()))
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(Source->ClassName(), ClassName()));

    // Copy what both classes publish: the common ancestor's properties. A component's name is
    // its identity, not its state, and events are bindings, not state: neither is copied.
    const QMetaObject *common = metaObject();
    while (common && !Source->metaObject()->inherits(common))
        common = common->superClass();
    for (const TRttiProperty &p : GetPropertyList(common)) {
        const TPropertyKind kind = p.Kind();
        if (!p.IsStored() || !p.IsReadable() || kind == TPropertyKind::pkEvent || kind == TPropertyKind::pkUnknown)
            continue;
        if (!p.IsWritable() && kind != TPropertyKind::pkPersistent)
            continue;
        if (qstrcmp(p.RawName(), "Name") == 0 && p.DeclaringClass() == &TComponent::staticMetaObject)
            continue;
        p.SetValue(this, p.GetValue(Source));
    }
}
