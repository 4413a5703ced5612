// Rates of the core helpers on hot paths: typing value texts, the special-characters notation,
// running a source's value links (on the UI thread and from a worker), and naming a new object
// in a large scheme (each candidate name walks the scheme).
#include "CoreRegistration.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Dispatcher.h"
#include "ObjectNaming.h"
#include "Shapes.h"
#include "ValueConversion.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <atomic>
#include <thread>

namespace {

// Its design type and classes come in through the constructor, so this one class serves the
// benchmarks as value source, as link child and as scheme root.
class TBenchDesign : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TBenchDesign(TComponent *AOwner = nullptr, TPelmarkTypes Types = {}, TXClassTypes Classes = {})
        : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)), m_types(Types), m_classes(Classes)
    {
    }
    // This body runs before the TRectangle part is destroyed, so the helper goes while the object
    // it was given a pointer to still has its base.
    ~TBenchDesign() override { delete FDsignImplObject; }
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override { return m_types; }
    TXClassTypes IDGetClassType() override { return m_classes; }
    // The link's own work is one counter increment, so the timings show the cost of reaching the
    // links. Relaxed order is enough because the count guards no other data.
    void IRRunLinkToValue(TFmxObject *Value) override { runs.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> runs{0};

private:
    TDesignImplClass *FDsignImplObject;
    TPelmarkTypes m_types;
    TXClassTypes m_classes;
};

void DetectAndConvert(benchmark::State &state)
{
    const QStringList texts{"12.5", "TRUE", "01.02.2024", "12:30:45", "0x1F", "#13+#10", "Pump 1", "-42"};
    // DoNotOptimize keeps each result in use, so the compiler cannot drop the conversion. One
    // iteration converts all eight texts, which is why the item count multiplies by their number:
    // 1,000 iterations count as 8,000 items.
    for (auto _ : state)
        for (const QString &t : texts)
            benchmark::DoNotOptimize(ConvertToValueType(t, DetectValueType(t)));
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(DetectAndConvert);

void SpecialChars(benchmark::State &state)
{
    const QString text = QStringLiteral("#13+#10+\\N+$0D+A");
    for (auto _ : state)
        benchmark::DoNotOptimize(SpecialCharsToVariant(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpecialChars);

// A source with N link children.
struct LinkedSource
{
    TBenchDesign source{nullptr, {TPelmarkType::dtValueOut}};
    explicit LinkedSource(int N)
    {
        // The children have no owner and hang on the source through SetParent alone. All of them
        // are in place before the links are added.
        for (int i = 0; i < N; ++i)
            (new TBenchDesign(nullptr, {TPelmarkType::dtLinkProvider}))->SetParent(&source);
        source.IDGetDesignImplementObject()->AddAllLinkToValue(&source);
    }
};

void LinkRunOnUiThread(benchmark::State &state)
{
    LinkedSource s(int(state.range(0)));
    for (auto _ : state)
        s.source.IDGetDesignImplementObject()->AllLinkValueRun(&s.source);
    // An item is one whole run, not one link, so with Arg(10) the time per item covers ten links.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LinkRunOnUiThread)->Arg(1)->Arg(10);

// A worker's value change waits for the UI thread to run the links.
void LinkRunFromWorker(benchmark::State &state)
{
    LinkedSource s(10);
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i)
                s.source.IDGetDesignImplementObject()->AllLinkValueRun(&s.source);
            done = true;
        });
        // The UI thread must keep serving here. Joining the worker straight away would block the
        // very thread its runs wait for, and neither would go on.
        TDispatcher::WaitServing([&] { return done.load(); });
        worker.join();
    }
    // Each iteration makes 100 runs, and its time also holds starting and joining the thread.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(LinkRunFromWorker)->Unit(benchmark::kMillisecond);

void UniqueNameInLargeScheme(benchmark::State &state)
{
    TBenchDesign scheme(nullptr, {}, {TXClassType::ctDesign});
    for (int i = 1; i <= state.range(0); ++i) {
        auto *c = new TRectangle(&scheme);
        c->SetName(QStringLiteral("Value%1").arg(i));
        c->SetParent(&scheme);
    }
    // The name found is given to no object, so every iteration searches the same scheme, with
    // Value1 to Value200 in it for Arg(200).
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeUniqueObjectName(&scheme, QStringLiteral("TXValue")));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UniqueNameInLargeScheme)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCoreClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "core.moc"
