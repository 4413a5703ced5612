// Frame time of the software 3D renderer: a lit sphere of 100,000 triangles filling much of an
// 800 x 600 viewport, turned a degree each frame and rendered again. The peer is plain QPainter
// drawing the same triangles the fastest honest way a program without a 3D renderer would: the
// same rotation and camera, back faces culled, sorted far to near, each shaded flat (ambient plus
// diffuse times N.L of the same light) and filled with drawPolygon, no antialiasing. The two
// alternate over the frames (medians). A sphere of 10,000 triangles is timed too, to show how the
// cost grows. The engine spreads its pixels over the processors; the peer draws on one thread, as
// QPainter on one image does. Both count the pixels they drew, which must agree.
// Then a small scene, as an operator screen shows one: an 800 x 600 view with a lit 6-unit cube
// turning and an 8-unit sphere, drawn by default and with the engine held to one thread
// (alternating), each with its frame time and the process's processor time per frame: the
// helpers are worth waking only where a frame gains, so the default costs no more than one thread.
// Last line: ratio = engine ms / peer ms at 100,000.
#include "Context3D.h"
#include "MaterialSource.h"
#include "Objects3D.h"
#include "Shapes3D.h"
#include "Viewport3D.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>
#include <ctime>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int W = 800, H = 600;

double Ms(TClock::duration D)
{
    return std::chrono::duration<double, std::milli>(D).count();
}

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

struct TScene
{
    TScene(int Axes, int Rings)
    {
        view.SetSize(W, H);
        material = new TLightMaterialSource(&view);
        material->SetDiffuse(0xFF3080E0);
        sphere = new TSphere(&view);
        sphere->SetParent(&view);
        sphere->SetSize(20, 20, 20);
        sphere->SetSubdivisionsAxes(Axes);
        sphere->SetSubdivisionsHeight(Rings);
        sphere->SetMaterialSource(material);
        light = new TLight(&view);
        light->SetParent(&view);
        light->RotationAngle()->SetPoint({30, 20, 0});
    }
    void Turn(double Degrees) { sphere->RotationAngle()->SetY(Degrees); }

    TViewport3D view;
    TLightMaterialSource *material;
    TSphere *sphere;
    TLight *light;
};

// The same triangles with QPainter: transform, cull, sort, shade flat, fill.
class TPainterPeer
{
public:
    explicit TPainterPeer(TScene &Scene) : m_scene(Scene), m_image(W, H, QImage::Format_ARGB32_Premultiplied) {}

    void Frame()
    {
        const TMeshData &mesh = m_scene.sphere->MeshData();
        const TCameraInfo camera = m_scene.view.CameraInfo();
        const TMatrix3D model = m_scene.sphere->AbsoluteMatrix();
        const TMatrix3D modelView = model * camera.View;
        const TPoint3D eye = camera.View.Inverse().Transform({});
        const TPoint3D toLight = -m_scene.light->AbsoluteMatrix().TransformVector({0, 0, 1}).Normalize();
        const double focal = FocalLength(H, camera.AngleOfView);
        const auto &vertices = mesh.Vertices();
        const auto &indices = mesh.Indices();

        m_world.resize(vertices.size());
        m_screen.resize(vertices.size());
        m_depth.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const TPoint3D p = vertices[i].Position();
            m_world[i] = model.Transform(p);
            const TPoint3D c = modelView.Transform(p);
            m_depth[i] = c.Z;
            m_screen[i] = c.Z > TContext3D::NearPlane
                              ? QPointF(W / 2.0 + focal * c.X / c.Z, H / 2.0 + focal * c.Y / c.Z)
                              : QPointF(qQNaN(), qQNaN());
        }
        m_faces.clear();
        const std::size_t triangles = indices.size() / 3;
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
            if (std::isnan(m_screen[a].x()) || std::isnan(m_screen[b].x()) || std::isnan(m_screen[c].x()))
                continue;
            TPoint3D n = (m_world[b] - m_world[a]).CrossProduct(m_world[c] - m_world[a]);
            // The outward side is the side the vertex normals point to, whatever the winding.
            const TPoint3D outward = model.TransformVector(vertices[a].Normal());
            if (n.DotProduct(outward) < 0)
                n = -n;
            if (n.DotProduct(eye - m_world[a]) <= 0)
                continue;
            m_faces.push_back({std::uint32_t(t), float(m_depth[a] + m_depth[b] + m_depth[c]),
                               float(std::max(0.0, n.Normalize().DotProduct(toLight)))});
        }
        std::sort(m_faces.begin(), m_faces.end(), [](const TFace &x, const TFace &y) { return x.Depth > y.Depth; });

        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        painter.setPen(Qt::NoPen);
        // Ambient 0x20 plus the diffuse colour times N.L, as the material gives them.
        const double ar = 0x20 / 255.0, dr = 0x30 / 255.0, dg = 0x80 / 255.0, db = 0xE0 / 255.0;
        for (const TFace &f : m_faces) {
            const std::uint32_t *tri = &indices[3 * f.Triangle];
            const QPointF points[] = {m_screen[tri[0]], m_screen[tri[1]], m_screen[tri[2]]};
            auto channel = [](double V) { return int(std::clamp(V, 0.0, 1.0) * 255 + 0.5); };
            painter.setBrush(QColor(channel(ar + dr * f.Light), channel(ar + dg * f.Light), channel(ar + db * f.Light)));
            painter.drawPolygon(points, 3);
        }
    }

private:
    struct TFace
    {
        std::uint32_t Triangle;
        float Depth;
        float Light;
    };
    TScene &m_scene;
    QImage m_image;
    std::vector<TPoint3D> m_world;
    std::vector<QPointF> m_screen;
    std::vector<double> m_depth;
    std::vector<TFace> m_faces;

public:
    const QImage &Image() const { return m_image; }
};

// Pixels not of the background colour: both sides must draw the same area.
long Drawn(const QImage &Img)
{
    long n = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            n += Img.pixel(x, y) != 0xFFFFFFFFu;
    return n;
}

std::pair<double, double> FrameTimes(int Axes, int Rings, int Frames)
{
    TScene scene(Axes, Rings);
    TPainterPeer peer(scene);
    std::vector<double> engine, painter;
    scene.view.RenderImage(); // warm up
    peer.Frame();
    for (int f = 0; f < Frames; ++f) {
        scene.Turn(f + 1);
        auto start = TClock::now();
        scene.view.RenderImage();
        engine.push_back(Ms(TClock::now() - start));
        start = TClock::now();
        peer.Frame();
        painter.push_back(Ms(TClock::now() - start));
    }
    const double e = Median(engine), p = Median(painter);
    std::printf("triangles=%d engine=%.1f ms (%.1f frames/s) peer=%.1f ms drawn_px engine=%ld peer=%ld\n",
                scene.sphere->MeshData().TriangleCount(), e, 1000 / e, p, Drawn(scene.view.RenderImage()),
                Drawn(peer.Image()));
    return {e, p};
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The cube and the sphere side by side, the cube turning.
void SmallScene(int Frames)
{
    TViewport3D view;
    view.SetSize(W, H);
    auto *material = new TLightMaterialSource(&view);
    material->SetDiffuse(0xFF3080E0);
    auto *light = new TLight(&view);
    light->SetParent(&view);
    light->RotationAngle()->SetPoint({30, 20, 0});
    auto *cube = new TCube(&view);
    cube->SetParent(&view);
    cube->SetSize(6, 6, 6);
    cube->Position()->SetX(-6);
    cube->SetMaterialSource(material);
    auto *sphere = new TSphere(&view);
    sphere->SetParent(&view);
    sphere->SetSize(8, 8, 8);
    sphere->Position()->SetX(6);
    sphere->SetMaterialSource(material);
    std::vector<double> ms[2], cpu[2];
    view.RenderImage(); // warm up
    for (int f = 0; f < 2 * Frames; ++f) {
        const int side = f % 2; // 0: default, 1: one thread
        TContext3D::SetThreadLimit(side);
        cube->RotationAngle()->SetY(f * 6 % 360);
        const double c0 = ProcessCpuMs();
        const auto start = TClock::now();
        view.RenderImage();
        ms[side].push_back(Ms(TClock::now() - start));
        cpu[side].push_back(ProcessCpuMs() - c0);
    }
    TContext3D::SetThreadLimit(0);
    std::printf("small scene (cube, sphere, light): default %.2f ms %.2f cpu_ms, one thread %.2f ms %.2f cpu_ms "
                "(default / one: %.2f frame, %.2f cpu)\n",
                Median(ms[0]), Median(cpu[0]), Median(ms[1]), Median(cpu[1]), Median(ms[0]) / Median(ms[1]),
                Median(cpu[0]) / Median(cpu[1]));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SmallScene(200);
    FrameTimes(100, 51, 30);                       // 100 x 100 = 10,000 triangles
    const auto [engine, peer] = FrameTimes(250, 201, 20); // 250 x 400 = 100,000 triangles
    std::printf("ratio=%.2f\n", engine / peer);
    return 0;
}
