#pragma once
// The run-time's exception classes. Every failure the system reports by text is an Exception
// (or a descendant) carrying its message; callers catch Exception and show Message().
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: ends an operation on purpose; whoever started it absorbs it and reports
// nothing.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Misuse of a component: a bad name, a duplicate name, a bad owner.
class EComponentError : public Exception
{
public:
    using Exception::Exception;
};

// Property access by name: unknown property, wrong kind, value that does not convert.
class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};

// An index outside a list's bounds.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// A conversion from text or variant to a number or a date that does not succeed.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be created or written.
class EFCreateError : public Exception
{
public:
    using Exception::Exception;
};

// A variant that cannot take the type an operation needs, or an operation the variant's type
// does not have.
class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

// Arithmetic that has no result: a division by zero, an integer overflow.
class EMathError : public Exception
{
public:
    using Exception::Exception;
};
