// The scene model: the space's conventions, object matrices, primitive meshes and the stored form
// of objects and mesh data.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Objects3D.h"
#include "Primitives.h"
#include "Shapes3D.h"
#include "StreamError.h"
#include "Viewport3D.h"
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds small scenes in memory and compares what they answer with values worked out by hand. Rays
// cast through a viewport or at a mesh, and points carried between local and absolute space, pin
// down the axes and the order of transforms. Generated meshes are checked by count, normals and
// bounds. Scenes written to text and read back, and hand-built byte blocks, cover the stored form,
// including input that must be refused. Each test makes its own objects, so none depends on
// another having run.
void ExpectNear(const TPoint3D &A, const TPoint3D &B, double Tol = 1e-9)
{
    EXPECT_NEAR(A.X, B.X, Tol);
    EXPECT_NEAR(A.Y, B.Y, Tol);
    EXPECT_NEAR(A.Z, B.Z, Tol);
}

// Where the built-in camera stands and which way it looks, for pivot angles.
struct CameraCase
{
    // Angles in degrees for the two nested pivots. The cases tilt about X with Inner alone and
    // turn about Y with Outer alone.
    TPoint3D Inner, Outer;
    TPoint3D Position, LooksAlong;
};

} // namespace

TEST(Scene3D, CameraPivotsFollowTheViewPresets)
{
    // The unturned camera stands at (0, 0, -30) and looks along +Z. Turning X by -90 takes +Z to
    // +Y, so the position becomes (0, -30, 0) and the view (0, 1, 0). Turning Y by 90 takes +Z to
    // +X, which gives (-30, 0, 0) and (1, 0, 0).
    const CameraCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, -30}, {0, 0, 1}},     // front
        {{-90, 0, 0}, {0, 0, 0}, {0, -30, 0}, {0, 1, 0}},   // top: above (Y is down), looking down
        {{90, 0, 0}, {0, 0, 0}, {0, 30, 0}, {0, -1, 0}},    // bottom
        {{0, 0, 0}, {0, 90, 0}, {-30, 0, 0}, {1, 0, 0}},    // left
        {{0, 0, 0}, {0, -90, 0}, {30, 0, 0}, {-1, 0, 0}},   // right
        {{0, 0, 0}, {0, 180, 0}, {0, 0, 30}, {0, 0, -1}},   // back
    };
    TViewport3D v;
    v.SetSize(600, 600);
    for (const CameraCase &c : cases) {
        // One viewport serves all cases, so both pivots are set each time; otherwise the turn of
        // the previous case would be added to this one.
        v.CameraInnerPivot()->RotationAngle()->SetPoint(c.Inner);
        v.CameraOuterPivot()->RotationAngle()->SetPoint(c.Outer);
        TPoint3D pos, dir;
        // (300, 300) is the middle of the 600 x 600 view, where the ray runs along the camera's
        // own axis and perspective does not bend it.
        v.ScreenToRay({300, 300}, pos, dir);
        ExpectNear(pos, c.Position);
        ExpectNear(dir, c.LooksAlong);
    }
}

TEST(Scene3D, LocalMatrixScalesTurnsAboutTheCentreThenMoves)
{
    TDummy parent;
    parent.Position()->SetPoint({10, 0, 0});
    parent.RotationAngle()->SetY(90); // +Z turns towards +X
    auto *child = new TDummy(&parent);
    child->SetParent(&parent);
    child->Position()->SetPoint({0, 0, 2});
    child->Scale()->SetPoint({2, 2, 2});
    // The child's origin moves to (0, 0, 2) in the parent, the parent's turn makes that (2, 0, 0),
    // and its position adds 10. For (0, 0, 1) the scale comes first: 1 becomes 2, the move makes
    // it 4, and the result is 14. Moving before scaling would give 16.
    ExpectNear(child->LocalToAbsolute3D({0, 0, 0}), {12, 0, 0});
    ExpectNear(child->LocalToAbsolute3D({0, 0, 1}), {14, 0, 0});
    ExpectNear(child->AbsoluteToLocal3D({14, 0, 0}), {0, 0, 1});

    // Turning about a rotation centre keeps that point where it was.
    TDummy d;
    d.RotationCenter()->SetPoint({1, 0, 0});
    d.RotationAngle()->SetZ(90);
    ExpectNear(d.LocalToAbsolute3D({1, 0, 0}), {1, 0, 0});
    // Relative to the centre the point is (1, 0, 0); a quarter turn about Z makes it (0, 1, 0),
    // and adding the centre back gives (1, 1, 0).
    ExpectNear(d.LocalToAbsolute3D({2, 0, 0}), {1, 1, 0});
    // X, then Y, then Z: (0, 1, 0) about X by 90 goes to (0, 0, 1), then about Y by 90 to (1, 0, 0).
    TDummy e;
    // The point tells the orders apart: with Y first, (0, 1, 0) would stay on its axis and X would
    // then leave it at (0, 0, 1).
    e.RotationAngle()->SetPoint({90, 90, 0});
    ExpectNear(e.LocalToAbsolute3D({0, 1, 0}), {1, 0, 0});
}

TEST(Scene3D, PrimitivesHaveTheCountsOfTheirConstructionAndFaceOutwards)
{
    struct Case
    {
        const char *Name;
        std::unique_ptr<TCustomMesh> Shape;
        int Vertices, Triangles;
    };
    // Shapes are built under their concrete types because the subdivision setters are called on
    // those; the table then takes them over as TCustomMesh.
    auto sphere = std::make_unique<TSphere>();
    auto cone = std::make_unique<TCone>();
    auto cube = std::make_unique<TCube>();
    auto cube2 = std::make_unique<TCube>();
    cube2->SetSubdivisionsWidth(3);
    cube2->SetSubdivisionsHeight(2);
    auto cone2 = std::make_unique<TCone>();
    cone2->SetSubdivisionsCap(3);
    cone2->SetSubdivisionsHeight(4);
    // A sphere ring has 17 vertices for 16 segments, as the seam is stored twice, and the segments
    // touching a pole are one triangle instead of two. The last cone has four side bands, giving 1
    // + 3 * 2 = 7 triangles per segment, and three cap rings, giving 1 + 2 * 2 = 5.
    Case cases[] = {
        {"sphere 16 x 12", std::move(sphere), 13 * 17, 16 * (2 * 12 - 2)},
        {"cone of 12 axes", std::move(cone), 2 * 13 + 1 + 13, 12 + 12},
        {"cube", std::move(cube), 24, 12},
        // front and back 4 x 3, left and right 2 x 3, top and bottom 4 x 2 vertices.
        {"cube 3, 2, 1", std::move(cube2), 2 * 12 + 2 * 6 + 2 * 8, 2 * 12 + 2 * 4 + 2 * 6},
        {"cone 12, cap 3, height 4", std::move(cone2), 5 * 13 + 1 + 3 * 13, 12 * 7 + 12 * 5},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Three different sides show a swapped axis in the bounds, and normals that lose unit
        // length under uneven scaling.
        c.Shape->SetSize(4, 6, 5);
        const TMeshData &m = c.Shape->MeshData();
        EXPECT_EQ(m.VertexCount(), c.Vertices);
        EXPECT_EQ(m.TriangleCount(), c.Triangles);
        for (int i = 0; i < m.VertexCount(); ++i)
            ASSERT_NEAR(m.Normal(i).Length(), 1.0, 1e-6) << "vertex " << i;
        // Convex shapes about the origin: every face turns away from the centre, and the mesh
        // fills the size.
        for (int t = 0; t < m.TriangleCount(); ++t) {
            const TPoint3D n = m.FaceNormal(t);
            const TPoint3D a = m.Position(int(m.Indices()[std::size_t(t) * 3]));
            // One corner is enough: all three lie in the face's plane, so each has the same
            // product with the normal, positive when the origin is behind the face.
            ASSERT_GT(n.DotProduct(a), 0) << "triangle " << t;
        }
        const TBox3D b = m.BoundingBox();
        ExpectNear(b.Min, {-2, -3, -2.5}, 1e-6);
        ExpectNear(b.Max, {2, 3, 2.5}, 1e-6);
    }
}

TEST(Scene3D, ConePeakNormalsJoinOrFollowTheirSegment)
{
    TCone cone;
    cone.SetSize(2, 2, 2);
    EXPECT_EQ(cone.MeshData().Normal(0), TPoint3D(0, -1, 0));
    // The mesh has already been read once, so this also needs the change to reach data that was
    // built before it.
    cone.SetJoinPeakNormals(false);
    const TPoint3D n = cone.MeshData().Normal(0);
    EXPECT_LT(n.Y, 0);
    // With radius 1 and height 2 the slope's normal is about 0.89 sideways and 0.45 upwards, well
    // clear of the limit, while a joined peak has 0 sideways.
    EXPECT_GT(std::hypot(n.X, n.Z), 0.5);
}

TEST(Scene3D, ObjectsStreamWithTheirPositionsAndDefaults)
{
    TViewport3D root;
    root.SetName(QStringLiteral("View"));
    auto *cube = new TCube(&root);
    cube->SetParent(&root);
    cube->SetName(QStringLiteral("Cube1"));
    cube->Position()->SetPoint({1.5, -2, 3});
    cube->RotationAngle()->SetY(45);
    cube->SetSize(5, 5, 5);
    auto *mat = new TLightMaterialSource(&root);
    mat->SetParent(&root);
    mat->SetName(QStringLiteral("Mat1"));
    mat->SetDiffuse(0xFFFF0000);
    cube->SetMaterialSource(mat);
    auto *light = new TLight(&root);
    // The light's owner is the root but its parent is the cube. After reading, it must be found by
    // name from the root and still hang below the cube.
    light->SetParent(cube);
    light->SetName(QStringLiteral("Light1"));
    light->SetLightType(TLightType::Spot);

    const QString text = ComponentToText(&root);
    EXPECT_TRUE(text.contains(QStringLiteral("Position.X = 1.5"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("RotationAngle.Y = 45")));
    EXPECT_TRUE(text.contains(QStringLiteral("MaterialSource = Mat1")));
    EXPECT_TRUE(text.contains(QStringLiteral("LightType = Spot")));
    // Stored defaults are left out; the cube's own ZWrite default is False.
    EXPECT_FALSE(text.contains(QStringLiteral("ZWrite")));
    EXPECT_FALSE(text.contains(QStringLiteral("SubdivisionsWidth")));
    // The built-in camera is not part of the text.
    EXPECT_FALSE(text.contains(QStringLiteral("TCamera")));

    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *v = qobject_cast<TViewport3D *>(back.get());
    ASSERT_TRUE(v);
    auto *c = qobject_cast<TCube *>(v->FindComponent(QStringLiteral("Cube1")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Position()->Point(), TPoint3D(1.5, -2, 3));
    EXPECT_EQ(c->RotationAngle()->Y(), 45);
    EXPECT_FALSE(c->ZWrite());
    EXPECT_EQ(c->Parent(), v);
    ASSERT_TRUE(c->MaterialSource());
    EXPECT_EQ(c->MaterialSource()->Name(), QStringLiteral("Mat1"));
    auto *l = qobject_cast<TLight *>(v->FindComponent(QStringLiteral("Light1")));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Parent(), c);
    // Writing the reloaded scene again must give the same text, which also covers stored
    // properties that have no check of their own here.
    EXPECT_EQ(ComponentToText(v), text);
}

TEST(Scene3D, MaterialSourceReferenceIsClearedWhenTheSourceGoes)
{
    TViewport3D root;
    auto *cube = new TCube(&root);
    cube->SetParent(&root);
    auto *mat = new TColorMaterialSource(&root);
    cube->SetMaterialSource(mat);
    // The source goes before the cube that refers to it, so the cube has to drop its pointer at
    // this moment. Material() still answers afterwards, with the kind Lit.
    delete mat;
    EXPECT_EQ(cube->MaterialSource(), nullptr);
    EXPECT_EQ(cube->Material().Kind, TMaterial::TKind::Lit);

    // A source with another owner is forgotten too.
    auto other = std::make_unique<TLightMaterialSource>();
    cube->SetMaterialSource(other.get());
    other.reset();
    EXPECT_EQ(cube->MaterialSource(), nullptr);
}

namespace {

// A mesh of N triangles in a fan around the origin, with normals and texture coordinates.
std::vector<TMeshVertex> FanVertices(int N)
{
    std::vector<TMeshVertex> v;
    for (int i = 0; i <= N + 1; ++i) {
        const float a = float(i) * 0.01f;
        v.push_back({std::cos(a) * 3, std::sin(a) * 3, a, 0, 0, -1, a / 2, 1 - a / 3});
    }
    return v;
}

std::vector<std::uint32_t> FanIndices(int N)
{
    std::vector<std::uint32_t> ix;
    // Every triangle shares vertex 0 and takes the next two neighbours. The highest index is N +
    // 1, the last vertex FanVertices makes for the same N.
    for (int i = 0; i < N; ++i)
        ix.insert(ix.end(), {0u, std::uint32_t(i + 1), std::uint32_t(i + 2)});
    return ix;
}

} // namespace

TEST(Scene3D, MeshOfAThousandTrianglesSavesAndReloadsEqual)
{
    TViewport3D root;
    root.SetName(QStringLiteral("View"));
    auto *mesh = new TMesh(&root);
    mesh->SetParent(&root);
    mesh->SetName(QStringLiteral("Mesh1"));
    // This is 1002 vertices and 3000 indices, or 8 + 1002 * 32 + 3000 * 4 = 44072 bytes in the
    // binary form that Blob below lays out.
    mesh->Data()->SetMesh(FanVertices(1000), FanIndices(1000));
    mesh->SetWrapMode(TMeshWrapMode::Fit);
    ASSERT_EQ(mesh->Data()->TriangleCount(), 1000);

    const QString text = ComponentToText(&root);
    EXPECT_TRUE(text.contains(QStringLiteral("Data.Mesh = {")));
    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *m = qobject_cast<TMesh *>(back->FindComponent(QStringLiteral("Mesh1")));
    ASSERT_TRUE(m);
    // Compared exactly, without a tolerance: the stored form must bring back the same values, not
    // rounded ones.
    EXPECT_TRUE(*m->Data() == *mesh->Data());
    EXPECT_EQ(m->WrapMode(), TMeshWrapMode::Fit);
    // An empty mesh writes nothing.
    m->Data()->Clear();
    EXPECT_FALSE(ComponentToText(back.get()).contains(QStringLiteral("Data.Mesh")));
}

namespace {

// Lays out mesh data by hand: two little-endian counts, 32 zero bytes per vertex record, then 4
// bytes per index. The counts are given apart from the real contents so that a header can disagree
// with what follows it.
QByteArray Blob(quint32 Vertices, quint32 Indices, int VertexRecords, const std::vector<quint32> &IndexValues)
{
    QByteArray b(8, 0);
    qToLittleEndian(Vertices, b.data());
    qToLittleEndian(Indices, b.data() + 4);
    b.append(QByteArray(VertexRecords * 32, 0));
    for (quint32 i : IndexValues) {
        char le[4];
        qToLittleEndian(i, le);
        b.append(le, 4);
    }
    return b;
}

} // namespace

TEST(Scene3D, MeshDataThatItsBytesCannotHoldIsRefused)
{
    QByteArray nan = Blob(3, 3, 3, {0, 1, 2});
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // Offset 8 is just past the two counts, the first float of the first vertex. The rest of the
    // block is valid, so this value alone must cause the refusal.
    std::memcpy(nan.data() + 8, &bad, 4);
    // Each block breaks one rule. The huge counts matter for arithmetic too: 0xFFFFFFFF * 32 wraps
    // in 32 bits, so the size has to be worked out in a wider type. 0xFFFFFFFF is itself divisible
    // by three, so as an index count it fails on length and not on the rule of threes.
    const struct
    {
        const char *Name;
        QByteArray Data;
    } cases[] = {
        {"shorter than its counts", Blob(3, 0, 2, {})},
        {"huge vertex count, few bytes", Blob(0xFFFFFFFF, 0, 1, {})},
        {"huge index count, few bytes", Blob(3, 0xFFFFFFFF, 3, {0, 1, 2})},
        {"longer than its counts", Blob(3, 3, 4, {0, 1, 2})},
        {"cut inside the header", QByteArray(5, 1)},
        {"index beyond the vertices", Blob(3, 3, 3, {0, 1, 3})},
        {"indices not in threes", Blob(3, 4, 3, {0, 1, 2, 0})},
        {"not a number", nan},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TMesh mesh;
        mesh.SetName(QStringLiteral("Mesh7"));
        mesh.Data()->SetMesh(FanVertices(1), FanIndices(1));
        try {
            mesh.Data()->FromBinary(c.Data);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Mesh7: "))) << qPrintable(e.Message());
        }
        // The previous mesh is kept.
        EXPECT_EQ(mesh.Data()->TriangleCount(), 1);
    }
    // Valid data of the same form is read.
    TMeshData ok;
    // All three vertices are zero, so the triangle has no area; it is still accepted, as reading
    // checks the form and not the shape.
    ok.FromBinary(Blob(3, 3, 3, {0, 1, 2}));
    EXPECT_EQ(ok.TriangleCount(), 1);

    // In a project text the error names the object and the property.
    const QString text = QStringLiteral("object Mesh9: TMesh\n  Data.Mesh = {FFFFFFFF0000000000}\nend\n");
    try {
        std::unique_ptr<TComponent> c(ComponentFromText(text));
        ADD_FAILURE() << "read";
    } catch (const EReadError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error reading Mesh9.Data.Mesh: Mesh9: "))) << qPrintable(e.Message());
    }
}

TEST(Scene3D, MeshWrapModesPlaceTheDataInTheSize)
{
    TMesh mesh;
    mesh.SetSize(10, 10, 10);
    // A box from (0, 0, 0) to (2, 1, 1) made of two triangles on its diagonal plane.
    std::vector<TMeshVertex> v = {{0, 0, 0}, {2, 0, 1}, {2, 1, 1}, {0, 1, 0}};
    mesh.Data()->SetMesh(v, {0, 1, 2, 0, 2, 3});
    // Shoots along +Z from Z = -100, in front of the mesh, so the hit's Z shows where the data was
    // placed. A miss gives -999, far outside the size.
    auto hitAt = [&mesh](double X, double Y) {
        TPoint3D hit;
        const bool ok = mesh.RayCastIntersect({X, Y, -100}, {0, 0, 1}, hit);
        return ok ? hit : TPoint3D{-999, -999, -999};
    };
    mesh.SetWrapMode(TMeshWrapMode::Original);
    ExpectNear(hitAt(1, 0.5), {1, 0.5, 0.5});
    // Stretch: 2 x 1 x 1 fills 10 x 10 x 10 about the centre.
    mesh.SetWrapMode(TMeshWrapMode::Stretch);
    ExpectNear(hitAt(0, 0), {0, 0, 0});
    // The plane is Z = X / 2 in the data. Stretch scales X by 5 and Z by 10 about the centre, so
    // 4.9 comes from X = 1.98 and Z = 0.99, and (0.99 - 0.5) * 10 is 4.9 again.
    ExpectNear(hitAt(4.9, 4.9), {4.9, 4.9, 4.9});
    // Fit: scaled by 5 evenly, so it spans -5..5 in X and -2.5..2.5 in Y.
    mesh.SetWrapMode(TMeshWrapMode::Fit);
    ExpectNear(hitAt(4.9, 2.4), {4.9, 2.4, 4.9 / 2});
    // Y = 3 is above the 2.5 that Fit reaches, though Stretch would have filled it.
    EXPECT_EQ(hitAt(0, 3).X, -999);
}
