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
    std::atomic<bool> StopFlag{false};
    std::atomic<bool> Running{false};
    std::mutex SleepLock;       // guards StopSource too
    std::stop_source StopSource; // a new one for every run; Stop requests it
    std::condition_variable SleepWake;

    // The method registered for the class of an instance: the nearest registered class up the
    // instance's class chain, then the classes named as ancestors. Owner receives the entry
    // that holds it.
    const TScriptMethod *FindMethod(const QMetaObject *Class, const QString &Upper, const TScriptClass **Owner) const;
    // Waits up to Ms milliseconds; raises ScriptStopped as soon as the program is stopped.
    void Sleep(qint64 Ms);
};
