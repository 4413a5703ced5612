#pragma once
// Failures of the data layer: a driver that is not there, a connection or statement the
// database refused (with the database's own text), a field or parameter that does not exist, an
// operation the record set's state does not allow. No text of this kind ever holds a password.
#include "Exception.h"

class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

// A statement whose server stopped answering while it ran: the connection gave it up, and the
// server may still run it when it goes on, so whether it took effect is not known.
class EServerSilent : public EDatabaseError
{
public:
    EServerSilent() : EDatabaseError(QStringLiteral("The server does not answer.")) {}
};
