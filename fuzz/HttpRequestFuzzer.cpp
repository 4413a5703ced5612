// Feeds arbitrary bytes to the HTTP request parser, whole and split at a point the input chooses.
// Every input must end in requests, a wait for more, or a refusal with a status of 400 or above,
// never a crash; the requests must not depend on how the bytes were split, and no body may pass
// the limit.
#include "HttpRequest.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct TOutcome
{
    QList<QByteArray> Requests; // command, path and body of each
    int Status = 0;
};

TOutcome Run(QByteArrayView Bytes, qsizetype Split)
{
    THttpRequestParser::TLimits Limits;
    Limits.MaxHeadBytes = 2048;
    Limits.MaxHeaders = 20;
    Limits.MaxBodyBytes = 4096;
    THttpRequestParser Parser(Limits);
    TOutcome Out;
    for (QByteArrayView Piece : {Bytes.first(Split), Bytes.sliced(Split)}) {
        Parser.Append(Piece);
        for (;;) {
            const auto State = Parser.Parse();
            if (State == THttpRequestParser::TState::Complete) {
                const THttpRequest R = Parser.TakeRequest();
                if (R.Body.size() > Limits.MaxBodyBytes || R.Path.contains(QChar(0))) {
                    std::fprintf(stderr, "a request past the limits came through\n");
                    std::abort();
                }
                Out.Requests.append(R.Command + ' ' + R.Path.toUtf8() + ' ' + R.Body + ' ' + R.Params.join(u'&').toUtf8());
                continue;
            }
            if (State == THttpRequestParser::TState::Failed) {
                if (Parser.ErrorStatus() < 400 || Parser.ErrorText().isEmpty()) {
                    std::fprintf(stderr, "a refusal without a status\n");
                    std::abort();
                }
                Out.Status = Parser.ErrorStatus();
                return Out;
            }
            break;
        }
    }
    return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView Bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const TOutcome Whole = Run(Bytes, 0);
    const TOutcome Split = Run(Bytes, qsizetype(data[0]) % (Bytes.size() + 1));
    // A refusal may come earlier when split (the head limit is checked on what is there), but the
    // requests before it are the same.
    const qsizetype Common = std::min(Whole.Requests.size(), Split.Requests.size());
    for (qsizetype i = 0; i < Common; ++i)
        if (Whole.Requests[i] != Split.Requests[i]) {
            std::fprintf(stderr, "a split changed request %lld\n", static_cast<long long>(i));
            std::abort();
        }
    if (!Whole.Status && !Split.Status && Whole.Requests.size() != Split.Requests.size()) {
        std::fprintf(stderr, "a split changed the number of requests\n");
        std::abort();
    }
    return 0;
}
