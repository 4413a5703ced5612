// Pixels of the software renderer, through the viewport's paint (RenderControl, offscreen).
#include "Context3D.h"
#include "Extruded3D.h"
#include "MeshData.h"
#include "Objects3D.h"
#include "Render.h"
#include "Shapes3D.h"
#include "Viewport3D.h"
#include <QColor>
#include <QSet>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <thread>

namespace {

constexpr double Tan22_5 = 0.41421356237309503;

// A 600 x 600 viewport with the default camera and a transparent background.
struct Stage
{
    TViewport3D View;
    Stage()
    {
        View.SetSize(600, 600);
        View.SetColor(0);
    }
    template <class T>
    T *Add(TFmxObject *Parent = nullptr)
    {
        auto *o = new T(&View);
        o->SetParent(Parent ? Parent : &View);
        return o;
    }
    TCube *Cube(double Size, TMaterialSource *Material = nullptr)
    {
        auto *c = Add<TCube>();
        c->SetSize(Size, Size, Size);
        c->SetMaterialSource(Material);
        return c;
    }
    TColorMaterialSource *Color(TAlphaColor C)
    {
        auto *m = Add<TColorMaterialSource>();
        m->SetColor(C);
        return m;
    }
    QImage Render() { return RenderControl(&View); }
};

QColor Px(const QImage &Img, int X, int Y) { return Img.pixelColor(X, Y); }

// The box of the pixels that are not transparent.
QRect Drawn(const QImage &Img)
{
    QRect r;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (qAlpha(Img.pixel(x, y)) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Where the default camera puts point (X, Y, Z) on a 600 x 600 picture.
QPointF Expected(double X, double Y, double Z)
{
    const double f = 300 / Tan22_5;
    return {300 + f * X / (Z + 30), 300 + f * Y / (Z + 30)};
}

} // namespace

TEST(Render3D, LitRedCubeIsRepeatableCentredAndWhereTheCameraPutsIt)
{
    Stage s;
    auto *red = s.Add<TLightMaterialSource>();
    red->SetDiffuse(0xFFFF0000);
    s.Cube(5, red);
    s.Add<TLight>(); // directional, shining along +Z

    const QImage a = s.Render();
    ASSERT_EQ(a.size(), QSize(600, 600));
    const int renders = s.View.RenderCount();
    s.View.InvalidateScene();
    const QImage b = s.Render();
    EXPECT_EQ(s.View.RenderCount(), renders + 1);
    EXPECT_TRUE(a == b);

    const QColor centre = Px(a, 300, 300);
    EXPECT_EQ(centre.alpha(), 255);
    // Red, with the default material's white highlight where the light reflects to the camera.
    EXPECT_GT(centre.red(), 240);
    EXPECT_GT(centre.red() - centre.green(), 100);
    EXPECT_EQ(centre.green(), centre.blue());
    EXPECT_EQ(Px(a, 0, 0).alpha(), 0);
    EXPECT_EQ(Px(a, 599, 599).alpha(), 0);

    // The front face (z = -2.5) is what shows of a cube seen head on.
    const QRect r = Drawn(a);
    const QPointF tl = Expected(-2.5, -2.5, -2.5), br = Expected(2.5, 2.5, -2.5);
    EXPECT_NEAR(r.left(), tl.x(), 1);
    EXPECT_NEAR(r.top(), tl.y(), 1);
    EXPECT_NEAR(r.right() + 1, br.x(), 1);
    EXPECT_NEAR(r.bottom() + 1, br.y(), 1);

    // Nothing changed: the picture is reused, not rendered again.
    s.Render();
    EXPECT_EQ(s.View.RenderCount(), renders + 1);
}

TEST(Render3D, DepthOpacityAndZWriteDecideWhatShowsOfACubeBehindAnother)
{
    const struct
    {
        const char *Name;
        bool FrontZWrite;
        double FrontOpacity;
        bool BackShows;
    } cases[] = {
        {"opaque, writes depth", true, 1, false},
        {"half transparent: drawn after the opaque one", true, 0.5, true},
        {"writes no depth: the later cube draws over it", false, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Stage s;
        // The large cube comes first in the tree, the small one behind it second.
        TCube *front = s.Cube(5, s.Color(0xFFFF0000));
        TCube *back = s.Cube(1, s.Color(0xFF00FF00));
        back->Position()->SetZ(6);
        back->SetZWrite(true);
        front->SetZWrite(c.FrontZWrite);
        front->SetOpacity(c.FrontOpacity);
        const QColor p = Px(s.Render(), 300, 300);
        EXPECT_EQ(p.green() > 60, c.BackShows) << p.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(p.red() > 60, c.FrontOpacity < 1 || !c.BackShows) << p.name(QColor::HexArgb).toStdString();
    }
}

TEST(Render3D, TopPresetBringsTheTopFaceWhereTheFrontFaceWas)
{
    Stage s;
    auto *red = s.Add<TLightMaterialSource>();
    red->SetDiffuse(0xFFFF0000);
    s.Cube(5, red);
    // A green marker standing on the top face (Y is down, so on the -Y side).
    TCube *marker = s.Cube(1, s.Color(0xFF00FF00));
    marker->Position()->SetY(-3);
    s.Add<TLight>();

    const QImage front = s.Render();
    const QPointF tl = Expected(-2.5, -2.5, -2.5), br = Expected(2.5, 2.5, -2.5);
    EXPECT_GT(Px(front, 300, 300).red(), 240);
    // Seen from the front the marker stands above the cube.
    const QPointF m = Expected(0, -3, -0.5);
    ASSERT_LT(m.y(), tl.y());
    EXPECT_EQ(Px(front, int(m.x()), int(m.y())), QColor(0, 255, 0));

    s.View.CameraInnerPivot()->RotationAngle()->SetX(-90);
    const QImage top = s.Render();
    // From above the marker is in the middle, on the top face, which the light along +Z does not
    // reach (it shows the ambient colour only); the face fills the square the front face filled.
    EXPECT_EQ(Px(top, 300, 300), QColor(0, 255, 0));
    EXPECT_EQ(Px(top, 300, int(tl.y()) + 3), QColor(0x20, 0x20, 0x20));
    const QRect r = Drawn(top);
    EXPECT_NEAR(r.left(), tl.x(), 1);
    EXPECT_NEAR(r.top(), tl.y(), 1);
    EXPECT_NEAR(r.right() + 1, br.x(), 1);
    EXPECT_NEAR(r.bottom() + 1, br.y(), 1);
}

TEST(Render3D, ColourMaterialIsFlatAndLightMaterialIsShaded)
{
    auto colours = [](TMaterialSource *(*Make)(Stage &)) {
        Stage s;
        TCube *c = s.Cube(5, Make(s));
        c->RotationAngle()->SetPoint({30, 40, 0});
        auto *light = s.Add<TLight>();
        light->SetLightType(TLightType::Point);
        light->Position()->SetPoint({-5, -5, -10});
        const QImage img = s.Render();
        QSet<QRgb> set;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)))
                    set.insert(img.pixel(x, y));
        return set;
    };
    const QSet<QRgb> flat = colours([](Stage &s) -> TMaterialSource * { return s.Color(0xFF3366CC); });
    EXPECT_EQ(flat, QSet<QRgb>{0xFF3366CC});
    const QSet<QRgb> lit = colours([](Stage &s) -> TMaterialSource * { return s.Add<TLightMaterialSource>(); });
    EXPECT_GE(lit.size(), 100);
}

TEST(Render3D, TextureMaterialShowsTheBitmapCornersAtTheFaceCorners)
{
    Stage s;
    auto *tex = s.Add<TTextureMaterialSource>();
    QImage img(2, 2, QImage::Format_ARGB32_Premultiplied);
    img.setPixel(0, 0, 0xFFFF0000);
    img.setPixel(1, 0, 0xFF00FF00);
    img.setPixel(0, 1, 0xFF0000FF);
    img.setPixel(1, 1, 0xFFFFFF00);
    tex->Texture()->SetImage(img);
    s.Cube(5, tex);
    const QImage out = s.Render();
    const QRect r = Drawn(out);
    EXPECT_EQ(Px(out, r.left(), r.top()), QColor(0xFF, 0, 0));
    EXPECT_EQ(Px(out, r.right(), r.top()), QColor(0, 0xFF, 0));
    EXPECT_EQ(Px(out, r.left(), r.bottom()), QColor(0, 0, 0xFF));
    EXPECT_EQ(Px(out, r.right(), r.bottom()), QColor(0xFF, 0xFF, 0));
    // Bilinear in between: the centre mixes all four.
    const QColor c = Px(out, 300, 300);
    EXPECT_NEAR(c.red(), 0x80, 3);
    EXPECT_NEAR(c.green(), 0x80, 3);
    EXPECT_NEAR(c.blue(), 0x40, 3);

    // A texture change is drawn.
    img.fill(0xFF000000);
    tex->Texture()->SetImage(img);
    EXPECT_EQ(Px(s.Render(), 300, 300), QColor(0, 0, 0));
}

TEST(Render3D, TexturesAreInterpolatedWithPerspective)
{
    Stage s;
    auto *tex = s.Add<TTextureMaterialSource>();
    // Red on the left half, blue on the right.
    QImage img(64, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 64; ++x)
        img.setPixel(x, 0, x < 32 ? 0xFFFF0000 : 0xFF0000FF);
    tex->Texture()->SetImage(img);
    // A quad from x = -10 (near) to x = 10 (far), steeply turned away.
    auto *mesh = s.Add<TMesh>();
    mesh->SetWrapMode(TMeshWrapMode::Original);
    mesh->SetTwoSide(true);
    mesh->SetMaterialSource(tex);
    std::vector<TMeshVertex> v = {{-10, -2, -20, 0, 0, 0, 0, 0},
                                  {10, -2, 20, 0, 0, 0, 1, 0},
                                  {10, 2, 20, 0, 0, 0, 1, 1},
                                  {-10, 2, -20, 0, 0, 0, 0, 1}};
    mesh->Data()->SetMesh(v, {0, 1, 2, 0, 2, 3});
    const QImage out = s.Render();
    // The texture switches from red to blue where the quad's middle (0, 0, 0) lands, not halfway
    // across its picture.
    int edge = -1;
    for (int x = 0; x < 600 && edge < 0; ++x)
        if (Px(out, x, 300).alpha() == 255 && Px(out, x, 300).blue() > Px(out, x, 300).red())
            edge = x;
    EXPECT_NEAR(edge, 300, 1);
    const QRect r = Drawn(out);
    EXPECT_GT(std::abs((r.left() + r.right()) / 2 - 300), 20);
}

TEST(Render3D, LightsAndTheirAbsence)
{
    struct Case
    {
        const char *Name;
        std::function<void(Stage &)> Setup;
        QColor Centre;
        QColor Corner; // a pixel near the face's corner
    };
    // Ambient (40, 0, 0) + emissive (0, 20, 0) + diffuse (C0, C0, C0) x N.L.
    auto lit = [](double NdotL) {
        const int d = int(std::lround(0xC0 * NdotL));
        return QColor(std::min(255, 0x40 + d), 0x20 + d, d);
    };
    // A point light at (0, 0, -5) seen from near the face's corner (-2.3, -2.3, -2.5).
    const double cornerNdotL = 2.5 / std::sqrt(2 * 2.3 * 2.3 + 2.5 * 2.5);
    const Case cases[] = {
        {"no light: ambient and emissive only", [](Stage &) {}, lit(0), lit(0)},
        {"a disabled light lights nothing", [](Stage &s) { s.Add<TLight>()->SetEnabled(false); }, lit(0), lit(0)},
        {"directional along +Z: full diffuse", [](Stage &s) { s.Add<TLight>(); }, lit(1), lit(1)},
        {"a point light in front: full in the middle, less towards the corner",
         [](Stage &s) {
             auto *l = s.Add<TLight>();
             l->SetLightType(TLightType::Point);
             l->Position()->SetZ(-5);
         },
         lit(1), lit(cornerNdotL)},
        {"a narrow spot lights the middle only",
         [](Stage &s) {
             auto *l = s.Add<TLight>();
             l->SetLightType(TLightType::Spot);
             l->SetSpotCutOff(10);
             l->Position()->SetZ(-10);
         },
         lit(1), lit(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Stage s;
        auto *m = s.Add<TLightMaterialSource>();
        m->SetAmbient(0xFF400000);
        m->SetEmissive(0xFF002000);
        m->SetDiffuse(0xFFC0C0C0);
        m->SetSpecular(0);
        s.Cube(5, m);
        c.Setup(s);
        const QImage img = s.Render();
        const QPointF corner = Expected(-2.3, -2.3, -2.5);
        auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
                   std::abs(a.blue() - b.blue()) <= 4;
        };
        EXPECT_TRUE(near(Px(img, 300, 300), c.Centre)) << Px(img, 300, 300).name().toStdString();
        const QColor k = Px(img, int(corner.x()), int(corner.y()));
        EXPECT_TRUE(near(k, c.Corner)) << k.name().toStdString();
    }
}

TEST(Render3D, BackFacesAreCulledUnlessTwoSided)
{
    for (bool twoSide : {false, true}) {
        Stage s;
        auto *mesh = s.Add<TMesh>();
        mesh->SetWrapMode(TMeshWrapMode::Original);
        mesh->SetMaterialSource(s.Color(0xFF0000FF));
        mesh->SetTwoSide(twoSide);
        // (V1 - V0) x (V2 - V0) points along +Z, away from the camera: its back is seen.
        mesh->Data()->SetMesh({{-3, -3, 0}, {3, -3, 0}, {-3, 3, 0}}, {0, 1, 2});
        EXPECT_EQ(Px(s.Render(), 280, 280).alpha(), twoSide ? 255 : 0) << "TwoSide " << twoSide;
        // Turned over, its front is seen.
        mesh->RotationAngle()->SetY(180);
        EXPECT_EQ(Px(s.Render(), 320, 280).alpha(), 255) << "TwoSide " << twoSide;
    }
}

namespace {

// Draws what the design marks of the 3D objects are made of.
class Marks : public TControl3D
{
public:
    using TControl3D::TControl3D;
    void Render(TContext3D &C) override
    {
        C.DrawLine({-5, 0, 0}, {5, 0, 0}, 1, 0xFF0000FF);
        C.DrawCube({0, 0, 0}, {4, 4, 4}, 1, 0xFF00FF00);
        C.FillCube({6, 6, 0}, {2, 2, 2}, 0.5, 0xFFFF0000);
    }
};

} // namespace

TEST(Render3D, LinesAndBoxesLandOnTheirProjectedPixels)
{
    Stage s;
    s.Add<Marks>();
    const QImage img = s.Render();
    // The line along X through the middle, 1 pixel high.
    const QPointF l = Expected(-4, 0, 0);
    EXPECT_EQ(Px(img, int(l.x()), 300), QColor(0, 0, 255));
    EXPECT_EQ(Px(img, int(l.x()), 302).alpha(), 0);
    // The outline box: its front and back edges, nothing inside.
    const QPointF frontEdge = Expected(-2, -1, -2), backEdge = Expected(-2, -1, 2);
    EXPECT_EQ(Px(img, int(frontEdge.x()), int(frontEdge.y())), QColor(0, 255, 0));
    EXPECT_EQ(Px(img, int(backEdge.x()), int(backEdge.y())), QColor(0, 255, 0));
    EXPECT_EQ(Px(img, int((frontEdge.x() + backEdge.x()) / 2) + 1, 290).alpha(), 0);
    // The filled box at half opacity: its faces blend over the transparent background (front
    // and back faces both drawn).
    const QPointF f = Expected(6, 6, -1);
    const QColor fill = Px(img, int(f.x()), int(f.y()));
    EXPECT_GT(fill.alpha(), 100);
    EXPECT_LT(fill.alpha(), 255);
    EXPECT_EQ(fill.red(), 255);
}

TEST(Render3D, DummyShowsItsBoxOnlyWhileDesigned)
{
    Stage s;
    auto *d = s.Add<TDummy>();
    d->SetSize(4, 4, 4);
    EXPECT_EQ(Drawn(s.Render()), QRect());
    d->SetState(TComponentStateFlag::csDesigning);
    s.View.InvalidateScene();
    const QRect r = Drawn(s.Render());
    EXPECT_NEAR(r.left(), Expected(-2, -2, -2).x(), 1);
    EXPECT_NEAR(r.right() + 1, Expected(2, 2, -2).x(), 1);
}

// One source colouring two parts of an extruded shape: when the front lets it go, the back still
// hears of its removal, so the next picture shows the back without it.
TEST(Render3D, ASourceLeftByOnePartStillTellsTheOtherWhenItGoes)
{
    Stage s;
    auto *red = new TColorMaterialSource; // owned by the test, outside the scene
    red->SetColor(0xFFFF0000);
    auto *path = s.Add<TPath3D>();
    path->Data()->AddRectangle(TRectF(0, 0, 10, 10));
    path->SetSize(10, 10, 2);
    path->RotationAngle()->SetY(180); // the back faces the camera
    path->SetMaterialSource(red);
    path->SetMaterialBackSource(red);
    const auto centre = [&s] { return Px(s.Render(), 300, 300); };
    EXPECT_EQ(centre(), QColor(Qt::red));
    path->SetMaterialSource(nullptr);
    EXPECT_EQ(centre(), QColor(Qt::red)) << "the back keeps its source";
    delete red;
    EXPECT_EQ(path->MaterialBackSource(), nullptr);
    EXPECT_NE(centre(), QColor(Qt::red)) << "the picture still shows the freed source";
}

// The pixels are drawn in parts of rows, on several threads: however a picture is split, and
// while another picture is drawn on another thread, it comes out the same. The scene has
// triangles on every part boundary, blending (drawn twice or missed along a boundary would
// show), faces cut by the near plane, lines and a texture, on an odd picture size.
TEST(Render3D, APictureIsTheSameHoweverItsRowsAreSplitOverThreads)
{
    Stage s;
    s.View.SetSize(333, 257);
    auto *blue = s.Add<TLightMaterialSource>();
    blue->SetDiffuse(0xFF3080E0);
    auto *ball = s.Add<TSphere>();
    ball->SetSize(20, 20, 20);
    ball->SetSubdivisionsAxes(120);
    ball->SetSubdivisionsHeight(60);
    ball->SetMaterialSource(blue);
    auto *glass = s.Add<TSphere>();
    glass->SetSize(8, 8, 8);
    glass->Position()->SetPoint({3, 2, -12});
    glass->SetOpacity(0.5);
    glass->SetMaterialSource(blue);
    auto *tex = s.Add<TTextureMaterialSource>();
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 16; ++i)
        img.setPixel(i % 4, i / 4, (i % 3) ? 0xFFFF8000 : 0xFF00A0FF);
    tex->Texture()->SetImage(img);
    auto *box = s.Cube(6, tex);
    box->Position()->SetPoint({-9, -6, -5});
    box->RotationAngle()->SetPoint({30, 40, 0});
    auto *room = s.Cube(70, blue); // around the camera: cut by the near plane
    room->SetTwoSide(true);
    room->RotationAngle()->SetPoint({5, 8, 3});
    auto *grid = s.Add<TGrid3D>();
    grid->SetSize(30, 30, 1);
    grid->SetLineColor(0xFF00FF00);
    auto *light = s.Add<TLight>();
    light->RotationAngle()->SetPoint({30, 20, 0});

    auto render = [&s](int Threads) {
        TContext3D::SetThreadLimit(Threads);
        s.View.InvalidateScene();
        return s.View.RenderImage().copy();
    };
    const QImage one = render(1);
    for (int threads : {2, 5, 16, 0})
        EXPECT_TRUE(render(threads) == one) << threads << " threads";
    TContext3D::SetThreadLimit(0);
    QSet<QRgb> colours;
    for (int y = 0; y < one.height(); y += 4)
        for (int x = 0; x < one.width(); x += 4)
            colours.insert(one.pixel(x, y));
    EXPECT_GT(colours.size(), 200) << "the scene shows shaded surfaces";

    // Two pictures drawn at once, one on a worker thread.
    const TMeshData &mesh = ball->MeshData();
    const TMaterial material = blue->Material();
    const TCameraInfo camera = s.View.CameraInfo();
    const TMatrix3D place = ball->AbsoluteMatrix();
    auto draw = [&] {
        TContext3D c(333, 257, 0xFFFFFFFF, camera);
        c.SetLights({TLightInfo{}});
        c.SetMatrix(place);
        c.DrawMesh(mesh, material, 1);
        return c.Image();
    };
    const QImage alone = draw();
    QImage onWorker, onThis;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            onWorker = draw();
    });
    for (int i = 0; i < 20; ++i)
        onThis = draw();
    worker.join();
    EXPECT_TRUE(onWorker == alone);
    EXPECT_TRUE(onThis == alone);
}

// The helpers are woken only where a picture gains by them: an operator's small scene (a cube
// and a sphere in an 800 x 600 view) is drawn on the calling thread alone, a sphere of 100,000
// triangles is split. Either comes out as drawn on one thread.
TEST(Render3D, OnlyWorkWorthTheirWakingGoesToTheHelpers)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is split";
    const struct
    {
        const char *Name;
        bool Large, Split;
    } cases[] = {{"cube and sphere", false, false}, {"100,000 triangles", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Stage s;
        s.View.SetSize(800, 600);
        auto *blue = s.Add<TLightMaterialSource>();
        blue->SetDiffuse(0xFF3080E0);
        s.Add<TLight>()->RotationAngle()->SetPoint({30, 20, 0});
        auto *ball = s.Add<TSphere>();
        ball->SetMaterialSource(blue);
        if (c.Large) {
            ball->SetSize(20, 20, 20);
            ball->SetSubdivisionsAxes(250);
            ball->SetSubdivisionsHeight(201);
        } else {
            ball->SetSize(8, 8, 8);
            ball->Position()->SetX(6);
            auto *box = s.Cube(6, blue);
            box->Position()->SetX(-6);
            box->RotationAngle()->SetY(30);
        }
        TContext3D::SetThreadLimit(1);
        const QImage one = s.Render().copy();
        TContext3D::SetThreadLimit(0);
        const long before = TContext3D::HelperJobs();
        s.View.InvalidateScene();
        const QImage split = s.Render().copy();
        EXPECT_EQ(TContext3D::HelperJobs() > before, c.Split);
        EXPECT_TRUE(split == one);
    }
}
