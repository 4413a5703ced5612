// Binding module of the script object, and the core's script registration.
#include "CoreRegistries.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "ScriptRegistration.h"
#include "XScript.h"

namespace {

// Binds TXScript to programs: the constructor declares the methods and CallMethod carries them out
// by name. Names arrive in upper case, so Load is matched as "LOAD", and a new method needs both a
// declaration and a branch.
class TXScriptRTTI : public TScriptModule
{
public:
    explicit TXScriptRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXScript::staticMetaObject, QStringLiteral("TXScript"));
        C->AddMethod(QStringLiteral("procedure Load"), Handler());
        // A script started by a program runs on the program's thread, as any caller's Run does;
        // Stop only raises a flag.
        C->AddMethod(QStringLiteral("procedure Run"), Handler(), TScriptCallThread::Caller);
        C->AddMethod(QStringLiteral("procedure Stop"), Handler(), TScriptCallThread::Caller);
        // The program's SetSProperty and GetSProperty lead to SetRefProp and GetRefProp, so they
        // act on the script's reference object, not on the script.
        C->AddMethod(QStringLiteral("procedure SetSProperty(PropertyName:Variant;Value:Variant)"), Handler());
        C->AddMethod(QStringLiteral("Function  GetSProperty(PropertyName:Variant):Variant"), Handler());
        C->AddMethod(QStringLiteral("Function  GetComName"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        // Procedures, unmatched names and rejected instances all return this 0.
        QVariant Result(0);
        auto *Script = qobject_cast<TXScript *>(Instance);
        if (ClassType != &TXScript::staticMetaObject || !Script)
            return Result;
        // Params.value gives an invalid QVariant for an argument that is not there, so the
        // branches need no check of the count.
        if (MethodName == QLatin1String("LOAD"))
            Script->Load();
        else if (MethodName == QLatin1String("RUN"))
            Script->Run();
        else if (MethodName == QLatin1String("STOP"))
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

} // namespace

void RegisterScriptClasses()
{
    // Only TXObjectRef is allowed as a child, the kind of child from which a script draws its
    // program's globals.
    RegisterDesignClass<TXScript>({.Caption = QStringLiteral("Script"),
                                   .AllowedChildren = {QStringLiteral("TXObjectRef")},
                                   .SpecialProperties = {QStringLiteral("TXScript.ScriptCode")}});
    RegisterScriptModule<TXScriptRTTI>();
    // The scene, LED and timer modules are registered along with the script's own, so one call
    // covers them.
    RegisterSceneScriptModule();
    RegisterLedScriptModule();
    RegisterTimerScriptModule();
}
