#pragma once
// TContext3D: the software renderer that a viewport draws its objects with, into an image of
// its own. Deterministic: the same calls give the same pixels, on any machine with IEEE doubles
// (it runs on the calling thread; nothing depends on timing).
//
// - Triangles are drawn with a depth buffer, back faces culled unless two-sided, attributes
//   interpolated perspective-correct, lit per pixel (ambient, diffuse, specular), textures
//   sampled bilinear with clamped edges.
// - Draws whose opacity is below 1 blend over what is there and write no depth; so do meshes
//   drawn with ZWrite off. The viewport orders objects so that those with opacity below 1 come
//   after the opaque ones, farthest first.
// - Lines are 1 pixel wide; boxes are given by centre, size, opacity and colour, as twelve
//   lines (DrawCube) or twelve flat triangles (FillCube).
// Coordinates given to the drawing calls are local to the current matrix (SetMatrix).
#include "Math3D.h"
#include "MaterialSource.h"
#include "Types3D.h"
#include "UiTypes.h"
#include <QImage>
#include <cstdint>
#include <vector>

class TMeshData;

// A light in the viewport's space.
struct TLightInfo
{
    TLightType Type = TLightType::Directional;
    TAlphaColor Color = 0xFFFFFFFF;
    TPoint3D Position;
    // The unit direction it shines along.
    TPoint3D Direction{0, 0, 1};
    // Spot lights: the half angle of the cone in degrees, and how fast light falls off towards
    // its edge (cos^Exponent).
    double SpotCutOff = 180;
    double SpotExponent = 0;
};

// The camera as the renderer sees it: world -> camera space (camera at the origin, looking
// along +Z, Y down), and the vertical angle of view.
struct TCameraInfo
{
    TMatrix3D View;
    double AngleOfView = 45;
};

// Pixels per unit at distance 1 in front of a camera whose picture is Height pixels high.
double FocalLength(int Height, double AngleOfView);

class TContext3D
{
public:
    TContext3D(int Width, int Height, TAlphaColor Background, const TCameraInfo &Camera);
    // Starts a new picture as the constructor does, keeping the memory of the last one.
    void Reset(int Width, int Height, TAlphaColor Background, const TCameraInfo &Camera);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLights(std::vector<TLightInfo> Lights) { m_lights = std::move(Lights); }
    const std::vector<TLightInfo> &Lights() const { return m_lights; }

    // Local -> world matrix of the following draws.
    void SetMatrix(const TMatrix3D &M);
    const TMatrix3D &CurrentMatrix() const { return m_model; }

    void DrawMesh(const TMeshData &Data, const TMaterial &Material, double Opacity, bool TwoSide = false,
                  bool ZWrite = true);
    void DrawLine(const TPoint3D &P1, const TPoint3D &P2, double Opacity, TAlphaColor Color);
    void DrawCube(const TPoint3D &Center, const TPoint3D &Size, double Opacity, TAlphaColor Color);
    void FillCube(const TPoint3D &Center, const TPoint3D &Size, double Opacity, TAlphaColor Color);

    // Camera-space point (X, Y, depth) -> pixel coordinates (X, Y) and depth (Z); false behind
    // the near plane.
    bool Project(const TPoint3D &Camera, TPoint3D &Screen) const;
    // The picture so far, as premultiplied ARGB32.
    QImage Image() const;
    // The same into Into, reusing its pixels when it has the size and is not shared.
    void ToImage(QImage &Into) const;

    static constexpr double NearPlane = 0.01;

    // The pixels of a picture are drawn in parts of rows, each part by one thread, a few parts a
    // thread: split for N threads, or for one per processor (up to 16) when N is 0, the default.
    // No more threads run than there are processors. The picture is the same whatever N is.
    // Work is split only where a part is worth waking a helper for: a small picture is drawn on
    // the calling thread alone.
    static void SetThreadLimit(int N);
    // How many jobs the helpers have been handed so far (in all pictures).
    static long HelperJobs();

private:
    struct TVertexOut
    {
        TPoint3D Cam;     // camera space
        TPoint3D World;   // for lighting
        TPoint3D Normal;  // world space, not normalised
        double U = 0, V = 0;
        // Pixel position in sub-pixel units and depth, when in front of the near plane.
        TPoint3D Screen;
    };
    struct TShade;
    // A triangle to draw: its vertices, whether its back is seen, the normal to use when the
    // vertices carry none, whether it crosses the near plane, and the rows it can touch.
    struct TFace
    {
        std::uint32_t A = 0, B = 0, C = 0;
        bool Back = false;
        bool Flat = false;
        bool Clip = false;
        int Top = 0, Bottom = 0; // rows Top <= y <= Bottom
        TPoint3D FaceNormal;
    };
    // Rows From <= y < To of the picture.
    struct TRows
    {
        int From, To;
    };
    void DrawTriangle(const TVertexOut &A, const TVertexOut &B, const TVertexOut &C, const TShade &Shade,
                      const TFace &Face, TRows Rows);
    // V's Screen must be set (all in front of the near plane).
    void RasterTriangle(const TVertexOut *const *V, const TShade &Shade, const TFace &Face, TRows Rows);
    bool ToScreen(TVertexOut &V) const;
    void PutPixel(int Index, const float *Rgba);
    void ShadePixel(const TShade &Shade, const TFace &Face, const TPoint3D &World, TPoint3D Normal, double U, double V,
                    float *Out) const;

    int m_width, m_height;
    double m_focal;
    TMatrix3D m_view;
    TMatrix3D m_model;
    TMatrix3D m_modelView;
    TMatrix3D m_normalMatrix;
    TPoint3D m_eye;
    std::vector<TLightInfo> m_lights;
    // Premultiplied RGBA, 0..1.
    std::vector<float> m_color;
    // 1 / depth of the nearest surface drawn; 0 where nothing is.
    std::vector<float> m_depth;
    // Room for a mesh's vertices and triangles, kept from one mesh to the next.
    std::vector<TVertexOut> m_vertexRoom;
    std::vector<char> m_zeroNormalRoom;
    std::vector<TFace> m_faceRoom;
    std::vector<std::vector<TFace>> m_sliceFaceRoom;
    std::vector<std::vector<std::uint32_t>> m_partFaceRoom;
};
