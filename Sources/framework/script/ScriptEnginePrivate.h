#pragma once
// The state of one engine. Nothing here is shared between engines, so different scripts run in
// parallel; one engine runs one program at a time.
#include "ScriptAst.h"
#include "ScriptClass.h"
#include <QHash>
#include <QPointer>
#include <condition_variable>
#include <mutex>
#include <stop_token>

class TScriptEnginePrivate
{
public:
    // The source side (syntax and text) has a lock of its own: a running program may set its own
    // engine's lines (a script loading its file), so the lines cannot wait for the run lock.
    mutable std::mutex SourceLock; // taken after RunLock, never before
    QString Syntax = QStringLiteral("PascalScript");
    QString Lines;
    std::vector<std::unique_ptr<TScriptClass>> Classes;
    QHash<QString, TScriptClass *> ClassByName; // upper-cased class name
    std::vector<std::unique_ptr<TScriptModule>> Modules;
    bool RttiAdded = false;
    std::vector<std::pair<QString, QPointer<QObject>>> Objects;
    std::vector<std::pair<QString, QVariant>> Variables; // host variables, globals of the program

    std::unique_ptr<ScriptAst::Program> Prog;
    std::unique_ptr<TScriptValue[]> Globals;
    ScriptAst::Frame GlobalFrame;
    QString ErrorPos, ErrorMsg;

    std::mutex RunLock; // one program at a time; Compile waits for a run too
    std::atomic<int> StopLevel{0}; // see RunContext::StopLevel
    std::atomic<bool> Running{false};
    std::mutex SleepLock;        // guards the stop sources too
    std::stop_source StopSource; // new for every run; the first stop requests it
    std::stop_source EndSource;  // new for every run; the second stop requests it
    std::condition_variable SleepWake;

    // The method registered for the class of an instance: the nearest registered class up the
    // instance's class chain, then the classes named as ancestors. Owner receives the entry
    // that holds it.
    const TScriptMethod *FindMethod(const QMetaObject *Class, const QString &Upper, const TScriptClass **Owner) const;
    // Waits up to Ms milliseconds; raises ScriptStopped as soon as the run is stopped beyond
    // what Ctx tolerates.
    void Sleep(const ScriptAst::RunContext &Ctx, qint64 Ms);
    // One stop more, or (End) the run ends at once.
    void RaiseStopLevel(bool End);
};
