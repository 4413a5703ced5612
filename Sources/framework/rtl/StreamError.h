#pragma once
// Failures of the component text stream and of saving files.
#include "Exception.h"

// A text that cannot be read. The message names the object, the property and the line; the
// project repair looks for "reading <Object>.<Property>:" in it, so the prefix
// "Error reading <Object>.<Property>: " is kept exactly.
class EReadError : public Exception
{
public:
    EReadError(const QString &Message, int Line, QString ObjectName = {}, QString PropertyName = {})
        : Exception(Message), m_line(Line), m_object(std::move(ObjectName)), m_property(std::move(PropertyName))
    {
    }
    int Line() const { return m_line; }
    const QString &ObjectName() const { return m_object; }
    const QString &PropertyName() const { return m_property; }

    // "Error reading Obj.Prop: Reason (line N)"; without a property "Error reading Obj: Reason
    // (line N)"; without an object "Reason (line N)".
    static EReadError Make(const QString &Reason, int Line, const QString &ObjectName = {},
                           const QString &PropertyName = {});

private:
    int m_line = 0;
    QString m_object;
    QString m_property;
};

// A file that cannot be written; the previous content of the file is untouched. It is a file
// that cannot be created or written, so what catches those catches it.
class EFileError : public EFCreateError
{
public:
    using EFCreateError::EFCreateError;
};
