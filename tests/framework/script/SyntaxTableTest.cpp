// One program in each of the four syntaxes: the same result text and the same writes to the
// same objects, whichever syntax runs it. The programs lie in programs/<name>.{pas,cpp,bas,js}.
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "ScriptValue.h"
#include "TestSupport.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Syntax
{
    const char *Name;
    const char *Extension;
};

// The first entry is the reference that the test compares the others with, so its position
// matters.
const Syntax kSyntaxes[] = {
    {"PascalScript", "pas"},
    {"C++Script", "cpp"},
    {"BasicScript", "bas"},
    {"JScript", "js"},
};

QString ReadProgram(const QString &name, const char *extension)
{
    // XS_SCRIPT_PROGRAMS must be a string literal, since it is joined to the rest of the path at
    // compile time. If the file can't be opened, the test is marked failed but goes on with empty
    // text.
    QFile f(QStringLiteral(XS_SCRIPT_PROGRAMS "/%1.%2").arg(name, QLatin1String(extension)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

// What the program left in the objects and the registered methods it called.
QString Recorded(const TTestControl &ctl, const TTestDerived &der)
{
    // Untouched objects and an empty log give "Ctl 0 '' 0 0; Der 0 ''; calls".
    QString text = QStringLiteral("Ctl %1 '%2' %3 %4; Der %5 '%6'; calls")
                       .arg(ctl.Value())
                       .arg(ctl.Text())
                       .arg(int(ctl.Kind()))
                       .arg(ctl.Position()->X())
                       .arg(der.Value())
                       .arg(der.Text());
    // Calls are listed in the order made, so two syntaxes must also agree on order. A logged TWICE
    // with argument 4 adds " TTestControl.TWICE(4)".
    for (const TTestCall &call : TestCalls()) {
        QStringList params;
        for (const QVariant &p : call.Params)
            params << p.toString();
        text += QStringLiteral(" %1.%2(%3)").arg(call.ClassName, call.Method, params.join(QLatin1Char(',')));
    }
    return text;
}

struct Outcome
{
    QString Result;
    QString Writes;
};

// New objects, a new engine and a cleared call log give each run the same starting state, without
// which Writes could not be compared between syntaxes.
Outcome RunIn(const Syntax &syntax, const QString &name)
{
    RegisterTestModules();
    TestCalls().clear();
    TTestControl ctl;
    ctl.setObjectName(QStringLiteral("Ctl"));
    TTestDerived der;
    der.setObjectName(QStringLiteral("Der"));
    TScriptEngine e;
    e.AddRTTI();
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    e.AddObject(QStringLiteral("Der"), &der);
    e.SetSyntaxName(QLatin1String(syntax.Name));
    e.SetLines(ReadProgram(name, syntax.Extension));
    if (!e.Compile()) {
        ADD_FAILURE() << syntax.Name << " " << name.toStdString() << ": " << e.ErrorPos().toStdString() << " "
                      << e.ErrorMsg().toStdString();
        // A compile error yields two empty strings; a run-time error below still reports R and the
        // writes made up to that point.
        return {};
    }
    try {
        e.Run();
    } catch (const EScriptError &err) {
        ADD_FAILURE() << syntax.Name << " " << name.toStdString() << ": " << err.Pos().toStdString() << " "
                      << err.Message().toStdString();
    }
    // R is compared as text, so its variant type may differ between syntaxes as long as the text
    // agrees.
    return {TScriptValue::FromVariant(e.Variable(QStringLiteral("R"))).ToString(), Recorded(ctl, der)};
}

struct Case
{
    const char *Name;
    const char *Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.Name; }

class SyntaxTable : public ::testing::TestWithParam<Case>
{
};

// Only the Pascal result is checked against the expected text; the others, and all writes, are
// checked against the Pascal run. The loop includes Pascal again, so a second run must repeat the
// first.
TEST_P(SyntaxTable, AllSyntaxesGiveTheSameResultAndWrites)
{
    const QString name = QLatin1String(GetParam().Name);
    const Outcome pascal = RunIn(kSyntaxes[0], name);
    EXPECT_EQ(pascal.Result, QString::fromUtf8(GetParam().Expected));
    for (const Syntax &syntax : kSyntaxes) {
        const Outcome other = RunIn(syntax, name);
        EXPECT_EQ(other.Result, pascal.Result) << syntax.Name;
        EXPECT_EQ(other.Writes, pascal.Writes) << syntax.Name;
    }
}

// Each name is both the program's file name and the test's suffix, so it must be unique and use
// only characters GoogleTest accepts there.
const Case kPrograms[] = {
    {"arithmetic", "12 3.5 -1 21 3 True 1024 31"},
    {"strings", "ABCell34xa+b+cbqsay \"hi\"it's43"},
    {"loops", "12456|1357|134|10741"},
    {"byref", "3628800 12 6 hello"},
    {"select", "zaabbb..2"},
    {"exceptions", "af:EConvertError:bad value EDivByZero re:again"},
    {"arrays", "30 7 5 4 0"},
    {"objects", "42 Ctl=5 1 2.5 5"},
};

INSTANTIATE_TEST_SUITE_P(Programs, SyntaxTable, ::testing::ValuesIn(kPrograms),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
