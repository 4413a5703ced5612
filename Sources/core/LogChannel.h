#pragma once
// The log channel: any part of the system posts a text, with or without a sender; every listener
// gets it at once, on the poster's thread. The designer's main window listens (a message with a
// sender goes to its Messages pane, one without to its Log pane, and a few short texts without a
// sender are refresh commands for it); the runner has no listener.
//
// A listener that runs on a worker thread's message must hand the text to the UI thread itself.
// A listener's exception reaches the poster; the listeners after it are not called.
#include <QString>
#include <functional>

class QObject;

using TLogListener = std::function<void(QObject *Sender, const QString &Text)>;

// Returns an id for UnsubscribeLogMessages. Thread-safe.
int SubscribeLogMessages(TLogListener Listener);
void UnsubscribeLogMessages(int Id);

void PostLogMessage(const QString &Text);
// With Beep, the system's beep sounds first.
void PostLogMessageFrom(QObject *Sender, const QString &Text, bool Beep);

// Sounds the beep alone (the handler below).
void BeepSound();

// The beep (the default rings the desktop's bell on the UI thread). Programs without a desktop
// and tests install their own.
void SetBeepHandler(std::function<void()> Handler);

// Subscribes for the lifetime of a scope.
class TLogSubscription
{
public:
    explicit TLogSubscription(TLogListener Listener) : m_id(SubscribeLogMessages(std::move(Listener))) {}
    ~TLogSubscription() { UnsubscribeLogMessages(m_id); }
    TLogSubscription(const TLogSubscription &) = delete;
    TLogSubscription &operator=(const TLogSubscription &) = delete;

private:
    int m_id;
};
