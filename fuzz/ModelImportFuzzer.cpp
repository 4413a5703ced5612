// Feeds arbitrary bytes to the model import as an OBJ, DAE or ASE file (the first byte chooses)
// and hands what the importer returns to the model. Every input must end in meshes or a refusal
// that leaves the model as it was, never a crash; imported meshes must survive the project text:
// their binary form reads back to the same form.
#include "ClassRegistry.h"
#include "FuzzApplication.h"
#include "FuzzFail.h"
#include "Model3D.h"
#include "Registration3D.h"
#include "UiRegistration.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

struct TSetup
{
    TSetup()
    {
        StartFuzzApplication("ModelImportFuzzer", [] {
            RegisterRtlClasses();
            RegisterUiClasses();
            Register3DClasses();
        });
    }
    QTemporaryDir Dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept for the process's life rather than torn down after the leak check has begun.
    static TSetup &S = *new TSetup;
    if (size == 0)
        return 0;
    static const char *const Extensions[] = {"obj", "dae", "ase"};
    const QString Path = S.Dir.filePath(QStringLiteral("model.") + QLatin1String(Extensions[data[0] % 3]));
    {
        QFile f(Path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFail("cannot write the scratch file");
        f.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1);
    }
    TModel3D Model;
    if (!Model.LoadFromFile(Path)) {
        if (!Model.MeshCollection().isEmpty())
            FuzzFail("a refused file left meshes");
        QFile::remove(Path);
        return 0;
    }
    QFile::remove(Path);
    if (Model.MeshCollection().isEmpty())
        FuzzFail("a file taken without meshes");
    const QByteArray Binary = Model.MeshesToBinary();
    TModel3D Again;
    Again.MeshesFromBinary(Binary);
    if (Again.MeshesToBinary() != Binary)
        FuzzFail("imported meshes do not survive their binary form");
    return 0;
}
