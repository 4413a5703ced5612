// Script engine throughput: arithmetic and string work in a loop, and property reads and writes on
// an object (a plain property and a dotted sub-object path). Prints operations per second.
#include "ScriptEngine.h"
#include <QCoreApplication>
#include <QObject>
#include <chrono>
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

double Measure(TScriptEngine &e, const char *source, double operations, const char *label)
{
    e.SetLines(QString::fromLatin1(source));
    if (!e.Compile()) {
        std::fprintf(stderr, "%s: %s %s\n", label, qPrintable(e.ErrorPos()), qPrintable(e.ErrorMsg()));
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    e.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = operations / seconds;
    std::printf("%-44s %12.0f ops/s  (%.3f s)\n", label, rate, seconds);
    return rate;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TScriptEngine e;
    Measure(e, R"(var i, s: Integer; t: String;
        begin
          s := 0;
          for i := 1 to 1000000 do begin
            s := (s + i * 3) mod 1000003;
            t := IntToStr(i);
            if Length(t) > 6 then s := s - 1;
          end;
        end.)",
            1e6, "arithmetic + string, iterations");

    TBenchControl ctl;
    e.Clear();
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    Measure(e, R"(var i: Integer;
        begin
          for i := 1 to 100000 do Ctl.Value := Ctl.Value + 1;
        end.)",
            2e5, "property reads + writes");
    e.Clear();
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    Measure(e, R"(var i: Integer;
        begin
          for i := 1 to 100000 do Ctl.Position.X := Ctl.Position.X + 1;
        end.)",
            2e5, "sub-object property reads + writes");
    return ctl.Value() == 100000 ? 0 : 1;
}

#include "ScriptBench.moc"
