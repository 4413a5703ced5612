// Binding module of the status LED.
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "ScriptRegistration.h"
#include "XLedP.h"

namespace {

// Makes the LED callable from scripts: the constructor declares the signatures on the engine, and
// CallMethod picks the matching C++ method by name.
class TXLedPRTTI : public TScriptModule
{
public:
    explicit TXLedPRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXLedP::staticMetaObject, QStringLiteral("TXLedP"));
        C->AddMethod(QStringLiteral("procedure SetOn"), Handler());
        C->AddMethod(QStringLiteral("procedure SetOff"), Handler());
        C->AddMethod(QStringLiteral("procedure SetInverse"), Handler());
        C->AddMethod(QStringLiteral("procedure Blink(Delay:Variant)"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        auto *Led = qobject_cast<TXLedP *>(Instance);
        // The cast gives null for a null instance as well as for one of another type, so such
        // calls end here without effect.
        if (ClassType != &TXLedP::staticMetaObject || !Led)
            return 0;
        // Names are matched in upper case, so a method declared above needs an upper-case branch
        // here. Params.value(0) yields an invalid QVariant for an empty list, and Blink then uses
        // its default delay.
        if (MethodName == QLatin1String("SETON"))
            Led->SetOn();
        else if (MethodName == QLatin1String("SETOFF"))
            Led->SetOff();
        else if (MethodName == QLatin1String("SETINVERSE"))
            Led->SetInverse();
        else if (MethodName == QLatin1String("BLINK"))
            Led->Blink(Params.value(0));
        return 0;
    }
};

} // namespace

void RegisterLedScriptModule()
{
    RegisterScriptModule<TXLedPRTTI>();
}
