/*
 * Binds two test classes to the script engine and compiles small programs against them. Each
 * module's constructor declares script methods as header text, and calls to them arrive in
 * CallMethod, which logs the call before acting on it. Both modules append to the one list behind
 * TestCalls(), which grows until a caller clears it. TTestScript registers the modules before it
 * adds objects, sets the source and compiles; RunR then runs the program and reads R.
 */
#include "ScriptFixtures.h"
#include <gtest/gtest.h>

namespace {

class TTestControlModule : public TScriptModule
{
public:
    explicit TTestControlModule(TScriptEngine *e) : TScriptModule(e)
    {
        TScriptClass *c = e->AddClass(&TTestControl::staticMetaObject, QStringLiteral("TTestControl"));
        c->AddMethod(QStringLiteral("procedure Reset;"), Handler());
        // Keyword case, spacing and the closing semicolon vary among these headers, while
        // CallMethod matches the bare name in upper case, here TWICE.
        c->AddMethod(QStringLiteral("Function  Twice(Value:Integer):Integer"), Handler());
        c->AddMethod(QStringLiteral("function Describe"), Handler());
        c->AddMethod(QStringLiteral("procedure SetPair(A, B: Integer; S : String)"), Handler());
        c->AddMethod(QStringLiteral("procedure Swap(var A, B: Variant)"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        QVariant result(0);
        // The log takes its own copy of Params before dispatch, so a SWAP entry shows the
        // arguments in their order before the exchange.
        TestCalls().append({QString::fromLatin1(ClassType->className()), MethodName, Params});
        // An exact match: a call declared for another class is logged and answers 0.
        if (ClassType != &TTestControl::staticMetaObject)
            return result;
        auto *c = qobject_cast<TTestControl *>(Instance);
        if (MethodName == QLatin1String("RESET"))
            c->Reset();
        else if (MethodName == QLatin1String("TWICE"))
            result = Params[0].toInt() * 2;
        else if (MethodName == QLatin1String("DESCRIBE"))
            result = QStringLiteral("%1=%2").arg(c->objectName()).arg(c->Value());
        else if (MethodName == QLatin1String("SETPAIR"))
            c->SetValue(Params[0].toInt() + Params[1].toInt()), c->SetText(Params[2].toString());
        else if (MethodName == QLatin1String("SWAP"))
            Params.swapItemsAt(0, 1);
        return result;
    }
};

class TTestDerivedModule : public TScriptModule
{
public:
    explicit TTestDerivedModule(TScriptEngine *e) : TScriptModule(e)
    {
        e->AddClass(&TTestDerived::staticMetaObject, QStringLiteral("TTestControl"))
            ->AddMethod(QStringLiteral("procedure Extra"), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        TestCalls().append({QString::fromLatin1(ClassType->className()), MethodName, Params});
        if (ClassType == &TTestDerived::staticMetaObject && MethodName == QLatin1String("EXTRA"))
            qobject_cast<TTestDerived *>(Instance)->ExtraCalls++;
        return QVariant(0);
    }
};

} // namespace

void RegisterTestModules()
{
    RegisterScriptModule<TTestControlModule>();
    RegisterScriptModule<TTestDerivedModule>();
}

QList<TTestCall> &TestCalls()
{
    static QList<TTestCall> calls;
    return calls;
}

TTestScript::TTestScript(const QString &Source, const QList<QPair<QString, QObject *>> &Objects)
{
    RegisterTestModules();
    Engine.AddRTTI();
    for (const auto &[name, obj] : Objects)
        Engine.AddObject(name, obj);
    Engine.SetLines(Source);
    Compiled = Engine.Compile();
    // A failed expectation doesn't leave the constructor, so the object still exists with Compiled
    // false.
    EXPECT_TRUE(Compiled) << Engine.ErrorPos().toStdString() << " " << Engine.ErrorMsg().toStdString() << "\n"
                          << Source.toStdString();
}

QVariant TTestScript::RunR()
{
    // After a failed compile the answer is an invalid QVariant. An EScriptError from Run is not
    // caught here and reaches the test.
    if (!Compiled)
        return QVariant();
    Engine.Run();
    return Engine.Variable(QStringLiteral("R"));
}
