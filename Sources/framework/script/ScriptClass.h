#pragma once
// The binding side of the script engine: classes known to an engine, the methods registered for
// them by signature text, and the binding modules that scriptable classes provide.
//
// The registered binding modules are made once, for a registering engine that never runs a
// program, and every engine's AddRTTI shares what they registered, read-only: making a script is
// cheap, and engines on different threads share no mutable state. A module's constructor asks
// its engine for the class entry (AddClass, with the name of the class whose registered methods
// the entry inherits) and adds each method with its signature in "PascalScript" syntax and one
// shared call handler. A program's call reaches the handler with the instance, the class whose
// entry holds the method, the method name upper-cased and the arguments by position; the handler
// may run on several threads at once, for several engines.
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TScriptEngine;

using TScriptCallHandler = std::function<QVariant(QObject *Instance, const QMetaObject *ClassType,
                                                  const QString &MethodName, QVariantList &Params)>;

struct TScriptParam
{
    QString Name;
    QString TypeName; // as written; empty for an untyped parameter
    bool ByRef = false; // `var` or `out`: the handler's change of Params[i] is written back
};

// A parsed signature: "procedure Run", "Function  GetComName", "function ExecSQL" (no result type
// gives a Variant), "procedure SetSProperty(PropertyName:Variant;Value:Variant)", grouped
// parameters "(A, B: Integer; const S: String)", a trailing ";".
struct TScriptSignature
{
    bool IsFunction = false;
    QString Name;
    QString UpperName;
    std::vector<TScriptParam> Params;
    QString ResultType;
};

// Raises EScriptError naming the signature when the text is not one.
TScriptSignature ParseScriptSignature(const QString &Text);

// Where a registered method's handler runs when the program runs off the UI thread.
enum class TScriptCallThread {
    // On the thread the instance lives on: a UI-thread object's handler runs on the UI thread,
    // and the program waits for it (the rule for every call on a control).
    Object,
    // On the program's own thread. For requests that must not be made synchronously from a
    // worker (closing a window runs a close phase that may wait for that very worker): the
    // handler hands the work to the UI thread itself, usually by posting it.
    Caller,
};

struct TScriptMethod
{
    TScriptSignature Signature;
    TScriptCallHandler Handler;
    TScriptCallThread Thread = TScriptCallThread::Object;
};

class TScriptClass
{
public:
    TScriptClass(const QMetaObject *MetaObject, const QString &AncestorName);

    const QMetaObject *MetaObject() const { return m_metaObject; }
    QString Name() const { return QString::fromLatin1(m_metaObject->className()); }
    const QString &AncestorName() const { return m_ancestorName; }
    void SetAncestorName(const QString &Name) { m_ancestorName = Name; }

    // Adds (or replaces, by name) a method. Raises EScriptError for a malformed signature.
    void AddMethod(const QString &Signature, TScriptCallHandler Handler,
                   TScriptCallThread Thread = TScriptCallThread::Object);
    // The method registered on this entry itself; nullptr when none.
    const TScriptMethod *FindOwnMethod(const QString &UpperName) const;
    const std::deque<TScriptMethod> &Methods() const { return m_methods; }

private:
    const QMetaObject *m_metaObject;
    QString m_ancestorName;
    std::deque<TScriptMethod> m_methods; // deque: entries keep their address as methods are added
};

// Base of the binding modules. Derive, register the class's methods in the constructor with
// Engine()->AddClass(...)->AddMethod(signature, Handler()) and implement CallMethod.
class TScriptModule
{
public:
    explicit TScriptModule(TScriptEngine *Engine) : m_engine(Engine) {}
    virtual ~TScriptModule() = default;

protected:
    // The engine the module registers with (in its constructor); not the engine of a call.
    TScriptEngine *Engine() const { return m_engine; }
    // In a call handler: the engine whose program made the call on this thread.
    static TScriptEngine *CallingEngine();
    // The module's shared call handler, which calls CallMethod.
    TScriptCallHandler Handler();
    // The convention: the result starts as the integer 0; a module answers only for its own class
    // and for the names it registered, and leaves the result 0 otherwise.
    virtual QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                                QVariantList &Params);

private:
    TScriptEngine *m_engine;
};

using TScriptModuleFactory = std::function<std::unique_ptr<TScriptModule>(TScriptEngine *)>;

// The list of binding modules whose registrations every engine's AddRTTI shares. Filled by the
// libraries' registration functions at start-up; registering the same key again replaces the
// factory. A change reaches the engines that call AddRTTI afterwards.
void RegisterScriptModule(const QString &Key, TScriptModuleFactory Factory);
void UnregisterScriptModule(const QString &Key);
std::vector<TScriptModuleFactory> RegisteredScriptModules();
// Counts the changes of that list.
quint64 ScriptModulesRevision();

template<class Module>
void RegisterScriptModule()
{
    RegisterScriptModule(QString::fromLatin1(typeid(Module).name()),
                         [](TScriptEngine *e) { return std::unique_ptr<TScriptModule>(new Module(e)); });
}
