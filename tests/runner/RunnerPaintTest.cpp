// Every visual class the runner registers paints at run time without leaving the painter in a
// state the next drawing would inherit.
#include "ClassRegistry.h"
#include "Control.h"
#include "Render.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

std::mutex g_messagesLock;
QStringList g_messages;

void Record(QtMsgType, const QMessageLogContext &, const QString &Message)
{
    // The painter's own complaints: saves left open, a painter ended or used wrongly.
    if (!Message.startsWith(QLatin1String("QPainter")))
        return;
    std::lock_guard guard(g_messagesLock);
    g_messages << Message;
}

} // namespace

TEST(RunnerPaint, EveryVisualClassLeavesThePainterBalanced)
{
    int painted = 0;
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    for (const QMetaObject *cls : RegisteredClasses()) {
        if (!cls->inherits(&TControl::staticMetaObject))
            continue;
        TComponent owner;
        auto *control = qobject_cast<TControl *>(CreateComponent(QString::fromLatin1(cls->className()), &owner));
        if (!control)
            continue;
        control->SetBounds(0, 0, 80, 50);
        // Run lights of timers and blinkers are drawn only when asked for.
        control->setProperty("RunVisible", true);
        ControlScreenshot(control);
        ControlScreenshot(control, 1.5);
        ++painted;
        std::lock_guard guard(g_messagesLock);
        for (const QString &m : std::as_const(g_messages))
            ADD_FAILURE() << cls->className() << ": " << m.toStdString();
        g_messages.clear();
    }
    qInstallMessageHandler(previous);
    EXPECT_GT(painted, 50);
}
