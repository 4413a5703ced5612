/*
 * Writes components as text, reads them back, and clones by doing both in turn. After the round
 * trip the clone code walks the source tree again, finds the twin of each design object in the
 * copy and sets its references through a mapping function. Twins and targets are paired by name,
 * so the pairing relies on the names the text carries over.
 */
#include "ObjectText.h"
#include "Component.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "DesignInterface.h"
#include "Exception.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "Rtti.h"

namespace {

QList<TFmxObject *> ObjectsBelow(TComponent *Root, bool IncludeRoot)
{
    QList<TFmxObject *> list;
    if (auto *fmx = qobject_cast<TFmxObject *>(Root))
        GetEnumObjectListFromBase(fmx, list, IncludeRoot);
    return list;
}

// Where a reference of the original points in the copy.
QObject *MapReference(QObject *Target, TComponent *Copy)
{
    const QString name = Target->objectName();
    // An unnamed target cannot be looked up in the copy, so the reference stays on the original
    // object.
    if (name.isEmpty())
        return Target;
    if (name == Copy->Name())
        return Copy;
    if (TFmxObject *inside = FindByObjectNameInChilds(qobject_cast<TFmxObject *>(Copy), name))
        return inside;
    return Target;
}

} // namespace

QString ObjectToDfmText(TComponent *Instance)
{
    return Instance ? ComponentToText(Instance) : QString();
}

TComponent *DfmTextToObject(const QString &Text, QString &ErrorText, bool Designing)
{
    TReadOptions options;
    options.Designing = Designing;
    try {
        return ComponentFromText(Text, options);
    } catch (const Exception &e) {
        // Only Exception and its subclasses become an error text; other exception types pass on to
        // the caller.
        ErrorText = e.Message();
        return nullptr;
    }
}

TComponent *CloneComponentAndReferanges(TComponent *Source)
{
    if (!Source)
        return nullptr;
    QString error;
    // The reader's message is dropped here, so a caller learns of a failed read only through
    // nullptr.
    TComponent *copy = DfmTextToObject(ObjectToDfmText(Source), error, Source->IsDesigning());
    if (!copy)
        return nullptr;
    // The reader resolved the references by name within the text; references that leave the
    // text (to outside objects) are put back here. Source's own references count too.
    auto *copyRoot = qobject_cast<TFmxObject *>(copy);
    // For a Source that is no TFmxObject this list is empty, and the copy is returned just as the
    // reader made it.
    for (TFmxObject *original : ObjectsBelow(Source, true)) {
        if (!HasDesignInterface(original))
            continue;
        // The root is paired directly because the name search tests only objects below the root it
        // is given.
        TFmxObject *twin = original == Source ? copyRoot : FindByObjectNameInChilds(copyRoot, original->Name());
        if (twin)
            CopyObjectReferences(original, twin, [copy](QObject *target) { return MapReference(target, copy); });
    }
    return copy;
}

void CopyObjectReferences(const QObject *Source, QObject *Copy, const std::function<QObject *(QObject *)> &Map)
{
    // Comparing the meta-objects demands exactly the same class, so each property listed for
    // Source also exists on Copy.
    if (!Source || !Copy || Source->metaObject() != Copy->metaObject())
        return;
    for (const TRttiProperty &prop : GetPropertyList(Source->metaObject())) {
        if (prop.Kind() != TPropertyKind::pkReference || !prop.IsWritable())
            continue;
        QObject *target = prop.GetObject(Source);
        // A null or non-visual target fails the cast, and Copy then keeps the value it already
        // has.
        if (qobject_cast<TFmxObject *>(target))
            prop.SetValue(Copy, QVariant::fromValue(Map(target)));
    }
}
