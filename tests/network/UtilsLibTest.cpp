// The utility library through a Pascal script, as projects call it.
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XScript.h"
#include "XUtilsLib.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs small Pascal programs against one utility object and checks their results or their effects
// on files, the shell and threads. Eval wraps a single expression into a program, and Run compiles
// and executes it and hands back Script1.Param1. The project folder points to a temporary
// directory for the length of each test, so paths that begin with @ end up there. That folder, the
// shell handler, the clock and the format settings are shared by the whole process, so each test
// has to undo what it replaces.
struct UtilsLib : ::testing::Test
{
    TRectangle scheme;
    TXUtilsLib *utils = new TXUtilsLib(&scheme);
    QTemporaryDir project;

    UtilsLib()
    {
        // The programs address the object by this name, so it must match the Utils1 in their
        // texts.
        utils->SetName(QStringLiteral("Utils1"));
        utils->SetParent(&scheme);
        SetProjectFolder(project.path());
    }
    // The destructor body runs before the members are destroyed, so the project folder is reset
    // before the temporary directory is removed.
    ~UtilsLib() override { SetProjectFolder(QString()); }

    // Runs Code as a Pascal program that can reach Utils1; Script1.Param1 is its result.
    QVariant Run(const QString &Code)
    {
        auto *script = new TXScript(&scheme);
        script->SetName(QStringLiteral("Script1"));
        // The nested reference is what makes Utils1 known to the program, so it is in place before
        // the script is prepared.
        auto *ref = new TXObjectRef(&scheme);
        ref->SetRefObject(utils);
        ref->SetParent(script);
        auto *errors = new TXAlarm(&scheme);
        script->SetAlarmError(errors);
        script->SetScriptCode(Code);
        // Prepares the script, after which CompileError can be read. The code, the reference and
        // the alarm must all be set by now.
        script->IRAfterRun();
        // From here the script is deleted on every exit, also when an exception leaves Run, so the
        // next call can create another Script1. The return value is built before that deletion.
        std::unique_ptr<TXScript> owned(script);
        if (script->CompileError())
            throw Exception(QStringLiteral("does not compile: ") + errors->Text());
        script->Run();
        return script->Param1();
    }
    // The expression is placed directly after "Utils1.", so it starts with a bare method name and
    // may go on as ordinary Pascal, as in SToValue('12.5') + 1. A further call inside it needs its
    // own Utils1 prefix, as in SLength(Utils1.RndText(5)).
    QString Eval(const QString &Expression)
    {
        return VarToStr(Run(QStringLiteral("begin\n  Script1.Param1 := Utils1.%1;\nend.").arg(Expression)));
    }
    QString File(const QString &Name) const { return project.filePath(Name); }
    // Creates an empty file, or empties an existing one. ASSERT_TRUE needs a function returning
    // void and leaves only this one, so the calling test goes on after a failure.
    static void Touch(const QString &Path)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(UtilsLib, OperationsThroughAScript)
{
    struct Case
    {
        const char *expression;
        const char *result;
    };
    // Some rows are clearer in hexadecimal. ValueSwapWord turns ABCD into CDAB, while
    // ValueSwapDWord exchanges the 16-bit halves and not the single bytes: 11223344 becomes
    // 33441122. BCDToValue(26) reads 1A as 1 * 10 + 10 = 20. Bit 34 of 5 is expected to equal bit
    // 2, as 34 is 32 + 2. RangeLoopValue jumps to the opposite limit, so 11 in 0..10 gives 0,
    // where RangeSetValue stops at 10.
    const Case cases[] = {
        {"SCopy('abcdef', 2, 3)", "bcd"},
        {"SCopy('abcdef', 0, 2)", "ab"},
        {"SCopy('abc', 5, 1)", ""},
        {"SCopy('abc', 2, 99)", "bc"},
        {"SLength('abc')", "3"},
        {"STrim('  a b  ')", "a b"},
        {"SStartWith('abc', 'ab')", "True"},
        {"SStartWith('abc', 'bc')", "False"},
        {"SEndWith('abc', 'bc')", "True"},
        {"SCode('AB')", "4142"},
        {"SDecode('4142')", "AB"},
        {"SDecode('41424')", "AB"},
        {"SGetWordNo('a;b;c', ';', 2)", "b"},
        {"SGetWordNo('a;b;c', ';', 4)", ""},
        {"SBetwen('a[b]c', '[', ']')", "b"},
        {"SBetwen('a[bc', '[', ']')", ""},
        {"SJustNumber('T=-12.5 C')", "-12.5"},
        {"SJustText('T=-12.5 C')", "T= C"},
        {"SReplace('a-b-c', '-', '+')", "a+b+c"},
        {"SReplace('abc', '', '+')", "abc"},
        {"SDuplicate('ab', 3)", "ababab"},
        {"SDuplicate('ab', 0)", ""},
        {"SToValue('12.5') + 1", "13.5"},
        {"ValueToStr(7)", "7"},
        {"ValueToHex(255, 4)", "00FF"},
        {"ValueToHex(4096, 2)", "1000"},
        {"ValueToBin(5, 8)", "00000101"},
        {"ValueToBin(0, 4)", "0000"},
        {"ValueToBin(5, 0)", "101"},
        {"GetValueBit(5, 2)", "1"},
        {"GetValueBit(5, 34)", "1"},
        {"SetValueBit(0, 3, 1)", "8"},
        {"SetValueBit(15, 0, 0)", "14"},
        {"SetValueBit(15, 0, 2)", "0"},
        {"ValueRound(3.14159, 2)", "3.14"},
        {"HexToValue('ff')", "255"},
        {"HexToValue('$FF')", "255"},
        {"HexToValue(' $1A ')", "26"},
        {"ValueSwapWord(43981)", "52651"},
        {"ValueSwapDWord(287454020)", "860098850"},
        {"ValueSwapDWord('$11223344')", "860098850"},
        {"ValueToBCD(5678)", "22136"},
        {"BCDToValue(22136)", "5678"},
        {"BCDToValue(26)", "20"},
        {"ValueToBcdBin(12, '-')", "0001-0010"},
        {"ValueToBcdBin(5, '-')", "0101"},
        {"RangeLoopValue(11, 0, 10)", "0"},
        {"RangeLoopValue(-1, 0, 10)", "10"},
        {"RangeLoopValue(5, 0, 10)", "5"},
        {"RangeSetValue(11, 0, 10)", "10"},
        {"RangeSetValue(-1, 0, 10)", "0"},
        {"SLength(Utils1.RndText(5))", "5"},
        {"RndText(0)", ""},
        {"RndValue(1)", "0"},
        {"NotValue(True)", "False"},
        {"NotValue(5)", "-6"},
        {"SFormat(3.14159, 3, ',', 2)", "003,14"},
        {"DecimalSeparator", "."},
        {"HostNameToIp('localhost')", "127.0.0.1"},
    };
    // Fixes the decimal mark to a point, so that results such as 13.5 do not depend on the
    // machine's locale.
    TFormatSettingsPin dot(TFormatSettings::Invariant());
    for (const Case &c : cases)
        EXPECT_EQ(Eval(QString::fromLatin1(c.expression)), QString::fromLatin1(c.result)) << c.expression;

    // a text with either decimal mark reads under a locale whose mark is a comma
    TFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    TFormatSettingsPin pin(comma);
    // The mark in the result comes from the third argument and not from the locale. The second
    // argument is the least number of integer digits and the fourth the number of decimals, so 2,5
    // with 2 and 2 gives 02.50.
    EXPECT_EQ(Eval(QStringLiteral("SFormat('2.5', 1, '.', 1)")), "2.5");
    EXPECT_EQ(Eval(QStringLiteral("SFormat('2,5', 2, '.', 2)")), "02.50");
    EXPECT_EQ(Eval(QStringLiteral("DecimalSeparator")), ",");
    // Random text can only be checked by its form: exactly forty capital letters.
    const QString letters = Eval(QStringLiteral("RndText(40)"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{40}$")).match(letters).hasMatch()) << letters.toStdString();
    EXPECT_TRUE(Eval(QStringLiteral("GetLocalIPs(';')")).split(u';').contains(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Eval(QStringLiteral("GetProjectPath")), QDir(project.path()).absolutePath() + u'/');
}

TEST_F(UtilsLib, ConversionFailuresReachTheScript)
{
    // Each input has a part that cannot be converted: G, xyz and Z are no hexadecimal digits, and
    // x is no position. ADD_FAILURE is reached only if the call returns, and the loop then goes on
    // with the next expression.
    for (const char *expression : {"SDecode('4G')", "HexToValue('xyz')", "ValueToBcdBin('1Z', '')", "SCopy('a', 'x', 1)"}) {
        try {
            Eval(QString::fromLatin1(expression));
            ADD_FAILURE() << expression << " raised nothing";
        } catch (const Exception &) {
        }
    }
}

TEST_F(UtilsLib, ShellFilesAndFolders)
{
    QStringList opened;
    // The prefix records which kind of opening was asked for, so a document opened as a link would
    // show up in the comparison.
    SetShellOpenHandler([&](TShellOpenKind Kind, const QString &Target) {
        opened << (Kind == TShellOpenKind::Document ? QStringLiteral("doc:") : QStringLiteral("link:")) + Target;
    });
    Touch(File(QStringLiteral("report.pdf")));
    Run(QStringLiteral("begin Utils1.ShowFile('@report.pdf'); Utils1.ShowBrowser(''); Utils1.ShowBrowser('http://plant/x'); end."));
    EXPECT_EQ(opened, QStringList({"doc:" + File(QStringLiteral("report.pdf")), "link:http://localhost:", "link:http://plant/x"}));
    try {
        // The message must name the full path in the project folder, not the text with @ that the
        // script passed.
        Run(QStringLiteral("begin Utils1.ShowFile('@missing.pdf'); end."));
        ADD_FAILURE() << "a missing file opened";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(" File Not Found: \"%1\"").arg(File(QStringLiteral("missing.pdf")))))
            << e.Message().toStdString();
    }
    SetShellOpenHandler(nullptr);

    Touch(File(QStringLiteral("a.txt")));
    // The second call finds the file already gone and must stay silent, since an exception would
    // leave Run and fail the test.
    Run(QStringLiteral("begin Utils1.FileDelete('@', 'a.txt'); Utils1.FileDelete('@', 'a.txt'); end."));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.txt"))));

    // old files: the clock runs ten days ahead
    QDir().mkpath(File(QStringLiteral("logs")));
    for (const char *name : {"logs/a.log", "logs/b.log", "logs/keep.txt"})
        Touch(File(QString::fromLatin1(name)));
    // The limit lies twenty days back and the files were made just now, so none is old enough.
    DeleteOldFiles(File(QStringLiteral("logs")), QStringLiteral("*.log"), TDateTime(Now().Value - 20));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("logs/a.log")))) << "younger than the limit";
    // With the limit set to tomorrow every file is old enough, so only the mask can keep them.
    DeleteOldFiles(File(QStringLiteral("logs")), QStringLiteral("logs/*.log"), TDateTime(Now().Value + 1));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("logs/a.log")))) << "a mask with a separator matches nothing";
    // With the clock at now + 10 days and an age of 5, the limit becomes now + 5, and files made a
    // moment ago count as old.
    TXUtilsLib::SetClock([] { return TDateTime(Now().Value + 10); });
    Run(QStringLiteral("begin Utils1.OldFilesDelete('@logs', '*.log', 5); end."));
    // The files may disappear after the script has ended, so the test waits for them to go.
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(File(QStringLiteral("logs/a.log"))) && !QFile::exists(File(QStringLiteral("logs/b.log"))); }));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("logs/keep.txt"))));
    TXUtilsLib::SetClock(nullptr);
}

TEST_F(UtilsLib, DelayServesCallsAndEndsOnStop)
{
    // on the UI thread the wait serves the synchronous calls of other threads
    std::atomic<bool> served{false};
    // Synchronize blocks the caller until the UI thread has executed the call, which here can
    // happen only during DelayMs.
    std::thread caller([&] { TDispatcher::Synchronize([&] { served = true; }); });
    // The call must be queued before the wait begins: a caller started late would otherwise
    // find nobody serving and block for ever.
    EXPECT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() > 0; }));
    Run(QStringLiteral("begin Utils1.DelayMs(30); end."));
    caller.join();
    EXPECT_TRUE(served.load());

    // a script waiting on another thread ends when it is stopped
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Waiter"));
    auto *ref = new TXObjectRef(&scheme);
    ref->SetRefObject(utils);
    ref->SetParent(script);
    // Param1 signals that the script has started. The delay of ten minutes is far too long to end
    // by itself, so a prompt end must come from Stop.
    script->SetScriptCode(QStringLiteral("begin Waiter.Param1 := 1; Utils1.DelayMs(600000); end."));
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError());
    std::atomic<bool> ended{false};
    // An exception that leaves a thread's function terminates the process, so all are caught, and
    // the flag is set either way.
    std::thread runner([&] {
        try {
            script->Run();
        } catch (...) {
        }
        ended = true;
    });
    // Stop must not come before the script is running, so the test waits for its mark first.
    EXPECT_TRUE(WaitUntil([&] { return VarToInt(script->Param1()) == 1; }));
    script->Stop();
    EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
    runner.join();
}

// The library is a pure binding object without a picture at run time: IRAfterRun must make it
// invisible.
TEST_F(UtilsLib, HiddenAtRunStart)
{
    EXPECT_EQ(utils->IDGetClassType(), TXClassTypes{TXClassType::ctBinding});
    utils->IRAfterRun();
    EXPECT_FALSE(utils->Visible());
}

} // namespace
