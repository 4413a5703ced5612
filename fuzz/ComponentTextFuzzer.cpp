// Feeds arbitrary bytes to the component text parser. Every input must end in a tree or an
// EReadError, never a crash, a hang or an unbounded allocation; and a tree must survive
// writing: its text parses again and writes the same text.
#include "StreamError.h"
#include "TextParser.h"
#include "TextWriter.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TTextObject tree;
    try {
        tree = TextParser::Parse(text);
    } catch (const EReadError &) {
        return 0;
    }
    const QString first = TTextWriter::WriteTree(tree);
    QString second;
    try {
        second = TTextWriter::WriteTree(TextParser::Parse(first));
    } catch (const EReadError &e) {
        std::fprintf(stderr, "written text does not parse: %s\n%s\n", e.what(), qPrintable(first));
        std::abort();
    }
    if (first != second) {
        std::fprintf(stderr, "second write differs:\n%s\n---\n%s\n", qPrintable(first), qPrintable(second));
        std::abort();
    }
    return 0;
}
