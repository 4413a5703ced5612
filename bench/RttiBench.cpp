// Rates of property and method access by name: the project stream, the scripts and the logic
// language go through these for every value they read or write.
#include "Component.h"
#include "PublishedMethod.h"
#include "Rtti.h"
#include <benchmark/benchmark.h>

namespace {

// Declared in a source file with Q_OBJECT, so its meta-object code comes from the moc include at
// the end.
class TXBenchPen : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Thickness READ Thickness WRITE SetThickness)
public:
    using TPersistent::TPersistent;
    double Thickness() const { return m_thickness; }
    void SetThickness(double v) { m_thickness = v; }

private:
    double m_thickness = 1;
};

// Pen has no WRITE, so by name the pen can only be changed through its own properties, as
// WriteByPath does.
class TXBenchObject : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(TXBenchPen *Pen READ Pen)
public:
    TXBenchObject() : m_pen(new TXBenchPen(this)) {}
    int Value() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    TXBenchPen *Pen() const { return m_pen; }
    Q_INVOKABLE int Twice(int v) const { return 2 * v; }

private:
    int m_value = 0;
    TXBenchPen *m_pen;
};

// The name differs in case from the declared Value, so the lookup must cope with that as well.
void ReadByName(benchmark::State &state)
{
    TXBenchObject obj;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPropValue(&obj, QStringLiteral("value")));
}
BENCHMARK(ReadByName);

// The number changes on each pass, so no write repeats the value already held.
void WriteByName(benchmark::State &state)
{
    TXBenchObject obj;
    int i = 0;
    for (auto _ : state)
        SetPropValue(&obj, QStringLiteral("Value"), ++i);
}
BENCHMARK(WriteByName);

// Each pass resolves two names, Pen on the object and then Thickness on the pen, writing 0.5, 1.0,
// 1.5 and so on.
void WriteByPath(benchmark::State &state)
{
    TXBenchObject obj;
    double d = 0;
    for (auto _ : state)
        SetPropValue(&obj, QStringLiteral("Pen.Thickness"), d += 0.5);
}
BENCHMARK(WriteByPath);

void CallByName(benchmark::State &state)
{
    TXBenchObject obj;
    // Built once outside the loop, so the timing leaves out making the list; Twice returns 42 for
    // it.
    const QVariantList args{21};
    for (auto _ : state)
        benchmark::DoNotOptimize(InvokePublishedMethod(&obj, QStringLiteral("twice"), args));
}
BENCHMARK(CallByName);

} // namespace

BENCHMARK_MAIN();

#include "RttiBench.moc"
