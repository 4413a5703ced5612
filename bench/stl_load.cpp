// Reading a binary STL file of 500,000 triangles: our reader (LoadStlIntoMeshData) against the
// model importer's STL reader without post-processing, in turns, from the same file (in the page
// cache after the first read). Prints triangles per second for each, and ratio=<ours/importer>.
#include "MeshData.h"
#include "StlReader.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr quint32 kTriangles = 500000;

// Binary STL is an 80-byte header, a little-endian 32-bit count, then 50 bytes per triangle, here
// 25,000,084 bytes. The zero fill also supplies each record's last two attribute bytes.
QByteArray GeneratedStl()
{
    QByteArray out(84 + 50 * qsizetype(kTriangles), '\0');
    // The header must not begin with "solid", which marks a text STL.
    std::memcpy(out.data(), "generated", 9);
    qToLittleEndian(kTriangles, out.data() + 80);
    char *p = out.data() + 84;
    for (quint32 i = 0; i < kTriangles; ++i, p += 50) {
        // Triangles lie on a unit grid 1000 wide: i = 1234 gives x = 234, y = 1.
        const float x = float(i % 1000), y = float(i / 1000);
        const float rec[12] = {0, 0, 1, x, y, 0, x + 1, y, 0, x, y + 1, 0};
        // Copies 48 of the 50 bytes; memcpy is needed because odd records are not float-aligned.
        std::memcpy(p, rec, sizeof rec);
    }
    return out;
}

template <typename F>
double Seconds(F &&Read)
{
    const auto start = std::chrono::steady_clock::now();
    Read();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.stl"));
    {
        // The scope closes the file, flushing it before either reader opens it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(GeneratedStl()) < 0)
            return 1;
    }
    // The fastest of four rounds counts, so a slow first read drops out.
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 4; ++round) {
        ours = std::min(ours, Seconds([&] {
            // Built inside the lambda, so allocation and release are timed, as with the importer
            // below.
            TMeshData data;
            LoadStlIntoMeshData(data, file);
            // A failed or partial read aborts instead of passing as a fast time.
            if (data.TriangleCount() != int(kTriangles))
                std::abort();
        }));
        theirs = std::min(theirs, Seconds([&] {
            Assimp::Importer importer;
            const aiScene *scene = importer.ReadFile(file.toStdString(), 0);
            if (!scene || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != kTriangles)
                std::abort();
        }));
    }
    const double oursRate = kTriangles / ours, theirRate = kTriangles / theirs;
    std::printf("LoadStlIntoMeshData: %.0f triangles/s\n", oursRate);
    std::printf("importer (STL, no post-processing): %.0f triangles/s\n", theirRate);
    // Above 1 means our reader is faster: 0.1 s against 0.2 s prints 2.00.
    std::printf("ratio=%.2f\n", oursRate / theirRate);
    return 0;
}
