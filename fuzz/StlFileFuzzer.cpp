// Feeds arbitrary bytes to the binary STL reader as a model file. Every input must fill the
// mesh with three vertices per stored triangle or raise EReadError leaving the mesh as it was,
// never a crash or an allocation the file's size does not back.
#include "FuzzFail.h"
#include "MeshData.h"
#include "StlReader.h"
#include "StreamError.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir &Dir = *new QTemporaryDir;
    const QString Path = Dir.filePath(QStringLiteral("model.stl"));
    {
        QFile f(Path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFail("cannot write the scratch file");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TMeshData Mesh;
    // A mesh that was there before: a refused file must leave it.
    const std::vector<TMeshVertex> Before(3);
    Mesh.SetMesh(Before, {0, 1, 2});
    quint32 Count = 0;
    if (size >= 84)
        std::memcpy(&Count, data + 80, 4);
    try {
        LoadStlIntoMeshData(Mesh, Path);
    } catch (const EReadError &) {
        if (Mesh.Vertices().size() != 3 || Mesh.Indices().size() != 3)
            FuzzFail("a refused file changed the mesh");
        if (size >= 84 && quint64(size) >= 84 + 50ull * Count)
            FuzzFail("a file holding all its records was refused");
        return 0;
    }
    if (quint64(size) < 84 + 50ull * Count)
        FuzzFail("a short file was taken");
    if (Mesh.Vertices().size() != 3ull * Count || Mesh.Indices().size() != 3ull * Count)
        FuzzFail("the mesh does not hold three vertices per triangle");
    return 0;
}
