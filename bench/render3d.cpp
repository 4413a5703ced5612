// Frames per second of the software 3D renderer: a lit sphere of 10,000 and of 100,000 triangles
// filling much of a 600 x 600 viewport, rendered again each frame. The last line is
// ratio=(frame time at 100,000) / (10 x frame time at 10,000): 1 or less means the cost grows no
// faster than the triangle count.
#include "Objects3D.h"
#include "Shapes3D.h"
#include "Viewport3D.h"
#include <QGuiApplication>
#include <chrono>
#include <cstdio>

namespace {

template <typename F>
double FramesPerSecond(F &&frame, double seconds = 2.0)
{
    using clock = std::chrono::steady_clock;
    frame(); // warm up
    int frames = 0;
    const auto start = clock::now();
    double elapsed = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    return frames / elapsed;
}

// A lit sphere of Axes x (2 Rings - 2) triangles.
double SphereFps(int Axes, int Rings)
{
    TViewport3D view;
    view.SetSize(600, 600);
    auto *material = new TLightMaterialSource(&view);
    material->SetDiffuse(0xFF3080E0);
    auto *sphere = new TSphere(&view);
    sphere->SetParent(&view);
    sphere->SetSize(20, 20, 20);
    sphere->SetSubdivisionsAxes(Axes);
    sphere->SetSubdivisionsHeight(Rings);
    sphere->SetMaterialSource(material);
    auto *light = new TLight(&view);
    light->SetParent(&view);
    light->RotationAngle()->SetPoint({30, 20, 0});
    const int triangles = sphere->MeshData().TriangleCount();
    const double fps = FramesPerSecond([&] {
        view.InvalidateScene();
        view.RenderImage();
    });
    std::printf("triangles=%d fps=%.2f\n", triangles, fps);
    return fps;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double small = SphereFps(100, 51);  // 100 x 100 = 10,000 triangles
    const double large = SphereFps(250, 201); // 250 x 400 = 100,000 triangles
    // Frame times are 1 / fps.
    std::printf("ratio=%.3f\n", (1 / large) / (10 * (1 / small)));
    return 0;
}
