// Script engine throughput against Lua 5.4, embedded as a host embeds it, in one run: arithmetic
// and string work in a loop, recursive calls (Fibonacci of 27), and reads and writes of an
// object's property and of a sub-object's property. The Lua object is a userdata whose __index
// and __newindex are C functions on the C++ object's fields, as a host binding is.
//
// Times are the running thread's CPU time (a loaded machine swings wall times far more), five
// rounds interleaved (every program once per round), the median of each. Per loop it prints each
// syntax's rate, Lua's, `<loop> ratio=` (slowest syntax / Lua) and `<loop> syntax ratio=`
// (slowest of the other syntaxes / PascalScript: one runtime, near 1). Each runtime's empty
// program is timed too, to show the harness is not what is measured (it should be well under 1 %
// of a loop's time); a second Fibonacci counts its calls in a global, checked after the run, so
// no runtime can skip calls. The last line, ratio=, is the smallest loop ratio (higher is better).
#include "ScriptEngine.h"
#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <vector>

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

// ---- the Lua side: Ctl is a userdata holding a TBenchControl pointer; Ctl.Position a userdata
// holding its point, made once and kept as the control's user value.

TBenchControl *CheckControl(lua_State *L) { return *static_cast<TBenchControl **>(luaL_checkudata(L, 1, "Control")); }
TBenchPoint *CheckPoint(lua_State *L) { return *static_cast<TBenchPoint **>(luaL_checkudata(L, 1, "Point")); }

int ControlIndex(lua_State *L)
{
    TBenchControl *c = CheckControl(L);
    const char *key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "Value") == 0) {
        lua_pushinteger(L, c->Value());
        return 1;
    }
    if (std::strcmp(key, "Position") == 0) {
        lua_getiuservalue(L, 1, 1);
        return 1;
    }
    return luaL_error(L, "Unknown property '%s'", key);
}

int ControlNewIndex(lua_State *L)
{
    TBenchControl *c = CheckControl(L);
    const char *key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "Value") == 0) {
        c->SetValue(int(luaL_checkinteger(L, 3)));
        return 0;
    }
    return luaL_error(L, "Unknown property '%s'", key);
}

int PointIndex(lua_State *L)
{
    TBenchPoint *p = CheckPoint(L);
    if (std::strcmp(luaL_checkstring(L, 2), "X") == 0) {
        lua_pushnumber(L, p->X());
        return 1;
    }
    return luaL_error(L, "Unknown property");
}

int PointNewIndex(lua_State *L)
{
    TBenchPoint *p = CheckPoint(L);
    if (std::strcmp(luaL_checkstring(L, 2), "X") == 0) {
        p->SetX(luaL_checknumber(L, 3));
        return 0;
    }
    return luaL_error(L, "Unknown property");
}

void PushControl(lua_State *L, TBenchControl *c)
{
    *static_cast<TBenchControl **>(lua_newuserdatauv(L, sizeof(TBenchControl *), 1)) = c;
    if (luaL_newmetatable(L, "Control")) {
        lua_pushcfunction(L, ControlIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, ControlNewIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_setmetatable(L, -2);
    *static_cast<TBenchPoint **>(lua_newuserdatauv(L, sizeof(TBenchPoint *), 0)) = c->Position();
    if (luaL_newmetatable(L, "Point")) {
        lua_pushcfunction(L, PointIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, PointNewIndex);
        lua_setfield(L, -2, "__newindex");
    }
    lua_setmetatable(L, -2);
    lua_setiuservalue(L, -2, 1);
}

// ---- the programs

enum { kPascal, kCpp, kBasic, kJs, kLua, kRunners };
const char *const kNames[kRunners] = {"PascalScript", "C++Script", "BasicScript", "JScript", "Lua 5.4"};

struct Loop
{
    const char *Label;
    const char *Short; // for the ratio lines
    double Operations;
    bool UsesCtl;
    const char *Source[kRunners];
    qint64 Count = 0; // what the global Count holds after the run (0: not checked)
};

// Fibonacci of 27 makes this many calls.
constexpr qint64 kFibCalls = 2 * 317811 - 1;

// Each runtime's empty program.
const char *const kEmpty[kRunners] = {"begin end.", "", "", "", ""};

const Loop kLoops[] = {
    {"arithmetic + string, iterations", "arithmetic", 1e6, false,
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
        })",
      R"(local s, t = 0
        for i = 1, 1000000 do
          s = (s + i * 3) % 1000003
          t = tostring(i)
          if #t > 6 then s = s - 1 end
        end)"}},
    // fib(27) makes 2 * fib(28) - 1 calls
    {"recursive Fibonacci of 27, calls", "calls", 2.0 * 317811 - 1, false,
     {R"(function Fib(n: Integer): Integer;
        begin
          if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
        end;
        begin Fib(27); end.)",
      "int Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }\nFib(27);",
      "Function Fib(n As Integer) As Integer\n"
      "  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  End If\n"
      "End Function\nCall Fib(27)",
      "function Fib(n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2) }\nFib(27)",
      R"(local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
        fib(27))"}},
    {"recursive Fibonacci of 27 counting its calls, calls", "counted calls", double(kFibCalls), false,
     {R"(var Count: Integer;
        function Fib(n: Integer): Integer;
        begin
          Count := Count + 1;
          if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
        end;
        begin Count := 0; Fib(27); end.)",
      "int Count = 0;\nint Fib(int n) { Count = Count + 1; if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }\n"
      "Count = 0; Fib(27);",
      "Dim Count As Integer\n"
      "Function Fib(n As Integer) As Integer\n"
      "  Count = Count + 1\n"
      "  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  End If\n"
      "End Function\nCount = 0\nCall Fib(27)",
      "var Count = 0\nfunction Fib(n) { Count = Count + 1; if (n < 2) return n; return Fib(n - 1) + Fib(n - 2) }\n"
      "Count = 0\nFib(27)",
      R"(Count = 0
        local function fib(n) Count = Count + 1 if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
        fib(27))"},
     kFibCalls},
    {"property reads + writes", "property", 2e5, true,
     {"var i: Integer; begin for i := 1 to 100000 do Ctl.Value := Ctl.Value + 1; end.",
      "for (int i = 1; i <= 100000; i++) Ctl.Value = Ctl.Value + 1;",
      "Dim i As Integer\nFor i = 1 To 100000 : Ctl.Value = Ctl.Value + 1 : Next",
      "for (var i = 1; i <= 100000; i++) Ctl.Value = Ctl.Value + 1",
      "for i = 1, 100000 do Ctl.Value = Ctl.Value + 1 end"}},
    {"sub-object property reads + writes", "sub-object property", 2e5, true,
     {"var i: Integer; begin for i := 1 to 100000 do Ctl.Position.X := Ctl.Position.X + 1; end.",
      "for (int i = 1; i <= 100000; i++) Ctl.Position.X = Ctl.Position.X + 1;",
      "Dim i As Integer\nFor i = 1 To 100000 : Ctl.Position.X = Ctl.Position.X + 1 : Next",
      "for (var i = 1; i <= 100000; i++) Ctl.Position.X = Ctl.Position.X + 1",
      "for i = 1, 100000 do Ctl.Position.X = Ctl.Position.X + 1 end"}},
};
constexpr int kLoopCount = int(std::size(kLoops));
constexpr int kRounds = 5;

// The CPU time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds one run of the program takes (compiling is not timed); negative on a failure, or when
// the global Count does not hold Count afterwards.
double TimeScript(const char *Syntax, const char *Source, TBenchControl *Ctl, qint64 Count = 0)
{
    TScriptEngine e;
    if (Ctl)
        e.AddObject(QStringLiteral("Ctl"), Ctl);
    e.SetSyntaxName(QLatin1String(Syntax));
    e.SetLines(QString::fromLatin1(Source));
    if (!e.Compile()) {
        std::fprintf(stderr, "%s: %s %s\n", Syntax, qPrintable(e.ErrorPos()), qPrintable(e.ErrorMsg()));
        return -1;
    }
    const double start = ThreadSeconds();
    e.Run();
    const double took = ThreadSeconds() - start;
    if (Count && e.Variable(QStringLiteral("Count")).toLongLong() != Count) {
        std::fprintf(stderr, "%s: Count is %lld, not %lld\n", Syntax, e.Variable(QStringLiteral("Count")).toLongLong(), Count);
        return -1;
    }
    return took;
}

double TimeLua(const char *Source, TBenchControl *Ctl, qint64 Count = 0)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (Ctl) {
        PushControl(L, Ctl);
        lua_setglobal(L, "Ctl");
    }
    if (luaL_loadstring(L, Source) != LUA_OK) {
        std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return -1;
    }
    const double start = ThreadSeconds();
    const int status = lua_pcall(L, 0, 0, 0);
    const double took = ThreadSeconds() - start;
    bool counted = true;
    if (status != LUA_OK) {
        std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
    } else if (Count) {
        lua_getglobal(L, "Count");
        counted = lua_tointeger(L, -1) == Count;
        if (!counted)
            std::fprintf(stderr, "Lua: Count is %lld, not %lld\n", (long long)lua_tointeger(L, -1), Count);
    }
    lua_close(L);
    return status == LUA_OK && counted ? took : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchControl ctl;
    std::vector<double> seconds[kLoopCount][kRunners], empty[kRunners];
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        for (int r = 0; r < kRunners; ++r) {
            const double took = r == kLua ? TimeLua(kEmpty[r], nullptr) : TimeScript(kNames[r], kEmpty[r], nullptr);
            ok &= took >= 0;
            empty[r].push_back(took);
        }
        for (int l = 0; l < kLoopCount; ++l) {
            const Loop &loop = kLoops[l];
            TBenchControl *c = loop.UsesCtl ? &ctl : nullptr;
            for (int r = 0; r < kRunners; ++r) {
                const double took = r == kLua ? TimeLua(loop.Source[r], c, loop.Count)
                                              : TimeScript(kNames[r], loop.Source[r], c, loop.Count);
                ok &= took > 0;
                seconds[l][r].push_back(took);
            }
        }
    }
    for (int r = 0; r < kRunners; ++r)
        std::printf("%-13s %-36s %12.1f us\n", kNames[r], "empty program", Median(empty[r]) * 1e6);
    double ratio[kLoopCount];
    for (int l = 0; l < kLoopCount; ++l) {
        const Loop &loop = kLoops[l];
        double rate[kRunners];
        for (int r = 0; r < kRunners; ++r) {
            rate[r] = loop.Operations / Median(seconds[l][r]);
            std::printf("%-13s %-36s %12.0f ops/s\n", kNames[r], loop.Label, rate[r]);
        }
        const double slowest = std::min({rate[kPascal], rate[kCpp], rate[kBasic], rate[kJs]});
        const double slowestOther = std::min({rate[kCpp], rate[kBasic], rate[kJs]});
        ratio[l] = slowest / rate[kLua];
        std::printf("%s syntax ratio=%.3f\n", loop.Short, slowestOther / rate[kPascal]);
        std::printf("%s ratio=%.3f\n", loop.Short, ratio[l]);
    }
    std::printf("ratio=%.3f\n", *std::min_element(ratio, ratio + kLoopCount));
    // every syntax ran both property loops on the one object, once per round
    return ok && ctl.Value() == kRounds * 5 * 100000 ? 0 : 1;
}

#include "ScriptBench.moc"
