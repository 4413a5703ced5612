// Binding module of the text and number fields: Enter and Cancel.
#include "XEditRTTI.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XEditN.h"
#include "XEditS.h"

namespace {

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
}

class TXEditRTTI : public TScriptModule
{
public:
    explicit TXEditRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        for (const QMetaObject *Meta : {&TXEditS::staticMetaObject, &TXEditN::staticMetaObject}) {
            TScriptClass *C = E->AddClass(Meta, QString::fromLatin1(Meta->className()));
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
        return 0;
    }
};

} // namespace

void RegisterEditScriptModules()
{
    RegisterScriptModule<TXEditRTTI>();
}
