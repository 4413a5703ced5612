#include "Persistent.h"
#include "Exception.h"
#include <QMetaProperty>

void TPersistent::Assign(const TPersistent *Source)
{
    if (!Source)
        throw EConvertError(QStringLiteral("Cannot assign nil to a %1").arg(ClassName()));
    if (!Source->metaObject()->inherits(metaObject()) && !metaObject()->inherits(Source->metaObject()))
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(Source->ClassName(), ClassName()));

    // Copy what both classes publish: the common ancestor's properties.
    const QMetaObject *common = metaObject();
    while (common && !Source->metaObject()->inherits(common))
        common = common->superClass();
    if (!common)
        return;
    for (int i = QObject::staticMetaObject.propertyCount(); i < common->propertyCount(); ++i) {
        const QMetaProperty p = common->property(i);
        if (!p.isStored() || !p.isReadable())
            continue;
        const QVariant v = p.read(Source);
        if (p.isWritable()) {
            p.write(this, v);
        } else if (p.metaType().flags() & QMetaType::PointerToQObject) {
            // A read-only sub-object: copy into ours.
            auto *mine = qobject_cast<TPersistent *>(p.read(this).value<QObject *>());
            auto *theirs = qobject_cast<TPersistent *>(v.value<QObject *>());
            if (mine && theirs)
                mine->Assign(theirs);
        }
    }
}
