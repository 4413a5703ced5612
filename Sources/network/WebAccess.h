#pragma once
// What the web server asks of the object its UserMenager names (the user manager): whether the
// credentials belong to a user, and whether that user's group may open a page (by its file name)
// or call an API method (by its trimmed APIMethod), and whether any page mask governs files of a
// given type (a mask that ends in the file's extension literally, "*.json" or "data.json"; "*",
// "*.*" and "index*" govern pages only). Called on the server's connection threads, several at
// once; an answer of false refuses the request.
#include <QString>

class IXWebAccess
{
public:
    virtual ~IXWebAccess() = default;
    virtual bool HttpAccessTest(const QString &UName, const QString &UPassword) = 0;
    virtual bool HtmlAccessTest(const QString &FileName, const QString &UName, const QString &UPassword) = 0;
    virtual bool ApiAccessTest(const QString &ApiName, const QString &UName, const QString &UPassword) = 0;
    virtual bool GovernsFileType(const QString &FileName) = 0;
};
