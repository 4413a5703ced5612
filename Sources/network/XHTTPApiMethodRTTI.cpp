// Binding module of the web server's API method: the request functions. They run on the
// script's own thread and read only the method copy's request, which never changes while the
// copy runs.
#include "NetworkRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XHTTPApiMethod.h"

namespace {

// Offers the request functions to scripts: the constructor declares them, and CallMethod picks the
// member by name. A new function needs both a declaration and a branch; with the declaration
// alone, a call answers 0.
class TXHTTPApiMethodRTTI : public TScriptModule
{
public:
    explicit TXHTTPApiMethodRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXHTTPApiMethod::staticMetaObject, QStringLiteral("TXHTTPApiMethod"));
        // All declarations share one handler, so CallMethod has only the name to tell them apart.
        for (const char *Declaration :
             {"function ReqParamsCount :Variant", "function ReqParamName(Name:Variant) :Variant",
              "function ReqParamNo(Index:Variant) :Variant", "function ReqIP:Variant", "function ReqPort:Variant",
              "function ReqUserName:Variant", "function ReqUserPass:Variant", "function ReqAuthExists:Variant",
              "function ReqContentType:Variant", "function ReqCharSet:Variant", "function ReqCommand:variant"})
            C->AddMethod(QLatin1String(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        auto *M = qobject_cast<TXHTTPApiMethod *>(Instance);
        // qobject_cast gives null for a null instance and for one of another class; both, like a
        // call for another class, answer an invalid QVariant.
        if (ClassType != &TXHTTPApiMethod::staticMetaObject || !M)
            return {};
        // Without a parameter, value(0) gives an invalid QVariant where at(0) would be out of
        // range. ReqParamNo then sees index 0 and answers the empty text.
        const QVariant First = Params.value(0);
        // The comparison respects case, so the branches rely on the name arriving in upper case,
        // however it is declared above.
        if (MethodName == u"REQPARAMSCOUNT")
            return M->ReqParamsCount();
        if (MethodName == u"REQPARAMNAME")
            return M->ReqParamName(First);
        if (MethodName == u"REQPARAMNO")
            return M->ReqParamNo(First);
        if (MethodName == u"REQIP")
            return M->ReqIP();
        if (MethodName == u"REQPORT")
            return M->ReqPort();
        if (MethodName == u"REQUSERNAME")
            return M->ReqUserName();
        if (MethodName == u"REQUSERPASS")
            return M->ReqUserPass();
        if (MethodName == u"REQAUTHEXISTS")
            return M->ReqAuthExists();
        if (MethodName == u"REQCONTENTTYPE")
            return M->ReqContentType();
        if (MethodName == u"REQCHARSET")
            return M->ReqCharSet();
        if (MethodName == u"REQCOMMAND")
            return M->ReqCommand();
        return 0;
    }
};

} // namespace

void RegisterHTTPApiMethodScriptModule()
{
    RegisterScriptModule<TXHTTPApiMethodRTTI>();
}
