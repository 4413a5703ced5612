// Binding module of the timer.
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "ScriptRegistration.h"
#include "XTimer.h"

namespace {

// Lets scripts call the timer's four parameterless methods. Each name is needed twice, in the
// constructor's list and as a branch in CallMethod; a name that is only registered would do
// nothing and return 0.
class TXTimerRTTI : public TScriptModule
{
public:
    explicit TXTimerRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXTimer::staticMetaObject, QStringLiteral("TXTimer"));
        for (const char *Name : {"Start", "Stop", "Reset", "Invert"})
            C->AddMethod(QStringLiteral("procedure ") + QLatin1String(Name), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        auto *Timer = qobject_cast<TXTimer *>(Instance);
        if (ClassType != &TXTimer::staticMetaObject || !Timer)
            return 0;
        // Names are compared in upper case although they are registered in mixed case, so a new
        // branch must spell its name in capitals to match.
        if (MethodName == QLatin1String("START"))
            Timer->Start();
        else if (MethodName == QLatin1String("STOP"))
            Timer->Stop();
        else if (MethodName == QLatin1String("RESET"))
            Timer->Reset();
        else if (MethodName == QLatin1String("INVERT"))
            Timer->Invert();
        return 0;
    }
};

} // namespace

void RegisterTimerScriptModule()
{
    RegisterScriptModule<TXTimerRTTI>();
}
