// Fills and clears owned collections of 20,000, 80,000 and 320,000 chart-style items (each item
// able to take part in free notification) and prints the clearing rate of each size. The last
// line is the rate at 320,000 over the rate at 20,000: 1.0 is linear, and clearing that searched
// for each item it frees would fall far below 0.5.
#include "CXStructures.h"
#include <chrono>
#include <cstdio>

namespace {

class TBenchValue : public TGCollectionItem
{
    Q_OBJECT
public:
    explicit TBenchValue(TCollection *Collection = nullptr) : TGCollectionItem(Collection) {}
};

class TBenchValues : public TGCollection
{
    Q_OBJECT
public:
    TBenchValues() : TGCollection(nullptr, ItemClassOf<TBenchValue>()) {}
};

// Items freed per second, clearing a filled collection (the best of three runs).
double ClearRate(int Count)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        TBenchValues values;
        for (int i = 0; i < Count; ++i)
            values.Add();
        const auto start = std::chrono::steady_clock::now();
        values.Clear();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (values.Count() != 0) {
            std::fprintf(stderr, "items left after clearing\n");
            std::exit(1);
        }
        best = std::max(best, Count / std::max(seconds, 1e-9));
    }
    return best;
}

} // namespace

int main()
{
    ClearRate(2000); // warm-up
    double first = 0, last = 0;
    for (const int count : {20000, 80000, 320000}) {
        const double rate = ClearRate(count);
        std::printf("items=%d clear=%.0f items/s\n", count, rate);
        std::fflush(stdout);
        if (first == 0)
            first = rate;
        last = rate;
    }
    std::printf("ratio=%.2f\n", last / first);
    return 0;
}

#include "collection_clear.moc"
