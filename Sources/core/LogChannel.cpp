/*
 * Hands each posted text to the subscribed listeners on the posting thread and sounds a
 * replaceable beep. One channel for the whole process holds the listeners and the beep handler
 * behind a mutex. Both are copied as shared pointers under the lock and called after its release,
 * so a listener may itself post, subscribe or unsubscribe.
 */
#include "LogChannel.h"
#include "Dispatcher.h"
#include <QApplication>
#include <QList>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct TChannel
{
    std::mutex lock;
    int nextId = 1;
    // Shared so a post can call the listeners outside the lock while others (un)subscribe.
    QList<std::pair<int, std::shared_ptr<const TLogListener>>> listeners;
    std::shared_ptr<const std::function<void()>> beep;
};

TChannel &Channel()
{
    // Built on first use, with initialisation that C++ makes thread-safe.
    static TChannel channel;
    return channel;
}

void DefaultBeep()
{
    // The desktop bell belongs to the UI thread: a worker only asks for it there.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (TDispatcher::IsUIThread())
        QApplication::beep();
    else
        TDispatcher::Post([] { QApplication::beep(); });
}

void Deliver(QObject *Sender, const QString &Text)
{
    // Unsubscribing does not wait for a delivery under way: a listener already in this copy can
    // still be called once afterwards, kept alive by its shared pointer.
    QList<std::shared_ptr<const TLogListener>> targets;
    {
        std::lock_guard guard(Channel().lock);
        for (const auto &entry : std::as_const(Channel().listeners))
            targets.append(entry.second);
    }
    for (const auto &listener : std::as_const(targets))
        (*listener)(Sender, Text);
}

} // namespace

int SubscribeLogMessages(TLogListener Listener)
{
    std::lock_guard guard(Channel().lock);
    const int id = Channel().nextId++;
    Channel().listeners.append({id, std::make_shared<const TLogListener>(std::move(Listener))});
    return id;
}

void UnsubscribeLogMessages(int Id)
{
    std::lock_guard guard(Channel().lock);
    Channel().listeners.removeIf([Id](const auto &entry) { return entry.first == Id; });
}

void PostLogMessage(const QString &Text)
{
    Deliver(nullptr, Text);
}

void BeepSound()
{
    std::shared_ptr<const std::function<void()>> beep;
    {
        std::lock_guard guard(Channel().lock);
        beep = Channel().beep;
    }
    if (beep)
        (*beep)();
    else
        DefaultBeep();
}

void PostLogMessageFrom(QObject *Sender, const QString &Text, bool Beep)
{
    if (Beep)
        BeepSound();
    Deliver(Sender, Text);
}

void SetBeepHandler(std::function<void()> Handler)
{
    std::lock_guard guard(Channel().lock);
    // An empty handler is stored as null, which brings back the default beep.
    Channel().beep = Handler ? std::make_shared<const std::function<void()>>(std::move(Handler)) : nullptr;
}
