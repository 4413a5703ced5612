// Binding module of the scheme call.
#include "CoreObjectsRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XSchemeCall.h"

namespace {

class TXSchemeCallRTTI : public TScriptModule
{
public:
    explicit TXSchemeCallRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXSchemeCall::staticMetaObject, QStringLiteral("TXSchemeCall"));
        C->AddMethod(QStringLiteral("procedure ShowModal"), Handler());
        C->AddMethod(QStringLiteral("procedure Show"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        auto *Call = qobject_cast<TXSchemeCall *>(Instance);
        if (ClassType != &TXSchemeCall::staticMetaObject || !Call)
            return 0;
        if (MethodName == QLatin1String("SHOWMODAL"))
            Call->ShowModal();
        // Show is offered beside ShowModal but opens nothing: there is no call without a wait.
        return 0;
    }
};

} // namespace

void RegisterSchemeCallScriptModule()
{
    RegisterScriptModule<TXSchemeCallRTTI>();
}
