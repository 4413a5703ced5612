#pragma once
// The state of one engine. What engines share (the registrations of the binding modules) is
// built once and never changed afterwards, so different scripts run in parallel; one engine runs
// one program at a time.
#include "ScriptAst.h"
#include "ScriptClass.h"
#include <QHash>
#include <QPointer>
#include <QSet>
#include <condition_variable>
#include <mutex>
#include <stop_token>

class TScriptEngine;

// What the registered binding modules registered: made once for the current list of modules,
// with an engine of its own that never runs a program, and read-only from then on. Engines hold
// it shared, so a change of the list leaves the engines made before it as they were.
struct TScriptBindings
{
    quint64 Revision = 0;
    std::unique_ptr<TScriptEngine> Registrar; // its classes and modules are the shared ones
    // The members of the enumerations the shared classes publish, by upper-cased name (the
    // first class in registration order wins), and the shared classes' upper-cased names.
    QHash<QString, qint64> EnumMembers;
    QSet<QString> ClassNames;
};

// The bindings of the current list of modules (built on first use after a change).
std::shared_ptr<const TScriptBindings> CurrentScriptBindings();

// The engine whose program calls a handler on this thread (see TScriptModule::CallingEngine).
TScriptEngine *&CallingEngineSlot();
struct TCallingEngineScope
{
    TScriptEngine *Saved;
    explicit TCallingEngineScope(TScriptEngine *Engine) : Saved(CallingEngineSlot()) { CallingEngineSlot() = Engine; }
    ~TCallingEngineScope() { CallingEngineSlot() = Saved; }
    TCallingEngineScope(const TCallingEngineScope &) = delete;
    TCallingEngineScope &operator=(const TCallingEngineScope &) = delete;
};

class TScriptEnginePrivate
{
public:
    TScriptEngine *Owner = nullptr;
    // The source side (syntax and text) has a lock of its own: a running program may set its own
    // engine's lines (a script loading its file), so the lines cannot wait for the run lock.
    mutable std::mutex SourceLock; // taken after RunLock, never before
    QString Syntax = QStringLiteral("PascalScript");
    QString Lines;
    // The classes added to this engine itself; the shared ones (AddRTTI) lie under them.
    std::vector<std::unique_ptr<TScriptClass>> Classes;
    QHash<QString, TScriptClass *> ClassByName; // upper-cased class name
    std::vector<std::unique_ptr<TScriptModule>> Modules; // the registrar's
    std::shared_ptr<const TScriptBindings> Shared;
    const TScriptEnginePrivate *SharedClasses = nullptr; // Shared's registrar, or nullptr
    std::vector<std::pair<QString, QPointer<QObject>>> Objects;
    std::vector<std::pair<QString, QVariant>> Variables; // host variables, globals of the program

    std::unique_ptr<ScriptAst::Program> Prog;
    std::unique_ptr<TScriptValue[]> Globals;
    ScriptAst::Frame GlobalFrame;
    QString ErrorPos, ErrorMsg;

    mutable std::mutex MethodLock;
    mutable QHash<std::pair<const QMetaObject *, QString>, std::pair<const TScriptMethod *, const TScriptClass *>> Methods;

    std::mutex RunLock; // one program at a time; Compile waits for a run too
    std::atomic<int> StopLevel{0}; // see RunContext::StopLevel
    std::atomic<bool> Running{false};
    std::mutex SleepLock;        // guards the stop sources too
    std::stop_source StopSource; // new for every run; the first stop requests it
    std::stop_source EndSource;  // new for every run; the second stop requests it
    std::condition_variable SleepWake;

    // The method registered for the class of an instance: the nearest registered class up the
    // instance's class chain, then the classes named as ancestors. Owner receives the entry
    // that holds it. An entry of this engine comes before the shared one of the same class.
    // Each look-up is remembered until the classes change or the next run starts (a program calls
    // the same few methods many times over).
    const TScriptMethod *FindMethod(const QMetaObject *Class, const QString &Upper, const TScriptClass **Owner) const;
    void ForgetMethods();
    const TScriptMethod *FindMethodInClasses(const QMetaObject *Class, const QString &Upper, const TScriptClass **Owner) const;
    // The entry of a class by upper-cased name: this engine's, else the shared one.
    const TScriptClass *Entry(const QString &Upper) const;
    // Waits up to Ms milliseconds; raises ScriptStopped as soon as the run is stopped beyond
    // what Ctx tolerates.
    void Sleep(const ScriptAst::RunContext &Ctx, qint64 Ms);
    // One stop more, or (End) the run ends at once.
    void RaiseStopLevel(bool End);
};
