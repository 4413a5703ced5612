/*
 * Binds the gauge fixtures to the script engine and builds scripts that are ready to be prepared.
 * MakeScript first has the binding module registered, then creates the script and gives it one
 * child reference for each object its program may use. When a program calls Bump, the call arrives
 * in CallMethod, which adds the argument to the gauge's counter.
 */
#include "ScriptFixtures.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"

namespace {

class TTestGaugeRTTI : public TScriptModule
{
public:
    explicit TTestGaugeRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        E->AddClass(&TTestGauge::staticMetaObject, QStringLiteral("TTestGauge"))
            ->AddMethod(QStringLiteral("procedure Bump(N: Integer)"), Handler());
        // The derived class registers nothing itself: it inherits its ancestor's methods.
        E->AddClass(&TTestGaugeEx::staticMetaObject, QStringLiteral("TTestGauge"));
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        // The method name arrives in upper case. For a TTestGaugeEx object ClassType is still the
        // ancestor that declared the method, so the derived class needs no branch.
        if (ClassType == &TTestGauge::staticMetaObject && MethodName == QLatin1String("BUMP"))
            static_cast<TTestGauge *>(Instance)->Bumped += Params.value(0).toInt();
        return 0;
    }
};

} // namespace

void RegisterScriptFixtureModules()
{
    // The initialiser of a local static runs once, so later calls register nothing.
    static const bool Done = [] {
        RegisterScriptModule<TTestGaugeRTTI>();
        return true;
    }();
    (void)Done;
}

TXScript *MakeScript(TComponent *Owner, const QString &Name, const QString &Code, const QList<TComponent *> &Objects)
{
    RegisterScriptFixtureModules();
    auto *Script = new TXScript(Owner);
    Script->SetName(Name);
    Script->SetScriptCode(Code);
    for (TComponent *Obj : Objects) {
        auto *Ref = new TTestObjectRef(Owner);
        Ref->SetRefObject(Obj);
        Ref->SetParent(Script);
    }
    return Script;
}
