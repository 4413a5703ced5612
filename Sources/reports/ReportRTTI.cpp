// The binding modules of the report and of the report-engine wrapper: their commands as scripts
// see them, dispatched by upper-cased name. The objects live on the UI thread, so the calls run
// there.
#include "ReportRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XReport.h"
#include "XfReport.h"

namespace {

// The constructor gives all four declarations the same handler, and CallMethod tells the commands
// apart by M. A new command needs both a declaration in the list and a branch with its name in
// upper case; with the declaration alone, a call would do nothing and return 0.
class TXfReportRTTI : public TScriptModule
{
public:
    explicit TXfReportRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXfReport::staticMetaObject, QStringLiteral("TXfReport"));
        for (const char *Declaration : {"procedure Print", "procedure Load", "procedure Preview", "procedure ExportPDF"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &) override
    {
        auto *Report = qobject_cast<TXfReport *>(Instance);
        // ClassType is compared by address, so it has to be TXfReport itself. A null Instance, or
        // one of another class, makes the cast null; either way no command runs.
        if (ClassType != &TXfReport::staticMetaObject || !Report)
            return 0;
        if (M == u"PRINT")
            Report->Print();
        else if (M == u"LOAD")
            Report->Load();
        else if (M == u"PREVIEW")
            Report->Preview();
        else if (M == u"EXPORTPDF")
            Report->ExportPDF();
        // The commands are procedures, so 0 carries no result. A name that matches no branch ends
        // here too, without an error.
        return 0;
    }
};

// Built like TXfReportRTTI, with the same pairing of declaration and branch. With WithTask on,
// PreviewPDF and PreviewBMP return at once, so the script goes on while the output may still be
// running.
class TXReportRTTI : public TScriptModule
{
public:
    explicit TXReportRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        TScriptClass *C = E->AddClass(&TXReport::staticMetaObject, QStringLiteral("TXReport"));
        for (const char *Declaration :
             {"procedure PreviewBMP", "procedure PreviewPDF", "procedure PreviewVIW", "procedure SavePDF"})
            C->AddMethod(QString::fromLatin1(Declaration), Handler());
    }

protected:
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &M, QVariantList &) override
    {
        auto *Report = qobject_cast<TXReport *>(Instance);
        if (ClassType != &TXReport::staticMetaObject || !Report)
            return 0;
        if (M == u"PREVIEWBMP")
            Report->PreviewBMP();
        else if (M == u"PREVIEWPDF")
            Report->PreviewPDF();
        else if (M == u"PREVIEWVIW")
            Report->PreviewVIW();
        else if (M == u"SAVEPDF")
            Report->SavePDF();
        return 0;
    }
};

} // namespace

void RegisterReportScriptModules()
{
    RegisterScriptModule<TXfReportRTTI>();
    RegisterScriptModule<TXReportRTTI>();
}
