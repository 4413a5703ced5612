// Feeds arbitrary bytes to the TrueType table reader as a font file, through both of its roads:
// the scan (directory and the four tables read from a device) and the character map read from the
// whole file in memory. Every input must end without a crash, and a map must come out ascending,
// each code once.
#include "TrueTypeReader.h"
#include <QBuffer>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    TpdfTrueTypeReader scan;
    if (scan.ReadDirectory(&device))
        scan.ReadFontInfo(&device);

    TpdfTrueTypeReader reader;
    if (!reader.ReadDirectory(file))
        return 0;
    for (bool fixed : {false, true}) {
        const TpdfTrueTypeCharMap map = reader.ReadCharMap(file, fixed);
        for (std::size_t i = 1; i < map.Glyphs.size(); ++i) {
            if (map.Glyphs[i].Code <= map.Glyphs[i - 1].Code) {
                std::fprintf(stderr, "codes out of order at %zu\n", i);
                std::abort();
            }
        }
    }
    return 0;
}
