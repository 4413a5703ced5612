// Binding module of the operator's fields: Enter and Cancel, and Clear of the date field.
#include "XEditRTTI.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XEditD.h"
#include "XEditN.h"
#include "XEditS.h"

namespace {

// CallMethod tries all three field types in turn, and the exact class comparison lets at most one
// of them act. Names are matched in upper case, and an unknown one does nothing. The compile-time
// branch keeps Clear out of the other instantiations, so those fields need no such method.
template <class TField>
void CallFieldMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName)
{
    auto *Field = qobject_cast<TField *>(Instance);
    if (ClassType != &TField::staticMetaObject || !Field)
        return;
    if (MethodName == QLatin1String("ENTER"))
        Field->Enter();
    else if (MethodName == QLatin1String("CANCEL"))
        Field->Cancel();
    else if constexpr (std::is_same_v<TField, TXEditD>) {
        if (MethodName == QLatin1String("CLEAR"))
            Field->Clear();
    }
}

class TXEditRTTI : public TScriptModule
{
public:
    explicit TXEditRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        // A method declared here also needs its branch in CallFieldMethod, or a script call to it
        // has no effect.
        for (const QMetaObject *Meta : {&TXEditS::staticMetaObject, &TXEditN::staticMetaObject, &TXEditD::staticMetaObject}) {
            TScriptClass *C = E->AddClass(Meta, QString::fromLatin1(Meta->className()));
            if (Meta == &TXEditD::staticMetaObject)
                C->AddMethod(QStringLiteral("procedure Clear"), Handler());
            C->AddMethod(QStringLiteral("procedure Enter"), Handler());
            C->AddMethod(QStringLiteral("procedure Cancel"), Handler());
        }
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &) override
    {
        CallFieldMethod<TXEditS>(Instance, ClassType, MethodName);
        CallFieldMethod<TXEditN>(Instance, ClassType, MethodName);
        CallFieldMethod<TXEditD>(Instance, ClassType, MethodName);
        // The declared methods are procedures without a result or parameters, so the answer is a
        // fixed 0 and the argument list stays unused.
        return 0;
    }
};

} // namespace

void RegisterEditScriptModules()
{
    RegisterScriptModule<TXEditRTTI>();
}
