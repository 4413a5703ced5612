// Core behaviour across threads: value links run from a worker, the log channel on the poster's
// thread, the project folder read from another thread. Checked by the ThreadSanitizer run.
#include "CoreRegistries.h"
#include "../DesignFixtures.h"
#include "Dispatcher.h"
#include "LogChannel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>

// Checks that state and messages cross threads correctly, using a real std::thread in each case
// and comparing thread ids where it matters. The folder and log cases can simply join their
// thread, since nothing there waits for the UI thread. The link case must serve the dispatcher
// first, because the worker's call ends only after the links have run on the UI thread. The rung
// flag, folder and beep handler belong to the whole process, so the tests put them back when done.
TEST(Registries, ProjectFolderAndRungFlag)
{
    EXPECT_FALSE(RungSimple());
    SetRungSimple(true);
    EXPECT_TRUE(RungSimple());
    SetRungSimple(false);
    SetProjectFolder(QStringLiteral("/tmp/p/"));
    QString seen;
    std::thread([&] { seen = ProjectFolder(); }).join();
    EXPECT_EQ(seen, QStringLiteral("/tmp/p/"));
    SetProjectFolder(QString());
}

TEST(LogChannel, DeliversOnThePostersThreadWithOrWithoutSender)
{
    struct Received
    {
        QObject *sender;
        QString text;
        std::thread::id thread;
    };
    std::mutex lock;
    QList<Received> received;
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    {
        // The callback runs on whichever thread posts, so the list is guarded by the mutex. The
        // subscription ends with this block, which is why the later post leaves the count at 4.
        TLogSubscription sub([&](QObject *Sender, const QString &Text) {
            std::lock_guard guard(lock);
            received.append({Sender, Text, std::this_thread::get_id()});
        });
        QObject sender;
        PostLogMessage(QStringLiteral("RPI"));
        // An empty text is still a message: it arrives as received[1] and, with the last argument
        // false, causes no beep.
        PostLogMessageFrom(&sender, QString(), false);
        EXPECT_EQ(beeps, 0);
        PostLogMessageFrom(&sender, QStringLiteral("Cannot delete"), true);
        EXPECT_EQ(beeps, 1);
        std::thread::id worker;
        std::thread([&] {
            worker = std::this_thread::get_id();
            PostLogMessageFrom(&sender, QStringLiteral("from worker"), false);
        }).join();

        ASSERT_EQ(received.size(), 4);
        EXPECT_EQ(received[0].sender, nullptr);
        EXPECT_EQ(received[0].text, QStringLiteral("RPI"));
        EXPECT_EQ(received[1].sender, &sender);
        EXPECT_TRUE(received[1].text.isEmpty());
        EXPECT_EQ(received[2].text, QStringLiteral("Cannot delete"));
        EXPECT_EQ(received[0].thread, std::this_thread::get_id());
        EXPECT_EQ(received[3].thread, worker);
    }
    PostLogMessage(QStringLiteral("nobody listens"));
    EXPECT_EQ(received.size(), 4);
    SetBeepHandler(nullptr);
}

TEST(DesignImplLinks, RunFromAWorkerReturnsAfterTheLinksRanOnTheUiThread)
{
    TTestDesignControl source(nullptr, {TPelmarkType::dtValueOut});
    auto *link1 = new TTestLink;
    auto *link2 = new TTestLink;
    link1->SetParent(&source);
    link2->SetParent(&source);
    TDesignImplClass *impl = source.IDGetDesignImplementObject();
    impl->AddAllLinkToValue(&source);

    std::atomic<bool> returned{false};
    QList<TTestLink::Run> seenWhenReturned;
    std::thread worker([&] {
        impl->AllLinkValueRun(&source);
        // Copied on the worker directly after the call, so a call that returned before the links
        // ran would leave an empty list here and fail the size check.
        seenWhenReturned = link2->Runs();
        returned = true;
    });
    // The UI thread serves the worker's synchronous call while it waits for it.
    EXPECT_TRUE(TDispatcher::WaitServing([&] { return returned.load(); }, std::chrono::seconds(30)));
    worker.join();
    ASSERT_EQ(seenWhenReturned.size(), 1);
    EXPECT_EQ(seenWhenReturned[0].thread, std::this_thread::get_id());
    EXPECT_EQ(seenWhenReturned[0].source, &source);
    EXPECT_EQ(link1->Runs().size(), 1);
}
