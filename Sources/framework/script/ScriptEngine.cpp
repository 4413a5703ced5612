/*
 * Compiles a script text in one of four syntaxes and runs the result for a host program. Compile
 * picks a parser, builds the program and its global slots, and publishes both under RunLock; Run
 * and CallFunction then go through Execute, which holds that lock for the whole run. Stop and
 * Abort bypass RunLock and signal a run through StopLevel and two stop sources guarded by
 * SleepLock. Source text and syntax name have a lock of their own, so they can be changed during a
 * run. Class lookups try the engine's own classes before the bindings shared between engines.
 */
#include "ScriptEngine.h"
#include "BasicParser.h"
#include "CParser.h"
#include "Dispatcher.h"
#include "PascalParser.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include "ScriptObjects.h"
#include <QObject>
#include <chrono>

using namespace ScriptAst;

namespace {
// A name the host gives: exact in a case-sensitive program when it is there, else ignoring case.
template<class T>
auto FindByName(const QHash<QString, T> &Map, const Program &Prog, const QString &Name)
{
    // Keys of a program that ignores case are looked up in upper case, so "Total" is searched as
    // "TOTAL" and a miss there is final.
    auto it = Map.find(Prog.CaseSensitive ? Name : Name.toUpper());
    if (it != Map.end() || !Prog.CaseSensitive)
        return it;
    // A case-sensitive program may hold "Total" while the host asks for "TOTAL". If several keys
    // differ only in case, hash order decides which one is returned.
    for (auto j = Map.begin(); j != Map.end(); ++j)
        if (j.key().compare(Name, Qt::CaseInsensitive) == 0)
            return j;
    return Map.end();
}
} // namespace

// Upper must already be in upper case, as the keys are. An own class hides a shared one of the
// same name.
const TScriptClass *TScriptEnginePrivate::Entry(const QString &Upper) const
{
    if (const TScriptClass *own = ClassByName.value(Upper, nullptr))
        return own;
    return SharedClasses ? SharedClasses->ClassByName.value(Upper, nullptr) : nullptr;
}

void TScriptEnginePrivate::ForgetMethods()
{
    // The cache also holds failed lookups, so it must be emptied whenever classes or methods are
    // added, or a new method would stay unknown.
    std::lock_guard lock(MethodLock);
    Methods.clear();
}

// Caches the result of FindMethodInClasses per class and upper-case name. A miss is stored as a
// null method with a null owner, which spares later calls the whole walk.
const TScriptMethod *TScriptEnginePrivate::FindMethod(const QMetaObject *Class, const QString &Upper,
                                                      const TScriptClass **Owner) const
{
    std::pair<const QMetaObject *, QString> key(Class, Upper);
    {
        std::lock_guard lock(MethodLock);
        if (const auto found = Methods.constFind(key); found != Methods.cend()) {
            *Owner = found->second;
            return found->first;
        }
    }
    // The walk runs without MethodLock. Two threads may both search for the same key, in which
    // case the later insert replaces the earlier one.
    const TScriptClass *owner = nullptr;
    const TScriptMethod *method = FindMethodInClasses(Class, Upper, &owner);
    std::lock_guard lock(MethodLock);
    Methods.insert(std::move(key), {method, owner});
    *Owner = owner;
    return method;
}

// Searches along two chains: the outer loop climbs the Qt meta-objects, and for each of them the
// inner loop follows the ancestor names given to AddClass. The nearest class that has the method
// wins, and Owner is written only on a hit.
const TScriptMethod *TScriptEnginePrivate::FindMethodInClasses(const QMetaObject *Class, const QString &Upper,
                                                               const TScriptClass **Owner) const
{
    for (const QMetaObject *mo = Class; mo; mo = mo->superClass()) {
        QString name = QString::fromLatin1(mo->className()).toUpper();
        // Follow the ancestor names; a class naming itself (or a loop) ends the chain.
        for (int guard = 0; guard < 64; ++guard) {
            const TScriptClass *own = ClassByName.value(name, nullptr);
            const TScriptClass *shared = SharedClasses ? SharedClasses->ClassByName.value(name, nullptr) : nullptr;
            if (!own && !shared)
                break;
            // One name can have an entry in both places; the engine's own is asked first, so its
            // methods override the shared ones.
            for (const TScriptClass *entry : {own, shared}) {
                if (!entry)
                    continue;
                if (const TScriptMethod *m = entry->FindOwnMethod(Upper)) {
                    *Owner = entry;
                    return m;
                }
            }
            // An own entry that names itself as ancestor says nothing about its parent, so the
            // shared entry's ancestor is used if there is one. With no own entry, shared is
            // non-null here because of the break above.
            const bool ownNamesNone = !own || own->AncestorName().compare(own->Name(), Qt::CaseInsensitive) == 0;
            QString next = (ownNamesNone && shared ? shared : own)->AncestorName().toUpper();
            if (next == name)
                break;
            name = std::move(next);
        }
    }
    return nullptr;
}

// Builds the bindings once per module revision and hands the same object to every caller. Engines
// still holding an older one keep it alive through their shared_ptr. The lock is held while the
// factories run, so a factory must not call AddRTTI, which would come back here and block.
std::shared_ptr<const TScriptBindings> CurrentScriptBindings()
{
    static std::mutex lock;
    static std::shared_ptr<const TScriptBindings> current;
    std::lock_guard<std::mutex> guard(lock);
    // The revision is read before the list: a change in between makes the next call build again.
    const quint64 revision = ScriptModulesRevision();
    if (current && current->Revision == revision)
        return current;
    auto bindings = std::make_shared<TScriptBindings>();
    bindings->Revision = revision;
    bindings->Registrar = std::make_unique<TScriptEngine>();
    TScriptEnginePrivate &reg = *bindings->Registrar->d;
    for (const TScriptModuleFactory &factory : RegisteredScriptModules())
        reg.Modules.push_back(factory(bindings->Registrar.get()));
    for (const auto &cls : reg.Classes) {
        // Where two classes have an enumeration member of the same name, ignoring case, the first
        // class registered keeps it.
        for (const auto &[key, value] : ScriptObjects::EnumerationMembers(cls->MetaObject()))
            if (const QString upper = key.toUpper(); !bindings->EnumMembers.contains(upper))
                bindings->EnumMembers.insert(upper, value);
        bindings->ClassNames.insert(cls->Name().toUpper());
    }
    current = std::move(bindings);
    return current;
}

// Waits Ms milliseconds or until a stop above the tolerated level arrives, which leaves by
// throwing ScriptStopped. With Tolerated at 1, a first Stop (level 1) does not end the wait, but
// Abort (level 2) does. Zero or negative times skip the wait yet still check for a stop.
void TScriptEnginePrivate::Sleep(const RunContext &Ctx, qint64 Ms)
{
    std::unique_lock<std::mutex> lock(SleepLock);
    auto stopped = [&] { return StopLevel.load() > Ctx.Tolerated; };
    if (Ms > 0) {
        // A time beyond what the clock can count to is no deadline: it lasts until the stop.
        using namespace std::chrono;
        const auto now = steady_clock::now();
        if (Ms < duration_cast<milliseconds>(steady_clock::time_point::max() - now).count())
            SleepWake.wait_until(lock, now + milliseconds(Ms), stopped);
        else
            SleepWake.wait(lock, stopped);
    }
    if (stopped())
        throw ScriptStopped{};
}

// Stop raises the level from 0 to 1 and a second Stop to 2, where it stays; Abort goes straight to
// 2. EndSource is triggered only at level 2.
void TScriptEnginePrivate::RaiseStopLevel(bool End)
{
    {
        // Changing the level under SleepLock keeps Sleep from missing the wake-up between testing
        // the level and starting to wait. Stop callbacks run inside request_stop, with this lock
        // held, so they must not take it themselves.
        std::lock_guard<std::mutex> lock(SleepLock);
        const int now = End ? 2 : std::min(StopLevel.load() + 1, 2);
        StopLevel.store(now);
        StopSource.request_stop();
        if (now >= 2)
            EndSource.request_stop();
    }
    SleepWake.notify_all();
    // A wait of the script's own that serves the UI thread looks at the stop again.
    TDispatcher::NotifyWaiters();
}

TScriptEngine::TScriptEngine() : d(std::make_unique<TScriptEnginePrivate>()) { d->Owner = this; }

TScriptEngine::~TScriptEngine()
{
    // The abort has to come before the lock, or a script that never ends by itself would block the
    // destructor. The engine must not be destroyed from within its own script, since that thread
    // already holds RunLock.
    Abort();
    std::lock_guard<std::mutex> lock(d->RunLock); // a run on another thread ends first
}

QStringList TScriptEngine::SyntaxNames()
{
    return {QStringLiteral("PascalScript"), QStringLiteral("C++Script"), QStringLiteral("BasicScript"),
            QStringLiteral("JScript")};
}

// The name is not checked here; an unknown one makes the next Compile fail.
void TScriptEngine::SetSyntaxName(const QString &Name)
{
    std::lock_guard<std::mutex> lock(d->SourceLock);
    d->Syntax = Name;
}

QString TScriptEngine::SyntaxName() const
{
    std::lock_guard<std::mutex> lock(d->SourceLock);
    return d->Syntax;
}

// A program already compiled is unaffected until the next Compile.
void TScriptEngine::SetLines(const QString &Source)
{
    // Swapped in, so that the previous text is released after the lock.
    QString text = Source;
    std::lock_guard<std::mutex> lock(d->SourceLock);
    d->Lines.swap(text);
}

QString TScriptEngine::Lines() const
{
    std::lock_guard<std::mutex> lock(d->SourceLock);
    return d->Lines;
}

// Waits for a running script to end. Classes, shared bindings and the syntax name are kept.
// RunLock is taken before SourceLock, the same order as in Compile, so the two cannot deadlock.
void TScriptEngine::Clear()
{
    std::lock_guard<std::mutex> lock(d->RunLock);
    d->Prog.reset();
    d->Globals.reset();
    d->Objects.clear();
    d->Variables.clear();
    {
        std::lock_guard<std::mutex> sourceLock(d->SourceLock);
        d->Lines.clear();
    }
    d->ErrorPos.clear();
    d->ErrorMsg.clear();
}

// Takes the bindings once per engine; modules registered later do not reach an engine that already
// has them. Shared keeps alive the registrar that SharedClasses points into.
void TScriptEngine::AddRTTI()
{
    if (d->Shared)
        return;
    d->Shared = CurrentScriptBindings();
    d->SharedClasses = d->Shared->Registrar->d.get();
    d->ForgetMethods();
}

// The engine owns the returned class, and its address stays valid as more are added because the
// list holds pointers. Adding a class name again, ignoring case, returns the existing entry with
// only its ancestor changed.
TScriptClass *TScriptEngine::AddClass(const QMetaObject *Class, const QString &AncestorName)
{
    const QString key = QString::fromLatin1(Class->className()).toUpper();
    if (TScriptClass *existing = d->ClassByName.value(key, nullptr)) {
        existing->SetAncestorName(AncestorName);
        d->ForgetMethods();
        return existing;
    }
    d->Classes.push_back(std::make_unique<TScriptClass>(Class, AncestorName));
    d->ClassByName.insert(key, d->Classes.back().get());
    d->ForgetMethods();
    return d->Classes.back().get();
}

const TScriptClass *TScriptEngine::FindClass(const QString &Name) const { return d->Entry(Name.toUpper()); }

// Objects and variables are appended without a check, so a repeated name makes a second entry
// rather than replacing the first.
void TScriptEngine::AddObject(const QString &Name, QObject *Object) { d->Objects.emplace_back(Name, Object); }

void TScriptEngine::AddVariable(const QString &Name, const QVariant &Value) { d->Variables.emplace_back(Name, Value); }

// Returns false and fills ErrorPos and ErrorMsg on failure. The old program is dropped first, so
// after a failed compile there is nothing left to run.
bool TScriptEngine::Compile()
{
    std::lock_guard<std::mutex> lock(d->RunLock);
    d->Prog.reset();
    d->Globals.reset();
    d->ErrorPos.clear();
    d->ErrorMsg.clear();
    // Both texts are copied under SourceLock, which is then released, so SetLines need not wait
    // for the parser.
    const auto [syntax, lines] = [this] {
        std::lock_guard<std::mutex> sourceLock(d->SourceLock);
        return std::pair<QString, QString>(d->Syntax, d->Lines);
    }();
    try {
        std::unique_ptr<Program> prog;
        if (syntax.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
            prog = CompilePascal(lines, *d);
        else if (syntax.compare(QLatin1String("C++Script"), Qt::CaseInsensitive) == 0)
            prog = CompileCScript(lines, *d, false);
        else if (syntax.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
            prog = CompileCScript(lines, *d, true);
        else if (syntax.compare(QLatin1String("BasicScript"), Qt::CaseInsensitive) == 0)
            prog = CompileBasic(lines, *d);
        else
            throw EScriptError(QStringLiteral("Unknown syntax \"%1\"").arg(syntax), QStringLiteral("Exception"), 1, 1);
        // At least one slot is allocated, even for a program without globals.
        d->Globals.reset(new TScriptValue[size_t(std::max(prog->GlobalCount, 1))]);
        for (const SlotInit &init : prog->GlobalInits)
            InitSlot(d->Globals[size_t(init.Index)], init);
        d->GlobalFrame = Frame{d->Globals.get(), nullptr, nullptr};
        // Set last: Execute, Variable and SetVariable take a non-null Prog as the sign that
        // Globals and GlobalFrame are ready.
        d->Prog = std::move(prog);
        return true;
    } catch (const EScriptError &e) {
        d->ErrorPos = e.Pos();
        d->ErrorMsg = e.Message();
        return false;
    } catch (const Exception &e) {
        // The front-ends turn every failure into an error at its token; this is the net under them.
        d->ErrorPos = QStringLiteral("1:1");
        d->ErrorMsg = e.Message();
        return false;
    } catch (const std::bad_alloc &) {
        // What was built so far is freed on the way here: the program is refused, the host goes on.
        d->ErrorPos = QStringLiteral("1:1");
        d->ErrorMsg = QStringLiteral("Out of memory");
        return false;
    }
}

QString TScriptEngine::ErrorPos() const { return d->ErrorPos; }
QString TScriptEngine::ErrorMsg() const { return d->ErrorMsg; }
bool TScriptEngine::IsCompiled() const { return d->Prog != nullptr; }

// Common frame of Run and CallFunction: resets the stop state, sets up the context and calls fn
// with it. RunLock is not recursive, so code called by the script on this thread must not call
// Compile, Clear, Variable, SetVariable or another run on this engine.
template<class Fn>
auto TScriptEngine::Execute(Fn &&fn)
{
    std::lock_guard<std::mutex> lock(d->RunLock);
    if (!d->Prog)
        throw EScriptError(QStringLiteral("The program is not compiled"));
    std::stop_token stopToken, endToken;
    {
        // A stop source cannot be reset once triggered, so each run gets new ones. A Stop made
        // before this point is therefore forgotten.
        std::lock_guard<std::mutex> sleepLock(d->SleepLock);
        d->StopLevel.store(0);
        d->StopSource = std::stop_source();
        d->EndSource = std::stop_source();
        stopToken = d->StopSource.get_token();
        endToken = d->EndSource.get_token();
    }
    // methods added to a class the engine returned (AddClass) are found from this run on
    d->ForgetMethods();
    d->Running.store(true);
    // Clears Running on every way out, exceptions included. Being declared after the lock, it is
    // destroyed before RunLock is released, so it cannot overwrite the flag of the next run.
    struct Done
    {
        std::atomic<bool> &Running;
        ~Done() { Running.store(false); }
    } done{d->Running};
    RunContext ctx;
    ctx.Engine = d.get();
    ctx.StopLevel = &d->StopLevel;
    ctx.StopToken = &stopToken;
    ctx.EndToken = &endToken;
    ctx.Current = &d->GlobalFrame;
    // Taken anew for each run, as the calling thread may differ from the last one.
    ctx.StackLimit = ThreadStackLimit();
    try {
        // ScriptStopped passes through unchanged for the callers to turn into a plain result;
        // other exceptions become an EScriptError carrying the script's line and column.
        return fn(ctx);
    } catch (const ScriptStopped &) {
        throw;
    } catch (...) {
        const ScriptRaised err = CurrentError(ctx);
        const TScriptErrorInfo *info = err.Error.Error();
        throw EScriptError(info->Message, info->ClassName, err.Line, err.Col);
    }
}

// True when the main block reached its end, false when it was stopped. Script errors leave as
// EScriptError.
bool TScriptEngine::Run()
{
    try {
        Execute([&](RunContext &ctx) {
            d->Prog->Main->Exec(ctx);
            return 0;
        });
        return true;
    } catch (const ScriptStopped &) {
        return false;
    }
}

// Calls a top-level routine on the globals as they stand, without running the main block first. A
// stopped call gives an invalid QVariant.
QVariant TScriptEngine::CallFunction(const QString &Name, const QVariantList &Args)
{
    try {
        return Execute([&](RunContext &ctx) {
            auto found = FindByName(d->Prog->TopRoutines, *d->Prog, Name);
            const Routine *r = found != d->Prog->TopRoutines.end() ? found.value() : nullptr;
            if (!r)
                throw EScriptError(QStringLiteral("Unknown routine '%1'").arg(Name));
            // The count must match exactly: a routine with two parameters called with one argument
            // raises an error.
            if (r->Params.size() != size_t(Args.size()))
                throw EScriptError(QStringLiteral("%1 takes %2 argument(s), %3 given")
                                       .arg(r->Name).arg(r->Params.size()).arg(Args.size()));
            std::vector<TScriptValue> values(r->Params.size());
            std::vector<TScriptValue> byRef(r->Params.size());
            std::vector<TScriptValue *> refs(r->Params.size(), nullptr);
            for (size_t i = 0; i < values.size(); ++i) {
                values[i] = TScriptValue::FromVariant(Args[int(i)]);
                // A by-reference parameter needs a variable to write to, so it gets a temporary
                // copy. What the routine stores there is dropped after the call; the host receives
                // only the return value.
                if (r->Params[i].ByRef) {
                    byRef[i] = values[i];
                    refs[i] = &byRef[i];
                }
            }
            return CallRoutine(ctx, *r, &d->GlobalFrame, values.data(), refs.data()).ToVariant();
        });
    } catch (const ScriptStopped &) {
        return QVariant();
    }
}

// Waits for a running script to end. An unknown name or a missing program gives an invalid
// QVariant, whereas SetVariable raises an error for both.
QVariant TScriptEngine::Variable(const QString &Name) const
{
    std::lock_guard<std::mutex> lock(d->RunLock);
    if (!d->Prog)
        return QVariant();
    auto it = FindByName(d->Prog->GlobalNames, *d->Prog, Name);
    if (it == d->Prog->GlobalNames.end())
        return QVariant();
    return d->Globals[size_t(it.value())].ToVariant();
}

void TScriptEngine::SetVariable(const QString &Name, const QVariant &Value)
{
    std::lock_guard<std::mutex> lock(d->RunLock);
    if (!d->Prog)
        throw EScriptError(QStringLiteral("The program is not compiled"));
    auto it = FindByName(d->Prog->GlobalNames, *d->Prog, Name);
    if (it == d->Prog->GlobalNames.end())
        throw EScriptError(QStringLiteral("Unknown variable '%1'").arg(Name));
    d->Globals[size_t(it.value())] = TScriptValue::FromVariant(Value);
}

void TScriptEngine::Stop() { d->RaiseStopLevel(false); }

void TScriptEngine::Abort() { d->RaiseStopLevel(true); }

bool TScriptEngine::IsRunning() const { return d->Running.load(); }

// Stays true after a stopped run until the next one starts, so a host can use it to tell a stopped
// CallFunction from one that returned an empty value.
bool TScriptEngine::StopRequested() const { return d->StopLevel.load() > 0; }
