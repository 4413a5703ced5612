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
