// Models: import through the model-file reader (files written here), the meshes kept in the
// project text, and refused mesh data.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Model3D.h"
#include "Render.h"
#include "Viewport3D.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns the full path, so a call can stand directly inside LoadFromFile. The QFile closes when
// the function returns, which puts the content on disk before the caller reads it. A failed open
// is reported but does not stop the test.
QString WriteFile(const QTemporaryDir &Dir, const char *Name, const QByteArray &Content)
{
    const QString path = Dir.filePath(QString::fromLatin1(Name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Content);
    return path;
}

// Two objects, a red and a blue square, each of two triangles.
const char *kObj = R"(mtllib parts.mtl
o RedPart
v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
usemtl red
f 1 2 3 4
o BluePart
v -1 -1 2
v 1 -1 2
v 1 1 2
usemtl blue
f 5 6 7
)";
// Has to be saved as parts.mtl, the name in the mtllib line of kObj, and its material names have
// to match the usemtl lines there.
const char *kMtl = R"(newmtl red
Ka 0 0 0
Kd 1 0 0
newmtl blue
Ka 0 0 0
Kd 0 0 1
)";

// One green triangle.
const char *kDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_effects>
    <effect id="green-fx"><profile_COMMON><technique sid="common"><phong>
      <diffuse><color>0 1 0 1</color></diffuse>
    </phong></technique></profile_COMMON></effect>
  </library_effects>
  <library_materials><material id="green" name="green"><instance_effect url="#green-fx"/></material></library_materials>
  <library_geometries>
    <geometry id="tri" name="tri"><mesh>
      <source id="tri-pos"><float_array id="tri-pos-array" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#tri-pos-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/></vertices>
      <triangles material="mat" count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene"><node id="n" name="n">
      <instance_geometry url="#tri"><bind_material><technique_common>
        <instance_material symbol="mat" target="#green"/>
      </technique_common></bind_material></instance_geometry>
    </node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// A damaged ASE file (a face list whose faces are misspelt) on which the importer crashes.
const char *kCrashingAse = R"(*3DSMAX_ASCIIEXPORT 200
*GEOMOBJECT {
 *FODE_NAME "Tri"
 *MESH {
  *TIMEVALUE 0
  *MESH_NUMVERTEX 3
  *MESH_NUMFACES 1
  *MESH_VERTEX_LIST {
  )*MESH_VERTEX 0 0.0 0.0 0.0
   *MESH_VERTEX 1 1.0 0.0 0.0
   *MESH_VERTEX 2 0.0 1.0 0.0
  }
  *MESH_FACE_LIST {
   *MESC_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1
  }
 }
}
)";

} // namespace

TEST(Model3D, LoadsObjAndDaeFilesWithTheirColours)
{
    QTemporaryDir dir;
    // The OBJ file refers to its material file by bare name, so both go into the same directory,
    // and this one has to exist before the model is loaded.
    WriteFile(dir, "parts.mtl", kMtl);
    TModel3D model;
    ASSERT_TRUE(model.LoadFromFile(WriteFile(dir, "parts.obj", kObj)));
    // An assertion rather than an expectation, because the next lines index both meshes.
    ASSERT_EQ(model.MeshCollection().size(), 2);
    const TModelMesh *red = model.MeshCollection()[0];
    const TModelMesh *blue = model.MeshCollection()[1];
    // Colours are alpha, red, green, blue from the high byte down: Kd 1 0 0 becomes FF FF 00 00
    // with full alpha.
    EXPECT_EQ(red->FileMaterial().Diffuse, 0xFFFF0000u);
    EXPECT_EQ(blue->FileMaterial().Diffuse, 0xFF0000FFu);
    // The quad is cut into two triangles, and both have normals; Y up in the file is Y down here.
    EXPECT_EQ(red->Data()->TriangleCount(), 2);
    // OBJ indices start at 1 and run on across objects, so "f 5 6 7" means the three vertices of
    // BluePart.
    EXPECT_EQ(blue->Data()->TriangleCount(), 1);
    // The file holds no normals, so these are made during import. The corners run
    // counter-clockwise, which gives +Z in the file and -Z here.
    for (int i = 0; i < red->Data()->VertexCount(); ++i)
        EXPECT_NEAR(red->Data()->Normal(i).Z, -1, 1e-6);
    // Z changes sign along with Y: the blue part lies at z = 2 in the file and at -2 here.
    EXPECT_EQ(blue->Data()->BoundingBox().Max.Z, -2);
    EXPECT_EQ(model.ChildrenCount(), 2);

    // Loading into the same model replaces its content: one mesh and one child remain, not three.
    ASSERT_TRUE(model.LoadFromFile(WriteFile(dir, "tri.dae", kDae)));
    ASSERT_EQ(model.MeshCollection().size(), 1);
    EXPECT_EQ(model.MeshCollection()[0]->FileMaterial().Diffuse, 0xFF00FF00u);
    // The third vertex is (0, 1, 0) in the file; only the sign of Y shows here because its Z is 0.
    EXPECT_EQ(model.MeshCollection()[0]->Data()->Position(2), TPoint3D(0, -1, 0));
    EXPECT_EQ(model.ChildrenCount(), 1);
}

TEST(Model3D, AFileThatFailsChangesNothing)
{
    QTemporaryDir dir;
    WriteFile(dir, "parts.mtl", kMtl);
    TModel3D model;
    ASSERT_TRUE(model.LoadFromFile(WriteFile(dir, "parts.obj", kObj)));
    // The serialized meshes serve as the snapshot, so a change in the stored mesh data shows up,
    // not just a change in their number.
    const QByteArray before = model.MeshesToBinary();
    // Three ways to fail: XML that breaks off, a readable OBJ with points but no faces, and a path
    // where no file exists. All run on the same model, so each one also starts from what the
    // previous failure left.
    for (const QString &file : {WriteFile(dir, "broken.dae", "<COLLADA><library_geometries><geometry"),
                                WriteFile(dir, "points.obj", "v 0 0 0\nv 1 0 0\np 1\n"),
                                dir.filePath(QStringLiteral("missing.obj"))}) {
        SCOPED_TRACE(qPrintable(file));
        EXPECT_FALSE(model.LoadFromFile(file));
        EXPECT_EQ(model.MeshesToBinary(), before);
        // The child count is checked apart from the bytes, so that a half-finished import cannot
        // leave extra children or remove the old ones.
        EXPECT_EQ(model.ChildrenCount(), 2);
    }
}

// The importer crashes on this file in the plain build; in instrumented builds its stray read may
// land elsewhere and the import may even succeed. Either way the program goes on, and a failed
// import leaves the model as it was.
TEST(Model3D, AFileThatCrashesTheImporterOnlyFailsTheImport)
{
    QTemporaryDir dir;
    WriteFile(dir, "parts.mtl", kMtl);
    TModel3D model;
    ASSERT_TRUE(model.LoadFromFile(WriteFile(dir, "parts.obj", kObj)));
    const QByteArray before = model.MeshesToBinary();
    // Both outcomes are accepted. What the test really demands is that the process survives the
    // call; after that, a failure must leave the old meshes and a success must have delivered
    // some.
    if (!model.LoadFromFile(WriteFile(dir, "crashing.ase", kCrashingAse))) {
        EXPECT_EQ(model.MeshesToBinary(), before);
        EXPECT_EQ(model.ChildrenCount(), 2);
    } else {
        EXPECT_FALSE(model.MeshCollection().isEmpty());
    }
}

TEST(Model3D, MeshesTravelInTheProjectTextAndBadDataIsRefused)
{
    QTemporaryDir dir;
    WriteFile(dir, "parts.mtl", kMtl);
    TViewport3D view;
    view.SetName(QStringLiteral("View"));
    view.SetSize(200, 200);
    // The view owns the model through the constructor argument, so it is not deleted here.
    // SetParent is a separate step that places it in the scene.
    auto *model = new TModel3D(&view);
    // The copy is searched for this name after loading, so the name has to travel in the text.
    model->SetName(QStringLiteral("Model1"));
    model->SetParent(&view);
    model->SetSize(10, 10, 10);
    ASSERT_TRUE(model->LoadFromFile(WriteFile(dir, "parts.obj", kObj)));
    const QImage image = RenderControl(&view);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    // Of the 40,000 pixels more than 1,000 must be painted; otherwise the picture comparison below
    // could succeed on two empty images.
    EXPECT_GT(painted, 1000);
    const QString text = ComponentToText(&view);
    // The meshes are children of the model but must not be written as objects. The two meshes
    // found in the copy therefore have to come from the data stored with the model itself.
    EXPECT_FALSE(text.contains(QStringLiteral("TModelMesh")));

    // The unique_ptr owns the whole loaded tree; copyView and loaded only point into it.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *copyView = qobject_cast<TViewport3D *>(copy.get());
    ASSERT_TRUE(copyView);
    auto *loaded = qobject_cast<TModel3D *>(copy->FindComponent(QStringLiteral("Model1")));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->MeshCollection().size(), 2);
    EXPECT_EQ(loaded->MeshCollection()[1]->FileMaterial().Diffuse, 0xFF0000FFu);
    // Compares every pixel, so geometry, colours, size and camera must all have survived the trip
    // through text.
    EXPECT_EQ(RenderControl(copyView), image);

    // A count of meshes that the bytes cannot hold, and a mesh cut short.
    QByteArray huge(4, '\0');
    // The data starts with a little-endian count. Here it claims 2,147,483,647 meshes and not one
    // byte follows, so the count must be checked against the bytes present before it is used.
    qToLittleEndian<quint32>(0x7FFFFFFF, huge.data());
    QByteArray cut = loaded->MeshesToBinary();
    // Cutting at the end leaves the leading count of two intact, so the fault shows only once
    // reading is under way.
    cut.chop(30);
    for (const QByteArray &bad : {huge, cut}) {
        EXPECT_THROW(loaded->MeshesFromBinary(bad), EConvertError);
        // The exception must come before the old meshes are given up. The second round relies on
        // this as well, since it uses the same model.
        EXPECT_EQ(loaded->MeshCollection().size(), 2);
    }
}
