// Binding modules of the database and the query: their methods as scripts see them (the names
// as the project files have always spelt them), dispatched by upper-cased name on the script's
// own thread. Nothing is caught here: a failure the operation does not catch reaches the script.
#include "DataSourceRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XDatabase.h"

namespace {

class TXDatabaseRTTI : public TScriptModule
{
public:
    explicit TXDatabaseRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXDatabase::staticMetaObject, QStringLiteral("TXDatabase"));
        for (const char *Declaration : {"procedure Connect", "procedure StrartTransaction", "procedure Commit",
                                        "procedure CommitRetainign", "procedure Rollback", "procedure RollbackRetainign"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &) override
    {
        auto *Db = qobject_cast<TXDatabase *>(Instance);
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
        return 0;
    }
};

class TXQueryRTTI : public TScriptModule
{
public:
    explicit TXQueryRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXQuery::staticMetaObject, QStringLiteral("TXQuery"));
        for (const char *Declaration :
             {"function Open:Variant", "procedure Close", "procedure Cancel", "procedure Next", "procedure Prior",
              "procedure Append", "procedure Post", "procedure Delete", "procedure First", "procedure Last",
              "function ExecSQL", "function  RecordsAffected:Variant", "procedure reqParamsToSQL",
              "procedure reqJParamsToSQL", "procedure GoToRec(RecNo :Variant)",
              "procedure SetFieldName(FieldName,Value :Variant)", "function  Eof :variant",
              "function  IsOpen : variant", "function  RecordsToJson:Variant", "function  RecordNo : Variant",
              "function  RecordCount : Variant", "function  Locate(FieldName,Value:Variant):Variant",
              "function  GetFieldName(Value :Variant):Variant"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &Params) override
    {
        auto *Q = qobject_cast<TXQuery *>(Instance);
        if (ClassType != &TXQuery::staticMetaObject || !Q)
            return 0;
        auto P = [&Params](int I) { return I < Params.size() ? Params[I] : QVariant(); };
        if (M == u"OPEN") return Q->Open();
        if (M == u"CLOSE") Q->Close();
        else if (M == u"CANCEL") Q->Cancel();
        else if (M == u"NEXT") Q->Next();
        else if (M == u"PRIOR") Q->Prior();
        else if (M == u"APPEND") Q->Append();
        else if (M == u"POST") Q->Post();
        else if (M == u"DELETE") Q->Delete();
        else if (M == u"FIRST") Q->First();
        else if (M == u"LAST") Q->Last();
        else if (M == u"EXECSQL") return Q->ExecSQL();
        else if (M == u"RECORDSAFFECTED") return Q->RecordsAffected();
        else if (M == u"REQPARAMSTOSQL") Q->reqParamsToSQL();
        else if (M == u"REQJPARAMSTOSQL") Q->reqJParamsToSQL();
        else if (M == u"GOTOREC") Q->GoToRec(P(0));
        else if (M == u"SETFIELDNAME") Q->SetFieldName(P(0), P(1));
        else if (M == u"EOF") return Q->Eof();
        else if (M == u"ISOPEN") return Q->IsOpen();
        else if (M == u"RECORDSTOJSON") return Q->RecordsToJson();
        else if (M == u"RECORDNO") return Q->RecordNo();
        else if (M == u"RECORDCOUNT") return Q->RecordCount();
        else if (M == u"LOCATE") return Q->Locate(P(0), P(1));
        else if (M == u"GETFIELDNAME") return Q->GetFieldName(P(0));
        return 0;
    }
};

} // namespace

void RegisterDataSourceScriptModules()
{
    RegisterScriptModule<TXDatabaseRTTI>();
    RegisterScriptModule<TXQueryRTTI>();
}
