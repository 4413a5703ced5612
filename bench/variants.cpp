// Rates of the value helpers that sit on every value link: variant text, reading numbers,
// variant arithmetic and comparison, picture and date formats.
#include "DateUtils.h"
#include "NumberFormat.h"
#include "Variants.h"

#include <benchmark/benchmark.h>

namespace {

// As in the other benchmarks here, the operand is built before the loop, so its construction is
// not timed, and DoNotOptimize keeps the compiler from dropping the unused result.
void VarToStrDouble(benchmark::State &state)
{
    const QVariant v(1234.5678);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToStr(v));
}
BENCHMARK(VarToStrDouble);

void VarToStrFloat32(benchmark::State &state)
{
    // The f suffix makes the variant hold a float, a different stored type from the double above.
    const QVariant v(3.14159f);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToStr(v));
}
BENCHMARK(VarToStrFloat32);

void VarToStrInt(benchmark::State &state)
{
    const QVariant v(123456);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToStr(v));
}
BENCHMARK(VarToStrInt);

void VarToStrString(benchmark::State &state)
{
    const QVariant v(QStringLiteral("TRUE"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToStr(v));
}
BENCHMARK(VarToStrString);

void VarToFloatText(benchmark::State &state)
{
    const QVariant v(QStringLiteral("1234.5678"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToFloat(v));
}
BENCHMARK(VarToFloatText);

void VarAddIntegers(benchmark::State &state)
{
    const QVariant a(40), b(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarAdd(a, b));
}
BENCHMARK(VarAddIntegers);

void VarMulDoubles(benchmark::State &state)
{
    const QVariant a(2.5), b(4.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarMul(a, b));
}
BENCHMARK(VarMulDoubles);

void VarCompareTextWithNumber(benchmark::State &state)
{
    // 12.5 is exact in binary, so text and number stand for the same value and differ only in
    // type.
    const QVariant a(QStringLiteral("12.5")), b(12.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarCompareValue(a, b));
}
BENCHMARK(VarCompareTextWithNumber);

void FormatFloatPicture(benchmark::State &state)
{
    const QString picture = QStringLiteral("#,##0.###");
    // The picture shows up to three decimals, so the step of 0.001 moves the last one shown and
    // the input changes on each pass.
    double x = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(picture, x));
        x += 0.001;
    }
}
BENCHMARK(FormatFloatPicture);

void FloatToStreamTextDouble(benchmark::State &state)
{
    // Repeated addition yields 0.1, 0.47, 0.84 and so on, with rounding errors building up, so the
    // conversion meets varied values instead of one constant.
    double x = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStreamText(x));
        x += 0.37;
    }
}
BENCHMARK(FloatToStreamTextDouble);

void FormatDateTimeGeneral(benchmark::State &state)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    for (auto _ : state)
        benchmark::DoNotOptimize(DateTimeToStr(t));
}
BENCHMARK(FormatDateTimeGeneral);

} // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
