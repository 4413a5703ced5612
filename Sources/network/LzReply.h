#pragma once
// The reply of an LZ peer to a read request: the request text (the tag's remote name and the
// separator) echoed, followed by the value. Pure functions over texts, for the client's reading
// thread.
#include <QString>

enum class TLzReply {
    Value,           // the request echoed and a value after it
    IncorrectFormat, // the request echoed with nothing after it
    NoRespond,       // a message that does not answer the request
};

// Whether a received message answers Request (the reading thread waits for such a message).
bool LzAnswers(const QString &Request, const QString &Message);
// What Message gives for Request; Value holds the value text when it gives one.
TLzReply LzReadReply(const QString &Request, const QString &Message, QString &Value);
