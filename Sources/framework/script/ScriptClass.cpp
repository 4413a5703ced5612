/*
 * Turns signature texts into parameter lists, stores them with their handlers in per-class method
 * tables, and keeps the process-wide list of binding module factories. AddMethod runs its text
 * through ParseScriptSignature and files the result under the upper-cased name, which
 * FindOwnMethod later matches. A module's Handler wraps its virtual CallMethod, so one closure can
 * serve many methods. The factory list and its revision counter share one mutex, while the calling
 * engine is kept separately for each thread.
 */
#include "ScriptClass.h"
#include "PascalLexer.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include <mutex>
#include <utility>

TScriptSignature ParseScriptSignature(const QString &Text)
{
    // Always throws, so code after a call to it may take the tested condition as met, although the
    // lambda returns void.
    auto fail = [&](const QString &why) -> void {
        throw EScriptError(QStringLiteral("Bad method signature \"%1\": %2").arg(Text, why));
    };
    std::vector<TPasToken> toks;
    try {
        toks = PascalTokenize(Text);
    } catch (const EScriptError &e) {
        fail(e.Message());
    }
    size_t k = 0;
    // The index is not checked against the size: parsing relies on an Eof token ending the list,
    // and no step may move past it.
    auto kind = [&]() { return toks[k].Kind; };
    auto expectIdent = [&]() -> const TPasToken & {
        if (kind() != TPasTok::Ident)
            fail(QStringLiteral("identifier expected"));
        return toks[k++];
    };
    TScriptSignature sig;
    // A bare name declares a procedure.
    if (kind() == TPasTok::Function) {
        sig.IsFunction = true;
        ++k;
    } else if (kind() == TPasTok::Procedure) {
        ++k;
    } else if (kind() != TPasTok::Ident) {
        fail(QStringLiteral("'procedure', 'function' or a name expected"));
    }
    const TPasToken &name = expectIdent();
    sig.Name = name.Text;
    sig.UpperName = name.Upper;
    if (kind() == TPasTok::LParen) {
        ++k;
        // Each round reads one group up to ';' or ')'. For "(A, B: Integer; const S: String)" the
        // first round adds A and B, the second S. Empty parentheses add nothing, and a missing ')'
        // ends in fail because Eof matches none of the expected tokens.
        while (kind() != TPasTok::RParen) {
            bool byRef = false;
            if (kind() == TPasTok::Var || kind() == TPasTok::Out) {
                byRef = true;
                ++k;
            } else if (kind() == TPasTok::Const) {
                ++k;
            }
            std::vector<QString> names{expectIdent().Text};
            while (kind() == TPasTok::Comma) {
                ++k;
                names.push_back(expectIdent().Text);
            }
            QString type;
            if (kind() == TPasTok::Colon) {
                ++k;
                if (kind() == TPasTok::Array) { // "array of Variant"
                    ++k;
                    if (kind() != TPasTok::Of)
                        fail(QStringLiteral("'of' expected"));
                    ++k;
                    type = QStringLiteral("array of ") + expectIdent().Text;
                } else {
                    type = expectIdent().Text;
                }
            }
            if (kind() == TPasTok::Eq) { // a default value: skipped, the handler sees what was passed
                ++k;
                while (kind() != TPasTok::Semi && kind() != TPasTok::RParen && kind() != TPasTok::Eof)
                    ++k;
            }
            // Names in a group share type and passing mode: "var A, B: Integer" yields two
            // by-reference Integer parameters.
            for (const QString &n : names)
                sig.Params.push_back(TScriptParam{n, type, byRef});
            if (kind() == TPasTok::Semi)
                ++k;
            else if (kind() != TPasTok::RParen)
                fail(QStringLiteral("';' or ')' expected"));
        }
        ++k;
    }
    if (kind() == TPasTok::Colon) {
        if (!sig.IsFunction)
            fail(QStringLiteral("a procedure has no result type"));
        ++k;
        sig.ResultType = expectIdent().Text;
    } else if (sig.IsFunction) {
        sig.ResultType = QStringLiteral("Variant");
    }
    while (kind() == TPasTok::Semi)
        ++k;
    if (kind() != TPasTok::Eof)
        fail(QStringLiteral("unexpected %1").arg(PascalTokenName(kind())));
    return sig;
}

TScriptClass::TScriptClass(const QMetaObject *MetaObject, const QString &AncestorName)
    : m_metaObject(MetaObject), m_ancestorName(AncestorName)
{
}

void TScriptClass::AddMethod(const QString &Signature, TScriptCallHandler Handler, TScriptCallThread Thread)
{
    // Parsing comes first, so a malformed signature throws before the table is touched.
    TScriptSignature sig = ParseScriptSignature(Signature);
    for (TScriptMethod &m : m_methods) {
        if (m.Signature.UpperName == sig.UpperName) {
            // Overwriting in place keeps the entry's address and position, but a pointer obtained
            // earlier now sees the new signature and handler.
            m.Signature = std::move(sig);
            m.Handler = std::move(Handler);
            m.Thread = Thread;
            return;
        }
    }
    m_methods.push_back(TScriptMethod{std::move(sig), std::move(Handler), Thread});
}

// The comparison is exact, so the caller must pass the name already upper-cased.
const TScriptMethod *TScriptClass::FindOwnMethod(const QString &UpperName) const
{
    for (const TScriptMethod &m : m_methods)
        if (m.Signature.UpperName == UpperName)
            return &m;
    return nullptr;
}

TScriptCallHandler TScriptModule::Handler()
{
    // The closure holds a bare pointer to the module, which must outlive every copy of the
    // handler. CallMethod is resolved when the handler runs, so a derived constructor can create
    // the handler before the object is complete.
    return [this](QObject *Instance, const QMetaObject *ClassType, const QString &MethodName, QVariantList &Params) {
        return CallMethod(Instance, ClassType, MethodName, Params);
    };
}

QVariant TScriptModule::CallMethod(QObject *, const QMetaObject *, const QString &, QVariantList &)
{
    return QVariant(0);
}

// Returns a reference so that the slot can be assigned as well as read; it starts as null on each
// thread.
TScriptEngine *&CallingEngineSlot()
{
    thread_local TScriptEngine *engine = nullptr;
    return engine;
}

TScriptEngine *TScriptModule::CallingEngine() { return CallingEngineSlot(); }

namespace {
struct ModuleList
{
    std::mutex Lock;
    std::vector<std::pair<QString, TScriptModuleFactory>> Items;
    quint64 Revision = 0;
};

ModuleList &Modules()
{
    // Built on first use, so registration works even during static initialisation of another
    // source file.
    static ModuleList list;
    return list;
}
} // namespace

void RegisterScriptModule(const QString &Key, TScriptModuleFactory Factory)
{
    ModuleList &list = Modules();
    std::lock_guard<std::mutex> lock(list.Lock);
    // Replacing a factory counts as a change too: registering one key twice leaves one item but
    // raises the revision by two.
    ++list.Revision;
    for (auto &item : list.Items) {
        if (item.first == Key) {
            item.second = std::move(Factory);
            return;
        }
    }
    list.Items.emplace_back(Key, std::move(Factory));
}

void UnregisterScriptModule(const QString &Key)
{
    ModuleList &list = Modules();
    std::lock_guard<std::mutex> lock(list.Lock);
    // An unknown key leaves the revision as it was.
    if (std::erase_if(list.Items, [&](const auto &item) { return item.first == Key; }))
        ++list.Revision;
}

quint64 ScriptModulesRevision()
{
    ModuleList &list = Modules();
    std::lock_guard<std::mutex> lock(list.Lock);
    return list.Revision;
}

std::vector<TScriptModuleFactory> RegisteredScriptModules()
{
    ModuleList &list = Modules();
    std::lock_guard<std::mutex> lock(list.Lock);
    // Returns copies in list order, so the caller can run the factories after the lock is
    // released; a factory that registered a module under this non-recursive mutex would block
    // itself.
    std::vector<TScriptModuleFactory> out;
    for (const auto &item : list.Items)
        out.push_back(item.second);
    return out;
}
