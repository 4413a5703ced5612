/*
 * Turns flat outlines into solid shapes with a front, a back and a shaft along the edges. A
 * subclass supplies the polygons through Outline(); Build() fills them with triangles using the
 * GLU tessellator, fits them to the shape's size and makes the three meshes. The meshes are
 * cached: OutlineChanged() marks them stale, and the next mesh getter, usually called from
 * Render(), builds them again. Paths flatten their own data, while text is first broken into
 * lines, aligned and turned into glyph outlines.
 */
#include "Extruded3D.h"
#include "Context3D.h"
#include <GL/glu.h>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QSignalBlocker>
#include <deque>

namespace {

// Used by Build() in place of a Flatness of 0 or less.
constexpr double kFinestFlatness = 0.05;

// The triangles that fill polygons by the odd winding rule: points (the outline's and those
// the tessellator adds where edges cross) and three indices per triangle.
struct TFill
{
    // A vertex is known to the tessellator by its index in this list, carried in the void pointer
    // that GLU hands back.
    std::vector<QPointF> Points;
    std::vector<std::uint32_t> Triangles;
    // The tessellator keeps pointers to these coordinates until the polygon ends. A deque leaves
    // its elements in place when it grows at the end; a vector could move them and leave those
    // pointers dangling.
    std::deque<std::array<GLdouble, 3>> Coords;
    bool Failed = false;
};

void FillVertex(void *Vertex, void *Data)
{
    static_cast<TFill *>(Data)->Triangles.push_back(std::uint32_t(reinterpret_cast<quintptr>(Vertex)));
}

// Called where edges cross or points merge. The new point's index is the list's size before it is
// added: with 8 points in the list it gets index 8.
void FillCombine(GLdouble Coords[3], void *[4], GLfloat[4], void **Out, void *Data)
{
    auto *fill = static_cast<TFill *>(Data);
    *Out = reinterpret_cast<void *>(quintptr(fill->Points.size()));
    fill->Points.emplace_back(Coords[0], Coords[1]);
}

void FillEdgeFlag(GLboolean, void *) {}
void FillBegin(GLenum, void *) {}
void FillError(GLenum, void *Data)
{
    static_cast<TFill *>(Data)->Failed = true;
}

// Returns the points of the figures, followed by those the tessellator adds, and the triangles
// between them. If tessellation fails the triangles are dropped but the points stay, so Build()
// can still size the outline and make the shaft.
TFill FillPolygons(const QVector<TPolygon> &Figures)
{
    TFill fill;
    GLUtesselator *tess = gluNewTess();
    if (!tess)
        return fill;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&FillBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&FillVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&FillCombine));
    // With an edge-flag callback the tessellator gives separate triangles only (no fans or strips).
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&FillEdgeFlag));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&FillError));
    // A spot inside an even number of outlines stays empty, which keeps the hole of an "O" open
    // whichever way its two contours run. Where two figures overlap, the overlap is empty too.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // The points all have Z 0, so the plane's normal is given instead of being worked out from
    // them.
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &fill);
    for (const TPolygon &figure : Figures) {
        // Fewer than three points enclose no area.
        if (figure.size() < 3)
            continue;
        gluTessBeginContour(tess);
        for (const QPointF &p : figure) {
            const auto index = quintptr(fill.Points.size());
            fill.Points.push_back(p);
            fill.Coords.push_back({p.x(), p.y(), 0});
            gluTessVertex(tess, fill.Coords.back().data(), reinterpret_cast<void *>(index));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (fill.Failed || fill.Triangles.size() % 3 != 0)
        fill.Triangles.clear();
    return fill;
}

TMeshVertex Vertex(const QPointF &P, double Z)
{
    TMeshVertex v;
    v.X = float(P.x());
    v.Y = float(P.y());
    v.Z = float(Z);
    return v;
}

// The figures without the repeated closing point.
QVector<TPolygon> OpenFigures(QVector<TPolygon> Figures)
{
    for (TPolygon &f : Figures)
        if (f.size() > 1 && f.first() == f.last())
            f.removeLast();
    return Figures;
}

} // namespace

struct TExtrudedShape3D::TParts
{
    TMeshData Front, Back, Shaft;
    bool Valid = false;
};

TExtrudedShape3D::TExtrudedShape3D(TComponent *AOwner) : TShape3D(AOwner), m_parts(std::make_unique<TParts>()) {}

// Defined here, where TParts is a complete type, as deleting it requires.
TExtrudedShape3D::~TExtrudedShape3D() = default;

void TExtrudedShape3D::SetFlatness(double Value)
{
    if (Value == m_flatness)
        return;
    m_flatness = Value;
    OutlineChanged();
}

void TExtrudedShape3D::SetWrapMode(TMeshWrapMode Value)
{
    if (Value == m_wrapMode)
        return;
    m_wrapMode = Value;
    OutlineChanged();
}

// Shared by the material slots: Field and Connection are the slot's own members, passed by
// reference. The old source is disconnected first, so its later changes no longer repaint this
// shape.
void TExtrudedShape3D::SetSource(TMaterialSource *&Field, QMetaObject::Connection &Connection,
                                 TMaterialSource *Value)
{
    if (Value == Field)
        return;
    TMaterialSource *Old = Field;
    if (Old)
        disconnect(Connection);
    // The field is changed before the old source is released, so UsesMaterialSource(Old) then
    // answers true only if another slot still holds it.
    Field = Value;
    ReleaseMaterialSource(Old);
    if (Value) {
        Value->FreeNotification(this);
        Connection = connect(Value, &TMaterialSource::Changed, this, [this] { Repaint(); });
    }
    Repaint();
}

void TExtrudedShape3D::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        // The source is going: drop it without calling it.
        for (auto [field, connection] : {std::pair{&m_back, &m_backConnection}, std::pair{&m_shaft, &m_shaftConnection}})
            if (*field && static_cast<const void *>(AComponent) == static_cast<const void *>(*field)) {
                disconnect(*connection);
                *field = nullptr;
                Repaint();
            }
    }
    TShape3D::Notification(AComponent, Operation);
}

bool TExtrudedShape3D::UsesMaterialSource(const TMaterialSource *Source) const
{
    return Source == m_back || Source == m_shaft || TShape3D::UsesMaterialSource(Source);
}

void TExtrudedShape3D::OutlineChanged()
{
    m_parts->Valid = false;
    Repaint();
}

// Makes all three meshes in one go, whichever getter asked. The result depends on Width, Height
// and Depth as well as on the outline, so it holds only for the size it was built with.
void TExtrudedShape3D::Build() const
{
    TParts &parts = *m_parts;
    // Set before the work, so that an OutlineChanged() during it leaves the parts stale instead of
    // being overwritten at the end.
    parts.Valid = true;
    const QVector<TPolygon> figures = OpenFigures(Outline(m_flatness > 0 ? m_flatness : kFinestFlatness));
    TFill fill = FillPolygons(figures);

    // Place the outline in Width x Height about the origin.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starts inside out, so that the first point sets both corners.
    TBox3D box{{inf, inf, 0}, {-inf, -inf, 0}};
    for (const QPointF &p : fill.Points) {
        box.Min = {std::min(box.Min.X, p.x()), std::min(box.Min.Y, p.y()), 0};
        box.Max = {std::max(box.Max.X, p.x()), std::max(box.Max.Y, p.y()), 0};
    }
    const TMatrix3D place = WrapMatrix(box, {Width(), Height(), 0}, EffectiveWrapMode());
    // In Original mode the centre of the outline's box is taken off after the matrix: for an
    // outline spanning 10..30 by 0..10 that is (20, 5). In the other modes nothing is taken off.
    const TPoint3D centre = EffectiveWrapMode() == TMeshWrapMode::Original ? box.Center() : TPoint3D();
    auto placed = [&](const QPointF &p) {
        const TPoint3D q = place.Transform({p.x(), p.y(), 0}) - TPoint3D(centre.X, centre.Y, 0);
        return QPointF(q.X, q.Y);
    };
    std::vector<QPointF> points(fill.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = placed(fill.Points[i]);

    const double half = Depth() / 2;
    // Front faces look along -Z (at the default camera), back faces along +Z.
    std::vector<TMeshVertex> front, back;
    std::vector<std::uint32_t> frontIx, backIx;
    for (const QPointF &p : points) {
        // The caps share their X and Y but not their vertices, since their normals point opposite
        // ways.
        TMeshVertex f = Vertex(p, -half), b = Vertex(p, half);
        f.NZ = -1;
        b.NZ = 1;
        front.push_back(f);
        back.push_back(b);
    }
    for (std::size_t t = 0; t + 2 < fill.Triangles.size(); t += 3) {
        std::uint32_t a = fill.Triangles[t], b = fill.Triangles[t + 1], c = fill.Triangles[t + 2];
        const QPointF ab = points[b] - points[a], ac = points[c] - points[a];
        // Gives every front triangle the same winding, measured after placing. For a (0, 0), b (1,
        // 0), c (0, 1) the cross product is 1, so b and c change places. The back takes the
        // reverse order, so each cap faces outwards when back faces are culled.
        if (ab.x() * ac.y() - ab.y() * ac.x() > 0)
            std::swap(b, c);
        frontIx.insert(frontIx.end(), {a, b, c});
        backIx.insert(backIx.end(), {a, c, b});
    }
    // The shaft: a quad along every edge, drawn from both sides.
    std::vector<TMeshVertex> shaft;
    std::vector<std::uint32_t> shaftIx;
    for (const TPolygon &figure : figures) {
        const int n = int(figure.size());
        if (n < 2)
            continue;
        for (int i = 0; i < n; ++i) {
            // The remainder closes the figure: with 4 points, the edge from point 3 goes back to
            // point 0.
            const QPointF p = placed(figure[i]), q = placed(figure[(i + 1) % n]);
            const auto base = std::uint32_t(shaft.size());
            // Each edge has four vertices of its own, shared with no neighbour. The second edge
            // starts at base 4 and gives the triangles 4, 5, 6 and 4, 6, 7.
            shaft.insert(shaft.end(), {Vertex(p, -half), Vertex(q, -half), Vertex(q, half), Vertex(p, half)});
            shaftIx.insert(shaftIx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    // Build() runs inside const getters, often in the middle of drawing. Blocking the meshes'
    // signals keeps the refill from being announced as a change.
    const QSignalBlocker b1(&parts.Front), b2(&parts.Back), b3(&parts.Shaft);
    parts.Front.SetMesh(std::move(front), std::move(frontIx));
    parts.Back.SetMesh(std::move(back), std::move(backIx));
    parts.Shaft.SetMesh(std::move(shaft), std::move(shaftIx));
}

const TMeshData &TExtrudedShape3D::FrontMesh() const
{
    if (!m_parts->Valid)
        Build();
    return m_parts->Front;
}

const TMeshData &TExtrudedShape3D::BackMesh() const
{
    if (!m_parts->Valid)
        Build();
    return m_parts->Back;
}

const TMeshData &TExtrudedShape3D::ShaftMesh() const
{
    if (!m_parts->Valid)
        Build();
    return m_parts->Shaft;
}

void TExtrudedShape3D::Render(TContext3D &Context)
{
    auto material = [this](TMaterialSource *Source) {
        return Source ? Source->Material() : NoSourceMaterial();
    };
    const double opacity = AbsoluteOpacity();
    Context.DrawMesh(FrontMesh(), Material(), opacity, TwoSide(), ZWrite());
    Context.DrawMesh(BackMesh(), material(m_back), opacity, TwoSide(), ZWrite());
    // Always two-sided, whatever TwoSide() says: the winding of the quads follows the direction of
    // the contour, which may differ between an outline and its holes.
    Context.DrawMesh(ShaftMesh(), material(m_shaft), opacity, true, ZWrite());
}

// --- TPath3D

TPath3D::TPath3D(TComponent *AOwner) : TExtrudedShape3D(AOwner), m_data(new TPathData(this))
{
    connect(m_data, &TPathData::Changed, this, [this] { OutlineChanged(); });
}

QVector<TPolygon> TPath3D::Outline(double Flatness) const
{
    return m_data->FlattenToPolygons(Flatness);
}

// --- TText3D

TText3D::TText3D(TComponent *AOwner) : TExtrudedShape3D(AOwner), m_font(new TFont(this))
{
    connect(m_font, &TFont::Changed, this, [this] { OutlineChanged(); });
}

void TText3D::SetText(const QString &Value)
{
    if (Value == m_text)
        return;
    m_text = Value;
    OutlineChanged();
}

void TText3D::SetStretch(bool Value)
{
    if (Value == m_stretch)
        return;
    m_stretch = Value;
    OutlineChanged();
}

void TText3D::SetWordWrap(bool Value)
{
    if (Value == m_wordWrap)
        return;
    m_wordWrap = Value;
    OutlineChanged();
}

void TText3D::SetHorzTextAlign(TTextAlign Value)
{
    if (Value == m_horz)
        return;
    m_horz = Value;
    OutlineChanged();
}

void TText3D::SetVertTextAlign(TTextAlign Value)
{
    if (Value == m_vert)
        return;
    m_vert = Value;
    OutlineChanged();
}

// Stretch overrides WrapMode without changing it, so the stored mode applies again once Stretch is
// off.
TMeshWrapMode TText3D::EffectiveWrapMode() const
{
    return m_stretch ? TMeshWrapMode::Stretch : WrapMode();
}

QVector<TPolygon> TText3D::Outline(double Flatness) const
{
    if (m_text.isEmpty())
        return {};
    const QFont font = m_font->ToQFont();
    const QFontMetricsF metrics(font);
    // Lines: the text's own line breaks, and with WordWrap the words that pass Width.
    QStringList lines;
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    for (const QString &paragraph : m_text.split(QLatin1Char('\n'))) {
        if (!m_wordWrap) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A line is ended only if it already holds something, so a single word wider than
            // Width gets a line to itself and is not broken.
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > Width()) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const double blockHeight = metrics.height() * lines.size();
    // For a room of 100 and 60 used, Leading gives 0, Trailing 40 and Center 20.
    auto offset = [](TTextAlign Align, double Room, double Used) {
        switch (Align) {
        case TTextAlign::Leading:
            return 0.0;
        case TTextAlign::Trailing:
            return Room - Used;
        case TTextAlign::Center:
            break;
        }
        return (Room - Used) / 2;
    };
    // The room is at least as wide as the widest line, so alignment does not push a line to a
    // negative X. The same is done for the height below.
    const double room = std::max(widest, Width());
    const double top = offset(m_vert, std::max(blockHeight, Height()), blockHeight);
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        const double x = offset(m_horz, room, metrics.horizontalAdvance(lines[i]));
        // addText() takes the baseline, not the top, hence the ascent. With an ascent of 8 and a
        // line height of 10, the third line's baseline lies 28 below the top of the block.
        path.addText(x, top + metrics.ascent() + i * metrics.height(), font, lines[i]);
    }
    QVector<TPolygon> figures;
    for (const QPolygonF &p : path.toSubpathPolygons(QTransform()))
        figures << TPolygon(p.begin(), p.end());
    Q_UNUSED(Flatness)
    return figures;
}
