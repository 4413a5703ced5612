#pragma once
// The engine behind TXfReport: loads, prepares, prints, shows, designs and exports report files
// ("*.fr3"). The program installs a factory for a real engine; without one every TXfReport gets a
// TNullReportEngine, which loads and saves files but prepares no script, so that every output
// command reports "Report engine not available." and writes nothing.
//
// One engine belongs to one TXfReport and is used on the UI thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QObject;
class TDbConnection;

// How an output runs.
struct TReportEngineOptions
{
    bool ShowProgress = false;
    bool PrintDialog = false;
    bool PreviewEdit = false;
    // No dialogs and no wait cursors at all (exports).
    bool Silent = false;
};

class IReportEngine
{
public:
    virtual ~IReportEngine() = default;

    // Loads the report file; false when it does not exist or does not load.
    virtual bool LoadFromFile(const QString &FileName) = 0;
    // Writes the report to the file (replacing it whole, or leaving it as it was on failure).
    virtual void SaveToFile(const QString &FileName) = 0;
    // The file the report was loaded from or saved as last.
    virtual QString FileName() const = 0;
    virtual QString ScriptText() const = 0;
    virtual void SetScriptText(const QString &Text) = 0;
    // Compiles the report's script; on false, ScriptErrorMessage tells why.
    virtual bool PrepareScript() = 0;
    virtual QString ScriptErrorMessage() const = 0;
    // Makes Object (of its class) known to the report's script under Name.
    virtual void AddScriptObject(const QString &Name, QObject *Object) = 0;
    // The connection the report's data access uses by default.
    virtual void SetDefaultDatabase(std::shared_ptr<TDbConnection> Connection) = 0;
    virtual void SetOptions(const TReportEngineOptions &Options) = 0;
    // Prepares the report's pages (ClearLast: drops the pages prepared before).
    virtual bool PrepareReport(bool ClearLast) = 0;
    virtual void Print() = 0;
    virtual void ShowReport(bool ClearLast) = 0;
    // The engine's designer, modal; the user may save the report under another file name.
    virtual void DesignReport() = 0;
    // Exports the prepared report as PDF into FileName, without dialog.
    virtual void ExportPDF(const QString &FileName) = 0;
};

// Loads and saves report files as they are; no script ever prepares.
class TNullReportEngine : public IReportEngine
{
public:
    bool LoadFromFile(const QString &FileName) override;
    void SaveToFile(const QString &FileName) override;
    QString FileName() const override { return FFileName; }
    QString ScriptText() const override { return FScript; }
    void SetScriptText(const QString &Text) override { FScript = Text; }
    bool PrepareScript() override { return false; }
    // "Report engine not available."
    QString ScriptErrorMessage() const override;
    void AddScriptObject(const QString &, QObject *) override {}
    void SetDefaultDatabase(std::shared_ptr<TDbConnection>) override {}
    void SetOptions(const TReportEngineOptions &) override {}
    bool PrepareReport(bool) override { return false; }
    void Print() override {}
    void ShowReport(bool) override {}
    void DesignReport() override {}
    void ExportPDF(const QString &) override {}

private:
    QString FFileName;
    QByteArray FContent;
    QString FScript;
};

using TReportEngineFactory = std::function<std::unique_ptr<IReportEngine>()>;
// Installs the factory of the engines of TXfReport objects made from now on (nullptr: the null
// engine). Set at start-up, before any worker thread, or by tests.
void SetReportEngineFactory(TReportEngineFactory Factory);
std::unique_ptr<IReportEngine> CreateReportEngine();
