// Binding module of the pulse generator.
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XBlink.h"

namespace {

// Offers the three parameterless procedures of TXBlink to scripts: the constructor declares them
// with one shared handler, and CallMethod tells them apart by name.
class TXBlinkRTTI : public TScriptModule
{
public:
    explicit TXBlinkRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXBlink::staticMetaObject, QStringLiteral("TXBlink"));
        for (const char *Name : {"Reset", "Start", "Stop"})
            C->AddMethod(QStringLiteral("procedure ") + QLatin1String(Name), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        auto *Blink = qobject_cast<TXBlink *>(Instance);
        // The class must be TXBlink itself: a derived class's meta-object is turned away even
        // though the cast succeeds.
        if (ClassType != &TXBlink::staticMetaObject || !Blink)
            return 0;
        // The comparison is case-sensitive and expects the name in upper case: "RESET" matches,
        // "Reset" as declared above would not.
        if (MethodName == QLatin1String("RESET"))
            Blink->Reset();
        else if (MethodName == QLatin1String("START"))
            Blink->Start();
        else if (MethodName == QLatin1String("STOP"))
            Blink->Stop();
        // A procedure has no result, so 0 comes back whether or not a name matched.
        return 0;
    }
};

} // namespace

void RegisterBlinkScriptModule()
{
    RegisterScriptModule<TXBlinkRTTI>();
}
