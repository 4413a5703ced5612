// Binding module of the JSON parser: its three look-ups, on the script's own thread.
#include "NetworkRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "Variants.h"
#include "XJsonParser.h"

namespace {

class TXJsonParserRTTI : public TScriptModule
{
public:
    explicit TXJsonParserRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXJsonParser::staticMetaObject, QStringLiteral("TXJsonParser"));
        // CallMethod compares method names in capitals, so a new look-up needs both a declaration
        // in this list and a branch there that tests its upper-case name.
        for (const char *Declaration : {"function GetPathValue(PathName :String) : Variant",
                                        "function GetPathJson(PathName :String) : Variant",
                                        "function TestPathValue(PathName :String) : Variant"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        auto *Parser = qobject_cast<TXJsonParser *>(Instance);
        // qobject_cast yields null for a null instance or one of another class, so this test has
        // to come before Parser is used. The script then gets the integer 0, not an invalid
        // variant.
        if (ClassType != &TXJsonParser::staticMetaObject || !Parser)
            return 0;
        // With no argument passed, value(0) gives an invalid QVariant, where at(0) would read
        // outside the list.
        const QVariant Path = VarToStr(Params.value(0));
        if (MethodName == u"GETPATHVALUE")
            return Parser->GetPathValue(Path);
        if (MethodName == u"GETPATHJSON")
            return Parser->GetPathJson(Path);
        if (MethodName == u"TESTPATHVALUE")
            return Parser->TestPathValue(Path);
        return 0;
    }
};

} // namespace

void RegisterJsonParserScriptModule()
{
    RegisterScriptModule<TXJsonParserRTTI>();
}
