#pragma once
// What an object nested in a request handler (an HTTP API method's clone) may read of the request
// it serves: the parameters as name=value lines in request order, the body's bytes and the
// charset the request names for them (empty: UTF-8). The web server's method objects answer it;
// data sources find it on their parent.
#include <QByteArray>
#include <QString>
#include <QStringList>

class IRequestSource
{
public:
    virtual ~IRequestSource() = default;
    virtual QStringList RequestParams() const = 0;
    virtual QByteArray RequestBody() const = 0;
    virtual QString RequestCharset() const = 0;
};
