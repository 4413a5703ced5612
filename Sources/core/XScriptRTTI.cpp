// Binding modules of the script object and of the scene's value classes.
#include "CoreRegistries.h"
#include "Position.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "ScriptRegistration.h"
#include "XScript.h"

namespace {

class TXScriptRTTI : public TScriptModule
{
public:
    explicit TXScriptRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXScript::staticMetaObject, QStringLiteral("TXScript"));
        C->AddMethod(QStringLiteral("procedure Load"), Handler());
        C->AddMethod(QStringLiteral("procedure Run"), Handler());
        C->AddMethod(QStringLiteral("procedure Stop"), Handler());
        C->AddMethod(QStringLiteral("procedure SetSProperty(PropertyName:Variant;Value:Variant)"), Handler());
        C->AddMethod(QStringLiteral("Function  GetSProperty(PropertyName:Variant):Variant"), Handler());
        C->AddMethod(QStringLiteral("Function  GetComName"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        QVariant Result(0);
        auto *Script = qobject_cast<TXScript *>(Instance);
        if (ClassType != &TXScript::staticMetaObject || !Script)
            return Result;
        if (MethodName == QLatin1String("LOAD"))
            Script->Load();
        else if (MethodName == QLatin1String("RUN")) {
            // A program starting its own script would wait for itself for ever.
            if (Script->Engine() == Engine())
                throw Exception(Script->Name() + QStringLiteral(": a script cannot run itself"));
            Script->Run();
        } else if (MethodName == QLatin1String("STOP"))
            Script->Stop();
        else if (MethodName == QLatin1String("SETSPROPERTY"))
            Script->SetRefProp(Params.value(0), Params.value(1));
        else if (MethodName == QLatin1String("GETSPROPERTY"))
            Result = Script->GetRefProp(Params.value(0));
        else if (MethodName == QLatin1String("GETCOMNAME"))
            Result = Script->GetComName();
        return Result;
    }
};

// Positions, sizes and bounds of objects are scriptable through their published properties;
// their entries let programs name the classes.
class TSceneRTTI : public TScriptModule
{
public:
    explicit TSceneRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        E->AddClass(&TPosition::staticMetaObject, QStringLiteral("TPosition"));
        E->AddClass(&TControlSize::staticMetaObject, QStringLiteral("TControlSize"));
        E->AddClass(&TBounds::staticMetaObject, QStringLiteral("TBounds"));
    }
};

} // namespace

void RegisterScriptClasses()
{
    RegisterDesignClass<TXScript>({.Caption = QStringLiteral("Script"),
                                   .AllowedChildren = {QStringLiteral("TXObjectRef")},
                                   .SpecialProperties = {QStringLiteral("TXScript.ScriptCode")}});
    RegisterScriptModule<TXScriptRTTI>();
    RegisterScriptModule<TSceneRTTI>();
    RegisterLedScriptModule();
    RegisterTimerScriptModule();
}
