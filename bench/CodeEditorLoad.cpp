// Loading the code editor: generated texts of 100,000 and 200,000 lines (with tabs) read by
// LoadFromFile and handed over through Lines. Prints lines per second and
// ratio=<time 200,000 / time 100,000>: about 2 while loading stays linear.
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "Form.h"
#include "UiRegistration.h"
#include "XSynMemo.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

QStringList Text(int Lines)
{
    QStringList lines;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i)
        lines += QStringLiteral("\tif Value%1 > 10 then\tCaption := 'line %1'; // note").arg(i);
    return lines;
}

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Best of three loads of the file into a memo on a form.
double LoadFile(const QString &File)
{
    // Starts far above any real duration, so the first round replaces it. The minimum is kept
    // because other load on the machine can only lengthen a round.
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        TForm form;
        auto *memo = new TXSynMemo(nullptr);
        memo->SetParent(&form);
        // The clock starts once the form and memo exist, so building them is not counted; each
        // round loads into a new, empty memo.
        const auto start = std::chrono::steady_clock::now();
        memo->Lines()->LoadFromFile(File);
        best = std::min(best, Seconds(start));
    }
    return best;
}

double AssignLines(const QStringList &Lines)
{
    // Filled once, outside the timed part, so the rounds measure SetLines alone.
    TStringList source;
    source.SetStringList(Lines);
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        TForm form;
        auto *memo = new TXSynMemo(nullptr);
        memo->SetParent(&form);
        const auto start = std::chrono::steady_clock::now();
        memo->SetLines(&source);
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform when constructed. A platform already set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCodeEditorClasses();
    QTemporaryDir dir;
    double fileTimes[2], assignTimes[2];
    // The second size doubles the first: linear loading gives a ratio near 2, quadratic loading
    // one near 4.
    const int sizes[2] = {100000, 200000};
    for (int k = 0; k < 2; ++k) {
        const QStringList lines = Text(sizes[k]);
        const QString file = dir.filePath(QStringLiteral("text%1.pas").arg(k));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(lines.join(u'\n').toUtf8());
        // Closing flushes what QFile still buffers; otherwise LoadFile could read a shortened
        // text.
        f.close();
        fileTimes[k] = LoadFile(file);
        assignTimes[k] = AssignLines(lines);
        std::printf("%d lines: LoadFromFile %.0f lines/s, Lines := %.0f lines/s\n", sizes[k], sizes[k] / fileTimes[k],
                    sizes[k] / assignTimes[k]);
    }
    std::printf("Lines := ratio %.2f\n", assignTimes[1] / assignTimes[0]);
    // For example, 0.5 s for the first size and 1.0 s for the second print ratio=2.00.
    std::printf("ratio=%.2f\n", fileTimes[1] / fileTimes[0]);
    return 0;
}
