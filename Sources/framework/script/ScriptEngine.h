#pragma once
// TScriptEngine: compiles and runs one program. A program sees the objects added to the engine as
// global variables by name, with their published properties (dotted sub-objects included), the
// methods that binding modules registered for their classes and their published methods.
//
// Threads: Run executes on the calling thread; one engine runs one program at a time (a second
// caller waits); Stop may be called from any thread and ends the running program at its next loop
// turn, call or Sleep. Different engines run in parallel: what they share (the binding modules'
// registrations) is read-only.
#include "ScriptClass.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QObject;
class TScriptEnginePrivate;

class TScriptEngine
{
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine &) = delete;
    TScriptEngine &operator=(const TScriptEngine &) = delete;

    // "PascalScript" (the default), "C++Script", "BasicScript", "JScript".
    static QStringList SyntaxNames();
    void SetSyntaxName(const QString &Name);
    QString SyntaxName() const;

    void SetLines(const QString &Source);
    QString Lines() const;

    // Forgets the program, its variables and the added objects; the classes and modules stay.
    void Clear();

    // Gives the engine what the registered binding modules registered (once). Their
    // registrations are made once for all engines and shared read-only.
    void AddRTTI();
    // The engine's own entry for a class, created on first use. AncestorName names the class
    // whose registered methods this one inherits (usually the class's own name: none beyond its
    // own, and then a shared entry of the class keeps its ancestor). Methods added to it come
    // before those the modules registered for the class.
    TScriptClass *AddClass(const QMetaObject *Class, const QString &AncestorName);
    // The engine's own entry, else the shared one; nullptr when the class is unknown.
    const TScriptClass *FindClass(const QString &Name) const;
    // A global object of the next compiled program. Objects are held weakly.
    void AddObject(const QString &Name, QObject *Object);
    // A global variable of the next compiled program with its starting value.
    void AddVariable(const QString &Name, const QVariant &Value);

    // Compiles the lines. On failure ErrorPos() is "line:column" and ErrorMsg() the message.
    bool Compile();
    QString ErrorPos() const;
    QString ErrorMsg() const;
    bool IsCompiled() const;

    // Runs the compiled program. True when it ended, false when it was stopped. An error the
    // program did not handle raises EScriptError (with its class name and position).
    bool Run();
    // Calls a routine of the compiled program by name with the given arguments; its result.
    // Raises EScriptError for an unknown name, a wrong argument count or an unhandled error.
    QVariant CallFunction(const QString &Name, const QVariantList &Args = {});
    // Global variable of the compiled program (its value persists between runs).
    QVariant Variable(const QString &Name) const;
    void SetVariable(const QString &Name, const QVariant &Value);

    // Stop: the program ends at its next step; its finally blocks run whole, and a second Stop
    // ends them too. Abort ends the run at once, finally blocks included (destroying the engine
    // aborts its run).
    void Stop();
    void Abort();
    bool IsRunning() const;
    // True once Stop was called for the running program: a binding call that waits ends early,
    // and the program stops at its next step.
    bool StopRequested() const;

private:
    friend std::shared_ptr<const struct TScriptBindings> CurrentScriptBindings();
    template<class Fn>
    auto Execute(Fn &&fn);
    std::unique_ptr<TScriptEnginePrivate> d;
};
