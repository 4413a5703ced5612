// Rates of bracket evaluation: a long left-to-right fold of constants and operators, a bracket
// that reads a property reference per operand, and an Equal rung that writes its result on the
// UI thread, run there and from a pool worker (each write then waits for the UI thread); and the
// rung evaluations per second of a 20-element bracket, in an Equal rung and as an If condition.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "LangBranchBlocks.h"
#include "LangControlRungs.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "LogicRegistration.h"
#include "ThreadPool.h"

#include <QApplication>
#include <optional>
#include <benchmark/benchmark.h>

namespace {

// ( 1 + 1 + 1 ... ) with Operands operands; References reads them from Source.RotationAngle.
void FillSum(TXLangBracket &Bracket, int Operands, TControl *Source)
{
    // An operator goes in before every operand but the first, so n operands make 2n - 1 children:
    // 50 operands give 99. The operators keep the operation they are constructed with.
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

// Counts operands as items, so the rates for 2 and 50 operands can be compared directly: a gap
// between them shows the fixed cost of one evaluation. Building the bracket stays outside the
// timed loop.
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
    // Declared before the bracket so that it is destroyed after it; the bracket's references point
    // at this object.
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

// A complete Equal rung: the reference that receives the result, the equal sign, then the bracket,
// added in that order. The target stands before the rung so that it outlives the reference to it.
struct TEqualRung
{
    TRectangle target;
    TXLangRungEx rung;
    TXLangBracket *Bracket = nullptr;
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
        // Five ones, so each run writes 5 to the target's RotationAngle.
        FillSum(*bracket, 5, nullptr);
        // Kept so that a benchmark can swap the bracket's contents without searching the rung's
        // children.
        Bracket = bracket;
    }
};

// One item per run of Rung.
void RunRepeatedly(benchmark::State &state, TXLangBase &Rung)
{
    for (auto _ : state)
        Rung.Run();
    state.SetItemsProcessed(state.iterations());
}

void EqualRungOnUIThread(benchmark::State &state)
{
    TEqualRung program;
    RunRepeatedly(state, program.rung);
}
BENCHMARK(EqualRungOnUIThread)->Unit(benchmark::kMicrosecond);

void EqualRungFromWorker(benchmark::State &state)
{
    TEqualRung program;
    // Many runs share one task, which spreads the cost of starting and awaiting it over 200 rungs.
    constexpr int kRuns = 200;
    for (auto _ : state) {
        TTask task = TThreadPool::Default().Run([&program] {
            for (int i = 0; i < kRuns; ++i)
                program.rung.Run();
        });
        // The worker's writes need the UI thread, which stays in this call until the task ends, so
        // they have to be carried out from within it. Waiting here also keeps the captured program
        // alive for the task.
        task.Wait();
    }
    // Counts rungs rather than tasks, so the item rate compares with EqualRungOnUIThread although
    // the time shown per iteration covers 200 runs.
    state.SetItemsProcessed(state.iterations() * kRuns);
}
BENCHMARK(EqualRungFromWorker)->Unit(benchmark::kMillisecond);

// Pairs of an operator and an operand (operators cycling + * -, operands alternating a constant
// 2 and a reference to Source.RotationAngle), then Tail (operator, constant) when given: 20
// elements for ten pairs, or nine pairs and a tail.
void FillMixed(TXLangBracket &Bracket, int Pairs, TControl *Source,
               std::optional<std::pair<TXMathOperations, QString>> Tail = std::nullopt)
{
    const TXMathOperations cycle[] = {TXMathOperations::moPlus, TXMathOperations::moMul, TXMathOperations::moMinus};
    auto addOperator = [&Bracket](TXMathOperations Operation) {
        auto *op = new TXLangOperator(&Bracket);
        op->SetMathOperation(Operation);
        op->SetParent(&Bracket);
    };
    auto addConstant = [&Bracket](const QString &Value) {
        auto *c = new TXLangConstant(&Bracket);
        c->SetConstantValue(Value);
        c->SetParent(&Bracket);
    };
    for (int i = 0; i < Pairs; ++i) {
        // Unlike FillSum, the bracket opens with an operator, so every pair adds exactly two
        // elements. The first pairs read + 2, * ref, - 2, + ref, * 2, - ref: operators repeat
        // every three pairs, operands every two.
        addOperator(cycle[i % 3]);
        if (i % 2) {
            auto *ref = new TXLangPropRef(&Bracket);
            ref->SetToObject(Source);
            ref->SetPropertyName(QStringLiteral("RotationAngle"));
            ref->IRInitialize();
            ref->SetParent(&Bracket);
        } else {
            addConstant(QStringLiteral("2"));
        }
    }
    if (Tail) {
        addOperator(Tail->first);
        addConstant(Tail->second);
    }
}

void EqualRungTwentyElements(benchmark::State &state)
{
    TEqualRung program;
    TXLangBracket *bracket = program.Bracket;
    // The constructor's nine children (five constants, four operators) have to go first; with them
    // left in, the count below would be 29 instead of 20.
    for (TFmxObject *child : bracket->ChildList())
        delete child;
    program.target.SetRotationAngle(1);
    FillMixed(*bracket, 10, &program.target);
    // After SkipWithError the timing loop in RunRepeatedly does not iterate, so a wrongly built
    // bracket is reported as an error and not as a rate.
    if (bracket->ChildrenCount() != 20)
        state.SkipWithError("the bracket does not hold 20 elements");
    RunRepeatedly(state, program.rung);
}
BENCHMARK(EqualRungTwentyElements)->Unit(benchmark::kMicrosecond);

void IfRungTwentyElementCondition(benchmark::State &state)
{
    TRectangle source;
    source.SetRotationAngle(1);
    TXLangRungIF rung;
    auto *bracket = new TXLangBracket(&rung);
    bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    bracket->SetParent(&rung);
    // Nine pairs make 18 elements and the tail two more. With the source at 1 and a start from 0,
    // the pairs give 2, 2, 0, 1, 2, 1, 3, 3, 1, and 1 > 0 holds. Nothing here changes the source,
    // so each run takes the same branch. Both branches are left empty, which keeps the measurement
    // to the condition and the choice.
    FillMixed(*bracket, 9, &source, std::make_pair(TXMathOperations::moGreater, QStringLiteral("0")));
    (new TXLangThenBlock(&rung))->SetParent(&rung);
    (new TXLangElseBlock(&rung))->SetParent(&rung);
    if (bracket->ChildrenCount() != 20)
        state.SkipWithError("the condition does not hold 20 elements");
    RunRepeatedly(state, rung);
}
BENCHMARK(IfRungTwentyElementCondition)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, because the platform plugin is chosen
    // there; it lets the controls exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterCoreClasses();
    RegisterLogicClasses();
    // Takes the benchmark library's own flags, such as a filter, out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
