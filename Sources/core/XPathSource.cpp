/*
 * Resolves objects to path sources, stores references to them for their holders, and matches a
 * value's text to a state index.
 */
#include "XPathSource.h"
#include "DesignImplClass.h"
#include "FmxObject.h"
#include "GuardedPtr.h"

IXPathSource *GetPathSource(QObject *Obj)
{
    return Obj ? qobject_cast<IXPathSource *>(Obj) : nullptr;
}

void AssignPathSource(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value, TComponent *Holder, TDesignImplClass *Design,
                      const QStringList &Hidden)
{
    // An object that is no path source is treated like null, so it also clears Field and makes the
    // hidden properties visible again.
    if (!GetPathSource(Value))
        Value = nullptr;
    if (Holder && Holder->IsDesigning() && Design) {
        for (const QString &name : Hidden) {
            if (Value)
                Design->SetInvisiblePeProperty(name);
            else
                Design->SetVisiblePeProperty(name);
        }
    }
    Field = Value;
    if (Value && Holder)
        Value->FreeNotification(Holder);
}

int MatchStateText(const QString &Value, const QString &On, const QString &Off, const QString &Null)
{
    const QString value = Value.toUpper();
    // The first match wins: if On and Off are both "1", the value "1" gives 0.
    if (value == On.toUpper())
        return 0;
    if (value == Off.toUpper())
        return 1;
    if (value == Null.toUpper())
        return 2;
    return -1;
}
