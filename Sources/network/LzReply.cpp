/*
 * Matches a received text against the request by exact, case-sensitive prefix and takes the
 * remainder, untrimmed, as the value.
 */
#include "LzReply.h"

bool LzAnswers(const QString &Request, const QString &Message)
{
    return Message.startsWith(Request);
}

TLzReply LzReadReply(const QString &Request, const QString &Message, QString &Value)
{
    // Value keeps its former content here.
    if (!LzAnswers(Request, Message))
        return TLzReply::NoRespond;
    Value = Message.mid(Request.size());
    return Value.isEmpty() ? TLzReply::IncorrectFormat : TLzReply::Value;
}
