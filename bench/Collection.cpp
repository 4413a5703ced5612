// Times a collection of 10,000 and of 100,000 items: adding them, asking every item its index and
// finding every item by id, then clearing it and freeing a full one. Each line prints the seconds
// per step; the last line is the time ratio of the two sizes for all steps together (10.0 is
// linear).
#include "Collection.h"
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class TBenchItem : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TBenchItem(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
};

class TBenchItems : public TCollection
{
    Q_OBJECT
public:
    TBenchItems() : TCollection(ItemClassOf<TBenchItem>()) {}
};

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point Start)
{
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

struct TTimes
{
    double Add = 0, Index = 0, Find = 0, Clear = 0, Free = 0;
    double Total() const { return Add + Index + Find + Clear + Free; }
};

void Fill(TCollection &Items, int Count)
{
    for (int i = 0; i < Count; ++i)
        Items.Add();
}

TTimes Measure(int Count)
{
    TTimes Times;
    TBenchItems Items;
    auto Start = TClock::now();
    Fill(Items, Count);
    Times.Add = Since(Start);

    Start = TClock::now();
    long long Sum = 0;
    // From the back, as a list shown to the user is walked when rows leave.
    for (int i = Count - 1; i >= 0; --i)
        Sum += Items.Items(i)->Index();
    Times.Index = Since(Start);

    Start = TClock::now();
    for (int i = 0; i < Count; ++i)
        Sum += Items.FindItemID(Items.Items(i)->ID()) ? 1 : 0;
    Times.Find = Since(Start);
    if (Sum != (long long)Count * (Count - 1) / 2 + Count) {
        std::fprintf(stderr, "wrong indexes or ids\n");
        std::exit(1);
    }

    Start = TClock::now();
    Items.Clear();
    Times.Clear = Since(Start);

    auto Full = std::make_unique<TBenchItems>();
    Fill(*Full, Count);
    Start = TClock::now();
    Full.reset();
    Times.Free = Since(Start);
    return Times;
}

void Print(int Count, const TTimes &T)
{
    std::printf("items=%d add=%.4f s index=%.4f s find=%.4f s clear=%.4f s free=%.4f s\n", Count, T.Add, T.Index,
                T.Find, T.Clear, T.Free);
    std::fflush(stdout);
}

} // namespace

int main()
{
    Measure(1000); // warm-up
    const TTimes Small = Measure(10000);
    Print(10000, Small);
    const TTimes Large = Measure(100000);
    Print(100000, Large);
    std::printf("time ratio 100000/10000: clear=%.2f free=%.2f\n", Large.Clear / Small.Clear, Large.Free / Small.Free);
    std::printf("ratio=%.2f\n", Large.Total() / Small.Total());
    return 0;
}

#include "Collection.moc"
