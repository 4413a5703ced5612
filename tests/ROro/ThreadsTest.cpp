// The PDF library on worker threads: a report's file opened from a pool task, drawing on a
// bitmap of its own.
#include "Environment.h"
#include "GeneralPDFLib.h"
#include "WaitUntil.h"
#include "pdfGraphics.h"
#include "NumberFormat.h"
#include "pdfGraphicsTypes.h"
#include "pdfPersistence.h"
#include "pdfUtils.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// The worker is awaited before it is joined: the requests are expected on the thread of qApp, and
// join would block that thread while the worker still runs.
TEST(PdfThreads, FinishedFileOpensThroughTheDesktopOpenerFromAWorker)
{
    // A plain list without a lock, as the handler is expected on this thread only. It is read
    // after the join, once the handler is gone.
    QList<QPair<TShellOpenKind, QString>> requests;
    std::atomic<bool> offUIThread = false;
    // The handler captures locals by reference, so it has to be removed before they go out of
    // scope. That happens ahead of the ASSERT below, which can leave the test early.
    SetShellOpenHandler([&](TShellOpenKind Kind, const QString &Target) {
        offUIThread = offUIThread || QThread::currentThread() != qApp->thread();
        requests.append({Kind, Target});
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    std::atomic<bool> done = false;
    // A report written on a pool task saves and opens its file from that thread.
    std::thread worker([&] {
        TpdfGeneralPDFLib lib;
        lib.RegisterFreeEntry();
        lib.WriteHeader();
        lib.FinishDocument(path, true);
        TpdfUtils::OpenURL(QStringLiteral("http://127.0.0.1/doc"));
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    SetShellOpenHandler(nullptr);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], qMakePair(TShellOpenKind::Document, path));
    EXPECT_EQ(requests[1], qMakePair(TShellOpenKind::Link, QStringLiteral("http://127.0.0.1/doc")));
    EXPECT_FALSE(offUIThread.load());
    EXPECT_TRUE(QFile::exists(path));
}

TEST(PdfThreads, DrawsOnItsOwnBitmapOnAnyThread)
{
    // Both start with values the checks refuse, so a worker that never stored its pixels would
    // fail the test.
    TAlphaColor inside = 0, outside = 1;
    std::thread worker([&] {
        auto g = TpdfGraphics::CreateBitmapCanvas(40, 40);
        g->BeginScene();
        g->SetFillColor(0xFF00FF00u);
        g->SetStrokeKind(TpdfGraphicsStrokeKind::gskNone);
        g->DrawEllipse(0, 0, 40, 40);
        g->EndScene();
        inside = g->Bitmap()->Pixel(20, 20);
        // The corner pixel's centre lies about 26 from the ellipse's centre, beyond the radius of
        // 20, so it shows the untouched background: fully transparent.
        outside = g->Bitmap()->Pixel(1, 1);
    });
    worker.join();
    EXPECT_EQ(inside, 0xFF00FF00u);
    EXPECT_EQ(outside, 0u);
}

TEST(PdfThreads, SettingsSaveAndLoadUsePointsWhileOtherThreadsKeepTheLocale)
{
    TFormatSettings Comma;
    Comma.DecimalSeparator = QLatin1Char(',');
    Comma.ThousandSeparator = QLatin1Char('.');
    // The pin has to outlive the formatter thread, which relies on the comma until it is joined.
    TFormatSettingsPin pin(Comma);
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0, seen = 0;
    std::thread formatter([&] {
        while (!stop) {
            if (FloatToStr(1.5) != QLatin1String("1,5"))
                ++wrong;
            ++seen;
        }
    });
    QString json;
    float read = 0;
    QString failure;
    for (int i = 0; i < 200 && failure.isEmpty(); ++i) try {
        TpdfGraphicsFill fill;
        fill.SetOpacity(0.5f);
        json = pdfToJSON(&fill);
        TpdfGraphicsFill copy;
        // Starts from another value than the saved one, so 0.5 can only have come from the JSON.
        copy.SetOpacity(1);
        pdfFromJSON(&copy, json);
        read = copy.Opacity();
    } catch (const Exception &E) {
        // Kept as text instead of leaving the test: unwinding past the running formatter would
        // destroy a joinable std::thread and end the program.
        failure = E.Message();
    }
    // The 200 rounds may finish before the formatter has run once; without a formatted number,
    // zero wrong ones would prove nothing.
    const bool formatted = WaitUntil([&] { return seen > 0; });
    stop = true;
    formatter.join();
    EXPECT_TRUE(formatted);
    EXPECT_EQ(failure, QString());
    EXPECT_TRUE(json.contains(QLatin1String("\"Opacity\":0.5"))) << json.toStdString();
    EXPECT_EQ(read, 0.5f);
    EXPECT_EQ(wrong, 0);
}
