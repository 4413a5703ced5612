// Runaway recursion ends the program with EStackOverflow on any thread, whatever its stack size
// and however much stack each level of the recursion takes: a call nested in many others, or a
// call at the bottom of a long chain of operators.
#include "ScriptEngine.h"
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "TestSupport.h"
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString Repeat(const QString &Text, int N) { return Text.repeated(N); }

struct Program
{
    const char *Syntax;
    const char *Shape;
    QString Source;
};

// Each syntax's F recurses without end: plainly, inside 18 nested calls of G, and at the
// bottom of a chain of 1,500 additions.
std::vector<Program> Programs()
{
    const int nested = 18, chain = 1500;
    const QString gs = Repeat(QStringLiteral("G("), nested), closes = Repeat(QStringLiteral(")"), nested);
    const QString ones = Repeat(QStringLiteral(" + 1"), chain);
    const QString pascal = QStringLiteral("function G(x: Integer): Integer; begin Result := x; end;\n"
                                          "function F(n: Integer): Integer; begin Result := %1; end;\n"
                                          "begin F(0); end.");
    const QString cpp = QStringLiteral("int G(int x) { return x; }\nint F(int n) { return %1; }\nF(0);");
    const QString basic = QStringLiteral("Function G(x)\n  G = x\nEnd Function\n"
                                         "Function F(n)\n  F = %1\nEnd Function\nCall F(0)");
    const QString js = QStringLiteral("function G(x) { return x }\nfunction F(n) { return %1 }\nF(0)");
    std::vector<Program> out;
    for (const auto &[syntax, text] : {std::pair{"PascalScript", pascal}, std::pair{"C++Script", cpp},
                                       std::pair{"BasicScript", basic}, std::pair{"JScript", js}}) {
        out.push_back({syntax, "plain", text.arg(QStringLiteral("F(n + 1) + 1"))});
        out.push_back({syntax, "nested calls", text.arg(gs + QStringLiteral("F(n + 1)") + closes)});
        out.push_back({syntax, "operator chain", text.arg(QStringLiteral("F(n + 1)") + ones)});
    }
    return out;
}

// Compiles and runs P on a thread of StackSize bytes; the class name of the error Run raised.
QString RunOnThread(const Program &P, uint StackSize)
{
    QString outcome = QStringLiteral("no error");
    std::unique_ptr<QThread> thread(QThread::create([&] {
        TScriptEngine e;
        e.SetSyntaxName(QLatin1String(P.Syntax));
        e.SetLines(P.Source);
        if (!e.Compile()) {
            outcome = QStringLiteral("compile error ") + e.ErrorPos() + QLatin1Char(' ') + e.ErrorMsg();
            return;
        }
        try {
            e.Run();
        } catch (const EScriptError &err) {
            outcome = err.ClassName() + QLatin1Char(' ') + err.Message();
        }
    }));
    thread->setStackSize(StackSize);
    thread->start();
    thread->wait();
    return outcome;
}

TEST(ScriptStack, RunawayRecursionIsAStackOverflowOnSmallAndLargeStacks)
{
    const QString expected = QStringLiteral("EStackOverflow Stack overflow: calls nested too deeply");
    for (const uint stack : {1u << 20, 8u << 20}) {
        for (const Program &p : Programs())
            EXPECT_EQ(RunOnThread(p, stack), expected) << p.Syntax << ", " << p.Shape << ", " << (stack >> 20) << " MB";
    }
}

// Instrumented builds take several times the stack per call.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr uint kStackScale = 4;
#else
constexpr uint kStackScale = 1;
#endif

Program Deepest()
{
    return {"PascalScript", "deep",
            QStringLiteral("var x, y; begin y := 1; x := %1y%2%3; end.")
                .arg(Repeat(QStringLiteral("("), 250), Repeat(QStringLiteral(" + y"), 2000), Repeat(QStringLiteral(")"), 250))};
}

// The deepest text the compiler takes compiles on a small stack too; on a stack too small for
// it, the compiler refuses it instead of overflowing.
TEST(ScriptStack, TheDeepestAcceptedTextCompilesAndRunsOnASmallStack)
{
    EXPECT_EQ(RunOnThread(Deepest(), kStackScale << 20), QStringLiteral("no error"));
    EXPECT_TRUE(RunOnThread(Deepest(), 128u << 10).startsWith(QLatin1String("compile error ")));
}

// Arrays nest at most 512 levels, whatever builds the nest (a literal stored, an element stored,
// a host's value) and whatever stack the thread has: the next level is a stack overflow, never
// a crash. Run on a thread of StackSize bytes, or on the test's own thread (8 MB) for 0.
QString RunNested(const char *Syntax, const QString &Source, uint StackSize, const QVariant &Data = {})
{
    QString outcome = QStringLiteral("no error");
    auto run = [&] {
        TTestControl ctl;
        ctl.SetData(Data);
        TScriptEngine e;
        e.AddObject(QStringLiteral("Ctl"), &ctl);
        e.SetSyntaxName(QLatin1String(Syntax));
        e.SetLines(Source);
        if (!e.Compile()) {
            outcome = QStringLiteral("compile error ") + e.ErrorPos() + QLatin1Char(' ') + e.ErrorMsg();
            return;
        }
        try {
            e.Run();
            if (ctl.Value() != 1)
                outcome = QStringLiteral("did not end");
        } catch (const EScriptError &err) {
            outcome = err.ClassName() + QLatin1Char(' ') + err.Message();
        }
    };
    if (!StackSize) {
        run();
        return outcome;
    }
    std::unique_ptr<QThread> thread(QThread::create(run));
    thread->setStackSize(StackSize);
    thread->start();
    thread->wait();
    return outcome;
}

QVariant NestedList(int Levels)
{
    QVariant v = QVariantList();
    for (int i = 1; i < Levels; ++i)
        v = QVariantList{v};
    return v;
}

TEST(ScriptStack, ArraysNestAtMost512LevelsOnEveryStack)
{
    const QString overflow = QStringLiteral("EStackOverflow Stack overflow: arrays nested too deeply");
    // b ends %1 levels deep; a[0] takes it one level deeper; the host's Data goes there and back.
    const std::pair<const char *, QString> programs[] = {
        {"JScript", QStringLiteral("var b = [], i, a = [0]\nfor (i = 1; i < %1; i++) b = [b]\n%2\nCtl.Value = 1")},
        {"C++Script", QStringLiteral("variant b = [], a = [0]; int i;\nfor (i = 1; i < %1; i++) b = [b];\n%2;\nCtl.Value = 1;")},
    };
    struct Case
    {
        int Levels;
        const char *Then;
        int HostLevels;
        bool Overflows;
    };
    const Case cases[] = {
        {512, "b = b", 0, false},
        {513, "b = b", 0, true},
        {511, "a[0] = b", 0, false},
        {512, "a[0] = b", 0, true},
        {1, "b = Ctl.Data; Ctl.Data = b", 512, false},
        {1, "b = Ctl.Data", 513, true},
        {512, "Ctl.Data = b", 0, false},
    };
    for (const uint stack : {kStackScale << 18, kStackScale << 20, 0u}) {
        for (const auto &[syntax, text] : programs) {
            for (const Case &c : cases) {
                const QString source = text.arg(c.Levels).arg(QLatin1String(c.Then));
                const QVariant data = c.HostLevels ? NestedList(c.HostLevels) : QVariant();
                EXPECT_EQ(RunNested(syntax, source, stack, data), c.Overflows ? overflow : QStringLiteral("no error"))
                    << syntax << ", " << c.Levels << " levels, " << c.Then << ", " << (stack >> 10) << " KB";
            }
        }
    }
}

} // namespace
