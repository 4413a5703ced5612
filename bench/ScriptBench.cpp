// Script engine throughput: arithmetic and string work in a loop, and property reads and writes on
// an object (a plain property and a dotted sub-object path), each in the four syntaxes. Prints
// operations per second, and last ratio=<rate of the slowest of C++Script, BasicScript and JScript
// over all loops / rate of PascalScript> (one runtime: near 1).
#include "ScriptEngine.h"
#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <algorithm>
#include <cstdio>

namespace {

class TBenchPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
public:
    using QObject::QObject;
    double X() const { return m_x; }
    void SetX(double v) { m_x = v; }

private:
    double m_x = 0;
};

class TBenchControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(TBenchPoint *Position READ Position)
public:
    TBenchControl() : m_position(new TBenchPoint(this)) {}
    int Value() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    TBenchPoint *Position() const { return m_position; }

private:
    int m_value = 0;
    TBenchPoint *m_position;
};

// Compiles Source in Syntax and runs it once; the rate in operations per second (0 on a compile
// error). Adds the run's time to Seconds.
double Measure(TScriptEngine &e, const char *syntax, const char *source, double operations, const char *label,
               double &seconds)
{
    e.SetSyntaxName(QLatin1String(syntax));
    e.SetLines(QString::fromLatin1(source));
    if (!e.Compile()) {
        std::fprintf(stderr, "%s %s: %s %s\n", syntax, label, qPrintable(e.ErrorPos()), qPrintable(e.ErrorMsg()));
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    e.Run();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    seconds += took;
    const double rate = operations / took;
    std::printf("%-13s %-36s %12.0f ops/s  (%.3f s)\n", syntax, label, rate, took);
    return rate;
}

struct Loop
{
    const char *Label;
    double Operations;
    bool UsesCtl;
    const char *Source[4]; // PascalScript, C++Script, BasicScript, JScript
};

const char *const kSyntaxes[4] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

const Loop kLoops[] = {
    {"arithmetic + string, iterations", 1e6, false,
     {R"(var i, s: Integer; t: String;
        begin
          s := 0;
          for i := 1 to 1000000 do begin
            s := (s + i * 3) mod 1000003;
            t := IntToStr(i);
            if Length(t) > 6 then s := s - 1;
          end;
        end.)",
      R"(int s = 0; string t;
        for (int i = 1; i <= 1000000; i++) {
          s = (s + i * 3) % 1000003;
          t = IntToStr(i);
          if (Length(t) > 6) s = s - 1;
        })",
      "Dim s As Integer, t As String, i As Integer\n"
      "For i = 1 To 1000000\n"
      "  s = (s + i * 3) Mod 1000003\n"
      "  t = IntToStr(i)\n"
      "  If Length(t) > 6 Then s = s - 1\n"
      "Next",
      R"(var s = 0, t
        for (var i = 1; i <= 1000000; i++) {
          s = (s + i * 3) % 1000003
          t = IntToStr(i)
          if (Length(t) > 6) s = s - 1
        })"}},
    {"property reads + writes", 2e5, true,
     {"var i: Integer; begin for i := 1 to 100000 do Ctl.Value := Ctl.Value + 1; end.",
      "for (int i = 1; i <= 100000; i++) Ctl.Value = Ctl.Value + 1;",
      "Dim i As Integer\nFor i = 1 To 100000 : Ctl.Value = Ctl.Value + 1 : Next",
      "for (var i = 1; i <= 100000; i++) Ctl.Value = Ctl.Value + 1"}},
    {"sub-object property reads + writes", 2e5, true,
     {"var i: Integer; begin for i := 1 to 100000 do Ctl.Position.X := Ctl.Position.X + 1; end.",
      "for (int i = 1; i <= 100000; i++) Ctl.Position.X = Ctl.Position.X + 1;",
      "Dim i As Integer\nFor i = 1 To 100000 : Ctl.Position.X = Ctl.Position.X + 1 : Next",
      "for (var i = 1; i <= 100000; i++) Ctl.Position.X = Ctl.Position.X + 1"}},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchControl ctl;
    double seconds[4] = {}, operations = 0;
    bool ok = true;
    for (const Loop &loop : kLoops) {
        operations += loop.Operations;
        for (int s = 0; s < 4; ++s) {
            TScriptEngine e;
            if (loop.UsesCtl)
                e.AddObject(QStringLiteral("Ctl"), &ctl);
            ok &= Measure(e, kSyntaxes[s], loop.Source[s], loop.Operations, loop.Label, seconds[s]) > 0;
        }
    }
    double rates[4];
    for (int s = 0; s < 4; ++s) {
        rates[s] = operations / seconds[s];
        std::printf("%-13s all loops %12.0f ops/s\n", kSyntaxes[s], rates[s]);
    }
    const double slowest = std::min({rates[1], rates[2], rates[3]});
    std::printf("ratio=%.3f\n", slowest / rates[0]);
    // every syntax ran both property loops on the one object
    return ok && ctl.Value() == 4 * 100000 ? 0 : 1;
}

#include "ScriptBench.moc"
