// Binding module of the scene classes: positions, sizes and bounds of objects, and the scheme's
// window and result methods.
#include "Position.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "ScriptRegistration.h"
#include "XScheme.h"

namespace {

class TSceneRTTI : public TScriptModule
{
public:
    explicit TSceneRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        // Their published properties make them scriptable; the entries let programs name them.
        E->AddClass(&TPosition::staticMetaObject, QStringLiteral("TPosition"));
        E->AddClass(&TControlSize::staticMetaObject, QStringLiteral("TControlSize"));
        E->AddClass(&TBounds::staticMetaObject, QStringLiteral("TBounds"));

        TScriptClass *C = E->AddClass(&TXScheme::staticMetaObject, QStringLiteral("TXScheme"));
        C->AddMethod(QStringLiteral("procedure ZoomIn10"), Handler());
        C->AddMethod(QStringLiteral("procedure ZoomOut10"), Handler());
        // Closing runs the close phase, which may wait for the very thread that runs the program
        // (a logic thread, a server connection): a program off the UI thread must not wait for
        // it. These two are called on the program's thread and the scheme posts them from there.
        C->AddMethod(QStringLiteral("procedure Close"), Handler(), TScriptCallThread::Caller);
        C->AddMethod(QStringLiteral("procedure Minimize"), Handler(), TScriptCallThread::Caller);
        C->AddMethod(QStringLiteral("procedure DoOnResult"), Handler());
        C->AddMethod(QStringLiteral("function GetOs: Variant"), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        QVariant Result(0);
        auto *Scheme = qobject_cast<TXScheme *>(Instance);
        if (ClassType != &TXScheme::staticMetaObject || !Scheme)
            return Result;
        if (MethodName == QLatin1String("ZOOMIN10"))
            Scheme->ZoomIn10();
        else if (MethodName == QLatin1String("ZOOMOUT10"))
            Scheme->ZoomOut10();
        else if (MethodName == QLatin1String("CLOSE"))
            Scheme->Close();
        else if (MethodName == QLatin1String("MINIMIZE"))
            Scheme->Minimize();
        else if (MethodName == QLatin1String("DOONRESULT"))
            Scheme->DoOnResult();
        else if (MethodName == QLatin1String("GETOS"))
            Result = Scheme->GetOsExe();
        return Result;
    }
};

} // namespace

void RegisterSceneScriptModule()
{
    RegisterScriptModule<TSceneRTTI>();
}
