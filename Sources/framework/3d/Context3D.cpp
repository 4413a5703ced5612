#include "Context3D.h"
#include "MeshData.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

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

// std::round (halves away from zero, the sign kept), without the library call.
double RoundHalfAway(double V)
{
    if (!(std::abs(V) < 4503599627370496.0)) // 2^52 and beyond are whole; NaN stays NaN
        return V;
    const double whole = double(std::int64_t(V)), rest = V - whole; // both exact
    return std::copysign(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole, V);
}

double Snap(double V) { return std::clamp(RoundHalfAway(V * SubPixel), -SnapLimit, SnapLimit); }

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

// The processors this program may run on.
int UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

std::atomic<int> g_threadLimit{0};

// Helper threads for the pixel work of a picture: Run(Count, Work) calls Work(i) once for each
// i < Count, spread over the calling thread and the helpers, and returns when every call has
// ended. The caller takes parts too, so a picture is finished even while the helpers are slow to
// wake; a second picture drawn at the same time on another thread is drawn on that thread alone.
class TRowWorkers
{
public:
    static TRowWorkers &Instance()
    {
        static TRowWorkers workers;
        return workers;
    }

    // The threads a picture is split for, the caller's included: the limit when one is set
    // (parts beyond the helpers there are run by the caller), else the caller and the helpers.
    int Threads() const
    {
        const int limit = g_threadLimit.load();
        return limit > 0 ? limit : int(m_threads.size()) + 1;
    }

    void Run(int Count, const std::function<void(int)> &Work)
    {
        const int helpers = std::min(Threads() - 1, int(m_threads.size()));
        std::unique_lock call(m_call, std::try_to_lock);
        if (!call.owns_lock() || helpers < 1 || Count < 2) {
            for (int i = 0; i < Count; ++i)
                Work(i);
            return;
        }
        m_jobs.fetch_add(1, std::memory_order_relaxed);
        std::unique_lock lock(m_mutex);
        m_work = &Work;
        m_count = Count;
        m_next = 0;
        m_done = 0;
        m_seats = helpers;
        ++m_generation;
        if (helpers >= int(m_threads.size()))
            m_wake.notify_all();
        else
            for (int i = 0; i < helpers; ++i)
                m_wake.notify_one();
        TakeParts(lock, m_generation);
        m_finished.wait(lock, [this] { return m_done == m_count; });
        m_work = nullptr;
    }

    // The jobs handed to the helpers so far.
    long Jobs() const { return m_jobs.load(std::memory_order_relaxed); }

private:
    TRowWorkers()
    {
        // More than this gains little: the parts get small and the memory is shared.
        constexpr int MaxThreads = 16;
        const int helpers = std::min(UsableCores(), MaxThreads) - 1;
        for (int i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { Loop(); });
    }
    ~TRowWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    void Loop()
    {
        std::unique_lock lock(m_mutex);
        unsigned seen = m_generation;
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            if (m_seats > 0) {
                --m_seats;
                TakeParts(lock, seen);
            }
        }
    }

    // Runs parts of job Generation while there are any left; called and returns with the lock.
    void TakeParts(std::unique_lock<std::mutex> &Lock, unsigned Generation)
    {
        while (m_generation == Generation && m_work && m_next < m_count) {
            const int part = m_next++;
            const std::function<void(int)> &work = *m_work;
            Lock.unlock();
            work(part);
            Lock.lock();
            if (++m_done == m_count)
                m_finished.notify_all();
        }
    }

    std::mutex m_call; // one picture at a time
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::vector<std::thread> m_threads;
    const std::function<void(int)> *m_work = nullptr;
    int m_count = 0, m_next = 0, m_done = 0;
    int m_seats = 0; // helpers that may still join the job
    unsigned m_generation = 0;
    bool m_stopping = false;
    std::atomic<long> m_jobs{0};
};

// How much of each kind of work a part must have to be worth a helper. Waking the helpers (they
// sleep) and waiting for the last of them costs the caller tenths of a millisecond on a busy
// machine, and more processor time in all, so a part must hold about a millisecond of work: a
// pixel cleared (colour and depth) or turned into the picture's ARGB costs a nanosecond or two, a
// shaded one tens, and a drawn triangle's set-up counts as PixelsPerTriangle shaded pixels. So a
// small scene in an operator's view (800 x 600, a few shapes) is drawn on the calling thread
// alone (bench/render3d: the frame and processor time of one thread), while a mesh of 100,000
// triangles, or a view of several million pixels, goes to the helpers.
constexpr double ClearedPixelsPerPart = 1 << 20;
constexpr double ConvertedPixelsPerPart = 1 << 20;
constexpr double ShadedPixelsPerPart = 1 << 16;
// A drawn triangle counts as this many shaded pixels (its set-up, and its edges in every part of
// rows it reaches).
constexpr double PixelsPerTriangle = 16;

// A picture's rows split into parts for the helpers, when the work is worth it (Work: how much
// there is, in the units of which a part must have WorkPerPart): part P has rows
// From(P) <= y < From(P + 1).
class TRowParts
{
public:
    TRowParts(int Rows, double Work, double WorkPerPart) : m_rows(Rows)
    {
        // Three parts a thread even out parts that cost more than others.
        constexpr int MinRowsPerPart = 4;
        const int threads = TRowWorkers::Instance().Threads();
        m_count = threads < 2 ? 1 : std::max(1, std::min({threads * 3, Rows / MinRowsPerPart, int(Work / WorkPerPart)}));
    }

    int Count() const { return m_count; }
    int From(int Part) const { return int(std::int64_t(m_rows) * Part / m_count); }
    // The part that has Row (0 <= Row < Rows).
    int PartOf(int Row) const { return int(((std::int64_t(Row) + 1) * m_count - 1) / m_rows); }

    // Work(Part, From, To) for each part.
    void Run(const std::function<void(int, int, int)> &Work) const
    {
        if (m_count == 1) {
            Work(0, 0, m_rows);
            return;
        }
        TRowWorkers::Instance().Run(m_count, [&](int Part) { Work(Part, From(Part), From(Part + 1)); });
    }

private:
    int m_rows;
    int m_count;
};

// Slices of 0..Count (vertices or triangles, at about 50 ns each) for the helpers: one when there
// are too few to be worth one (see ShadedPixelsPerPart).
int SliceCount(std::size_t Count)
{
    constexpr std::size_t MinPerSlice = 16384;
    return int(std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(TRowWorkers::Instance().Threads()), Count / MinPerSlice)));
}

// Work(Slice, From, To) for each of Slices slices of 0..Count.
void RunSlices(std::size_t Count, int Slices, const std::function<void(int, std::size_t, std::size_t)> &Work)
{
    if (Slices < 2) {
        Work(0, 0, Count);
        return;
    }
    TRowWorkers::Instance().Run(Slices, [&](int Slice) { Work(Slice, Count * Slice / Slices, Count * (Slice + 1) / Slices); });
}

// Work(From, To) over slices of 0..Count, side by side when there are many.
void ForSlices(std::size_t Count, const std::function<void(std::size_t, std::size_t)> &Work)
{
    RunSlices(Count, SliceCount(Count), [&](int, std::size_t From, std::size_t To) { Work(From, To); });
}

} // namespace

void TContext3D::SetThreadLimit(int N)
{
    g_threadLimit.store(std::max(0, N));
}

long TContext3D::HelperJobs()
{
    return TRowWorkers::Instance().Jobs();
}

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
    // The lights' colours, straight, in the order of the lights.
    std::vector<TRgba> LightColors;
};

TContext3D::TContext3D(int Width, int Height, TAlphaColor Background, const TCameraInfo &Camera)
{
    Reset(Width, Height, Background, Camera);
}

void TContext3D::Reset(int Width, int Height, TAlphaColor Background, const TCameraInfo &Camera)
{
    m_width = std::max(0, Width);
    m_height = std::max(0, Height);
    m_view = Camera.View;
    m_lights.clear();
    m_focal = FocalLength(m_height, Camera.AngleOfView);
    m_eye = m_view.Inverse().Transform({});
    const TRgba bg = Straight(Background);
    const float fill[4] = {bg.R * bg.A, bg.G * bg.A, bg.B * bg.A, bg.A};
    const std::size_t n = std::size_t(m_width) * std::size_t(m_height);
    m_color.resize(n * 4);
    m_depth.resize(n);
    TRowParts(m_height, double(n), ClearedPixelsPerPart).Run([&](int, int From, int To) {
        float *c = m_color.data() + std::size_t(From) * m_width * 4;
        float *const end = m_color.data() + std::size_t(To) * m_width * 4;
        for (; c != end; c += 4)
            std::copy(fill, fill + 4, c);
        std::fill(m_depth.begin() + std::size_t(From) * m_width, m_depth.begin() + std::size_t(To) * m_width, 0.f);
    });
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

bool TContext3D::ToScreen(TVertexOut &V) const
{
    if (!Project(V.Cam, V.Screen))
        return false;
    V.Screen.X = Snap(V.Screen.X);
    V.Screen.Y = Snap(V.Screen.Y);
    return true;
}

QImage TContext3D::Image() const
{
    QImage img;
    ToImage(img);
    return img;
}

void TContext3D::ToImage(QImage &Into) const
{
    if (Into.width() != m_width || Into.height() != m_height || Into.format() != QImage::Format_ARGB32_Premultiplied ||
        !Into.isDetached())
        Into = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    QImage &img = Into;
    [[maybe_unused]] auto to8 = [](float V) { return int(std::clamp(V, 0.f, 1.f) * 255.f + 0.5f); };
    uchar *const bits = img.bits(); // detached once, here
    const qsizetype stride = img.bytesPerLine();
    TRowParts(m_height, double(m_width) * m_height, ConvertedPixelsPerPart).Run([&](int, int From, int To) {
        for (int y = From; y < To; ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
            const float *c = &m_color[std::size_t(y) * m_width * 4];
#ifdef __SSE2__
            // The same steps on the four channels at once: clamp, scale, round, colours not above
            // alpha, packed as B, G, R, A bytes.
            const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f), scale = _mm_set1_ps(255.f),
                         half = _mm_set1_ps(0.5f);
            for (int x = 0; x < m_width; ++x, c += 4) {
                const __m128 f = _mm_min_ps(one, _mm_max_ps(zero, _mm_loadu_ps(c)));
                __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(f, scale), half));
                const __m128i a = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
                const __m128i above = _mm_cmpgt_epi32(v, a);
                v = _mm_or_si128(_mm_andnot_si128(above, v), _mm_and_si128(above, a));
                v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 1, 2));
                v = _mm_packs_epi32(v, v);
                line[x] = QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
            }
#else
            for (int x = 0; x < m_width; ++x, c += 4) {
                const int a = to8(c[3]);
                line[x] = qRgba(std::min(to8(c[0]), a), std::min(to8(c[1]), a), std::min(to8(c[2]), a), a);
            }
#endif
        }
    });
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

void TContext3D::ShadePixel(const TShade &S, const TFace &F, const TPoint3D &World, TPoint3D Normal, double U,
                            double V, float *Out) const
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
    TPoint3D n = F.Flat ? F.FaceNormal : Normal.Normalize();
    if (F.Back)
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

void TContext3D::RasterTriangle(const TVertexOut *const *V, const TShade &Shade, const TFace &Face, TRows Rows)
{
    const TPoint3D s[3] = {V[0]->Screen, V[1]->Screen, V[2]->Screen};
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
    const int y0 = std::max(Rows.From, int(std::floor(minY - 0.5))), y1 = std::min(Rows.To - 1, int(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1)
        return;

    const TVertexOut &va = *V[idx[0]], &vb = *V[idx[1]], &vc = *V[idx[2]];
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
        // Inside for an edge is monotonic along the row, so the pixels inside are the run from
        // the first to the last: found by the exact test from each end, then drawn untested.
        int xs = int(lo), xe = int(hi);
        const double rowB[3] = {eb[0] * py, eb[1] * py, eb[2] * py};
        auto insideOf = [&](int K, int X) {
            const double e = ea[K] * (X * SubPixel + SubPixel / 2) + rowB[K] + ec[K];
            return e > 0 || (e == 0 && topLeft[K]);
        };
        for (int k = 0; k < 3 && xs <= xe; ++k) {
            if (ea[k] > 0)
                while (xs <= xe && !insideOf(k, xs))
                    ++xs;
            else if (ea[k] < 0)
                while (xe >= xs && !insideOf(k, xe))
                    --xe;
            else if (!insideOf(k, xs))
                xe = xs - 1;
        }
        for (int x = xs; x <= xe; ++x) {
            const double px = x * SubPixel + SubPixel / 2;
            const double e[3] = {ea[0] * px + rowB[0] + ec[0], ea[1] * px + rowB[1] + ec[1], ea[2] * px + rowB[2] + ec[2]};
            const double l0 = e[0] / area, l1 = e[1] / area, l2 = e[2] / area;
            const double iw = l0 * w[0] + l1 * w[1] + l2 * w[2];
            const int at = y * m_width + x;
            if (!(float(iw) > m_depth[std::size_t(at)]))
                continue;
            const double b0 = l0 * w[0] / iw, b1 = l1 * w[1] / iw, b2 = l2 * w[2] / iw;
            const TPoint3D world = va.World * b0 + vb.World * b1 + vc.World * b2;
            const TPoint3D normal = va.Normal * b0 + vb.Normal * b1 + vc.Normal * b2;
            ShadePixel(Shade, Face, world, normal, va.U * b0 + vb.U * b1 + vc.U * b2, va.V * b0 + vb.V * b1 + vc.V * b2,
                       rgba);
            if (rgba[3] <= 0)
                continue;
            PutPixel(at, rgba);
            if (Shade.ZWrite && rgba[3] >= 1.f)
                m_depth[std::size_t(at)] = float(iw);
        }
    }
}

void TContext3D::DrawTriangle(const TVertexOut &A, const TVertexOut &B, const TVertexOut &C, const TShade &Shade,
                              const TFace &Face, TRows Rows)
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
    bool onScreen[4];
    for (int i = 0; i < n; ++i)
        onScreen[i] = ToScreen(out[i]);
    for (int k = 1; k + 1 < n; ++k) {
        if (!onScreen[0] || !onScreen[k] || !onScreen[k + 1])
            continue;
        const TVertexOut *tri[3] = {&out[0], &out[k], &out[k + 1]};
        RasterTriangle(tri, Shade, Face, Rows);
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
    std::vector<TVertexOut> &tv = m_vertexRoom;
    std::vector<char> &zeroNormal = m_zeroNormalRoom;
    tv.resize(verts.size());
    zeroNormal.resize(verts.size());
    ForSlices(verts.size(), [&](std::size_t From, std::size_t To) {
        for (std::size_t i = From; i < To; ++i) {
            const TPoint3D p = verts[i].Position();
            tv[i].Cam = m_modelView.Transform(p);
            tv[i].World = m_model.Transform(p);
            const TPoint3D n = verts[i].Normal();
            zeroNormal[i] = n.X == 0 && n.Y == 0 && n.Z == 0;
            tv[i].Normal = m_normalMatrix.TransformVector(n);
            tv[i].U = verts[i].U;
            tv[i].V = verts[i].V;
            if (!Finite(tv[i].Cam) || !ToScreen(tv[i]))
                tv[i].Screen = {};
        }
    });

    // The triangles that show, in their order; then their pixels, in parts of rows.
    const std::vector<std::uint32_t> &ix = Data.Indices();
    // Slices of the triangles are culled side by side, each into a list of its own, joined in
    // their order.
    const std::size_t triangles = ix.size() / 3;
    const int slices = SliceCount(triangles);
    std::vector<std::vector<TFace>> &found = m_sliceFaceRoom;
    if (int(found.size()) < slices)
        found.resize(std::size_t(slices));
    std::vector<double> slicePixels(std::size_t(slices), 0.0);
    RunSlices(triangles, slices, [&](int Slice, std::size_t From, std::size_t To) {
        std::vector<TFace> &out = found[std::size_t(Slice)];
        out.clear();
        double &pixels = slicePixels[std::size_t(Slice)];
        for (std::size_t t = 3 * From; t < 3 * To; t += 3) {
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
            TFace f;
            f.A = ix[t];
            f.B = ix[t + 1];
            f.C = ix[t + 2];
            f.Back = back;
            f.Flat = zeroNormal[f.A] || zeroNormal[f.B] || zeroNormal[f.C];
            if (f.Flat)
                f.FaceNormal = (b.World - a.World).CrossProduct(c.World - a.World).Normalize();
            f.Clip = a.Cam.Z < NearPlane || b.Cam.Z < NearPlane || c.Cam.Z < NearPlane;
            if (f.Clip) {
                f.Top = 0;
                f.Bottom = m_height - 1;
                pixels += double(m_width) * m_height;
            } else {
                const double minX = std::min({a.Screen.X, b.Screen.X, c.Screen.X}) / SubPixel;
                const double maxX = std::max({a.Screen.X, b.Screen.X, c.Screen.X}) / SubPixel;
                const double minY = std::min({a.Screen.Y, b.Screen.Y, c.Screen.Y}) / SubPixel;
                const double maxY = std::max({a.Screen.Y, b.Screen.Y, c.Screen.Y}) / SubPixel;
                f.Top = std::max(0, int(std::floor(minY - 0.5)));
                f.Bottom = std::min(m_height - 1, int(std::ceil(maxY)));
                const int left = std::max(0, int(std::floor(minX - 0.5)));
                const int right = std::min(m_width - 1, int(std::ceil(maxX)));
                if (f.Top > f.Bottom || left > right)
                    continue; // off the picture
                pixels += double(f.Bottom - f.Top + 1) * (right - left + 1) / 2;
            }
            out.push_back(f);
        }
    });
    std::vector<TFace> &faces = m_faceRoom;
    faces.clear();
    double pixels = 0;
    for (int k = 0; k < slices; ++k) {
        faces.insert(faces.end(), found[std::size_t(k)].begin(), found[std::size_t(k)].end());
        pixels += slicePixels[std::size_t(k)];
    }
    // Each part draws the triangles that reach its rows, in their order.
    const TRowParts parts(m_height, pixels + PixelsPerTriangle * double(faces.size()), ShadedPixelsPerPart);
    std::vector<std::vector<std::uint32_t>> &lists = m_partFaceRoom;
    if (int(lists.size()) < parts.Count())
        lists.resize(std::size_t(parts.Count()));
    if (parts.Count() > 1) {
        for (int k = 0; k < parts.Count(); ++k)
            lists[std::size_t(k)].clear();
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (int k = parts.PartOf(faces[i].Top), last = parts.PartOf(faces[i].Bottom); k <= last; ++k)
                lists[std::size_t(k)].push_back(std::uint32_t(i));
    }
    parts.Run([&](int Part, int From, int To) {
        const TRows rows{From, To};
        auto draw = [&](const TFace &f) {
            if (f.Clip) {
                DrawTriangle(tv[f.A], tv[f.B], tv[f.C], shade, f, rows);
            } else {
                const TVertexOut *tri[3] = {&tv[f.A], &tv[f.B], &tv[f.C]};
                RasterTriangle(tri, shade, f, rows);
            }
        };
        if (parts.Count() == 1)
            for (const TFace &f : faces)
                draw(f);
        else
            for (std::uint32_t i : lists[std::size_t(Part)])
                draw(faces[i]);
    });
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
    const TFace face;
    const TRows rows{0, m_height};
    for (const auto &f : faces) {
        const TVertexOut a = vertex(p[f[0]]), b = vertex(p[f[1]]), c = vertex(p[f[2]]), d = vertex(p[f[3]]);
        DrawTriangle(a, b, c, shade, face, rows);
        DrawTriangle(a, c, d, shade, face, rows);
    }
}
