// The scheme's 3D objects and material sources: new-object settings, the material picker, the
// design-time boxes and lines, the run-start settings, and the mesh's STL import.
#include "ComponentWriter.h"
#include "FakeDesignerServices.h"
#include "StreamError.h"
#include "Form.h"
#include "GraphicsTestSupport.h"
#include "Render.h"
#include "XObjects3D.h"
#include "XView3D.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cstring>

namespace {

// A bare viewport with objects made into it; Designing puts each new object in the design state.
struct Stage
{
    // The view owns the objects made by Add, so they go away together with the stage.
    TViewport3D View;
    // Add reads this flag once per object, so a test must set it before adding.
    bool Designing = false;
    Stage()
    {
        View.SetSize(300, 300);
        // Colour 0 is fully transparent. Tests can then tell drawn objects from background by
        // alpha alone.
        View.SetColor(0);
    }
    template <class T>
    T *Add(const char *Name)
    {
        auto *o = new T(&View);
        o->SetName(QString::fromLatin1(Name));
        o->SetParent(&View);
        if (Designing)
            o->SetState(TComponentStateFlag::csDesigning);
        return o;
    }
    QImage Render()
    {
        // Invalidating before each render lets a test change an object between two pictures and
        // compare the results.
        View.InvalidateScene();
        return RenderControl(&View);
    }
};

bool Greyish(const QColor &C)
{
    // Green and blue may each differ from red by at most 11: (100, 108, 95) passes, chocolate
    // (210, 105, 30) does not. Transparent black passes too, so callers check alpha first.
    return std::abs(C.red() - C.blue()) < 12 && std::abs(C.red() - C.green()) < 12;
}

// A binary STL file of the triangles given as nine coordinates each.
QByteArray StlFile(const std::vector<std::array<float, 9>> &Tris)
{
    // The binary layout is an 80-byte header, a 4-byte little-endian triangle count and then 50
    // bytes per triangle. One triangle gives 80 + 4 + 50 = 134 bytes.
    QByteArray out(80, '\0');
    char b[4];
    qToLittleEndian(quint32(Tris.size()), b);
    out.append(b, 4);
    for (const auto &t : Tris) {
        // The 12 bytes of the normal are left zero, which is no valid direction. A correct normal
        // after the import must therefore have been computed from the corners.
        out.append(QByteArray(12, '\0'));
        out.append(reinterpret_cast<const char *>(t.data()), 36);
        out.append(QByteArray(2, '\0'));
    }
    return out;
}

} // namespace

TEST(Objects3D, NewObjectsTakeTheirSettings)
{
    TGraphicsDesigner designer;
    Stage s;
    auto *cube = s.Add<TXCube3D>("Cube3D1");
    EXPECT_EQ(cube->Width(), 5);
    EXPECT_EQ(cube->Depth(), 5);
    EXPECT_FALSE(cube->ZWrite());
    EXPECT_TRUE(cube->HitTest());
    auto *grid = s.Add<TXGrid3D>("Grid3D1");
    EXPECT_EQ(grid->Frequency(), 2);
    EXPECT_EQ(grid->LineColor(), 0x95161618u);
    EXPECT_FALSE(grid->RunVisible());
    auto *light = s.Add<TXLight3D>("Light3D1");
    // Some settings come with the constructor, as for the cube and grid above, others with
    // IDDoAfterNew, which has to be called before they are checked.
    light->IDDoAfterNew();
    EXPECT_EQ(light->Color(), 0x99FFFF00u);
    float x = 3, y = 4, z = 0;
    // The position is passed by reference and adjusted in place: x and y stay 3 and 4, while z
    // goes from 0 to -5.
    light->IDSetPosition(x, y, z);
    EXPECT_EQ(QList<float>({x, y, z}), QList<float>({3, 4, -5}));
    auto *lit = s.Add<TXLightMaterialSource>("Mat1");
    lit->IDDoAfterNew();
    EXPECT_EQ(lit->Ambient(), 0xFFD2691Eu);
    EXPECT_TRUE(lit->IDGetDesignType().Contains(TPelmarkType::dtDontMove));
    auto *texture = s.Add<TXMaterialSource>("Mat2");
    // A material source has nothing to show in the view, so it returns no design object, unlike
    // the cube in the next check.
    EXPECT_EQ(texture->IDGetDesignImplementObject(), nullptr);
    EXPECT_TRUE(cube->IDGetDesignImplementObject());
    auto *mesh = s.Add<TXMesh3D>("Mesh3D1");
    mesh->IDDoAfterNew();
    ASSERT_EQ(mesh->Data()->VertexCount(), 8);
    ASSERT_EQ(mesh->Data()->IndexCount(), 48);
    // A cube needs 36 indices: 6 faces of 2 triangles with 3 corners each. The other 12 are zero
    // and form 4 triangles collapsed onto vertex 0, which draw nothing but belong to the expected
    // count of 48.
    for (int i = 36; i < 48; ++i)
        EXPECT_EQ(mesh->Data()->Indices()[i], 0u);
    EXPECT_EQ(mesh->Data()->Position(6), TPoint3D(-1, -1, -1));
}

TEST(Objects3D, AColorSourceCubeIsFlatChocolateAndTheColourIsStoredLowerCase)
{
    TGraphicsDesigner designer;
    Stage s;
    auto *source = s.Add<TXColorSource>("ColorSource1");
    source->IDDoAfterNew();
    auto *cube = s.Add<TXCube3D>("Cube3D1");
    cube->SetMaterialSource(source);
    // The cube is turned so that shading, if there were any, could show. Both sampled points must
    // still have exactly the source's colour.
    cube->RotationAngle()->SetPoint({20, 30, 0});
    const QImage img = s.Render();
    const QColor chocolate(0xD2, 0x69, 0x1E);
    EXPECT_EQ(img.pixelColor(150, 150), chocolate);
    EXPECT_EQ(img.pixelColor(150, 135), chocolate);
    EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0);

    const QString text = ComponentToText(source);
    // 4291979550 is 0xFFD2691E in decimal, the opaque chocolate that IDDoAfterNew sets.
    EXPECT_TRUE(text.contains(QStringLiteral("color = 4291979550"))) << qPrintable(text);
}

TEST(Objects3D, LightsShowTheirBoxAndLinesOnlyWhileDesignedAndEnabled)
{
    TGraphicsDesigner designer;
    // Each case fixes the two inputs and what may be seen: a yellow box, a grey box, and the
    // light's lines. At run time none of the three appears, even for an enabled light.
    struct Case
    {
        const char *What;
        bool Designing, Enabled;
        bool Yellow, Grey, Lines;
    } cases[] = {
        {"designed point light", true, true, true, false, true},
        {"designed disabled light", true, false, false, true, false},
        {"light at run time", false, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Stage s;
        s.Designing = c.Designing;
        auto *light = s.Add<TXLight3D>("Light3D1");
        light->SetSize(4, 4, 4);
        light->SetLightType(TLightType::Point);
        light->SetEnabled(c.Enabled);
        const QImage img = s.Render();
        // Inside the box, beside the lines that leave its centre.
        const QColor centre = img.pixelColor(160, 150);
        // Alpha is tested first because an unpainted pixel is transparent black, which Greyish
        // would accept. Yellow is recognised by red exceeding blue by more than 40.
        EXPECT_EQ(centre.alpha() > 0 && centre.red() > centre.blue() + 40, c.Yellow);
        EXPECT_EQ(centre.alpha() > 0 && Greyish(centre), c.Grey);
        // The diagonal to (-1, -1, -1) x 20 runs up and left, far outside the box.
        EXPECT_EQ(PaintedPixels(img, {60, 60, 40, 40}) > 10, c.Lines);
    }
}

TEST(Objects3D, TheGridShowsItsOutlineAndHidesAtRunStartUnlessRunVisible)
{
    TGraphicsDesigner designer;
    for (bool runVisible : {false, true}) {
        SCOPED_TRACE(runVisible);
        Stage s;
        auto *grid = s.Add<TXGrid3D>("Grid3D1");
        grid->SetFrequency(100);
        grid->SetRunVisible(runVisible);
        // One frequency step covers the whole grid: what is drawn at its corner is the outline.
        const QRect corner(54, 54, 12, 12);
        // Before the run starts the grid is drawn in both rounds, whatever RunVisible says.
        EXPECT_GT(PaintedPixels(s.Render(), corner), 0);
        // The start-of-run hook is called directly, without a run window. It copies RunVisible to
        // Visible and, in both rounds, turns off hit testing and sets the arrow cursor.
        grid->IRAfterRun();
        EXPECT_EQ(grid->Visible(), runVisible);
        EXPECT_FALSE(grid->HitTest());
        EXPECT_EQ(grid->Cursor(), crArrow);
        EXPECT_EQ(PaintedPixels(s.Render(), corner) > 0, runVisible);
    }
}

TEST(Objects3D, TheMaterialButtonPicksAmongTheMaterialSources)
{
    TGraphicsDesigner designer;
    TFakeDesignerServices services;
    TSchemeRun run(SchemeText(QStringLiteral(R"(  object View1: TXView3D
    object Color1: TXColorSource
    end
    object Light1: TXLightMaterialSource
    end
    object Sphere1: TXSphere3D
      MaterialSource = Color1
    end
  end
)")));
    ASSERT_TRUE(run.Scheme());
    auto *first = run.Get<TXColorSource>("Color1");
    auto *second = run.Get<TXLightMaterialSource>("Light1");
    auto *cube = run.Get<TXSphere3D>("Sphere1");
    ASSERT_TRUE(cube && first && second);
    // The fake list answers with the second source whatever it is asked, so a change of material
    // shows that the request was made and its result used.
    services.ObjectLists.Answer = [second](const TObjectListRequest &) {
        return TObjectListResult{{second}};
    };

    // A row that is not a material is left to the designer: the click returns false and no list is
    // requested.
    EXPECT_FALSE(cube->IDClickPropertyButton(QStringLiteral("Width")));
    EXPECT_TRUE(services.ObjectLists.Requests.isEmpty());

    EXPECT_TRUE(cube->IDClickPropertyButton(QStringLiteral("MaterialSource")));
    ASSERT_EQ(services.ObjectLists.Requests.size(), 1);
    const TObjectListRequest &request = services.ObjectLists.Requests.first();
    EXPECT_EQ(request.Caption, QStringLiteral(" Select: Material Source "));
    // The material in use is handed over as the default object, so the list can open on the
    // current choice.
    EXPECT_EQ(request.DefaultObjectName, QStringLiteral("Color1"));
    EXPECT_EQ(request.BaseFMXObject, run.Scheme());
    // Splitting the filter compares whole class names, which matters because the names share long
    // parts.
    const QStringList filter = request.ClasesFilter.split(QLatin1Char(','));
    for (const char *name : {"TXColorSource", "TXLightMaterialSource", "TXMaterialSource", "TColorMaterialSource"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(filter.contains(QStringLiteral("TMaterialSource")));
    EXPECT_EQ(cube->MaterialSource(), second);

    // A one-material object has no back material: the button is handled, nothing changes.
    cube->SetMaterialSource(first);
    EXPECT_TRUE(cube->IDClickPropertyButton(QStringLiteral("MaterialBackSource")));
    EXPECT_EQ(cube->MaterialSource(), first);

    // Cancelled: handled, and the material stays.
    services.ObjectLists.Answer = nullptr;
    EXPECT_TRUE(cube->IDClickPropertyButton(QStringLiteral("MaterialSource")));
    EXPECT_EQ(cube->MaterialSource(), first);
}

TEST(Objects3D, TheMeshImportsAnStlFileAndAFailedImportKeepsItsCube)
{
    TGraphicsDesigner designer;
    TFakeDesignerServices services;
    QTemporaryDir dir;
    Stage s;
    s.Designing = true;
    auto *mesh = s.Add<TXMesh3D>("Mesh3D1");
    mesh->IDDoAfterNew();

    const QString bad = dir.filePath(QStringLiteral("bad.stl"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These 20 bytes are fewer than the 84 that a binary file needs before its first triangle,
        // so reading has to fail.
        f.write("solid text\nendsolid\n");
    }
    services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return std::optional<QString>(bad); };
    EXPECT_THROW(mesh->IDClickPropertyButton(QStringLiteral("Model")), EReadError);
    EXPECT_EQ(services.OpenFiles.Requests.first().Filter, QStringLiteral("*.stl 3D  files|*.stl"));
    // The counts are those of the cube from IDDoAfterNew, which shows that the failed read did not
    // leave a half-filled or emptied mesh.
    EXPECT_EQ(mesh->Data()->VertexCount(), 8);
    EXPECT_EQ(mesh->Data()->IndexCount(), 48);

    // One triangle A, B, C whose stored normal is wrong: the import makes it again.
    const QString good = dir.filePath(QStringLiteral("tri.stl"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The corners are A (0, 0, 0), B (1, 0, 0) and C (0, 1, 0). The cross product of B - A and
        // C - A is (0, 0, 1), the normal expected at all three vertices below.
        f.write(StlFile({{0, 0, 0, 1, 0, 0, 0, 1, 0}}));
    }
    services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return std::optional<QString>(good); };
    EXPECT_TRUE(mesh->IDClickPropertyButton(QStringLiteral("Model")));
    ASSERT_EQ(mesh->Data()->VertexCount(), 3);
    EXPECT_EQ(mesh->Data()->Position(1), TPoint3D(1, 0, 0));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mesh->Data()->Normal(k), TPoint3D(0, 0, 1));

    // Cancelled: nothing changes.
    services.OpenFiles.Answer = nullptr;
    EXPECT_TRUE(mesh->IDClickPropertyButton(QStringLiteral("Model")));
    EXPECT_EQ(mesh->Data()->VertexCount(), 3);
    EXPECT_FALSE(mesh->IDClickPropertyButton(QStringLiteral("Width")));
}

TEST(Objects3D, AnEmptyMeshShowsAGreyBoxOnlyWhileDesigned)
{
    TGraphicsDesigner designer;
    for (bool designing : {true, false}) {
        SCOPED_TRACE(designing);
        Stage s;
        s.Designing = designing;
        // IDDoAfterNew is left out on purpose here: it would fill the mesh with the cube, and the
        // test needs one without geometry.
        auto *mesh = s.Add<TXMesh3D>("Mesh3D1");
        mesh->SetSize(10, 10, 10);
        const QImage img = s.Render();
        EXPECT_EQ(PaintedPixels(img, img.rect()) > 0, designing);
    }
}

TEST(Objects3D, AtRunStartObjectsIgnoreTheMouseAndKeepTheirGeometry)
{
    // The colour is given in decimal and the cube names its material before any run code asks for
    // it, so this also checks that the reader restores both.
    const QString text = SchemeText(QStringLiteral(R"(  object View1: TXView3D
    object Color1: TXColorSource
      color = 4291979550
    end
    object Cube1: TXCube3D
      MaterialSource = Color1
    end
    object Grid1: TXGrid3D
    end
    object Dummy1: TXDummy3D
    end
    object Mesh1: TXMesh3D
    end
  end
)"));
    TGraphicsDesigner designer;
    TSchemeRun run(text);
    ASSERT_TRUE(run.Scheme());
    auto *cube = run.Get<TXCube3D>("Cube1");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->MaterialSource(), run.Get<TXColorSource>("Color1"));
    EXPECT_EQ(run.Get<TXColorSource>("Color1")->Color(), 0xFFD2691Eu);
    // The four kinds must all lose hit testing and take the arrow cursor at run start. The cube
    // shows that this is a real change, since a new one has HitTest on.
    for (const char *name : {"Cube1", "Dummy1", "Mesh1", "Grid1"}) {
        auto *o = run.Get<TControl3D>(name);
        ASSERT_TRUE(o) << name;
        EXPECT_FALSE(o->HitTest()) << name;
        EXPECT_EQ(o->Cursor(), crArrow) << name;
    }
    // The scheme does not set RunVisible, and its default is false, so the grid is hidden once the
    // run has started.
    EXPECT_FALSE(run.Get<TXGrid3D>("Grid1")->Visible());
}

TEST(Objects3D, AModelsMaterialSourcesColourItsMeshesInChildOrder)
{
    TGraphicsDesigner designer;
    Stage s;
    auto *model = s.Add<TXModel3D>("Model3D1");
    TMeshData cube;
    FillUnitCubeMesh(cube);
    const TModel3D::TMeshPart part{cube.Vertices(), cube.Indices(), TMaterial::Default()};
    // The same cube is used for three meshes, as the test looks at which material each mesh gets
    // and not at its shape.
    model->SetMeshes({part, part, part});
    EXPECT_EQ(model->MeshCount(), 3);
    EXPECT_EQ(model->property("MeshCount").toInt(), 3);

    QList<TXColorSource *> sources;
    // There is one source more than there are meshes. The first three take meshes 0, 1 and 2 in
    // turn, and the fourth starts over at mesh 0, where it replaces sources[0].
    for (int i = 0; i < 4; ++i) {
        auto *source = new TXColorSource(&s.View);
        source->SetParent(model);
        sources << source;
    }
    auto materialOf = [model](int Mesh) { return model->MeshCollection()[Mesh]->MaterialSource(); };
    EXPECT_EQ(materialOf(0), sources[3]);
    EXPECT_EQ(materialOf(1), sources[1]);
    EXPECT_EQ(materialOf(2), sources[2]);

    // The last source moves before the others: it and the first two colour the meshes.
    sources[3]->SetIndex(model->MeshCount());
    EXPECT_EQ(materialOf(0), sources[3]);
    EXPECT_EQ(materialOf(1), sources[0]);
    EXPECT_EQ(materialOf(2), sources[1]);
}

TEST(Objects3D, ANewModelHoldsTheCubeAndASavedModelShowsTheSameInTheRunner)
{
    TGraphicsDesigner designer;
    TForm window;
    auto *view = new TXView3D(&window);
    view->SetName(QStringLiteral("View1"));
    view->SetParent(&window);
    auto *model = new TXModel3D(&window);
    model->SetName(QStringLiteral("Model1"));
    model->SetParent(view);
    model->IDDoAfterNew();
    EXPECT_EQ(model->WrapMode(), TMeshWrapMode::Fit);
    ASSERT_EQ(model->MeshCount(), 1);
    EXPECT_EQ(model->MeshCollection()[0]->Data()->IndexCount(), 48);
    auto *source = new TXColorSource(&window);
    source->SetName(QStringLiteral("Color1"));
    // This gives the source its chocolate colour, which is what the centre pixel is compared with
    // later.
    source->IDDoAfterNew();
    source->SetParent(model);
    EXPECT_EQ(model->MeshCollection()[0]->MaterialSource(), source);
    model->RotationAngle()->SetPoint({30, 40, 0});
    view->SetSize(300, 300);
    view->CameraPosition()->SetZ(-30);
    // The 3D picture alone: the designer's camera buttons are not part of it.
    const QImage designed = view->RenderImage();
    EXPECT_EQ(designed.pixelColor(150, 150), QColor(0xD2, 0x69, 0x1E));

    const QString text = ComponentToText(view);
    // The view's text becomes the body of a new scheme, so the run sees nothing but what was
    // saved: size, camera, rotation, mesh and the reference to the material.
    TSchemeRun run(SchemeText(text));
    ASSERT_TRUE(run.Scheme());
    auto *loaded = run.Get<TXModel3D>("Model1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->MeshCount(), 1);
    EXPECT_EQ(loaded->MeshCollection()[0]->MaterialSource(), run.Get<TXColorSource>("Color1"));
    // Not one pixel may differ. A picture of another size fails too, because DifferingPixels then
    // returns the full pixel count.
    EXPECT_EQ(DifferingPixels(run.Get<TXView3D>("View1")->RenderImage(), designed), 0);
}

TEST(Objects3D, ALabelShowsItsNameThenTheValuesItIsGiven)
{
    TGraphicsDesigner designer;
    Stage s;
    auto *label = s.Add<TXLabel3D>("Label3D1");
    // The label takes its text from its name at this point, so the name has to be set before. Add
    // does that.
    label->IDDoAfterNew();
    EXPECT_EQ(label->Text(), QStringLiteral("Label3D1"));
    EXPECT_EQ(label->WrapMode(), TMeshWrapMode::Fit);
    EXPECT_TRUE(label->IDGetDesignType().Contains(TPelmarkType::dtValueIn));
    const QImage named = s.Render();
    EXPECT_GT(PaintedPixels(named, named.rect()), 200);

    label->IRSetLinkToValue(42);
    EXPECT_EQ(label->Text(), QStringLiteral("42"));
    EXPECT_EQ(label->IRGetLinkToValue(), QVariant(42));
    EXPECT_GT(DifferingPixels(s.Render(), named), 100);
    // An empty QVariant turns into empty text, and a label without text leaves the whole picture
    // unpainted.
    label->SetValue(QVariant());
    EXPECT_EQ(label->Text(), QString());
    const QImage empty = s.Render();
    EXPECT_EQ(PaintedPixels(empty, empty.rect()), 0);
}

TEST(Objects3D, ANewPathIsARingWithAHole)
{
    TGraphicsDesigner designer;
    Stage s;
    auto *source = s.Add<TXColorSource>("Color1");
    source->IDDoAfterNew();
    auto *path = s.Add<TXPath3D>("Path3D1");
    // With the Fit mode checked below, the ring fills these 10 x 10 units, which gives the outer
    // radius of 5 used for the pixel positions.
    path->SetSize(10, 10, 2);
    path->IDDoAfterNew();
    path->SetMaterialSource(source);
    EXPECT_EQ(path->WrapMode(), TMeshWrapMode::Fit);
    EXPECT_EQ(path->Flatness(), 0);
    const QImage img = s.Render();
    // At distance 29 a unit is about 12.5 pixels: the ring (radii 3.7 and 5 units) runs from
    // 46 to 62 pixels from the centre, the hole inside.
    EXPECT_EQ(img.pixelColor(150, 150).alpha(), 0);
    // The offset 54 is the middle of the band from 46 to 62, and 80 further down lies beyond its
    // outer edge. Testing one point to the right and one above covers both axes.
    EXPECT_EQ(img.pixelColor(150 + 54, 150), QColor(0xD2, 0x69, 0x1E));
    EXPECT_EQ(img.pixelColor(150, 150 - 54), QColor(0xD2, 0x69, 0x1E));
    EXPECT_EQ(img.pixelColor(150 + 80, 150).alpha(), 0);
}

TEST(Objects3D, TheBackMaterialButtonOfAPathPicksTheBackMaterialOnly)
{
    TGraphicsDesigner designer;
    TFakeDesignerServices services;
    TSchemeRun run(SchemeText(QStringLiteral(R"(  object View1: TXView3D
    object Front1: TXColorSource
    end
    object Back1: TXColorSource
    end
    object Other1: TXLightMaterialSource
    end
    object Path1: TXPath3D
      MaterialSource = Front1
      MaterialBackSource = Back1
    end
  end
)")));
    ASSERT_TRUE(run.Scheme());
    auto *path = run.Get<TXPath3D>("Path1");
    auto *other = run.Get<TXLightMaterialSource>("Other1");
    ASSERT_TRUE(path && other);
    // The answer is of another class than the two sources already set, so it cannot be mistaken
    // for either when the path's materials are checked.
    services.ObjectLists.Answer = [other](const TObjectListRequest &) { return TObjectListResult{{other}}; };
    EXPECT_TRUE(path->IDClickPropertyButton(QStringLiteral("MaterialBackSource")));
    ASSERT_EQ(services.ObjectLists.Requests.size(), 1);
    // The default must be the current back material. Front1 here would mean that the button had
    // looked at the wrong property.
    EXPECT_EQ(services.ObjectLists.Requests.first().DefaultObjectName, QStringLiteral("Back1"));
    EXPECT_EQ(path->MaterialBackSource(), other);
    // The front material and the unset shaft material are checked as well, to show that the pick
    // reached the back material and nothing else.
    EXPECT_EQ(path->MaterialSource(), run.Get<TXColorSource>("Front1"));
    EXPECT_EQ(path->MaterialShaftSource(), nullptr);
    EXPECT_FALSE(path->IDClickPropertyButton(QStringLiteral("Flatness")));
}
