// The SVG style-sheet cascade: documents of 5000 groups under a sheet of 1000 rules, loaded and
// styled. One sheet keys every rule by a class of the element styled (".cN"), so each element
// tries only its own; the other ends every rule in the type name ("g.cN > g"), so each element
// tries all of them. Prints styled elements per second for each sheet (the best of three runs).
#include "SVGDocument.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

QString Picture(const QString &RuleFormat)
{
    QString sheet;
    for (int i = 0; i < 1000; ++i)
        sheet += RuleFormat.arg(i);
    QString body;
    for (int i = 0; i < 5000; ++i)
        body += QStringLiteral("<g class='c%1'><g/></g>").arg(i % 1500);
    return u"<svg><style>"_qs + sheet + u"</style>"_qs + body + u"</svg>"_qs;
}

double ElementsPerSecond(const QString &Text)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        TSVGDocument doc;
        const auto start = std::chrono::steady_clock::now();
        doc.LoadFromText(Text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (doc.Count() != 5000) {
            std::fprintf(stderr, "the picture did not load whole\n");
            std::exit(1);
        }
        best = std::max(best, 10000 / std::max(seconds, 1e-9));
    }
    return best;
}

} // namespace

int main()
{
    std::printf("class-keyed sheet: %.0f elements/s\n", ElementsPerSecond(Picture(QStringLiteral(".c%1 { opacity: 0.5 } "))));
    std::printf("type-keyed sheet: %.0f elements/s\n",
                ElementsPerSecond(Picture(QStringLiteral("g.c%1 > g { opacity: 0.5 } "))));
    return 0;
}
