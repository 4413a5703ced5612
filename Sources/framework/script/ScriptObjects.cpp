#include "ScriptObjects.h"
#include "Exception.h"
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

namespace ScriptObjects {

namespace {
// QObject's own members are not part of the published interface.
bool IsHiddenProperty(const QMetaProperty &p) { return qstrcmp(p.name(), "objectName") == 0; }

bool IsPublishedMethod(const QMetaMethod &m)
{
    return m.access() == QMetaMethod::Public
           && (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot)
           && m.enclosingMetaObject() != &QObject::staticMetaObject;
}
} // namespace

TPropertyRef FindProperty(const QMetaObject *Class, const QString &Name)
{
    const QByteArray name = Name.toLatin1();
    // The most derived spelling wins when a class publishes a property again.
    for (int i = Class->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = Class->property(i);
        if (qstricmp(p.name(), name.constData()) == 0 && !IsHiddenProperty(p))
            return TPropertyRef{Class, i};
    }
    return TPropertyRef{};
}

QVariant Read(QObject *Obj, const TPropertyRef &Prop)
{
    return Obj->metaObject()->property(Prop.Index).read(Obj);
}

void Write(QObject *Obj, const TPropertyRef &Prop, const QVariant &Value)
{
    const QMetaProperty p = Obj->metaObject()->property(Prop.Index);
    if (!p.isWritable())
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(QLatin1String(p.name())));
    QVariant v = Value;
    if (p.isEnumType() && v.typeId() != QMetaType::QString)
        v = QVariant(int(v.toLongLong()));
    if (!p.write(Obj, v))
        throw EPropertyError(QStringLiteral("Invalid value for property %1").arg(QLatin1String(p.name())));
}

bool HasPublishedMethod(const QMetaObject *Class, const QString &Name)
{
    const QByteArray name = Name.toLatin1();
    for (int i = Class->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = Class->method(i);
        if (IsPublishedMethod(m) && qstricmp(m.name().constData(), name.constData()) == 0)
            return true;
    }
    return false;
}

bool InvokePublished(QObject *Obj, const QString &Name, const QVariantList &Args, QVariant &Result)
{
    const QMetaObject *mo = Obj->metaObject();
    const QByteArray name = Name.toLatin1();
    bool found = false;
    // Methods are listed ancestors first, so walking backwards finds the own class's first.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (!IsPublishedMethod(m) || qstricmp(m.name().constData(), name.constData()) != 0)
            continue;
        found = true;
        if (m.parameterCount() != Args.size() || Args.size() > 10)
            continue;
        QVariantList converted;
        converted.reserve(Args.size());
        bool fits = true;
        for (int a = 0; a < Args.size() && fits; ++a) {
            const QMetaType type = m.parameterMetaType(a);
            QVariant v = Args[a];
            if (type.id() != QMetaType::QVariant && v.metaType() != type && !v.convert(type))
                fits = false;
            converted.append(v);
        }
        if (!fits)
            continue;
        QGenericArgument args[10];
        for (int a = 0; a < converted.size(); ++a) {
            const QMetaType type = m.parameterMetaType(a);
            args[a] = type.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &converted[a])
                                                       : QGenericArgument(type.name(), converted[a].constData());
        }
        QVariant ret;
        QGenericReturnArgument retArg;
        if (m.returnMetaType().id() == QMetaType::QVariant) {
            retArg = QGenericReturnArgument("QVariant", &ret);
        } else if (m.returnMetaType().id() != QMetaType::Void) {
            ret = QVariant(m.returnMetaType());
            retArg = QGenericReturnArgument(m.returnMetaType().name(), ret.data());
        }
        if (!m.invoke(Obj, Qt::DirectConnection, retArg, args[0], args[1], args[2], args[3], args[4], args[5],
                      args[6], args[7], args[8], args[9]))
            throw EPropertyError(QStringLiteral("Method %1 could not be called").arg(Name));
        Result = ret;
        return true;
    }
    if (found)
        throw EPropertyError(QStringLiteral("Wrong arguments for method %1").arg(Name));
    return false;
}

std::vector<std::pair<QString, qint64>> EnumerationMembers(const QMetaObject *Class)
{
    std::vector<std::pair<QString, qint64>> out;
    for (int e = 0; e < Class->enumeratorCount(); ++e) {
        const QMetaEnum en = Class->enumerator(e);
        if (en.isFlag())
            continue;
        for (int k = 0; k < en.keyCount(); ++k)
            out.emplace_back(QString::fromLatin1(en.key(k)), qint64(en.value(k)));
    }
    return out;
}

} // namespace ScriptObjects
