// Binding modules of the list objects. A call reaches the object only when the call's class is
// exactly the bound class; the memo is registered under the item list's name as its ancestor, so
// the item list's methods are visible on a memo too, and there they do nothing.
#include "XListRTTI.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XDumpList.h"
#include "XFileList.h"
#include "XItemList.h"
#include "XMemos.h"

namespace {

QVariant Arg(const QVariantList &Args, int Index)
{
    // When a call brings fewer arguments than the method takes, the rest count as unassigned:
    // ItemSet with one argument has Args.size() 1, so Arg(Args, 1) gives an empty variant and
    // doesn't read past the end.
    return Index < Args.size() ? Args[Index] : QVariant();
}

// Nothing (an unassigned variant) reaches a script as 0.
QVariant OrZero(const QVariant &Value)
{
    // An empty string is a valid variant and passes unchanged, so an empty line stays distinct
    // from an index out of range.
    return Value.isValid() ? Value : QVariant(0);
}

// Ties script names to object methods in two steps: the constructor declares each signature under
// its class, and CallMethod later picks the class and runs the branch with the method's name. Both
// must agree: a method declared without a branch does nothing and gives 0. The branches spell the
// names in upper case, and the comparison is exact.
class TXListRTTI : public TScriptModule
{
public:
    explicit TXListRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *items = E->AddClass(&TXItemList::staticMetaObject, QStringLiteral("TXItemList"));
        for (const char *declaration :
             {"procedure Clear", "procedure Save", "procedure Load", "procedure ItemAdd(Text : variant);",
              "procedure ItemSet(index : variant;Text : variant);", "function Count : Variant",
              "function ItemNo(index : variant) :Variant;", "function ItemFind(Text : variant) :Variant;",
              "function ItemDel(index : variant) :Variant;", "function Combine(separator : variant ):variant;"})
            items->AddMethod(QString::fromLatin1(declaration), Handler());
        // Clear, Save, Load and Count are declared again for the memo: a call that comes in under
        // the item list's class fails the cast in CallMethod and would leave the memo untouched.
        TScriptClass *memos = E->AddClass(&TXMemos::staticMetaObject, QStringLiteral("TXItemList"));
        for (const char *declaration :
             {"procedure Clear", "procedure Save", "procedure Load", "procedure LineAdd(Text : Variant);",
              "procedure LineDel(index : Variant);", "procedure LineSet(index : variant ; Text :Variant);",
              "function Count : Variant", "function LineNo(index : variant) :Variant;",
              "function LineFind(Text : variant) :Variant;"})
            memos->AddMethod(QString::fromLatin1(declaration), Handler());
        TScriptClass *dump = E->AddClass(&TXDumpList::staticMetaObject, QStringLiteral("TXDumpList"));
        for (const char *declaration : {"procedure Clear", "procedure Invert", "procedure Start", "procedure Stop"})
            dump->AddMethod(QString::fromLatin1(declaration), Handler());
        TScriptClass *files = E->AddClass(&TXFileList::staticMetaObject, QStringLiteral("TXFileList"));
        for (const char *declaration :
             {"Delete", "Refresh", "function Count : Variant", "function ItemNo(index : variant) :Variant;"})
            files->AddMethod(QString::fromLatin1(declaration), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Args) override
    {
        // The answer for procedures, unknown names, and an Instance that is null or not of the
        // class that ClassType names.
        QVariant result = 0;
        if (ClassType == &TXItemList::staticMetaObject) {
            // qobject_cast gives null for a null Instance and for a memo, which shares only the
            // TXListLook template with the item list, so CallItemList can count on a real list.
            if (auto *list = qobject_cast<TXItemList *>(Instance))
                result = CallItemList(list, MethodName, Args);
        } else if (ClassType == &TXMemos::staticMetaObject) {
            if (auto *memo = qobject_cast<TXMemos *>(Instance))
                result = CallMemo(memo, MethodName, Args);
        } else if (ClassType == &TXDumpList::staticMetaObject) {
            if (auto *dump = qobject_cast<TXDumpList *>(Instance)) {
                if (MethodName == QLatin1String("CLEAR"))
                    dump->Clear();
                else if (MethodName == QLatin1String("INVERT"))
                    dump->Invert();
                else if (MethodName == QLatin1String("START"))
                    dump->Start();
                else if (MethodName == QLatin1String("STOP"))
                    dump->Stop();
            }
        } else if (ClassType == &TXFileList::staticMetaObject) {
            if (auto *files = qobject_cast<TXFileList *>(Instance)) {
                // Only Count and ItemNo give a value; Delete and Refresh leave result at 0.
                if (MethodName == QLatin1String("DELETE"))
                    files->Delete();
                else if (MethodName == QLatin1String("REFRESH"))
                    files->Refresh();
                else if (MethodName == QLatin1String("COUNT"))
                    result = files->Count();
                else if (MethodName == QLatin1String("ITEMNO"))
                    result = OrZero(files->ItemNo(Arg(Args, 0)));
            }
        }
        return result;
    }

private:
    // Arguments go on as variants, so conversion and index checks stay in TXItemList, and an index
    // counts from 1 here as well. A procedure or an unknown name falls through the chain to the
    // closing 0.
    static QVariant CallItemList(TXItemList *List, const QString &MethodName, const QVariantList &Args)
    {
        if (MethodName == QLatin1String("CLEAR"))
            List->Clear();
        else if (MethodName == QLatin1String("SAVE"))
            List->Save();
        else if (MethodName == QLatin1String("LOAD"))
            List->Load();
        else if (MethodName == QLatin1String("ITEMADD"))
            List->ItemAdd(Arg(Args, 0));
        else if (MethodName == QLatin1String("ITEMSET"))
            List->ItemSet(Arg(Args, 0), Arg(Args, 1));
        else if (MethodName == QLatin1String("COUNT"))
            return List->Count();
        else if (MethodName == QLatin1String("ITEMNO"))
            return OrZero(List->ItemNo(Arg(Args, 0)));
        else if (MethodName == QLatin1String("ITEMFIND"))
            return List->ItemFind(Arg(Args, 0));
        else if (MethodName == QLatin1String("ITEMDEL"))
            List->ItemDel(Arg(Args, 0));
        else if (MethodName == QLatin1String("COMBINE"))
            return List->Combine(Arg(Args, 0));
        return 0;
    }

    // Works as CallItemList does, with 0 standing for several outcomes: with three lines,
    // LineNo(4) is unassigned and becomes 0, LineFind gives 0 for a text not found, and LineDel(4)
    // changes nothing and gives 0. Errors are not caught here, so a failed Save raises through to
    // the caller.
    static QVariant CallMemo(TXMemos *Memo, const QString &MethodName, const QVariantList &Args)
    {
        if (MethodName == QLatin1String("CLEAR"))
            Memo->Clear();
        else if (MethodName == QLatin1String("SAVE"))
            Memo->Save();
        else if (MethodName == QLatin1String("LOAD"))
            Memo->Load();
        else if (MethodName == QLatin1String("LINEADD"))
            Memo->LineAdd(Arg(Args, 0));
        else if (MethodName == QLatin1String("LINEDEL"))
            Memo->LineDel(Arg(Args, 0));
        else if (MethodName == QLatin1String("LINESET"))
            Memo->LineSet(Arg(Args, 0), Arg(Args, 1));
        else if (MethodName == QLatin1String("COUNT"))
            return Memo->Count();
        else if (MethodName == QLatin1String("LINENO"))
            return OrZero(Memo->LineNo(Arg(Args, 0)));
        else if (MethodName == QLatin1String("LINEFIND"))
            return Memo->LineFind(Arg(Args, 0));
        return 0;
    }
};

} // namespace

// The way in from outside, as TXListRTTI itself is hidden in the unnamed namespace; the four list
// classes are bound together as one module.
void RegisterListScriptModules()
{
    RegisterScriptModule<TXListRTTI>();
}
