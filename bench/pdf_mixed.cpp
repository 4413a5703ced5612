// Writing the same 1,000-page A4 document of text, ours against Qt's QPdfWriter (PdfPageBench.h):
// 50 lines per page, every one mixing Latin, Cyrillic, Greek and Japanese, so each line takes
// characters from two fonts (DejaVu Sans and a Japanese face). Prints pages per second and file
// size for both, the size ratio, then ratio=<our pages per second / QPdfWriter's> (higher is
// better).
#include "PdfPageBench.h"

int main(int argc, char **argv)
{
    std::vector<QString> lines;
    for (int i = 0; i < pdfbench::kLines; ++i)
        lines.push_back(QStringLiteral("%1: Pumpe \u041d\u0430\u0441\u043e\u0441 \u0391\u03bd\u03c4\u03bb\u03af\u03b1 "
                                       "\u30dd\u30f3\u30d7 %2 bar \u6771\u4eac \u0434\u0430\u0432\u043b\u0435\u043d\u0438\u0435 "
                                       "\u03c0\u03af\u03b5\u03c3\u03b7 \u5727\u529b %3 m3/h")
                            .arg(i)
                            .arg(i * 0.25)
                            .arg(i * 3));
    return pdfbench::Run(argc, argv, lines, 1000);
}
