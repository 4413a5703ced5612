#pragma once
// TPersistent: an object that can be copied into another of its kind and written to the project
// text. Persistent sub-objects (fills, strokes, fonts, positions, sizes, margins) are TPersistents
// owned by their control; TComponent is a TPersistent with an owner and a name.
#include <QObject>

class TFiler;

class TPersistent : public QObject
{
    Q_OBJECT
public:
    explicit TPersistent(QObject *parent = nullptr) : QObject(parent) {}

    // Copies Source's state into this object. The default accepts a Source of the same class (or
    // a descendant) and copies every published property that can be written; classes with
    // private state override it. Raises EConvertError for an unrelated class.
    virtual void Assign(const TPersistent *Source);

    // The object that owns this one for naming in messages ("Font" of "Label1"): the QObject parent.
    virtual TPersistent *GetOwner() const { return qobject_cast<TPersistent *>(parent()); }

    // Defines the properties this object streams itself (Filer.h). The default defines none.
    virtual void DefineProperties(TFiler *Filer) { Q_UNUSED(Filer); }

    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
};
