#pragma once
// The type name of a published property as the designer shows it (the property grid's image key,
// the pickers): "Single", "Double", "Integer", "Cardinal", "Int64", "Boolean", "String",
// "Variant", "TDateTime", an enumeration's or a set's type name ("TAlignLayout", "TCorners"), the
// class name of an object-valued property ("TBrush"), "TXLangEvent".
//
// Where a property's C++ type says less than the type its class declares for it, the class names
// the type as metadata, registered like stored defaults (in the library's registration function)
// and inherited by descendants, which may register another name:
//     RegisterPropertyTypeName(&TBrush::staticMetaObject, "Color", "TAlphaColor");  // a quint32
//     RegisterPropertyTypeName(&TXLedP::staticMetaObject, "OnPath", "TXPath");       // a TFmxObject *
// The registered names the designer acts on: "TAlphaColor" (colours held as 32-bit unsigned
// numbers), "TFileName" (file and folder names held as strings), "TButtonOnly" (a property the
// grid shows as a button only). Nothing is stored in project texts.
//
// Thread safety: registering happens before worker threads start; reading may happen anywhere.
#include "Rtti.h"
#include <QString>

// Registers (or replaces) the type name of property Name of Class. Raises EPropertyError when
// Class has no such property.
void RegisterPropertyTypeName(const QMetaObject *Class, const char *Name, const QString &TypeName);
// The registered type name of property Name for Class: the one of the nearest class in Class's
// ancestry (Class itself first); empty when none is registered.
QString FindRegisteredTypeName(const QMetaObject *Class, const QString &Name);

// The type name of Prop as a property of Class: the registered one, else the name its C++ type
// stands for (see above); empty for an invalid property.
QString PropertyTypeName(const QMetaObject *Class, const TRttiProperty &Prop);
QString PropertyTypeName(const QObject *Obj, const TRttiProperty &Prop);
// The name a property type stands for, without class metadata.
QString TypeNameOf(const TRttiProperty &Prop);
// The name a value type stands for (a method's parameter or result): "Integer", "Variant",
// "String"..., the class name of an object pointer, else the C++ type's name.
QString TypeNameOf(QMetaType Type);
