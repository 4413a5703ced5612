// Writing the same 1,000-page A4 document of text, ours against Qt's QPdfWriter (PdfPageBench.h):
// 50 lines of 80 characters per page, some lines with "é". Prints pages per second and file size
// for both, the size ratio, then ratio=<our pages per second / QPdfWriter's> (higher is better).
#include "PdfPageBench.h"

int main(int argc, char **argv)
{
    std::vector<QString> lines;
    for (int i = 0; i < pdfbench::kLines; ++i) {
        QString line = QStringLiteral("Line %1: pump pressure %2 bar, flow %3 m3/h").arg(i).arg(i * 0.25).arg(i * 3);
        if (i % 7 == 0)
            line += QStringLiteral(" caf\u00e9");
        while (line.size() < 80)
            line += QLatin1Char(i % 2 ? 'x' : 'o');
        lines.push_back(line.left(80));
    }
    return pdfbench::Run(argc, argv, lines, 1000);
}
