// Binding module of the check box.
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XCheckBoxP.h"

namespace {

// Exposes the check box's two parameterless procedures to scripts: the constructor declares them,
// CallMethod carries them out.
class TXCheckBoxPRTTI : public TScriptModule
{
public:
    explicit TXCheckBoxPRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXCheckBoxP::staticMetaObject, QStringLiteral("TXCheckBoxP"));
        C->AddMethod(QStringLiteral("procedure SetOn"), Handler());
        C->AddMethod(QStringLiteral("procedure SetOff"), Handler());
    }

protected:
    // The name must arrive in upper case: "SETON" matches, the declared spelling "SetOn" would
    // not. Both are procedures, so 0 is returned whether or not a call was made, also for a
    // foreign class or instance.
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        auto *Box = qobject_cast<TXCheckBoxP *>(Instance);
        if (ClassType != &TXCheckBoxP::staticMetaObject || !Box)
            return 0;
        if (MethodName == QLatin1String("SETON"))
            Box->SetOn();
        else if (MethodName == QLatin1String("SETOFF"))
            Box->SetOff();
        return 0;
    }
};

} // namespace

void RegisterCheckBoxScriptModule()
{
    RegisterScriptModule<TXCheckBoxPRTTI>();
}
