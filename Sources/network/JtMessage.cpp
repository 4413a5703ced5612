/*
 * Writes the short JSON messages of a name-based protocol (list, read, write) as text and reads
 * incoming ones back into a JSON value.
 */
#include "JtMessage.h"
#include "Json.h"

namespace {

// An empty list gives an empty text, so the callers produce valid arrays such as {"LST":[]}.
QString QuotedList(const QStringList &Names)
{
    QString Text;
    for (const QString &Name : Names) {
        if (!Text.isEmpty())
            Text += QLatin1Char(',');
        Text += JsonQuote(Name);
    }
    return Text;
}

} // namespace

QString JtListReply(const QStringList &Names)
{
    return QStringLiteral("{\"LST\":[") + QuotedList(Names) + QStringLiteral("]}");
}

QString JtReadRequest(const QStringList &Names)
{
    return QStringLiteral("{\"GET\":[") + QuotedList(Names) + QStringLiteral("]}");
}

// Order is kept and a repeated name is written again.
QString JtSetPairs(const TJtPairs &Pairs)
{
    QString Text = QStringLiteral("{\"SET\":{");
    for (qsizetype I = 0; I < Pairs.size(); ++I) {
        if (I > 0)
            Text += QLatin1Char(',');
        Text += JsonQuote(Pairs[I].first) + QLatin1Char(':') + JsonQuote(Pairs[I].second);
    }
    return Text + QStringLiteral("}}");
}

// Here SET holds a number, for example {"SET":3}, where JtSetPairs puts an object.
QString JtWriteReply(int Count)
{
    return QStringLiteral("{\"SET\":") + QString::number(Count) + QLatin1Char('}');
}

bool JtParse(const QString &Text, TJsonValue &Message)
{
    TJsonReadOptions Options;
    // Rejects texts whose top level is not an object.
    Options.ObjectOnly = true;
    return JsonRead(Text, Message, Options) > 0;
}
