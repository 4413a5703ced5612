/*
 * Keeps the installed engine factory and supplies the fallback engine, which carries a report
 * file's bytes unchanged from load to save.
 */
#include "ReportEngine.h"
#include "AtomicFile.h"
#include "Exception.h"
#include <QFile>

namespace {

TReportEngineFactory &Factory()
{
    static TReportEngineFactory Installed;
    return Installed;
}

} // namespace

bool TNullReportEngine::LoadFromFile(const QString &FileName)
{
    QFile File(FileName);
    // A failed open leaves the previous content and file name in place.
    if (!File.open(QIODevice::ReadOnly))
        return false;
    FContent = File.readAll();
    FFileName = FileName;
    return true;
}

void TNullReportEngine::SaveToFile(const QString &FileName)
{
    SaveFileAtomically(FileName, FContent);
    FFileName = FileName;
}

QString TNullReportEngine::ScriptErrorMessage() const
{
    return QStringLiteral("Report engine not available.");
}

void SetReportEngineFactory(TReportEngineFactory Factory_)
{
    Factory() = std::move(Factory_);
}

std::unique_ptr<IReportEngine> CreateReportEngine()
{
    // An empty factory must not be called, and one that returns null also ends in the fallback.
    if (Factory())
        if (std::unique_ptr<IReportEngine> Engine = Factory()())
            return Engine;
    return std::make_unique<TNullReportEngine>();
}
