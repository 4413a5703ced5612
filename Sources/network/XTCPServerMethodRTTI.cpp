// Binding module of the TCP server method: "ReqIP" answers the address of the peer whose request
// the method's copy serves. It runs on the script's own thread and reads only the copy's
// connection, which never changes while the copy runs.
#include "NetworkRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XTCPServer.h"

namespace {

class TXTCPServerMethodRTTI : public TScriptModule
{
public:
    explicit TXTCPServerMethodRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXTCPServerMethod::staticMetaObject, QStringLiteral("TXTCPServerMethod"));
        C->AddMethod(QStringLiteral("function ReqIP:Variant"), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        auto *Method = qobject_cast<TXTCPServerMethod *>(Instance);
        if (ClassType != &TXTCPServerMethod::staticMetaObject || !Method)
            return {};
        if (MethodName == u"REQIP")
            return Method->ReqIP();
        return {};
    }
};

} // namespace

void RegisterTCPServerMethodScriptModule()
{
    RegisterScriptModule<TXTCPServerMethodRTTI>();
}
