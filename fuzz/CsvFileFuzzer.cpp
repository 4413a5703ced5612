// Feeds arbitrary bytes to the delimited-file reader as a CSV table's file, with the delimiter
// and the trimming the input chooses. Every input must end in records or an ECsvError naming a
// line, never a crash; records come in line order, and what was read must write back as lines
// that read to the same fields.
#include "CsvFormat.h"
#include "FuzzFail.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QChar Delimiters[] = {u';', u',', u'\t', u'|'};
    TCsvReadOptions Options;
    Options.Delimiter = Delimiters[data[0] & 3];
    Options.Trim = (data[0] & 4) != 0;
    const QByteArray Bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    QList<TCsvRecord> Records;
    try {
        Records = ReadCsvBytes(Bytes, Options);
    } catch (const ECsvError &e) {
        if (e.Message().isEmpty())
            FuzzFail("a refusal without a text");
        return 0;
    }
    int Line = 0;
    QStringList Written;
    for (const TCsvRecord &R : Records) {
        if (R.Line <= Line)
            FuzzFail("records out of line order");
        Line = R.Line;
        if (R.Fields.isEmpty())
            FuzzFail("a record without fields");
        Written.append(CsvLine(R.Fields, Options.Delimiter));
    }
    // Written lines are quoted wherever blanks matter, so they read back alike with trimming on.
    TCsvReadOptions Back = Options;
    Back.Trim = true;
    QList<TCsvRecord> Again;
    try {
        Again = ReadCsvText(Written.join(u'\n'), Back);
    } catch (const ECsvError &) {
        FuzzFail("written records do not read back");
    }
    // A record of one empty field writes an empty line, which reading skips.
    qsizetype k = 0;
    for (const TCsvRecord &R : Records) {
        const bool Blank = R.Fields.size() == 1 && R.Fields[0].isNull();
        if (Blank)
            continue;
        if (k >= Again.size() || Again[k].Fields != R.Fields) {
            for (const QVariant &F : R.Fields)
                std::fprintf(stderr, "read [%s]\n", qPrintable(F.toString().toUtf8().toHex(' ')));
            if (k < Again.size())
                for (const QVariant &F : Again[k].Fields)
                    std::fprintf(stderr, "again [%s]\n", qPrintable(F.toString().toUtf8().toHex(' ')));
            std::fprintf(stderr, "written [%s]\n", qPrintable(Written.join(u'\n').toUtf8().toHex(' ')));
            FuzzFail("written records read back to other fields");
        }
        ++k;
    }
    if (k != Again.size())
        FuzzFail("written records read back to more records");
    return 0;
}
