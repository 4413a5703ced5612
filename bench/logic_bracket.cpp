// Rates of bracket evaluation: a long left-to-right fold of constants and operators, a bracket
// that reads a property reference per operand, and an Equal rung that writes its result on the
// UI thread, run there and from a pool worker (each write then waits for the UI thread).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "LogicRegistration.h"
#include "ThreadPool.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// ( 1 + 1 + 1 ... ) with Operands operands; References reads them from Source.RotationAngle.
void FillSum(TXLangBracket &Bracket, int Operands, TControl *Source)
{
    for (int i = 0; i < Operands; ++i) {
        if (i > 0) {
            auto *op = new TXLangOperator(&Bracket);
            op->SetParent(&Bracket);
        }
        if (Source) {
            auto *ref = new TXLangPropRef(&Bracket);
            ref->SetToObject(Source);
            ref->SetPropertyName(QStringLiteral("RotationAngle"));
            ref->IRInitialize();
            ref->SetParent(&Bracket);
        } else {
            auto *c = new TXLangConstant(&Bracket);
            c->SetConstantValue(QStringLiteral("1"));
            c->SetParent(&Bracket);
        }
    }
}

void FoldConstants(benchmark::State &state)
{
    TXLangBracket bracket;
    FillSum(bracket, int(state.range(0)), nullptr);
    for (auto _ : state) {
        bracket.CalcValueRecursive();
        benchmark::DoNotOptimize(bracket.ResultValue());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FoldConstants)->Arg(2)->Arg(50)->Unit(benchmark::kMicrosecond);

void FoldReferences(benchmark::State &state)
{
    TRectangle source;
    source.SetRotationAngle(1);
    TXLangBracket bracket;
    FillSum(bracket, int(state.range(0)), &source);
    for (auto _ : state) {
        bracket.CalcValueRecursive();
        benchmark::DoNotOptimize(bracket.ResultValue());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FoldReferences)->Arg(50)->Unit(benchmark::kMicrosecond);

struct TEqualRung
{
    TRectangle target;
    TXLangRungEx rung;
    TEqualRung()
    {
        auto *result = new TXLangPropRef(&rung);
        result->SetLangBaseTypes({TXLangBaseType::lbResultRef});
        result->SetToObject(&target);
        result->SetPropertyName(QStringLiteral("RotationAngle"));
        result->IRInitialize();
        result->SetParent(&rung);
        (new TXLangEqualDir(&rung))->SetParent(&rung);
        auto *bracket = new TXLangBracket(&rung);
        bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
        bracket->SetParent(&rung);
        FillSum(*bracket, 5, nullptr);
    }
};

void EqualRungOnUIThread(benchmark::State &state)
{
    TEqualRung program;
    for (auto _ : state)
        program.rung.Run();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EqualRungOnUIThread)->Unit(benchmark::kMicrosecond);

void EqualRungFromWorker(benchmark::State &state)
{
    TEqualRung program;
    constexpr int kRuns = 200;
    for (auto _ : state) {
        TTask task = TThreadPool::Default().Run([&program] {
            for (int i = 0; i < kRuns; ++i)
                program.rung.Run();
        });
        task.Wait();
    }
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(EqualRungFromWorker)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterCoreClasses();
    RegisterLogicClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
