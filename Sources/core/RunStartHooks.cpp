/*
 * Keeps the handlers in one process-wide list of keyed entries; setting appends or replaces in
 * place, running walks it front to back, without a lock.
 */
#include "RunStartHooks.h"
#include <QList>
#include <utility>

namespace {

QList<std::pair<QString, TRunStartHandler>> &Handlers()
{
    // Built on first use, so it exists however early a library registers.
    static QList<std::pair<QString, TRunStartHandler>> handlers;
    return handlers;
}

} // namespace

void SetRunStartHandler(const QString &Key, TRunStartHandler Handler)
{
    for (auto &[key, handler] : Handlers()) {
        if (key == Key) {
            handler = std::move(Handler);
            return;
        }
    }
    Handlers().append({Key, std::move(Handler)});
}

void CallRunStartHandlers(TComponent *Scheme)
{
    for (const auto &[key, handler] : Handlers())
        if (handler)
            handler(Scheme);
}
