/*
 * Chooses the thread on which a call made by a running program is carried out.
 */
#include "LangThread.h"

#include "Dispatcher.h"
#include "LangBase.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

bool RunWhereObjectLives(const QObject *Target, std::function<void()> Fn)
{
    if (!Target)
        return false;
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no UI thread to compare with, so the call runs
    // directly. The same holds for a target living on a worker thread.
    if (TDispatcher::IsUIThread() || !app || Target->thread() != app->thread()) {
        Fn();
        return true;
    }
    return TDispatcher::Synchronize(Target, std::move(Fn));
}

bool RunProgramCall(const QObject *Target, std::function<void()> Fn)
{
    if (!Target)
        return false;
    // The test by class name also accepts classes derived from TXScript.
    if (AsLangElement(const_cast<QObject *>(Target)) || Target->inherits("TXScript")) {
        Fn();
        return true;
    }
    return RunWhereObjectLives(Target, std::move(Fn));
}

bool RunOnUIThread(const QObject *Target, std::function<void()> Fn)
{
    if (!Target)
        return false;
    return TDispatcher::Synchronize(Target, std::move(Fn));
}
