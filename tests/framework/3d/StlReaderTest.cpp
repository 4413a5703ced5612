// The binary STL reader against files written here: header and count, vertex order and
// texture coordinates, files it must refuse without touching the mesh, and a closed cube whose
// outside is its front.
#include "Exception.h"
#include "MeshData.h"
#include "Render.h"
#include "Shapes3D.h"
#include "StlReader.h"
#include "StreamError.h"
#include "Viewport3D.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <gtest/gtest.h>

namespace {

using TTri = std::array<TPoint3D, 3>;

// A binary STL file: Header (padded with zeros to 80 bytes, or cut), the count Count, then
// one record per triangle with the normal Normal, then Trailing.
QByteArray StlBytes(const QByteArray &Header, quint32 Count, const std::vector<TTri> &Tris,
                    const TPoint3D &Normal = {0, 0, -1}, const QByteArray &Trailing = {})
{
    QByteArray out = Header.left(80);
    out.append(QByteArray(80 - out.size(), '\0'));
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto putF = [&put32](double v) {
        const float f = float(v);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        put32(bits);
    };
    auto putP = [&putF](const TPoint3D &p) {
        putF(p.X);
        putF(p.Y);
        putF(p.Z);
    };
    put32(Count);
    for (const TTri &t : Tris) {
        putP(Normal);
        for (const TPoint3D &p : t)
            putP(p);
        out.append("\x07\x00", 2);
    }
    return out + Trailing;
}

// The twelve triangles of a cube of half size 1 about the origin, each turning
// counter-clockwise seen from outside, as STL files are written.
std::vector<TTri> CubeTriangles()
{
    const TPoint3D v[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::vector<TTri> tris;
    for (const auto &q : quads) {
        tris.push_back({v[q[0]], v[q[1]], v[q[2]]});
        tris.push_back({v[q[0]], v[q[2]], v[q[3]]});
    }
    return tris;
}

struct StlFiles
{
    QTemporaryDir Dir;
    QString Write(const QByteArray &Bytes)
    {
        const QString name = Dir.filePath(QStringLiteral("f%1.stl").arg(++m_count));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return name;
    }

private:
    int m_count = 0;
};

// A mesh holding one triangle, to see that refused files leave it alone.
void PutTriangle(TMeshData &Data)
{
    Data.SetMesh({TMeshVertex{0, 0, 0}, TMeshVertex{1, 0, 0}, TMeshVertex{0, 1, 0}}, {0, 1, 2});
}

} // namespace

TEST(StlReader, HeaderCountAndTrianglesInFileOrder)
{
    StlFiles files;
    const TTri abc{TPoint3D{1, 2, 3}, TPoint3D{4, 5, 6}, TPoint3D{7, 8, 9}};
    const QByteArray eighty(80, 'h');
    struct Case
    {
        const char *What;
        QByteArray Bytes;
        QString Header;
        int Triangles;
    } cases[] = {
        {"no triangles", StlBytes("empty part", 0, {}), QStringLiteral("empty part"), 0},
        {"one triangle", StlBytes("one", 1, {abc}), QStringLiteral("one"), 1},
        {"header without a zero", StlBytes(eighty, 1, {abc}), QString::fromLatin1(eighty), 1},
        {"header starting with a zero", StlBytes(QByteArray("\0rest", 5), 1, {abc}), QString(), 1},
        {"Latin-1 header", StlBytes("caf\xe9", 0, {}), QStringLiteral("caf\u00e9"), 0},
        {"trailing bytes", StlBytes("t", 1, {abc}, {0, 0, -1}, QByteArray(37, 'x')), QStringLiteral("t"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TMeshData data;
        PutTriangle(data);
        EXPECT_EQ(LoadStlIntoMeshData(data, files.Write(c.Bytes)), c.Header);
        ASSERT_EQ(data.VertexCount(), 3 * c.Triangles);
        ASSERT_EQ(data.IndexCount(), 3 * c.Triangles);
        if (c.Triangles == 0)
            continue;
        EXPECT_EQ(data.Position(0), abc[0]);
        EXPECT_EQ(data.Position(1), abc[1]);
        EXPECT_EQ(data.Position(2), abc[2]);
        EXPECT_EQ(data.TexCoord(0), QPointF(0, 0));
        EXPECT_EQ(data.TexCoord(1), QPointF(1, 0));
        EXPECT_EQ(data.TexCoord(2), QPointF(0, 1));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(data.Normal(k), TPoint3D(0, 0, -1));
            EXPECT_EQ(data.Indices()[k], std::uint32_t(k));
        }
    }
}

TEST(StlReader, RefusedFilesLeaveTheMeshAsItWas)
{
    StlFiles files;
    const TTri abc{TPoint3D{1, 2, 3}, TPoint3D{4, 5, 6}, TPoint3D{7, 8, 9}};
    QByteArray huge = StlBytes("huge", 0xFFFFFFFFu, {abc});
    ASSERT_EQ(huge.size(), 134);
    QByteArray shortRecord = StlBytes("short", 2, {abc});
    const QByteArray text = "solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                            "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid cube\n";
    struct Case
    {
        const char *What;
        QString File;
    } cases[] = {
        {"a count of four billion in 134 bytes", files.Write(huge)},
        {"one record short", files.Write(shortRecord)},
        {"a text file", files.Write(text)},
        {"shorter than the header", files.Write("solid")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TMeshData data;
        PutTriangle(data);
        try {
            LoadStlIntoMeshData(data, c.File);
            ADD_FAILURE() << "read";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
        }
        EXPECT_EQ(data.VertexCount(), 3);
        EXPECT_EQ(data.Position(1), TPoint3D(1, 0, 0));
    }
    TMeshData data;
    PutTriangle(data);
    EXPECT_THROW(LoadStlIntoMeshData(data, files.Dir.filePath(QStringLiteral("missing.stl"))), EFOpenError);
    EXPECT_EQ(data.VertexCount(), 3);
}

// A closed cube written as STL files are: after the face normals are made again, every one
// points out of the cube, and the cube's front faces show without TwoSide.
TEST(StlReader, ACubeFacesOutwards)
{
    StlFiles files;
    TViewport3D view;
    view.SetSize(200, 200);
    view.SetColor(0);
    auto *red = new TColorMaterialSource(&view);
    red->SetParent(&view);
    red->SetColor(0xFFFF0000);
    auto *mesh = new TMesh(&view);
    mesh->SetParent(&view);
    mesh->SetSize(8, 8, 8);
    mesh->SetMaterialSource(red);
    LoadStlIntoMeshData(*mesh->Data(), files.Write(StlBytes("cube", 12, CubeTriangles(), {0, 0, 0})));
    mesh->Data()->CalcFaceNormals();
    ASSERT_EQ(mesh->Data()->TriangleCount(), 12);
    for (int t = 0; t < 12; ++t) {
        const TPoint3D centre = (mesh->Data()->Position(3 * t) + mesh->Data()->Position(3 * t + 1) +
                                 mesh->Data()->Position(3 * t + 2)) * (1.0 / 3);
        EXPECT_GT(mesh->Data()->FaceNormal(t).DotProduct(centre), 0) << "triangle " << t;
    }
    mesh->SetTwoSide(false);
    const QImage img = RenderControl(&view);
    EXPECT_EQ(img.pixelColor(100, 100), QColor(255, 0, 0));
    // Turned half round, the far side is a front too.
    mesh->RotationAngle()->SetY(180);
    EXPECT_EQ(RenderControl(&view).pixelColor(100, 100), QColor(255, 0, 0));
}
