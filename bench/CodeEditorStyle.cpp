// The code editor's tokenizer: lines per second over a generated 100,000-line Pascal text, and
// the time of one long segment of code outside quotes at 1,000,000 and 2,000,000 characters.
// Prints ratio=<time 2,000,000 / time 1,000,000>: about 2 while tokenizing stays linear.
#include "ClassRegistry.h"
#include "LineStartStyle.h"
#include "LineTokenizer.h"
#include "UiRegistration.h"
#include "XMemoSyntaxes.h"
#include <QApplication>
#include <chrono>
#include <cstdio>

namespace {

// Drops the drawing and only adds up the characters it is handed, so the timings cover tokenizing
// and not painting. The total grows over all runs that share the painter, and main reads it at the
// end.
class TNullPainter : public IXRunPainter
{
public:
    void FillRect(const TRectF &, TAlphaColor, bool) override {}
    void FillText(const QString &Text, const TRectF &, TAlphaColor, TFontStyles) override { Characters += Text.size(); }
    qsizetype Characters = 0;
};

QString PascalLine(int I)
{
    switch (I % 6) {
    case 0: return QStringLiteral("procedure TForm%1.Button%1Click(Sender: TObject);").arg(I);
    case 1: return QStringLiteral("begin");
    case 2: return QStringLiteral("  if Value%1 > 10 then Caption := 'Value is ' + IntToStr(Value%1); // check").arg(I);
    case 3: return QStringLiteral("  { block comment %1 }").arg(I);
    case 4: return QStringLiteral("  for i := 0 to Count - 1 do Total := Total + Items[i] * 2;");
    default: return QStringLiteral("end;");
    }
}

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Tokenizes Lines as the line painter does; answers the seconds taken.
double Tokenize(const TXMemoSyntaxStyler &Styler, const QStringList &Lines, TNullPainter &Painter)
{
    TXTokenizerContext context;
    context.Styler = &Styler;
    context.SymbolSet = Styler.SymbolSet();
    context.CellW = 8;
    context.CellH = 16;
    TXRunState run;
    run.Context = &context;
    run.Painter = &Painter;
    run.Right = 1000;
    // Lives outside the loop because what one line leaves open carries over into the next.
    TXStyle state;
    state.index = -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Lines.size(); ++i) {
        run.Line = i;
        run.X = 0;
        run.BeginLine(state);
        TokenizeLine(run, Lines.at(i), state);
        EndLine(run);
        // A line comment ends with its line. Without this reset, the "// check" lines of
        // PascalLine would leave the comment state set for the line after them.
        if (run.LineComment)
            state.isComment = false;
    }
    return Seconds(start);
}

QString CodeSegment(qsizetype Length)
{
    const QString piece = QStringLiteral("begin Total := Total + Items[i] * 2; if x > y then z := x; end ");
    QString s;
    // The loop below can pass Length by less than one piece, so this room is enough to append
    // without reallocating.
    s.reserve(Length + piece.size());
    while (s.size() < Length)
        s += piece;
    // Cuts the overshoot to get the exact length. For 1,000,000 the 63-character piece is added
    // 15,874 times, giving 1,000,062 characters, and the last 62 go.
    s.truncate(Length);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication is constructed, which picks the platform plugin. A value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    TXMemoPascalSyntax pascal;
    TNullPainter painter;

    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines += PascalLine(i);
    const double linesTime = Tokenize(pascal, lines, painter);
    std::printf("tokenize 100000 lines: %.0f lines/s\n", lines.size() / linesTime);

    double times[2] = {0, 0};
    const qsizetype lengths[2] = {1000000, 2000000};
    for (int k = 0; k < 2; ++k) {
        const QStringList one{CodeSegment(lengths[k])};
        // Starts above any real time so that the first run replaces it. The fastest of three runs
        // counts, which keeps passing load on the machine out of the ratio.
        double best = 1e9;
        for (int repeat = 0; repeat < 3; ++repeat)
            best = std::min(best, Tokenize(pascal, one, painter));
        times[k] = best;
        std::printf("one segment of %lld characters: %.3f s (%.0f characters/s)\n", (long long)lengths[k], best,
                    lengths[k] / best);
    }
    std::printf("ratio=%.2f\n", times[1] / times[0]);
    // Fails the run when no text at all reached the painter, since the times would then say
    // nothing about tokenizing.
    return painter.Characters > 0 ? 0 : 1;
}
