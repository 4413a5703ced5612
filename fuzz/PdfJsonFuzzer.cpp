// Feeds arbitrary bytes to the PDF library's JSON reader, walking every token, and loads them as
// settings into a fill. Every input must end in a value or a reported error, never a crash.
#include "Exception.h"
#include "pdfGraphicsTypes.h"
#include "pdfPersistence.h"
#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TpdfJSONReader reader(bytes);
        for (int steps = 0; steps < 100000 && reader.Peek() != TpdfJSONToken::jstoEOF; ++steps) {
            switch (reader.Peek()) {
            case TpdfJSONToken::jstoNumber:
                reader.ReadDouble();
                break;
            case TpdfJSONToken::jstoText:
                reader.ReadString();
                break;
            default:
                reader.SkipValue();
            }
        }
    } catch (const Exception &) {
    }
    try {
        TpdfGraphicsFill fill;
        pdfFromJSON(&fill, QString::fromLatin1(bytes));
    } catch (const Exception &) {
    }
    return 0;
}
