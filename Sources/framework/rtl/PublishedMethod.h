#pragma once
// Published methods: the Q_INVOKABLE methods of an object, called by name from the logic
// language, the scripts, event bindings and the web server's API. Names are compared without
// regard to case; a method defined in a class and in its ancestor is found in the class first.
// QObject's own slots, signals and invokables (deleteLater, destroyed...) are never listed or
// callable, and neither are signals and slots of our classes: only Q_INVOKABLE methods are
// published.
//
// Calls run directly on the calling thread (never queued), like every call through this layer.
#include <QList>
#include <QMetaMethod>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The published methods of Class named Name (any case): the class's own first, then its
// ancestors', each class in declaration order. Empty when there is none.
QList<QMetaMethod> FindPublishedMethods(const QMetaObject *Class, const QString &Name);
// The first of FindPublishedMethods taking ParameterCount parameters (-1: any); invalid when none.
QMetaMethod FindPublishedMethod(const QMetaObject *Class, const QString &Name, int ParameterCount = -1);
// Every published method of Class, ancestors first, each name and parameter count once (the most
// derived definition), for pickers.
QList<QMetaMethod> GetPublishedMethodList(const QMetaObject *Class);

// Calls the published method Name of Obj with Args converted to its parameter types, and returns
// its result (an invalid QVariant for a method without result). Among methods of that name the
// first (own class first) whose parameter count matches Args is called. Raises EPropertyError
// "Method X does not exist" for an unknown name or a wrong number of arguments, EConvertError for
// an argument that does not convert; exceptions of the method pass through.
QVariant InvokePublishedMethod(QObject *Obj, const QString &Name, const QVariantList &Args = {});
// Calls a given published method (see above).
QVariant InvokeMethod(QObject *Obj, const QMetaMethod &Method, const QVariantList &Args = {});
