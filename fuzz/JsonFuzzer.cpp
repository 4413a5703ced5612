// Feeds arbitrary bytes to the JSON reader and the path look-up. Every input must end in a
// document or a negative position inside the text (or just after it), never a crash; a document
// that reads must write back, in both writers, to a text that reads to the same document.
#include "Json.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TJsonValue doc;
    const qsizetype r = JsonRead(bytes, doc);
    if (r == 0 || r > qsizetype(size) || r < -(qsizetype(size) + 1)) {
        std::fprintf(stderr, "result %lld out of range for %zu bytes\n", static_cast<long long>(r), size);
        std::abort();
    }
    // The text also serves as a path.
    JsonFindPath(doc, QString::fromUtf8(bytes));
    if (r < 0)
        return 0;
    for (const QByteArray &written : {JsonToBytes(doc), JsonToAscii(doc).toLatin1()}) {
        TJsonValue back;
        if (JsonRead(QByteArrayView(written), back) != written.size() || !(back == doc)) {
            std::fprintf(stderr, "does not read back: %s\n", written.constData());
            std::abort();
        }
    }
    return 0;
}
