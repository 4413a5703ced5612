// Feeds arbitrary bytes from an LZ peer through the line framing of the client's connection and
// reads every message as the reply to a read request the input names. Every input must end in
// values, reported replies or a refused over-long line, never a crash; a value must be exactly
// what follows the echoed request, and a message that gives one must answer the request.
#include "FuzzFail.h"
#include "LineFramer.h"
#include "LzReply.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The request (remote name and separator) up to the first NUL, then the peer's bytes.
    const QByteArrayView All(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype Nul = All.indexOf('\0');
    if (Nul < 0)
        return 0;
    const QString Request = QString::fromUtf8(All.first(Nul));
    TLineFramer Framer(QByteArrayLiteral("\r\n"), 4096);
    QStringList Messages;
    try {
        Messages = Framer.Append(All.sliced(Nul + 1));
    } catch (const ELineTooLong &) {
        return 0;
    }
    for (const QString &Message : Messages) {
        QString Value;
        switch (LzReadReply(Request, Message, Value)) {
        case TLzReply::Value:
            if (Value.isEmpty() || Request + Value != Message || !LzAnswers(Request, Message))
                FuzzFail("a value that is not what follows the request");
            break;
        case TLzReply::IncorrectFormat:
            if (Message != Request)
                FuzzFail("a reply with text after the request had no value");
            break;
        case TLzReply::NoRespond:
            if (LzAnswers(Request, Message))
                FuzzFail("a reply that answers the request was refused");
            break;
        }
    }
    return 0;
}
