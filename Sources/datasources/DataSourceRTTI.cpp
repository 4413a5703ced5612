// Binding modules of the database, the query, the CSV table and the recipe set: their methods as scripts see them (the names
// as the project files have always spelt them), dispatched by upper-cased name on the script's
// own thread. Nothing is caught here: a failure the operation does not catch reaches the script.
#include "DataSourceRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XRecipes.h"

namespace {

// Declares the database's methods in the constructor and answers them in CallMethod. The two lists
// must agree letter for letter: "procedure StrartTransaction" arrives as STRARTTRANSACTION, and a
// declared name without a branch would do nothing and return 0.
class TXDatabaseRTTI : public TScriptModule
{
public:
    explicit TXDatabaseRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        // The class is bound to the meta object that CallMethod later compares by address, so the
        // two must name the same type.
        TScriptClass *C = E->AddClass(&TXDatabase::staticMetaObject, QStringLiteral("TXDatabase"));
        for (const char *Declaration : {"procedure Connect", "procedure StrartTransaction", "procedure Commit",
                                        "procedure CommitRetainign", "procedure Rollback", "procedure RollbackRetainign"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &) override
    {
        auto *Db = qobject_cast<TXDatabase *>(Instance);
        // A null instance or one of another type comes out of the cast as null, and a call made
        // for another class fails the comparison. Both end as 0 without touching the object.
        if (ClassType != &TXDatabase::staticMetaObject || !Db)
            return 0;
        if (M == u"CONNECT")
            Db->Connect();
        else if (M == u"STRARTTRANSACTION")
            Db->StrartTransaction();
        else if (M == u"COMMIT")
            Db->Commit();
        else if (M == u"COMMITRETAINIGN")
            Db->CommitRetainign();
        else if (M == u"ROLLBACK")
            Db->Rollback();
        else if (M == u"ROLLBACKRETAINIGN")
            Db->RollbackRetainign();
        // These are procedures, so the script gets 0 as a plain filler; a name that matched no
        // branch ends here too.
        return 0;
    }
};

// The record operations a query and a CSV table share, by upper-cased name; Handled tells
// whether the name was one of them.
QVariant CallSourceMethod(TXDbComunicator *S, const QString &M, QVariantList &Params, bool &Handled)
{
    // A missing argument reads as an empty QVariant instead of indexing past the list, so LOCATE
    // with one argument still calls Locate, its second value being empty.
    auto P = [&Params](int I) { return I < Params.size() ? Params[I] : QVariant(); };
    // Set first, because the functions below return straight from their branch; the last else is
    // what clears it.
    Handled = true;
    if (M == u"CLOSE") S->Close();
    else if (M == u"NEXT") S->Next();
    else if (M == u"PRIOR") S->Prior();
    else if (M == u"APPEND") S->Append();
    else if (M == u"POST") S->Post();
    else if (M == u"DELETE") S->Delete();
    else if (M == u"FIRST") S->First();
    else if (M == u"LAST") S->Last();
    else if (M == u"REQPARAMSTOSQL") S->reqParamsToSQL();
    else if (M == u"REQJPARAMSTOSQL") S->reqJParamsToSQL();
    else if (M == u"GOTOREC") S->GoToRec(P(0));
    else if (M == u"SETFIELDNAME") S->SetFieldName(P(0), P(1));
    else if (M == u"EOF") return S->Eof();
    else if (M == u"ISOPEN") return S->IsOpen();
    else if (M == u"RECORDSTOJSON") return S->RecordsToJson();
    else if (M == u"RECORDNO") return S->RecordNo();
    else if (M == u"RECORDCOUNT") return S->RecordCount();
    else if (M == u"LOCATE") return S->Locate(P(0), P(1));
    else if (M == u"GETFIELDNAME") return S->GetFieldName(P(0));
    else Handled = false;
    // Reached by the procedures and by an unknown name; Handled is what tells the two apart.
    return 0;
}

// The signatures a query and a CSV table share after their first entries.
const char *const SourceDeclarations[] = {
    "procedure Next", "procedure Prior", "procedure Append", "procedure Post", "procedure Delete",
    "procedure First", "procedure Last"};
// RecordsAffected is declared here for both classes but has no branch in CallSourceMethod. Each
// module answers it itself before it delegates, and a further class using this list would have to
// do the same.
const char *const SourceTailDeclarations[] = {
    "function  RecordsAffected:Variant", "procedure reqParamsToSQL", "procedure reqJParamsToSQL",
    "procedure GoToRec(RecNo :Variant)", "procedure SetFieldName(FieldName,Value :Variant)",
    "function  Eof :variant", "function  IsOpen : variant", "function  RecordsToJson:Variant",
    "function  RecordNo : Variant", "function  RecordCount : Variant",
    "function  Locate(FieldName,Value:Variant):Variant", "function  GetFieldName(Value :Variant):Variant"};

// The query's module: the methods a query has alone are answered here, the record operations by
// CallSourceMethod. A method common to query and table belongs in the shared function and one of
// the shared arrays, one of the query's own in this class.
class TXQueryRTTI : public TScriptModule
{
public:
    explicit TXQueryRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXQuery::staticMetaObject, QStringLiteral("TXQuery"));
        QList<const char *> Declarations{"function Open:Variant", "procedure Close", "procedure Cancel"};
        // The shared signatures are two arrays because ExecSQL is declared between them; the CSV
        // table joins the same arrays with nothing in between.
        Declarations << QList<const char *>(std::begin(SourceDeclarations), std::end(SourceDeclarations));
        Declarations << "function ExecSQL";
        Declarations << QList<const char *>(std::begin(SourceTailDeclarations), std::end(SourceTailDeclarations));
        for (const char *Declaration : Declarations)
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &Params) override
    {
        auto *Q = qobject_cast<TXQuery *>(Instance);
        // The exact class is asked for, so a call made for a base or derived class is not run here
        // even when the cast succeeds.
        if (ClassType != &TXQuery::staticMetaObject || !Q)
            return 0;
        // The query's own names are tried first; Close, though declared with them above, is among
        // the shared names and falls through to CallSourceMethod.
        if (M == u"OPEN") return Q->Open();
        if (M == u"CANCEL") { Q->Cancel(); return 0; }
        if (M == u"EXECSQL") return Q->ExecSQL();
        if (M == u"RECORDSAFFECTED") return Q->RecordsAffected();
        bool Handled = false;
        return CallSourceMethod(Q, M, Params, Handled);
    }
};

// The CSV table's module, built like the query's but without Cancel and ExecSQL, which are neither
// declared nor dispatched.
class TXCsvTableRTTI : public TScriptModule
{
public:
    explicit TXCsvTableRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXCsvTable::staticMetaObject, QStringLiteral("TXCsvTable"));
        // Only Open is answered in this class; Close goes the shared way, as with the query.
        QList<const char *> Declarations{"Function Open", "procedure Close"};
        Declarations << QList<const char *>(std::begin(SourceDeclarations), std::end(SourceDeclarations));
        Declarations << QList<const char *>(std::begin(SourceTailDeclarations), std::end(SourceTailDeclarations));
        for (const char *Declaration : Declarations)
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &Params) override
    {
        auto *T = qobject_cast<TXCsvTable *>(Instance);
        if (ClassType != &TXCsvTable::staticMetaObject || !T)
            return 0;
        // Passes on the text TXCsvTable::Open returns, "OK" or "Table Is Closed."; the call does
        // not read the file.
        if (M == u"OPEN") return T->Open();
        // a table counts no affected rows
        if (M == u"RECORDSAFFECTED") return 0;
        // Needed for the reference parameter; the result is returned as it comes, 0 for a name
        // that is not known.
        bool Handled = false;
        return CallSourceMethod(T, M, Params, Handled);
    }
};

// The recipe set's module, with two procedures and no shared operations. A new one needs its
// signature in the constructor and a branch with its upper-cased name in CallMethod.
class TXRecipesRTTI : public TScriptModule
{
public:
    explicit TXRecipesRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXRecipes::staticMetaObject, QStringLiteral("TXRecipes"));
        for (const char *Declaration : {"procedure Load", "procedure Save"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &) override
    {
        auto *R = qobject_cast<TXRecipes *>(Instance);
        if (ClassType != &TXRecipes::staticMetaObject || !R)
            return 0;
        // Both run to their end before the script goes on, since they are called directly, and the
        // script receives 0 afterwards.
        if (M == u"LOAD")
            R->Load();
        else if (M == u"SAVE")
            R->Save();
        return 0;
    }
};

} // namespace

// Hands over the module types; each module's constructor takes the engine to which it adds its
// class. A module written above but not listed here would not be registered by this function.
void RegisterDataSourceScriptModules()
{
    RegisterScriptModule<TXDatabaseRTTI>();
    RegisterScriptModule<TXQueryRTTI>();
    RegisterScriptModule<TXCsvTableRTTI>();
    RegisterScriptModule<TXRecipesRTTI>();
}
