/*
 * Compares and divides single-precision numbers, tests characters and copies persistent objects.
 * The scalar helpers keep no state. CloneObject checks its input, lets Construct pick a
 * constructor that suits the kind of Source, then fills the new object through Assign.
 */
#include "HelperFunctions.h"
#include "ClassRegistry.h"
#include "Collection.h"
#include <QMetaObject>
#include <algorithm>
#include <memory>

bool IsDigitChar(QChar C)
{
    if (C.unicode() <= 255)
        return C >= u'0' && C <= u'9';
    return C.category() == QChar::Number_DecimalDigit;
}

bool CharInArray(QChar C, std::span<const QChar> Chars, int High)
{
    // An empty array or a negative High makes last negative, so the loop is skipped. High 5 with 3
    // characters gives last 2.
    const int last = std::min<int>(High, int(Chars.size()) - 1);
    for (int i = 0; i <= last; ++i)
        if (Chars[i] == C)
            return true;
    return false;
}

bool SameSingle(float A, float B, double Epsilon)
{
    const double a = A, b = B;
    // A NaN on either side fails these comparisons, so it matches nothing, itself included.
    return a >= b - Epsilon && a <= b + Epsilon;
}

float SafeDiv(float A, float B, float Default)
{
    if (B == 0)
        return Default;
    return float(double(A) / double(B));
}

namespace {

TPersistent *Construct(const TPersistent *Source, const QMetaObject *AClass)
{
    const QString name = QString::fromLatin1(AClass->className());
    if (auto *component = qobject_cast<const TComponent *>(Source)) {
        if (IsClassRegistered(name))
            return CreatePersistent(name, component->Owner());
        return qobject_cast<TPersistent *>(AClass->newInstance(Q_ARG(TComponent *, component->Owner())));
    }
    // Tried before the registry so that the item's own constructor receives a null collection.
    if (qobject_cast<const TCollectionItem *>(Source)) {
        if (QObject *o = AClass->newInstance(Q_ARG(TCollection *, nullptr)))
            return qobject_cast<TPersistent *>(o);
    }
    if (IsClassRegistered(name))
        return CreatePersistent(name, nullptr);
    return qobject_cast<TPersistent *>(AClass->newInstance(Q_ARG(QObject *, nullptr)));
}

} // namespace

TPersistent *CloneObject(const TPersistent *Source, const QMetaObject *AClass)
{
    if (!Source || !AClass)
        return nullptr;
    // The smart pointer frees the half-made copy if Assign throws.
    std::unique_ptr<TPersistent> clone(Construct(Source, AClass));
    if (!clone)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(QString::fromLatin1(AClass->className())));
    clone->Assign(Source);
    return clone.release();
}
