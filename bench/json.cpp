// Parsing one set of messages (tag replies, MQTT-style payloads with nested arrays, texts with
// escapes and non-ASCII characters): our order-keeping reader against QJsonDocument, in turns,
// over the same bytes. Prints bytes per second for each, and ratio=<ours/QJsonDocument>.
#include "Json.h"
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds 2000 different messages of 20 rows each before any timing starts. Ids run on across
// messages, so row 5 of message 3 has id 65 and v 4.25.
std::vector<QByteArray> MessageSet()
{
    std::vector<QByteArray> set;
    for (int i = 0; i < 2000; ++i) {
        QByteArray rows;
        for (int r = 0; r < 20; ++r)
            rows += (r ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i * 20 + r) + ",\"v\":"
                    + QByteArray::number(r * 0.25 + i, 'g', 10) + ",\"ok\":" + (r % 2 ? "true" : "false")
                    + ",\"name\":\"Pump " + QByteArray::number(r) + " \\\"A\\\" caf\xC3\xA9\",\"note\":null}";
        // Gives each message four top-level members, the count both parse loops check. The text
        // member ends in a surrogate pair, two escapes that a reader must join into one character;
        // the row names carry their accent as raw UTF-8 instead.
        set.push_back("{\"SET\":{\"T" + QByteArray::number(i) + "\":\"21.5\",\"P\":\"1e3\"},\"t\":" + QByteArray::number(i)
                      + ".5,\"rows\":[" + rows + "],\"text\":\"line\\nnext\\t\\u00e9\\ud83d\\ude00\"}");
    }
    return set;
}

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<QByteArray> set = MessageSet();
    qint64 bytes = 0;
    for (const QByteArray &m : set)
        bytes += m.size();
    // Starts above any real time, so the first round replaces it; after that the fastest of five
    // rounds is kept, since other load only adds time.
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, Seconds([&] {
            for (const QByteArray &m : set) {
                TJsonValue doc;
                // A document that is not read to its last byte ends the program, so a failed parse
                // cannot count as a fast one. Each document is built and destroyed inside the
                // timed loop, as on the QJsonDocument side.
                if (JsonRead(QByteArrayView(m), doc) != m.size() || doc.Count() != 4)
                    std::abort();
            }
        }));
        theirs = std::min(theirs, Seconds([&] {
            for (const QByteArray &m : set) {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(m, &error);
                if (error.error != QJsonParseError::NoError || doc.object().size() != 4)
                    std::abort();
            }
        }));
    }
    const double oursRate = bytes / ours, theirRate = bytes / theirs;
    std::printf("JsonRead: %.0f bytes/s\n", oursRate);
    std::printf("QJsonDocument::fromJson: %.0f bytes/s\n", theirRate);
    std::printf("ratio=%.2f\n", oursRate / theirRate);
    return 0;
}
