// Feeds arbitrary input to the SVG document loader under the default options (731) and the
// scene's (603): a first byte 0 takes the rest as the document's binary form, anything else is
// SVG text. Every input must end in a document or an error of the engine or the XML reader,
// never a crash, a hang or a leak; a document that loads must load again into the same document,
// copy into a new one, and save as text that loads again.
#include "SVGDocument.h"

#include <cstdio>
#include <cstdlib>

namespace {

int CountElements(const TSVGElement *Element)
{
    int n = 1;
    for (const TSVGElement *child : Element->Items())
        n += CountElements(child);
    return n;
}

// The binary road: a stream that loads must save and load again.
void FuzzBinary(const QByteArray &Bytes)
{
    for (quint32 options : {SVGDefaultOptions, SVGSceneOptions}) {
        TSVGDocument doc;
        doc.SetOptions(SVGOptionsOf(options));
        try {
            doc.LoadFromBinary(Bytes);
        } catch (const Exception &) {
            continue;
        }
        try {
            TSVGDocument again;
            again.SetOptions(SVGOptionsOf(options));
            again.LoadFromBinary(doc.SaveToBinary());
        } catch (const Exception &e) {
            std::fprintf(stderr, "a saved binary form does not load again: %s\n", e.what());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 0) {
        FuzzBinary(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (quint32 options : {SVGDefaultOptions, SVGSceneOptions}) {
        TSVGDocument doc;
        doc.SetOptions(SVGOptionsOf(options));
        try {
            doc.LoadFromBytes(bytes);
        } catch (const Exception &) {
            continue;
        }
        const int elements = CountElements(&doc);
        try {
            doc.LoadFromBytes(bytes);
        } catch (const Exception &e) {
            std::fprintf(stderr, "a text that loaded fails the second time: %s\n", e.what());
            std::abort();
        }
        if (CountElements(&doc) != elements) {
            std::fprintf(stderr, "a second load gives another tree\n");
            std::abort();
        }
        std::unique_ptr<TSVGElement> copy(doc.Clone(nullptr));
        if (CountElements(copy.get()) != elements) {
            std::fprintf(stderr, "the copy has another tree\n");
            std::abort();
        }
        try {
            TSVGDocument again;
            again.SetOptions(SVGOptionsOf(options));
            again.LoadFromText(doc.SaveToText(40));
        } catch (const Exception &e) {
            std::fprintf(stderr, "a saved document does not load again: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
