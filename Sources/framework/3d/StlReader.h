#pragma once
// The binary STL reader: fills a mesh from a file of triangles (an 80-byte header, a 32-bit
// little-endian count n, then n records of 50 bytes: the normal, three vertices as 32-bit
// floats, and a 16-bit attribute that is ignored). The text form is not recognised: every file
// is read as binary, so a text file fails as a short one does. Bytes after the last record are
// ignored.
//
// Each triangle keeps the file's vertex order, so that a closed mesh whose triangles turn
// counter-clockwise seen from outside (as binary STL files are written) shows its outside as the
// front (MeshData.h). Vertex k = 3 i gets the first point, k + 1 the second, k + 2 the third; all
// three take the stored normal and the texture coordinates (0, 0), (1, 0) and (0, 1). Index j = j.
//
// Errors: a file that cannot be opened raises EFOpenError; a file shorter than 84 + 50 n bytes
// raises EReadError "Stream read error". Both are raised before anything is allocated for the
// records and before the mesh changes: a failed read leaves the mesh as it was.
// Any thread; the mesh is changed once, at the end.
#include <QString>
#include <cstdint>

class TMeshData;

#pragma pack(push, 1)
struct TStlPoint
{
    float X, Y, Z;
};
struct TTriPoly
{
    TStlPoint Normal;
    TStlPoint Point1;
    TStlPoint Point2;
    TStlPoint Point3;
    std::uint16_t TEMP;
};
#pragma pack(pop)
static_assert(sizeof(TTriPoly) == 50, "an STL record is 50 bytes");

// Reads FileName into Data and answers the header: its bytes up to the first zero (all 80 when
// there is none), read as Latin-1.
QString LoadStlIntoMeshData(TMeshData &Data, const QString &FileName);
