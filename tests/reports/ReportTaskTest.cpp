// Reports written and laid out as tasks (WithTask) over SQLite queries of thousands of rows: the
// UI thread keeps serving its windows while they run, two reports write at once, and what they
// write equals what the report writes on the UI thread.
#include "TestSupport.h"
#include "ReportTestSupport.h"
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Environment.h"
#include "Position.h"
#include "ReportPreviewForm.h"
#include "Form.h"
#include "GuardedPtr.h"
#include "ScrollBox.h"
#include "Strings.h"
#include "ThreadPool.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XReport.h"
#include "XReportBands.h"
#include "XReportBarcode2D.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "XScheme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <string>
#include <gtest/gtest.h>

namespace {

// How long the UI thread's event loop went without running a 10 ms timer, from construction on:
// the longest gap, and the longest gap less the time the thread stood ready but waited for a
// processor. The second is what the thread itself spent working or blocked, which a loaded
// machine does not stretch; where the system does not count that wait it is the plain gap.
class TGapMeter
{
public:
    TGapMeter()
    {
        m_clock.start();
        m_queued = QueuedMs();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            Note(m_clock.restart());
            if (OnTick)
                OnTick();
        });
        m_timer.start();
    }
    qint64 Longest() const { return std::max(m_longest, m_clock.elapsed()); }
    double Stalled() const { return std::max(m_stalled, double(m_clock.elapsed()) - (QueuedMs() - m_queued)); }
    std::string Describe() const
    {
        return "the UI thread stalled " + std::to_string(int(Stalled())) + " ms between two timer ticks (longest gap " +
               std::to_string(Longest()) + " ms)";
    }
    std::function<void()> OnTick;

private:
    void Note(qint64 Gap)
    {
        m_longest = std::max(m_longest, Gap);
        const double queued = QueuedMs();
        m_stalled = std::max(m_stalled, double(Gap) - (queued - m_queued));
        m_queued = queued;
    }
    // The calling thread's time spent ready to run but not running, in ms (0 where not counted).
    static double QueuedMs()
    {
        QFile f(QStringLiteral("/proc/thread-self/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = f.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    double m_queued = 0, m_stalled = 0;
};

// A file's bytes without the dates a document carries.
QByteArray WithoutDates(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    static const QRegularExpression date(QStringLiteral("\\(D:[0-9]{14}Z\\)"));
    return QString::fromLatin1(bytes).replace(date, QStringLiteral("(D:)")).toLatin1();
}

struct ReportTasks : ::testing::Test
{
    static constexpr int Rows = 10000;
    QTemporaryDir project;
    TXScheme scheme;
    TXAlarm *info = NewAlarm(scheme, QStringLiteral("Info"));
    TXAlarm *errors = NewAlarm(scheme, QStringLiteral("Errors"));
    TXDatabase *database = new TXDatabase(&scheme);
    QStringList opened;
    QList<TGuardedPtr<TXReport>> reports;

    ReportTasks()
    {
        SetProjectFolder(project.path());
        SetShellOpenHandler([this](TShellOpenKind, const QString &Target) { opened << Target; });
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("items.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"));
        c.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO items SELECT i, 'Pumpe Größe ' || i FROM n")
                      .arg(Rows));
        database->SetName(QStringLiteral("Database1"));
        database->SetParent(&scheme);
        database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@items.sdb"));
        database->SetConnectParmeters();
        database->Connect();
    }
    ~ReportTasks() override
    {
        for (TXReport *report : reports)
            if (report)
                report->IRClose();
        SetShellOpenHandler(nullptr);
        scheme.RunTimeCloseAll();
        SetProjectFolder(QString());
    }
    template <class T>
    T *Add(TFmxObject *Parent, const QString &Name)
    {
        return AddReportObject<T>(&scheme, Parent, Name);
    }
    // A report Name of an A4 page whose data band shows the first Count items: id, name and id
    // again in three cells, and the name as a QR code set by the band's OnBeforePrint.
    TXReport *Report(const QString &Name, int Count)
    {
        auto *query = new TXQuery(&scheme);
        query->SetName(Name + QStringLiteral("Query"));
        query->SetParent(database);
        query->SetDatabase(database);
        query->SetMaxAffectRecords(Count);
        query->SetSQL(QStringLiteral("SELECT id, name FROM items WHERE id <= %1 ORDER BY id").arg(Count));
        auto *report = new TXReport(&scheme);
        report->SetName(Name);
        report->SetParent(&scheme);
        report->IDDoAfterNew();
        report->SetFileName(Name);
        report->SetIOInfo(true);
        report->SetAlarmInfo(info);
        report->SetAlarmError(errors);
        report->SetWithTask(true);
        reports << report;
        auto *page = Add<TXReportPage>(report, Name + QStringLiteral("Page"));
        auto *band = Add<TXReportDataBand>(page, Name + QStringLiteral("Band"));
        band->SetQuery(query);
        band->SetHeight(20 + 50);
        TXDbTag *nameTag = nullptr;
        int x = 0;
        for (const char *field : {"id", "name", "id"}) {
            auto *tag = new TXDbTag(&scheme);
            tag->SetName(Name + QStringLiteral("Tag") + QString::number(x));
            tag->SetFieldName(QString::fromLatin1(field));
            tag->SetParent(query);
            if (!nameTag && QByteArray(field) == "name")
                nameTag = tag;
            auto *cell = Add<TXReportCell>(band->ContentLayout(), Name + QStringLiteral("Cell") + QString::number(x));
            cell->SetBounds(x, 0, 110, 20);
            cell->SetDbTag(tag);
            x += 120;
        }
        auto *code = Add<TXReportBarcode2D>(band->ContentLayout(), Name + QStringLiteral("Code"));
        code->Position()->SetPoint(TPointF(400, 0));
        code->SetHeight(48);
        code->SetOnBeforePrint(TXLangEvent(nullptr, [code, nameTag] { code->SetValue(nameTag->GetValue()); }));
        return report;
    }
    QString Pdf(const QString &Name) const { return project.filePath(Name + QStringLiteral(".pdf")); }
    QStringList Errors() const { return errors->History(); }
};

TEST_F(ReportTasks, TwoReportsWriteAtOnceWhileTheUiThreadServesItsWindows)
{
    TXReport *first = Report(QStringLiteral("Big"), Rows);
    TXReport *second = Report(QStringLiteral("Small"), 3000);
    auto *firstBand = qobject_cast<TXReportDataBand *>(scheme.FindComponent(QStringLiteral("BigBand")));
    std::atomic<bool> offUiThread{false};
    firstBand->SetOnBeforePrint(TXLangEvent(nullptr, [&] {
        if (QThread::currentThread() != qApp->thread())
            offUiThread = true;
    }));

    first->PreviewPDF();
    TGapMeter gaps;
    second->PreviewPDF();
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("Big")))) << "the second call returns before the first file exists";
    EXPECT_LT(firstBand->Row(), Rows) << "nor did it wait for the first walk";
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 2; }, std::chrono::minutes(3))) << Errors().join('\n').toStdString();
    EXPECT_LT(gaps.Stalled(), 250) << "while the reports were written " << gaps.Describe();
    EXPECT_FALSE(offUiThread) << "controls are prepared on the UI thread";
    EXPECT_EQ(QSet<QString>(opened.begin(), opened.end()),
              QSet<QString>({Pdf(QStringLiteral("Big")), Pdf(QStringLiteral("Small"))}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(WaitUntil([&] {
        return info->History().filter(QStringLiteral(": Make PDF Report ")).size() == 2;
    }));

    // What the tasks wrote is what the report writes on the UI thread.
    for (TXReport *report : {first, second}) {
        const QString file = Pdf(report->Name());
        const QByteArray written = WithoutDates(file);
        ASSERT_FALSE(written.isEmpty());
        report->SetWithTask(false);
        report->SavePDF();
        EXPECT_TRUE(WithoutDates(file) == written) << file.toStdString();
    }
}

// A closed run stops its report's task before waiting for it; a report that goes while its task
// runs takes the rest of the task with it.
TEST_F(ReportTasks, CloseStopsTheTaskAndAReportThatGoesEndsIt)
{
    TXReport *report = Report(QStringLiteral("Closed"), Rows);
    report->PreviewPDF();
    report->IRClose();
    EXPECT_TRUE(WaitUntil([&] { return TThreadPool::Default().WaitIdle(std::chrono::milliseconds(0)); }));
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("Closed"))));
    EXPECT_TRUE(opened.isEmpty());

    report->PreviewPDF();
    delete report;
    EXPECT_TRUE(WaitUntil([&] { return TThreadPool::Default().WaitIdle(std::chrono::milliseconds(0)); }));
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("Closed"))));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The scheme's close phase, as a closing run window calls it, while a report writes with its
// task: the close stops the task with the scheme's other workers and ends within its bound.
TEST_F(ReportTasks, ClosingTheSchemeWhileAReportTaskWritesEndsWithinTheBound)
{
    TXReport *report = Report(QStringLiteral("Busy"), Rows);
    report->PreviewPDF();
    scheme.RunTimeCloseAll();
    EXPECT_TRUE(Errors().filter(QStringLiteral("did not stop")).isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return TThreadPool::Default().WaitIdle(std::chrono::milliseconds(0)); }));
    EXPECT_FALSE(QFile::exists(Pdf(QStringLiteral("Busy"))));
    EXPECT_TRUE(opened.isEmpty());
}

// The previews copy every row into scene objects in steps on the UI thread.
TEST_F(ReportTasks, PreviewsLayOutInStepsOnTheUiThread)
{
    constexpr int Previewed = 2000;
    TXReport *report = Report(QStringLiteral("Shown"), Previewed);
    auto *view = Add<TXReportView>(&scheme, QStringLiteral("View1"));
    report->SetView(view);
    auto copies = [](const QList<TControl *> &Pages) {
        int n = 0;
        for (TControl *page : Pages)
            for (TFmxObject *child : page->ChildList())
                n += qobject_cast<TXReportCell *>(child) != nullptr;
        return n;
    };

    {
        TGapMeter gaps;
        report->PreviewVIW();
        ASSERT_TRUE(WaitUntil([&] { return info->History().filter(QStringLiteral(": Report to View1")).size() == 1; },
                              std::chrono::minutes(2)));
        EXPECT_LT(gaps.Stalled(), 250) << "while the view was laid out " << gaps.Describe();
    }
    EXPECT_EQ(copies(view->Pages()), 3 * Previewed);

    // The window shows once its pages are laid out; it is closed from its own event loop.
    int windowPages = -1;
    double stalled = -1;
    std::string described;
    TGapMeter gaps;
    gaps.OnTick = [&] {
        if (auto *form = qobject_cast<TPreviewForm *>(TScreen::ActiveForm())) {
            QList<TControl *> pages;
            for (int i = 0; i < form->PreviewScrollBox()->ContentCount(); ++i)
                if (auto *page = qobject_cast<TXReportPage *>(form->PreviewScrollBox()->ContentControls(i)))
                    pages << page;
            windowPages = copies(pages);
            stalled = gaps.Stalled();
            described = gaps.Describe();
            form->OkButtonClick();
        }
    };
    report->PreviewBMP();
    ASSERT_TRUE(WaitUntil([&] { return windowPages >= 0; }, std::chrono::minutes(2)));
    EXPECT_LT(stalled, 250) << "while the window was laid out " << described;
    EXPECT_EQ(windowPages, 3 * Previewed);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

} // namespace
