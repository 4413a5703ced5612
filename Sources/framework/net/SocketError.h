#pragma once
// Failures of the socket layer. Callers that keep a connection alive tell a peer that went away
// (EConnectionClosed: reconnect later) from every other socket failure (ESocketError).
#include "Exception.h"

class ESocketError : public Exception
{
public:
    using Exception::Exception;
};

// The peer closed the connection (an orderly close, a reset or a broken pipe). The socket is
// closed by the time this is raised.
class EConnectionClosed : public ESocketError
{
public:
    EConnectionClosed() : ESocketError(QStringLiteral("Connection Closed.")) {}
};

// An operation on a socket that is not connected.
class ENotConnected : public ESocketError
{
public:
    ENotConnected() : ESocketError(QStringLiteral("Not Connected.")) {}
};
