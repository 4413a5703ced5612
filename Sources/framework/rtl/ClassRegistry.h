#pragma once
// The class registry: classes that the project text, the clipboard and the scripts create by
// name. Each library registers its classes in its own registration function (RegisterRtlClasses()
// and the like), which each program's main calls in order before any worker thread starts; static
// registration objects are not used, since the linker drops them from static libraries.
//
// A registered class is a TPersistent descendant with a constructor that takes its owner
// (TComponent * for components, QObject * for other persistents), e.g.
//     RegisterClass<TXTimer>();
//     TComponent *t = CreateComponent("TXTimer", scheme);
#include "Component.h"
#include "Exception.h"
#include <QList>
#include <QString>
#include <QStringList>

using TClassFactory = TPersistent *(*)(TComponent *Owner);

// Registers Class under its class name. Registering the same class again does nothing; another
// class of the same name raises EComponentError.
void RegisterClass(const QMetaObject *Class, TClassFactory Factory);

template <class T>
void RegisterClass()
{
    static_assert(std::is_base_of_v<TPersistent, T>, "registered classes are TPersistent descendants");
    RegisterClass(&T::staticMetaObject, [](TComponent *Owner) -> TPersistent * { return new T(Owner); });
}
template <class... T>
void RegisterClasses()
{
    (RegisterClass<T>(), ...);
}

// The registered class of that name (compared without regard to case), or nullptr.
const QMetaObject *FindClass(const QString &ClassName);
// As FindClass, but raises EClassNotFound ("Class TXFoo not found") when it is not registered.
const QMetaObject *GetClass(const QString &ClassName);
bool IsClassRegistered(const QString &ClassName);

// A new object of the registered class, owned by Owner. Raises EClassNotFound for an unknown
// name and EComponentError when the class is not a component.
TComponent *CreateComponent(const QString &ClassName, TComponent *Owner = nullptr);
// A new object of any registered persistent class (components get Owner as owner).
TPersistent *CreatePersistent(const QString &ClassName, TComponent *Owner = nullptr);

// Every registered class, in registration order.
QList<const QMetaObject *> RegisteredClasses();

// The names of the registered classes that inherit from Class (Class itself excluded), in
// registration order, joined with "," and no blanks; an empty text when there are none.
QString GetDescendantClassNames(const QMetaObject *Class);
QString GetDescendantClassNames(const QString &ClassName);

class EClassNotFound : public Exception
{
public:
    using Exception::Exception;
};

// Registers the run-time library's own classes and value types. Called first by each program.
void RegisterRtlClasses();
