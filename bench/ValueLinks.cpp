// Link deliveries per second from one worker thread (a polling thread's provider) to targets on
// the UI thread: a value link into a stored value, and a property reference that writes a shape's
// position by name. Each delivery is one synchronous hand-over that runs every link of the
// provider; the UI thread is in its event loop, as while a project runs.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "ProgramMode.h"
#include "Shapes.h"
#include "XPropertyRef.h"
#include "XValue.h"
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

enum class TTarget { Value, PropertyRef };

double DeliveriesPerSecond(TTarget Kind, int Links, std::chrono::milliseconds Duration)
{
    TRectangle scheme;
    auto *provider = new TXValue(&scheme);
    provider->SetParent(&scheme);
    provider->SetValue(1.5);
    auto *shape = new TRectangle(&scheme);
    shape->SetParent(&scheme);
    auto *store = new TXValue(&scheme);
    store->SetParent(&scheme);
    for (int i = 0; i < Links; ++i) {
        if (Kind == TTarget::Value) {
            auto *link = new TXLinkToValue(&scheme);
            link->SetParent(provider);
            link->SetToObject(store);
        } else {
            auto *ref = new TXPropertyRef(&scheme);
            ref->SetParent(provider);
            ref->SetRefObject(shape);
            ref->SetPropertyName(QStringLiteral("Position.X"));
            ref->IRInitialize();
        }
    }
    TDesignImplClass *design = provider->IDGetDesignImplementObject();
    design->AddAllLinkToValue(provider);

    std::atomic<bool> stop{false};
    long long deliveries = 0; // written by the worker only, read after the join
    std::thread worker([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            design->AllLinkValueRun(provider);
            ++deliveries;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(Duration, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    // The worker may be waiting for one last call: serve until it has seen the stop.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        worker.join();
        joined = true;
        TDispatcher::NotifyWaiters();
    });
    TDispatcher::WaitServing([&] { return joined.load(); });
    joiner.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(deliveries) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterCoreClasses();
    const auto duration = std::chrono::milliseconds(1000);
    for (TTarget kind : {TTarget::Value, TTarget::PropertyRef})
        for (int links : {1, 8}) {
            const double rate = DeliveriesPerSecond(kind, links, duration);
            std::printf("link_deliveries_per_s target=%s links=%d: %.0f (%.0f link runs/s)\n",
                        kind == TTarget::Value ? "value" : "property_ref", links, rate, rate * links);
        }
    return 0;
}
