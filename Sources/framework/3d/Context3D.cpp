#include "Context3D.h"
#include "MeshData.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sub-pixel precision of the rasteriser: vertices are snapped to 1/16 pixel, so that the edge
// functions are exact integers (in doubles) and two triangles sharing an edge cover each pixel
// along it exactly once.
constexpr double SubPixel = 16.0;
// Snapped coordinates beyond this are clamped: keeps every product of the edge functions exact.
constexpr double SnapLimit = double(1 << 26);

struct TRgba
{
    float R = 0, G = 0, B = 0, A = 0;
};

TRgba Straight(TAlphaColor C)
{
    return {float((C >> 16) & 0xFF) / 255.f, float((C >> 8) & 0xFF) / 255.f, float(C & 0xFF) / 255.f,
            float(C >> 24) / 255.f};
}

bool Finite(const TPoint3D &P) { return std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z); }

double Snap(double V) { return std::clamp(std::round(V * SubPixel), -SnapLimit, SnapLimit); }

// X^N for the shininess of a highlight: by squaring for the whole exponents materials have (a
// library pow per lit pixel cost more than all the rest of shading).
double SpecularPower(double X, double N)
{
    if (N < 0 || N > 1024 || N != std::floor(N))
        return std::pow(X, N);
    double result = 1;
    for (auto n = unsigned(N); n; n >>= 1, X *= X)
        if (n & 1)
            result *= X;
    return result;
}

// Bilinear sample of a premultiplied texture at (U, V), edges clamped; straight colour out.
TRgba Sample(const QImage &T, double U, double V)
{
    const int w = T.width(), h = T.height();
    double x = U * w - 0.5, y = V * h - 0.5;
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    auto px = [&T](int X, int Y) { return reinterpret_cast<const QRgb *>(T.constScanLine(Y))[X]; };
    const QRgb c00 = px(x0, y0), c10 = px(x1, y0), c01 = px(x0, y1), c11 = px(x1, y1);
    auto mix = [&](int Shift) {
        const double a = ((c00 >> Shift) & 0xFF) * (1 - fx) + ((c10 >> Shift) & 0xFF) * fx;
        const double b = ((c01 >> Shift) & 0xFF) * (1 - fx) + ((c11 >> Shift) & 0xFF) * fx;
        return (a * (1 - fy) + b * fy) / 255.0;
    };
    const double a = mix(24);
    if (a <= 0)
        return {};
    return {float(mix(16) / a), float(mix(8) / a), float(mix(0) / a), float(a)};
}

} // namespace

double FocalLength(int Height, double AngleOfView)
{
    return (Height / 2.0) / std::tan(DegToRad(std::clamp(AngleOfView, 1.0, 179.0)) / 2);
}

struct TContext3D::TShade
{
    TMaterial::TKind Kind = TMaterial::TKind::Lit;
    TRgba Color, Ambient, Diffuse, Emissive, Specular;
    double Shininess = 30;
    const QImage *Texture = nullptr;
    double Opacity = 1;
    bool ZWrite = true;
    // Per triangle: the normal to use when the vertices carry none, and whether the back is seen.
    bool Flat = false;
    bool Back = false;
    TPoint3D FaceNormal;
    // The lights' colours, straight, in the order of the lights.
    std::vector<TRgba> LightColors;
};

TContext3D::TContext3D(int Width, int Height, TAlphaColor Background, const TCameraInfo &Camera)
    : m_width(std::max(0, Width)), m_height(std::max(0, Height)), m_view(Camera.View)
{
    m_focal = FocalLength(m_height, Camera.AngleOfView);
    m_eye = m_view.Inverse().Transform({});
    const TRgba bg = Straight(Background);
    const std::size_t n = std::size_t(m_width) * std::size_t(m_height);
    m_color.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        m_color[i * 4] = bg.R * bg.A;
        m_color[i * 4 + 1] = bg.G * bg.A;
        m_color[i * 4 + 2] = bg.B * bg.A;
        m_color[i * 4 + 3] = bg.A;
    }
    m_depth.assign(n, 0.f);
    SetMatrix({});
}

void TContext3D::SetMatrix(const TMatrix3D &M)
{
    m_model = M;
    m_modelView = M * m_view;
    const TMatrix3D inv = M.Inverse();
    TMatrix3D nm;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            nm.M[i][j] = inv.M[j][i];
    m_normalMatrix = nm;
}

bool TContext3D::Project(const TPoint3D &Camera, TPoint3D &Screen) const
{
    if (Camera.Z < NearPlane)
        return false;
    Screen = {m_width / 2.0 + m_focal * Camera.X / Camera.Z, m_height / 2.0 + m_focal * Camera.Y / Camera.Z, Camera.Z};
    return true;
}

QImage TContext3D::Image() const
{
    QImage img(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    auto to8 = [](float V) { return int(std::clamp(V, 0.f, 1.f) * 255.f + 0.5f); };
    for (int y = 0; y < m_height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const float *c = &m_color[(std::size_t(y) * m_width + x) * 4];
            const int a = to8(c[3]);
            line[x] = qRgba(std::min(to8(c[0]), a), std::min(to8(c[1]), a), std::min(to8(c[2]), a), a);
        }
    }
    return img;
}

void TContext3D::PutPixel(int Index, const float *Rgba)
{
    float *d = &m_color[std::size_t(Index) * 4];
    const float a = Rgba[3];
    if (a >= 1.f) {
        d[0] = Rgba[0];
        d[1] = Rgba[1];
        d[2] = Rgba[2];
        d[3] = 1.f;
        return;
    }
    // Source over, premultiplied.
    const float k = 1.f - a;
    d[0] = Rgba[0] * a + d[0] * k;
    d[1] = Rgba[1] * a + d[1] * k;
    d[2] = Rgba[2] * a + d[2] * k;
    d[3] = a + d[3] * k;
}

void TContext3D::ShadePixel(const TShade &S, const TPoint3D &World, TPoint3D Normal, double U, double V,
                            float *Out) const
{
    TRgba tex{1, 1, 1, 1};
    if (S.Texture)
        tex = Sample(*S.Texture, U, V);
    if (S.Kind == TMaterial::TKind::Color) {
        Out[0] = S.Color.R;
        Out[1] = S.Color.G;
        Out[2] = S.Color.B;
        Out[3] = float(S.Color.A * S.Opacity);
        return;
    }
    if (S.Kind == TMaterial::TKind::Texture) {
        Out[0] = tex.R;
        Out[1] = tex.G;
        Out[2] = tex.B;
        Out[3] = float(tex.A * S.Opacity);
        return;
    }
    TPoint3D n = S.Flat ? S.FaceNormal : Normal.Normalize();
    if (S.Back)
        n = -n;
    double r = S.Emissive.R + S.Ambient.R, g = S.Emissive.G + S.Ambient.G, b = S.Emissive.B + S.Ambient.B;
    const double dr = S.Diffuse.R * tex.R, dg = S.Diffuse.G * tex.G, db = S.Diffuse.B * tex.B;
    const bool specular = S.Specular.R > 0 || S.Specular.G > 0 || S.Specular.B > 0;
    const TPoint3D toEye = specular ? (m_eye - World).Normalize() : TPoint3D();
    for (std::size_t li = 0; li < m_lights.size(); ++li) {
        const TLightInfo &l = m_lights[li];
        TPoint3D toLight = l.Type == TLightType::Directional ? -l.Direction : (l.Position - World).Normalize();
        double f = 1;
        if (l.Type == TLightType::Spot) {
            const double c = (-toLight).DotProduct(l.Direction);
            if (l.SpotCutOff < 180 && c < std::cos(DegToRad(l.SpotCutOff)))
                continue;
            if (l.SpotExponent > 0)
                f = std::pow(std::max(0.0, c), l.SpotExponent);
        }
        const double ndl = n.DotProduct(toLight);
        if (ndl <= 0)
            continue;
        const TRgba lc = li < S.LightColors.size() ? S.LightColors[li] : Straight(l.Color);
        r += dr * lc.R * ndl * f;
        g += dg * lc.G * ndl * f;
        b += db * lc.B * ndl * f;
        if (specular) {
            const double nh = n.DotProduct((toLight + toEye).Normalize());
            if (nh > 0) {
                const double s = SpecularPower(nh, S.Shininess) * f;
                r += S.Specular.R * lc.R * s;
                g += S.Specular.G * lc.G * s;
                b += S.Specular.B * lc.B * s;
            }
        }
    }
    Out[0] = float(std::min(1.0, r));
    Out[1] = float(std::min(1.0, g));
    Out[2] = float(std::min(1.0, b));
    Out[3] = float(S.Diffuse.A * tex.A * S.Opacity);
}

void TContext3D::RasterTriangle(const TVertexOut *V, const TShade &Shade)
{
    TPoint3D s[3];
    for (int i = 0; i < 3; ++i) {
        if (!Project(V[i].Cam, s[i]))
            return;
        s[i].X = Snap(s[i].X);
        s[i].Y = Snap(s[i].Y);
    }
    int i1 = 1, i2 = 2;
    double area = (s[1].X - s[0].X) * (s[2].Y - s[0].Y) - (s[1].Y - s[0].Y) * (s[2].X - s[0].X);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(i1, i2);
        area = -area;
    }
    const int idx[3] = {0, i1, i2};
    const TPoint3D p[3] = {s[0], s[i1], s[i2]};
    const double w[3] = {1 / p[0].Z, 1 / p[1].Z, 1 / p[2].Z};

    // Edge k runs from p[k+1] to p[k+2]; it is inside on its positive side and owns the pixels
    // exactly on it when it is a top or a left edge.
    double ea[3], eb[3], ec[3];
    bool topLeft[3];
    for (int k = 0; k < 3; ++k) {
        const TPoint3D &a = p[(k + 1) % 3], &b = p[(k + 2) % 3];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        ea[k] = -dy;
        eb[k] = dx;
        ec[k] = dy * a.X - dx * a.Y;
        topLeft[k] = (dy == 0 && dx > 0) || dy < 0;
    }
    const double minX = std::min({p[0].X, p[1].X, p[2].X}) / SubPixel, maxX = std::max({p[0].X, p[1].X, p[2].X}) / SubPixel;
    const double minY = std::min({p[0].Y, p[1].Y, p[2].Y}) / SubPixel, maxY = std::max({p[0].Y, p[1].Y, p[2].Y}) / SubPixel;
    const int x0 = std::max(0, int(std::floor(minX - 0.5))), x1 = std::min(m_width - 1, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY - 0.5))), y1 = std::min(m_height - 1, int(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1)
        return;

    const TVertexOut &va = V[idx[0]], &vb = V[idx[1]], &vc = V[idx[2]];
    float rgba[4];
    for (int y = y0; y <= y1; ++y) {
        const double py = y * SubPixel + SubPixel / 2;
        // The pixels of this row that can be inside: each edge bounds the row on one side. The
        // bounds are widened by a pixel, so the exact test below alone decides each pixel.
        double lo = x0, hi = x1;
        for (int k = 0; k < 3; ++k) {
            if (ea[k] == 0)
                continue;
            const double at = (-(eb[k] * py + ec[k]) / ea[k] - SubPixel / 2) / SubPixel;
            if (ea[k] > 0)
                lo = std::max(lo, std::floor(at) - 1);
            else
                hi = std::min(hi, std::ceil(at) + 1);
        }
        if (lo > hi)
            continue;
        const int xs = int(lo), xe = int(hi);
        for (int x = xs; x <= xe; ++x) {
            const double px = x * SubPixel + SubPixel / 2;
            double e[3];
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                e[k] = ea[k] * px + eb[k] * py + ec[k];
                inside = e[k] > 0 || (e[k] == 0 && topLeft[k]);
            }
            if (!inside)
                continue;
            const double l0 = e[0] / area, l1 = e[1] / area, l2 = e[2] / area;
            const double iw = l0 * w[0] + l1 * w[1] + l2 * w[2];
            const int at = y * m_width + x;
            if (!(float(iw) > m_depth[std::size_t(at)]))
                continue;
            const double b0 = l0 * w[0] / iw, b1 = l1 * w[1] / iw, b2 = l2 * w[2] / iw;
            const TPoint3D world = va.World * b0 + vb.World * b1 + vc.World * b2;
            const TPoint3D normal = va.Normal * b0 + vb.Normal * b1 + vc.Normal * b2;
            ShadePixel(Shade, world, normal, va.U * b0 + vb.U * b1 + vc.U * b2, va.V * b0 + vb.V * b1 + vc.V * b2, rgba);
            if (rgba[3] <= 0)
                continue;
            PutPixel(at, rgba);
            if (Shade.ZWrite && rgba[3] >= 1.f)
                m_depth[std::size_t(at)] = float(iw);
        }
    }
}

void TContext3D::DrawTriangle(const TVertexOut &A, const TVertexOut &B, const TVertexOut &C, const TShade &Shade)
{
    // Clip against the near plane (Sutherland-Hodgman on one plane), then draw the fan.
    const TVertexOut in[3] = {A, B, C};
    std::array<TVertexOut, 4> out;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const TVertexOut &cur = in[i], &next = in[(i + 1) % 3];
        const bool curIn = cur.Cam.Z >= NearPlane, nextIn = next.Cam.Z >= NearPlane;
        if (curIn)
            out[n++] = cur;
        if (curIn != nextIn) {
            const double t = (NearPlane - cur.Cam.Z) / (next.Cam.Z - cur.Cam.Z);
            TVertexOut v;
            v.Cam = cur.Cam + (next.Cam - cur.Cam) * t;
            v.Cam.Z = NearPlane;
            v.World = cur.World + (next.World - cur.World) * t;
            v.Normal = cur.Normal + (next.Normal - cur.Normal) * t;
            v.U = cur.U + (next.U - cur.U) * t;
            v.V = cur.V + (next.V - cur.V) * t;
            out[n++] = v;
        }
    }
    for (int k = 1; k + 1 < n; ++k) {
        const TVertexOut tri[3] = {out[0], out[k], out[k + 1]};
        RasterTriangle(tri, Shade);
    }
}

void TContext3D::DrawMesh(const TMeshData &Data, const TMaterial &Material, double Opacity, bool TwoSide, bool ZWrite)
{
    if (Opacity <= 0 || Data.TriangleCount() == 0 || m_width == 0 || m_height == 0)
        return;
    TShade shade;
    shade.Kind = Material.Kind;
    shade.Color = Straight(Material.Color);
    shade.Ambient = Straight(Material.Ambient);
    shade.Diffuse = Straight(Material.Diffuse);
    shade.Emissive = Straight(Material.Emissive);
    shade.Specular = Straight(Material.Specular);
    shade.Shininess = Material.Shininess;
    shade.Texture = Material.Texture.isNull() ? nullptr : &Material.Texture;
    shade.Opacity = Opacity;
    shade.ZWrite = ZWrite && Opacity >= 1;
    for (const TLightInfo &l : m_lights)
        shade.LightColors.push_back(Straight(l.Color));

    const std::vector<TMeshVertex> &verts = Data.Vertices();
    std::vector<TVertexOut> tv(verts.size());
    std::vector<char> zeroNormal(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const TPoint3D p = verts[i].Position();
        tv[i].Cam = m_modelView.Transform(p);
        tv[i].World = m_model.Transform(p);
        const TPoint3D n = verts[i].Normal();
        zeroNormal[i] = n.X == 0 && n.Y == 0 && n.Z == 0;
        tv[i].Normal = m_normalMatrix.TransformVector(n);
        tv[i].U = verts[i].U;
        tv[i].V = verts[i].V;
    }
    const std::vector<std::uint32_t> &ix = Data.Indices();
    for (std::size_t t = 0; t + 2 < ix.size(); t += 3) {
        const TVertexOut &a = tv[ix[t]], &b = tv[ix[t + 1]], &c = tv[ix[t + 2]];
        if (!Finite(a.Cam) || !Finite(b.Cam) || !Finite(c.Cam))
            continue;
        if (a.Cam.Z < NearPlane && b.Cam.Z < NearPlane && c.Cam.Z < NearPlane)
            continue;
        // Front when (B - A) x (C - A) points at the eye (the camera-space origin).
        const TPoint3D n = (b.Cam - a.Cam).CrossProduct(c.Cam - a.Cam);
        const bool back = n.DotProduct(-a.Cam) <= 0;
        if (back && !TwoSide)
            continue;
        shade.Back = back;
        shade.Flat = zeroNormal[ix[t]] || zeroNormal[ix[t + 1]] || zeroNormal[ix[t + 2]];
        if (shade.Flat)
            shade.FaceNormal = (b.World - a.World).CrossProduct(c.World - a.World).Normalize();
        DrawTriangle(a, b, c, shade);
    }
}

void TContext3D::DrawLine(const TPoint3D &P1, const TPoint3D &P2, double Opacity, TAlphaColor Color)
{
    if (Opacity <= 0 || m_width == 0 || m_height == 0)
        return;
    TPoint3D a = m_modelView.Transform(P1), b = m_modelView.Transform(P2);
    if (!Finite(a) || !Finite(b) || (a.Z < NearPlane && b.Z < NearPlane))
        return;
    if (a.Z < NearPlane)
        a = a + (b - a) * ((NearPlane - a.Z) / (b.Z - a.Z));
    else if (b.Z < NearPlane)
        b = b + (a - b) * ((NearPlane - b.Z) / (a.Z - b.Z));
    TPoint3D sa, sb;
    if (!Project(a, sa) || !Project(b, sb))
        return;
    const TRgba c = Straight(Color);
    const float rgba[4] = {c.R, c.G, c.B, float(c.A * Opacity)};
    const bool zwrite = rgba[3] >= 1.f;
    const double dx = sb.X - sa.X, dy = sb.Y - sa.Y;
    // Clip the walk to the image, so a line far off screen costs nothing.
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!clip(-dx, sa.X) || !clip(dx, m_width - sa.X) || !clip(-dy, sa.Y) || !clip(dy, m_height - sa.Y))
        return;
    const double len = std::max(std::abs(dx), std::abs(dy)) * (t1 - t0);
    const int steps = std::max(1, int(std::ceil(len)));
    const double wa = 1 / sa.Z, wb = 1 / sb.Z;
    int lastAt = -1;
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        const int x = int(std::floor(sa.X + dx * t)), y = int(std::floor(sa.Y + dy * t));
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            continue;
        const int at = y * m_width + x;
        if (at == lastAt)
            continue;
        lastAt = at;
        // 1 / depth is linear along the line on the screen. A line lying on a face wins over it.
        const double iw = wa + (wb - wa) * t;
        if (!(float(iw * 1.001) >= m_depth[std::size_t(at)]))
            continue;
        PutPixel(at, rgba);
        if (zwrite)
            m_depth[std::size_t(at)] = std::max(m_depth[std::size_t(at)], float(iw));
    }
}

namespace {
std::array<TPoint3D, 8> BoxCorners(const TPoint3D &C, const TPoint3D &S)
{
    const TPoint3D h = S * 0.5;
    std::array<TPoint3D, 8> p;
    for (int i = 0; i < 8; ++i)
        p[i] = {C.X + ((i & 1) ? h.X : -h.X), C.Y + ((i & 2) ? h.Y : -h.Y), C.Z + ((i & 4) ? h.Z : -h.Z)};
    return p;
}
} // namespace

void TContext3D::DrawCube(const TPoint3D &Center, const TPoint3D &Size, double Opacity, TAlphaColor Color)
{
    const auto p = BoxCorners(Center, Size);
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &e : edges)
        DrawLine(p[e[0]], p[e[1]], Opacity, Color);
}

void TContext3D::FillCube(const TPoint3D &Center, const TPoint3D &Size, double Opacity, TAlphaColor Color)
{
    if (Opacity <= 0)
        return;
    const auto p = BoxCorners(Center, Size);
    static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    TShade shade;
    shade.Kind = TMaterial::TKind::Color;
    shade.Color = Straight(Color);
    shade.Opacity = Opacity;
    shade.ZWrite = Opacity >= 1;
    auto vertex = [this](const TPoint3D &P) {
        TVertexOut v;
        v.Cam = m_modelView.Transform(P);
        v.World = m_model.Transform(P);
        return v;
    };
    for (const auto &f : faces) {
        const TVertexOut a = vertex(p[f[0]]), b = vertex(p[f[1]]), c = vertex(p[f[2]]), d = vertex(p[f[3]]);
        DrawTriangle(a, b, c, shade);
        DrawTriangle(a, c, d, shade);
    }
}
