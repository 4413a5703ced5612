// The SVG worker's parts on their own: the two job-list policies, the load and paint jobs, one
// step of the worker's loop driven on the test's thread, and the real worker's wait, hand-over,
// termination and priority.
#include "SVGServerJob.h"
#include "SVGServerThread.h"
#include "SVGViewBox.h"
#include "SvgThreadFixtures.h"
#include "WaitUntil.h"
#include "WakeUps.h"

#include "Dispatcher.h"
#include "Exception.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What probe jobs did, in order.
struct TProbeLog
{
    // Guards both lists, since a probe can run on the worker's thread while the test's thread
    // reads the log or frees a finished job.
    std::mutex Lock;
    QStringList Ran, Freed;

    // The caller names the list, as in Add(m_log.Ran, ...); passing the reference touches no
    // contents, so taking the lock in here is early enough.
    void Add(QStringList &List, const QString &Name)
    {
        std::lock_guard lock(Lock);
        List << Name;
    }
    // Returns a copy made under the lock, so a comparison works on a snapshot that a running
    // worker can't change.
    QStringList Get(const QStringList &List)
    {
        std::lock_guard lock(Lock);
        return List;
    }
};

// A job that records its run and its destruction in a log. It keeps a reference to the log, so the
// log must outlive each probe; the tests declare the log before the thread, which is then
// destroyed first along with the jobs it still holds.
class TProbeJob : public TSVGServerJob
{
public:
    TProbeJob(TProbeLog &Log, QString Name, quint64 Key, std::function<void()> Run = {})
        : m_log(Log), m_name(std::move(Name)), m_run(std::move(Run))
    {
        // The key groups jobs by document: jobs with equal keys compete when the worker picks its
        // next one.
        SetDocumentKey(Key);
    }
    // Logs the deletion whoever does it, the policy, the thread's destructor or the test, so Freed
    // shows both which jobs went and in what order.
    ~TProbeJob() override { m_log.Add(m_log.Freed, m_name); }
    bool Execute() override
    {
        // Logged before m_run is called, so a run that terminates the thread still counts as run.
        m_log.Add(m_log.Ran, m_name);
        if (m_run)
            m_run();
        // True even when m_run asked for termination, so a step that then answers Stopped does so
        // because of the termination and not because of a failed job.
        return true;
    }
    const QString &Name() const { return m_name; }

private:
    TProbeLog &m_log;
    QString m_name;
    std::function<void()> m_run;
};

// Lists the names in queue order and leaves the jobs where they are. The downcast is unchecked, so
// call it just for lists that hold nothing but probes.
QStringList Names(TSVGJobList &Jobs)
{
    QStringList names;
    const TSVGJobList::TLocked list = Jobs.LockList();
    for (TSVGServerJob *job : *list)
        names << static_cast<TProbeJob *>(job)->Name();
    return names;
}

std::unique_ptr<TSVGDocument> Loaded(const QString &Text)
{
    auto doc = std::make_unique<TSVGDocument>();
    doc->LoadFromText(Text);
    return doc;
}

// The copy belongs to the returned pointer alone, so a paint job can take it over and free it
// without touching Doc.
std::unique_ptr<TSVGDocument> CopyOf(const TSVGDocument &Doc)
{
    return std::unique_ptr<TSVGDocument>(static_cast<TSVGDocument *>(Doc.Clone(nullptr)));
}

} // namespace

// Each case reads as Before + Queued = After. With "LPP" + P the two paint jobs at the end give
// way to the new one and the load stays: "LP". With "PLP" + P the first P survives, because the L
// ends the run. "PPL" + S leaves "S", since every job counts as the base kind. Queued 0 passes a
// null job, which empties the list.
TEST(SvgJobList, QueuingReplacesOnlyTheRunOfTheSameKindAtTheEndAndNothingCancelsAll)
{
    // L a load job, P a paint job (on a copy of the control's document), S the base class (of
    // which every job is); the queued job, if any, is the last of After.
    const struct
    {
        const char *Before;
        char Queued;
        const char *After;
    } cases[] = {{"", 'L', "L"},       {"LP", 0, ""},       {"LPP", 'P', "LP"}, {"PLP", 'P', "PLP"},
                 {"PL", 'P', "PLP"},   {"LP", 'L', "LPL"}, {"PL", 'L', "PL"},  {"PPL", 'S', "S"}};
    const std::unique_ptr<TSVGDocument> control = Loaded(TwoShapes);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Before) + " + " + (c.Queued ? c.Queued : '-'));
        TSVGJobList jobs;
        QList<TSVGServerJob *> before;
        // A QPointer turns null when its object is destroyed, so the test can tell that a job was
        // freed without touching the deleted job. Entries follow the order of creation and so
        // share their index with before; the queued job's document comes last.
        QList<QPointer<TSVGDocument>> documents;
        const auto make = [&](char kind) -> TSVGServerJob * {
            TSVGServerJob *job = nullptr;
            if (kind == 'L')
                job = new TSVGLoadJob(std::make_unique<QBuffer>(), std::make_unique<TSVGDocument>());
            else if (kind == 'P')
                job = new TSVGPaintJob(CopyOf(*control), 10, 10);
            else
                job = new TSVGServerJob(std::make_unique<TSVGDocument>());
            documents << job->SVG();
            return job;
        };
        for (const char *k = c.Before; *k; ++k) {
            before << make(*k);
            jobs.Add(before.last());
        }
        TSVGServerJob *queued = c.Queued ? make(c.Queued) : nullptr;
        QueueSVGJob(jobs, queued);

        // The jobs taken out now belong to the test, which deletes them at the end of the pass,
        // after the document checks.
        const TSVGJobList::TList after = jobs.TakeAll();
        // For "LPP" + P, After has two letters and one is the new job, so kept is 1: job 0 must
        // survive and jobs 1 and 2 must be gone.
        const qsizetype kept = qsizetype(strlen(c.After)) - (queued ? 1 : 0);
        // An assertion that stops the test, because the loop below indexes after up to kept.
        ASSERT_EQ(after.size(), qsizetype(strlen(c.After)));
        for (qsizetype i = 0; i < kept; ++i)
            EXPECT_EQ(after[i], before[i]) << "the jobs before the run stay, in order";
        if (queued) {
            EXPECT_EQ(after.last(), queued);
        }
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_EQ(documents[i].isNull(), i >= kept) << "a cancelled job frees its document, job " << i;
        qDeleteAll(after);
    }
    EXPECT_EQ(control->Count(), 2) << "the control's document is never a job's";
}

// In the first case "1a" is the oldest job, so document 1 is served; "1d" is its newest job and
// runs, "1a" and "1c" are freed unrun, and "2b" keeps its place. In the fourth, document 2 goes
// first although its key is higher: age in the queue decides, not the number. Key 0 is grouped
// like the other keys.
TEST(SvgJobList, ThePickRunsOnlyTheNewestJobOfTheOldestDocumentAndDropsTheOlderOnesUnrun)
{
    // Jobs by name: the digit is the document key.
    const struct
    {
        QStringList Queued;
        QString Ran;
        QStringList Dropped, Left;
    } cases[] = {
        {{"1a", "2b", "1c", "1d"}, "1d", {"1a", "1c"}, {"2b"}},
        {{"1a", "2b"}, "1a", {}, {"2b"}},
        {{"0a", "0b"}, "0b", {"0a"}, {}},
        {{"2a", "1b", "2c", "1d"}, "2c", {"2a"}, {"1b", "1d"}},
        {{"3a"}, "3a", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Queued.join(u' ').toStdString());
        TProbeLog log;
        TSVGServerThread thread; // never started: the test runs its steps
        // The first character becomes the key: "2b" gives 2.
        for (const QString &name : c.Queued)
            thread.Jobs().Add(new TProbeJob(log, name, name.left(1).toULongLong()));
        ASSERT_EQ(thread.Step(), TSVGServerThread::TStep::Ran);
        EXPECT_EQ(log.Get(log.Ran), QStringList{c.Ran});
        // The job that ran is missing from Freed here because it is still alive in OutJobs.
        EXPECT_EQ(log.Get(log.Freed), c.Dropped);
        EXPECT_EQ(Names(thread.Jobs()), c.Left);
        EXPECT_EQ(Names(thread.OutJobs()), QStringList{c.Ran}) << "no target: the finished job waits";
    }
    TSVGServerThread idle;
    EXPECT_EQ(idle.Step(), TSVGServerThread::TStep::Idle);
}

TEST(SvgServerThread, DestroyingItFreesTheJobsQueuedAndFinished)
{
    // Declared outside the block, so that it is still there to be read after the thread's
    // destructor has logged the freed jobs.
    TProbeLog log;
    {
        TSVGServerThread thread;
        thread.Jobs().Add(new TProbeJob(log, "done", 1));
        // With no target, the step leaves "done" in OutJobs; "queued" is added afterwards and
        // never gets a step.
        thread.Step();
        thread.Jobs().Add(new TProbeJob(log, "queued", 2));
    }
    EXPECT_EQ(log.Get(log.Ran), QStringList{"done"});
    // The order is part of the check: waiting jobs are freed before finished ones.
    EXPECT_EQ(log.Get(log.Freed), (QStringList{"queued", "done"}));
}

TEST(SvgServerThread, AJobInterruptedByTerminationIsFreedNotHandedBack)
{
    TProbeLog log;
    TSVGServerThread thread;
    // Terminate is called from inside Execute, on the same thread as the step, so the step must
    // look at termination again after the job returns.
    thread.Jobs().Add(new TProbeJob(log, "running", 1, [&] { thread.Terminate(); }));
    thread.Jobs().Add(new TProbeJob(log, "late", 2));
    EXPECT_EQ(thread.Step(), TSVGServerThread::TStep::Stopped);
    // "late" is still queued at this point; the next step frees it without running it.
    EXPECT_EQ(log.Get(log.Freed), QStringList{"running"});
    EXPECT_EQ(thread.OutJobs().Count(), 0);
    // Once termination is asked for, a job is not even started.
    EXPECT_EQ(thread.Step(), TSVGServerThread::TStep::Stopped);
    EXPECT_EQ(log.Get(log.Ran), QStringList{"running"});
    EXPECT_EQ(log.Get(log.Freed), (QStringList{"running", "late"}));
}

TEST(SvgServerThread, AFinishedJobIsPostedToItsTargetAndDroppedWhenTheTargetWentFirst)
{
    TProbeLog log;
    // Held by pointer so that the test can destroy it between the posting of a hand-over and its
    // turn.
    auto target = std::make_unique<QObject>();
    TSVGServerThread thread(target.get());
    int handed = 0;
    thread.OnJobComplete = [&](TSVGServerThread *Sender) {
        EXPECT_EQ(Sender, &thread);
        EXPECT_TRUE(TDispatcher::IsUIThread());
        // value(0) gives null for an empty list, and deleting null does nothing, so a hand-over
        // without a job would not crash here.
        delete Sender->OutJobs().TakeAll().value(0);
        ++handed;
    };
    thread.Jobs().Add(new TProbeJob(log, "first", 1));
    thread.Step();
    EXPECT_EQ(handed, 0) << "posted, never run inside the step";
    ASSERT_TRUE(WaitUntil([&] { return handed == 1; }));

    thread.Jobs().Add(new TProbeJob(log, "second", 1));
    thread.Step();
    // The order matters: the step has already posted the hand-over, and the target goes before the
    // test serves any posted call.
    target.reset();
    // Posted calls run in order: once the marker has run, the hand-over had its turn.
    bool marker = false;
    TDispatcher::Post([&] { marker = true; });
    ASSERT_TRUE(WaitUntil([&] { return marker; }));
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(thread.OutJobs().Count(), 1) << "left for the thread's end to free";
}

namespace {

// Counts its idle waits, each of which would last an hour unless termination cut it short.
class TLongWaitThread : public TSVGServerThread
{
public:
    std::atomic<int> Waits{0};

protected:
    // Ignores the wait asked for. The count rises before the wait starts, so a count of 1 means
    // the worker is in the wait or just about to enter it; termination has to end it in both
    // cases.
    void IdleWait(std::chrono::milliseconds) override
    {
        ++Waits;
        TSVGServerThread::IdleWait(std::chrono::hours(1));
    }
};

} // namespace

TEST(SvgServerThread, TerminationWakesTheIdleWorkerAtOnce)
{
    auto thread = std::make_unique<TLongWaitThread>();
    thread->Start();
    ASSERT_TRUE(WaitWithoutServing([&] { return thread->Waits.load() >= 1; }));
    // Stopped from another thread, so that a wait that is not woken fails the bound here
    // instead of holding the test until its time-out.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        thread->TerminateAndWait();
        stopped = true;
    });
    const bool ended = WaitWithoutServing([&] { return stopped.load(); });
    EXPECT_TRUE(ended);
    // Joining would block for as long as the worker sleeps, up to an hour, and destroying an
    // unjoined std::thread ends the program anyway, so the test gives up at once.
    if (!ended)
        std::abort();
    stopper.join();
    // Still 1: after being woken the worker left its loop and did not go back to waiting.
    EXPECT_EQ(thread->Waits.load(), 1);
}

TEST(SvgServerThread, TheWorkerRunsBelowTheProgramsPriority)
{
    TSVGServerThread thread;
    thread.Start();
    // Nice() holds NoNice until the worker has stored its own value, so reading it right after
    // Start could come too early.
    ASSERT_TRUE(WaitWithoutServing([&] { return thread.Nice() != TSVGServerThread::NoNice; }));
    errno = 0;
    // On Linux a thread id here gives the nice value of that one thread, which lets the test
    // compare its own thread with the worker.
    const int program = getpriority(PRIO_PROCESS, id_t(gettid()));
    // 19 is the highest nice value, so the sum is capped: a test run already at 19 expects 19 for
    // the worker as well.
    EXPECT_EQ(thread.Nice(), std::min(program + TSVGServerThread::NiceIncrement, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), program) << "only the worker is lowered";
}

TEST(SvgServerThread, AnIdleWorkerSleepsUntilAJobIsQueued)
{
    TProbeLog log;
    QObject target;
    TSVGServerThread thread(&target);
    std::atomic<int> handed{0};
    thread.OnJobComplete = [&](TSVGServerThread *Sender) {
        qDeleteAll(Sender->OutJobs().TakeAll());
        ++handed;
    };
    // Taken before Start, so that the worker can be found as the thread that was not there before.
    const std::set<pid_t> before = ProcessThreads();
    thread.Start();
    ASSERT_TRUE(WaitWithoutServing([&] { return thread.Nice() != TSVGServerThread::NoNice; }));
    const pid_t worker = StartedThread(before);
    ASSERT_NE(worker, 0);
    // A baseline taken once the worker is up, so that its start-up does not count against the
    // sleep.
    const long woken = ThreadWakeUps(worker);
    // Checking that nothing happens: a worker that looked for work every 100 ms would wake ten
    // times.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadWakeUps(worker) - woken, 2);
    // Both ways of queuing wake it.
    thread.Jobs().Add(new TProbeJob(log, "added", 1));
    // The hand-over is posted to this thread, so the wait has to serve posted calls, unlike the
    // wait for the nice value above.
    ASSERT_TRUE(WaitUntil([&] { return handed.load() == 1; }));
    QueueSVGJob(thread.Jobs(), new TProbeJob(log, "queued", 2));
    ASSERT_TRUE(WaitUntil([&] { return handed.load() == 2; }));
    EXPECT_EQ(log.Get(log.Ran), (QStringList{"added", "queued"}));
}

// ---- the jobs ----

TEST(SvgPaintJob, SettersClampAndExecutePaintsOnlyAGraphicElementOfItsDocument)
{
    // The setters need no document, so null will do here.
    TSVGPaintJob clamps(nullptr, -5, -3);
    EXPECT_EQ(clamps.DefaultWidth(), -5) << "the constructor stores as given";
    clamps.SetDefaultWidth(-5);
    clamps.SetDefaultHeight(-3);
    EXPECT_EQ(clamps.DefaultWidth(), 0);
    EXPECT_EQ(clamps.DefaultHeight(), 0);
    // Scale factors are held to the range 0.01 to 100: 0 and -2 rise to 0.01, 250 falls to 100,
    // and 2.5 passes unchanged.
    const struct
    {
        float Value, Stored;
    } scales[] = {{0, 0.01f}, {-2, 0.01f}, {100, 100}, {250, 100}, {2.5f, 2.5f}};
    for (const auto &s : scales) {
        clamps.SetScaleFactor(s.Value);
        EXPECT_FLOAT_EQ(clamps.ScaleFactor(), s.Stored) << s.Value;
    }

    // The whole picture is twice as wide as high, so a 300 by 300 box gives 300 by 150, while the
    // circle alone fills the square. A zero width counts as success without a bitmap; an unknown
    // root id or an absent document counts as failure.
    const struct
    {
        float Width, Height;
        const char *Root;
        bool HasDocument, Result;
        int BitmapWidth, BitmapHeight; // -1: no bitmap
    } cases[] = {
        {300, 300, "", true, true, 300, 150},      // fitted, aspect kept
        {300, 300, "c1", true, true, 300, 300},    // the circle alone
        {0, 300, "", true, true, -1, -1},          // nothing to paint into: nothing done
        {300, 300, "nothing", true, false, -1, -1},
        {300, 300, "", false, false, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Root) + " " + std::to_string(c.Width));
        TSVGPaintJob job(c.HasDocument ? Loaded(TwoShapes) : nullptr, c.Width, c.Height);
        job.SetSVGRootID(QString::fromLatin1(c.Root));
        EXPECT_EQ(job.Execute(), c.Result);
        if (c.BitmapWidth < 0) {
            EXPECT_EQ(job.Bitmap(), nullptr);
            continue;
        }
        ASSERT_NE(job.Bitmap(), nullptr);
        EXPECT_EQ(job.Bitmap()->Width(), c.BitmapWidth);
        EXPECT_EQ(job.Bitmap()->Height(), c.BitmapHeight);
    }

    // Settings given reach the document before it is painted.
    TSVGPaintJob withSettings(Loaded(TwoShapes), 50, 50);
    withSettings.Settings = TSVGDocumentSettings{TSVGAlign::saXMaxYMax, false, true, SVGDefaultOptions, 144};
    EXPECT_TRUE(withSettings.Execute());
    EXPECT_EQ(withSettings.SVG()->DPI(), 144);
    EXPECT_EQ(withSettings.SVG()->DefaultAspectRatio()->Align(), TSVGAlign::saXMaxYMax);
    EXPECT_TRUE(withSettings.SVG()->DefaultAspectRatio()->Slice());

    // A failed paint leaves the bitmap it was given as it was.
    TSVGPaintJob failing(Loaded(TwoShapes), 50, 50);
    // 7 by 3 differs from the 50 by 50 asked for, so a bitmap replaced or resized before the
    // failure would show.
    failing.SetBitmap(std::make_unique<TBitmap>(7, 3));
    failing.SetSVGRootID(QStringLiteral("g-not-there"));
    EXPECT_FALSE(failing.Execute());
    EXPECT_EQ(failing.Bitmap()->Width(), 7);
}

TEST(SvgPaintJob, ThePictureIsTheDirectDrawingOfTheDocument)
{
    TSVGPaintJob job(Loaded(TextAndGradient), 400, 200);
    ASSERT_TRUE(job.Execute());
    const QImage direct = DirectPicture(TextAndGradient, 400, 200);
    EXPECT_EQ(job.Bitmap()->Image().size(), direct.size());
    // A share below 0.001 tolerates tiny differences in drawing but not a missing or shifted part.
    EXPECT_LT(DifferentShare(job.Bitmap()->Image(), direct), 0.001);
}

TEST(SvgServerJobs, ALoadLeavesTheWorkerACopyThatPaintsWithoutADocumentOfTheirOwnDraw)
{
    // The jobs hold a plain pointer to this copy, so it is declared before them and outlives them.
    TSVGWorkerCopy copy;
    auto load = TSVGLoadJob::FromText(TwoShapes);
    load->SetDocumentKey(7);
    load->WorkerCopy = &copy;
    ASSERT_TRUE(load->Execute());
    ASSERT_NE(copy.Document, nullptr);
    EXPECT_NE(copy.Document.get(), load->SVG()) << "the loaded document goes to the UI thread";
    EXPECT_EQ(copy.Key, 7u);
    EXPECT_EQ(copy.Document->Count(), 2);

    // Neither paint job has a document. Key 7 matches the copy's key and paints from it; key 8
    // finds a copy of another document, so Execute fails and no bitmap is made.
    for (const quint64 key : {7u, 8u}) {
        SCOPED_TRACE(key);
        TSVGPaintJob paint(nullptr, 200, 100);
        paint.SetDocumentKey(key);
        paint.WorkerCopy = &copy;
        EXPECT_EQ(paint.Execute(), key == 7) << "only the copy of its own document";
        ASSERT_EQ(paint.Bitmap() != nullptr, key == 7);
        if (paint.Bitmap()) {
            EXPECT_LT(DifferentShare(paint.Bitmap()->Image(), DirectPicture(TwoShapes, 200, 100)), 0.001);
        }
    }

    // The type is spelled out so that the null selects the constructor taking a device, not the
    // one taking a file name.
    TSVGLoadJob forget(std::unique_ptr<QIODevice>{});
    forget.WorkerCopy = &copy;
    EXPECT_TRUE(forget.Execute());
    EXPECT_EQ(copy.Document, nullptr) << "a load of nothing drops the copy";
}

TEST(SvgServerJobs, AnInterruptionStopsALoadOrAPaintAtTheNextElement)
{
    const QString large = LargePicture(400);
    int asked = 0;
    // Answers false three times and true from the fourth call on. It captures the counter by
    // reference, so the jobs that store it count into the same asked.
    const auto afterThree = [&] { return ++asked > 3; };

    auto load = TSVGLoadJob::FromText(large);
    load->Interrupted = afterThree;
    EXPECT_FALSE(load->Execute());
    EXPECT_EQ(asked, 4) << "no element is read after the answer";
    ASSERT_NE(load->SVG(), nullptr);
    EXPECT_EQ(load->SVG()->Count(), 0) << "half a picture goes out empty";

    asked = 0;
    // Loaded reads the picture without the callback, so the count that starts again at 0 covers
    // painting alone.
    TSVGPaintJob paint(Loaded(large), 500, 500);
    paint.Interrupted = afterThree;
    EXPECT_FALSE(paint.Execute());
    EXPECT_EQ(asked, 4);
}

TEST(SvgLoadJob, ItReadsText_FilesBesideTheirPictures_AndFailsToAnEmptyDocument)
{
    // Text is read as text: a declared encoding is not applied to it a second time.
    auto text = TSVGLoadJob::FromText(QStringLiteral(
        "<?xml version='1.0' encoding='ISO-8859-1'?><svg xmlns='http://www.w3.org/2000/svg'>"
        "<rect id='K\u00fchler' width='5' height='5'/></svg>"));
    text->Settings.DPI = 120;
    text->Settings.Align = TSVGAlign::saXMinYMin;
    ASSERT_TRUE(text->Execute());
    TSVGElement *found = nullptr;
    // The lookup is the proof: if the text were turned into UTF-8 and then read as ISO-8859-1, the
    // ü would become two characters and this id would not be found.
    EXPECT_TRUE(text->SVG()->AllItems().TryGetValue(QStringLiteral("K\u00fchler"), found));
    EXPECT_EQ(text->SVG()->DPI(), 120) << "a new document gets the settings";
    EXPECT_EQ(text->SVG()->DefaultAspectRatio()->Align(), TSVGAlign::saXMinYMin);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plant.svg"));
    {
        // The file object lives in its own block, so it is closed and its contents written out
        // before the load job opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TwoShapes.toUtf8());
    }
    TSVGLoadJob fromFile(file);
    ASSERT_TRUE(fromFile.Execute());
    EXPECT_EQ(fromFile.SVG()->Count(), 2);
    EXPECT_EQ(fromFile.SVG()->BaseFolder(), QFileInfo(file).absolutePath());

    // The file is opened in the constructor, so the exception comes from there and no Execute is
    // needed.
    try {
        TSVGLoadJob missing(dir.filePath(QStringLiteral("gone.svg")));
        ADD_FAILURE() << "a file that cannot be opened raises";
    } catch (const EFOpenError &e) {
        // Compares just the beginning, so that further text, such as the system's reason, may
        // follow.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(dir.filePath("gone.svg"))))
            << e.Message().toStdString();
    }

    // The g is never closed. The rect before it was complete, yet the result must be an empty
    // document and not the part read so far.
    auto broken = TSVGLoadJob::FromText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='a'/><g>"));
    EXPECT_FALSE(broken->Execute());
    ASSERT_NE(broken->SVG(), nullptr);
    EXPECT_EQ(broken->SVG()->Count(), 0);

    // No device is not an error: Execute succeeds and SVG stays null, unlike the broken text,
    // which fails and leaves an empty document.
    TSVGLoadJob nothing(std::unique_ptr<QIODevice>{});
    EXPECT_TRUE(nothing.Execute());
    EXPECT_EQ(nothing.SVG(), nullptr);
}
