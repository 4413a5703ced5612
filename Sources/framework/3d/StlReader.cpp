/*
 * Takes a binary triangle file through a size check, one bulk read of the packed records and a
 * conversion to vertices, then hands the finished arrays to the mesh in one call. Each read goes
 * through ReadExactly(), which throws on a short one, so the code after it can count on full
 * buffers. Byte order is put right float by float during the conversion.
 */
#include "StlReader.h"
#include "Exception.h"
#include "MeshData.h"
#include "StreamError.h"
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kHeaderSize = 80;
constexpr qint64 kPrefixSize = kHeaderSize + 4;

[[noreturn]] void ReadFailed()
{
    throw EReadError(QStringLiteral("Stream read error"), 0);
}

void ReadExactly(QFile &File, char *Buffer, qint64 Size)
{
    // A read error, which answers -1, ends the same way as a short read.
    if (File.read(Buffer, Size) != Size)
        ReadFailed();
}

float LittleFloat(float Value)
{
    // The records are little-endian; on a big-endian host the bytes turn round.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return Value;
    std::uint32_t bits;
    // Copying the bytes gives access to the bits of the float without breaking the aliasing rules.
    std::memcpy(&bits, &Value, 4);
    bits = qFromLittleEndian(bits);
    std::memcpy(&Value, &bits, 4);
    return Value;
}

TMeshVertex Vertex(const TStlPoint &P, const TStlPoint &N, float U, float V)
{
    TMeshVertex v;
    v.X = LittleFloat(P.X);
    v.Y = LittleFloat(P.Y);
    v.Z = LittleFloat(P.Z);
    v.NX = LittleFloat(N.X);
    v.NY = LittleFloat(N.Y);
    v.NZ = LittleFloat(N.Z);
    v.U = U;
    v.V = V;
    return v;
}

} // namespace

QString LoadStlIntoMeshData(TMeshData &Data, const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));

    char header[kHeaderSize];
    ReadExactly(file, header, kHeaderSize);
    // The length is bounded because a header that fills all 80 bytes has no terminating zero.
    const QString text = QString::fromLatin1(header, qstrnlen(header, kHeaderSize));
    unsigned char countBytes[4];
    ReadExactly(file, reinterpret_cast<char *>(countBytes), 4);
    // Kept in 64 bits so that the size below cannot overflow: 4294967295 records need 214748364834
    // bytes.
    const std::uint64_t count = qFromLittleEndian<std::uint32_t>(countBytes);

    // The records must be there before anything is allocated for them: a count of four billion
    // in a small file is refused, not reserved.
    const std::uint64_t needed = std::uint64_t(kPrefixSize) + count * sizeof(TTriPoly);
    if (std::uint64_t(file.size()) < needed)
        ReadFailed();

    std::vector<TTriPoly> records(count);
    ReadExactly(file, reinterpret_cast<char *>(records.data()), qint64(count * sizeof(TTriPoly)));
    file.close();

    std::vector<TMeshVertex> vertices;
    vertices.reserve(count * 3);
    for (const TTriPoly &r : records) {
        vertices.push_back(Vertex(r.Point1, r.Normal, 0, 0));
        vertices.push_back(Vertex(r.Point2, r.Normal, 1, 0));
        vertices.push_back(Vertex(r.Point3, r.Normal, 0, 1));
    }
    // Triangles share no vertices, since each has its own normal, so every index is simply its
    // position.
    std::vector<std::uint32_t> indices(count * 3);
    for (std::size_t j = 0; j < indices.size(); ++j)
        indices[j] = std::uint32_t(j);
    Data.SetMesh(std::move(vertices), std::move(indices));
    return text;
}
