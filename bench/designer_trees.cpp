// The designer's two trees: how long the object tree takes to rebuild for a scheme of 2,000 and of
// 20,000 objects (storage boxes of nine values each, as a large project nests them), the ratio of
// the two times (10 is linear), and how many property-grid rebuilds of a gauge run per second.
// Each rebuild is asked for as the scene asks (posted) and timed until it has run. Both sizes are
// measured alike: one rebuild first (so that every timed one, as in the designer, replaces a tree
// of the same scheme), then the median of the same number of timed rebuilds, each started with
// the processor's caches pushed out.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DesignerRegistration.h"
#include "FieldDeviceRegistration.h"
#include "HmiRegistration.h"
#include "LogicRegistration.h"
#include "ObjectInspector.h"
#include "ProgramMode.h"
#include "PropertyInspector.h"
#include "UiRegistration.h"
#include "XGaugeC.h"
#include "XScheme.h"
#include "XStorage.h"
#include "XValue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void ServeUntil(const std::function<bool()> &Done)
{
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// In the designer a rebuild follows the user's work on the scene, which has long since pushed the
// tree and its objects out of the processor's caches. Before each rebuild both sizes therefore
// find them pushed out alike (by a walk over a buffer larger than the caches, not timed); a small
// scheme rebuilt again and again would otherwise be measured from the caches, a large one from
// memory.
void PushOutCaches()
{
    static std::vector<unsigned char> buffer(std::size_t(256) << 20);
    static unsigned char round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = static_cast<unsigned char>(buffer[i] + round);
}

// Milliseconds of one object-tree rebuild of a scheme with Objects design objects (median of Runs,
// after one rebuild that is not timed).
double ObjectTreeRebuildMs(int Objects, int Runs)
{
    TComponent owner;
    auto *scheme = new TXScheme(&owner);
    scheme->SetName(QStringLiteral("Scheme1"));
    for (int made = 0, box = 1; made < Objects; ++box) {
        auto *storage = new TXStorage(&owner);
        storage->SetName(QStringLiteral("Storage%1").arg(box));
        storage->SetParent(scheme);
        storage->IDDoAfterNew();
        ++made;
        for (int i = 0; i < 9 && made < Objects; ++i, ++made) {
            auto *value = new TXValue(&owner);
            value->SetName(QStringLiteral("Value%1").arg(made));
            value->SetParent(storage);
        }
    }
    TZObjectInspector tree;
    tree.resize(300, 600);
    std::vector<double> times;
    for (int run = 0; run <= Runs; ++run) {
        scheme->SetTagObject(nullptr);
        PushOutCaches();
        QElapsedTimer timer;
        timer.start();
        tree.RebuildFrom(scheme, scheme);
        ServeUntil([&] { return scheme->TagObject() == scheme; });
        if (run > 0)
            times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double GridRebuildsPerSecond(int Rebuilds)
{
    TComponent owner;
    TXGaugeC *gauges[2] = {new TXGaugeC(&owner), new TXGaugeC(&owner)};
    TZPropertyInspector grid;
    grid.resize(400, 700);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rebuilds; ++i) {
        TXGaugeC *next = gauges[i % 2];
        grid.SetSelectedObject(next);
        ServeUntil([&] {
            auto *first = static_cast<TPropTreeItem *>(grid.topLevelItem(0));
            return first && first->PropObject == next;
        });
    }
    return Rebuilds / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    RegisterLogicClasses();
    RegisterDesignerServices();
    QApplication app(argc, argv);

    constexpr int kRuns = 7;
    const double small = ObjectTreeRebuildMs(2000, kRuns);
    const double large = ObjectTreeRebuildMs(20000, kRuns);
    const double grid = GridRebuildsPerSecond(200);
    std::printf("object tree rebuild, 2000 objects: %.2f ms\n", small);
    std::printf("object tree rebuild, 20000 objects: %.2f ms\n", large);
    std::printf("property grid rebuilds per second (a circular gauge): %.0f\n", grid);
    std::printf("ratio=%.2f\n", large / small);
    return 0;
}
