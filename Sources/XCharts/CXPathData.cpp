/*
 * Reads SVG path text into path entries, writes entries back as text, and answers geometric
 * questions: flattened polygons, running lengths, hits inside the path or on its stroke. SetData
 * clears the path and runs TReader, which calls the path's own drawing methods, such as CurveTo
 * and AddArcSvg, the latter turning arcs into cubic curves. Edits are bracketed by BeginUpdate and
 * EndUpdate, and the outermost EndUpdate drops the caches and calls OnChanged once. ToPolygons,
 * GetLength and GetDistances share those caches, with a length above zero as the sign that they
 * are filled.
 */
#include "CXPathData.h"
#include "CXCanvasHelper.h"
#include "CXSplines.h"
#include "Exception.h"
#include "NumberFormat.h"
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace {

// Narrows to single precision; lengths and written coordinates pass through it.
inline float F(double V) { return float(V); }

bool IsFinite(const TPointF &P)
{
    return std::isfinite(P.x()) && std::isfinite(P.y());
}

// An SVG path text failed to read at one command; the reader abandons that command.
struct EPathSyntax
{
};

// ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool IsDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

} // namespace

// ---- reading path text ----

class TCXPathData::TReader
{
public:
    TReader(TCXPathData &Path, const QString &Text) : m_path(Path), m_text(Text) {}

    // Alternates between a run of command letters and their arguments. Arguments without a letter
    // repeat the last command, so "H10 20" runs H twice. A pass that consumes nothing ends the
    // loop: an unknown character stops the reading, and the entries made so far stay.
    void Run()
    {
        bool moved = true;
        while (m_pos < m_text.size() && moved) {
            const qsizetype start = m_pos;
            QString queue = ReadCommandLetters();
            if (queue.isEmpty() && m_pos < m_text.size() && !m_last.isNull())
                queue = QString(m_last);
            // Several letters may stand together, as in "zM5,5": z runs without arguments and M
            // then reads the point.
            for (const QChar c : std::as_const(queue)) {
                try {
                    Execute(c);
                } catch (const EPathSyntax &) {
                    // The command is abandoned; the next queued letter runs.
                }
                m_last = c;
            }
            moved = m_pos != start;
        }
    }

private:
    static bool IsCommandLetter(QChar C) { return QStringView(u"zmlchvsqtaZMLCHVSQTA").contains(C); }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Gives a null character at the end of the text, so callers can compare it without testing for
    // the end first.
    QChar Current() const { return AtEnd() ? QChar() : m_text.at(m_pos); }

    void SkipBlanks()
    {
        while (!AtEnd() && Current() == u' ')
            ++m_pos;
    }

    // Blanks, at most one comma, blanks.
    void SkipSeparator()
    {
        SkipBlanks();
        if (Current() == u',') {
            ++m_pos;
            SkipBlanks();
        }
    }

    // More lenient than SkipSeparator: any number of commas and blanks goes, which lets points be
    // separated by more than one comma.
    void SkipSeparatorRun()
    {
        while (!AtEnd() && (Current() == u' ' || Current() == u','))
            ++m_pos;
    }

    QString ReadCommandLetters()
    {
        SkipBlanks();
        const qsizetype start = m_pos;
        while (!AtEnd() && IsCommandLetter(Current()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Takes the longest text that can be one number, so packed arguments split by themselves:
    // "10-5" gives 10 and -5, "1.5.5" gives 1.5 and .5, while "1e-5" stays whole. Empty, malformed
    // or infinite numbers throw and abandon the command.
    double ReadNumber()
    {
        SkipSeparator();
        const qsizetype start = m_pos;
        bool dot = false;
        while (!AtEnd()) {
            const QChar c = Current();
            const qsizetype taken = m_pos - start;
            const QChar prev = taken > 0 ? m_text.at(m_pos - 1) : QChar();
            if (IsDigit(c)) {
            } else if (c == u'.') {
                if (dot)
                    break;
                dot = true;
            } else if (c == u'e' || c == u'E') {
            } else if (c == u'-' || c == u'+') {
                // A sign starts the number or its exponent.
                if (!(taken == 0 || prev == u'e' || prev == u'E'))
                    break;
            } else {
                break;
            }
            ++m_pos;
        }
        const QStringView taken = QStringView(m_text).mid(start, m_pos - start);
        // Skipping what follows leaves the position on the next argument or letter, which is where
        // MoreArguments looks.
        SkipSeparator();
        double v = 0;
        // The US settings fix the point as decimal separator, whatever the system's locale.
        if (taken.isEmpty() || !TryStrToFloat(taken, v, USFormatSettings()) || !std::isfinite(v))
            throw EPathSyntax();
        return v;
    }

    TPointF ReadPoint()
    {
        if (AtEnd())
            return TPointF(0, 0);
        SkipSeparatorRun();
        const double x = ReadNumber();
        SkipSeparatorRun();
        const double y = ReadNumber();
        SkipSeparatorRun();
        return TPointF(x, y);
    }

    // Stops after a single digit, because arc flags may be written without separators: "0110,10"
    // reads as flag 0, flag 1 and the point 10,10. Only a value of exactly 1 counts as set.
    bool ReadFlag()
    {
        SkipSeparator();
        const qsizetype start = m_pos;
        while (!AtEnd()) {
            const QChar c = Current();
            if (c == u'-') {
                if (m_pos > start)
                    break;
                ++m_pos;
                continue;
            }
            if (!IsDigit(c) && c != u'.')
                break;
            ++m_pos;
            if (IsDigit(c))
                break;
        }
        const QStringView taken = QStringView(m_text).mid(start, m_pos - start);
        SkipSeparator();
        double v = 0;
        if (taken.isEmpty() || !TryStrToFloat(taken, v, USFormatSettings()))
            throw EPathSyntax();
        return v == 1;
    }

    // Another set of arguments follows in the same command.
    bool MoreArguments() const
    {
        // Expects separators to be skipped already, as ReadNumber and ReadPoint do on leaving.
        const QChar c = Current();
        return IsDigit(c) || c == u'-' || c == u'+' || c == u'.';
    }

    TPointF CurrentPoint() const { return m_path.LastPoint(); }

    // Raises a quadratic curve to the equal cubic one, whose control points lie two thirds of the
    // way from each end to Q1. From (0, 0) through (3, 6) to (6, 0) they are (2, 4) and (4, 4). Q1
    // is remembered for a following T.
    void Quadratic(const TPointF &S, const TPointF &Q1, const TPointF &E)
    {
        m_path.CurveTo(S + 2.0 / 3.0 * (Q1 - S), E + 2.0 / 3.0 * (Q1 - E), E);
        m_q0 = Q1;
    }

    void Execute(QChar Letter)
    {
        const bool rel = Letter.isLower();
        switch (Letter.toUpper().unicode()) {
        case u'M': {
            const TPointF p = ReadPoint();
            rel ? m_path.MoveToRel(p) : m_path.MoveTo(p);
            // Resetting m_q0 to the current point makes a later T, which mirrors m_q0, fall back
            // to a control point at its own start.
            m_q0 = CurrentPoint();
            // Further points after a move are lines, relative or absolute like the move itself.
            while (MoreArguments()) {
                const TPointF q = ReadPoint();
                rel ? m_path.LineToRel(q) : m_path.LineTo(q);
                m_q0 = CurrentPoint();
            }
            break;
        }
        case u'L':
            do {
                const TPointF p = ReadPoint();
                rel ? m_path.LineToRel(p) : m_path.LineTo(p);
                m_q0 = CurrentPoint();
            } while (MoreArguments());
            break;
        case u'H': {
            // One number per run; for further numbers Run repeats the letter. V and A work the
            // same way.
            const double x = ReadNumber();
            rel ? m_path.HLineToRel(x) : m_path.HLineTo(x);
            m_q0 = CurrentPoint();
            break;
        }
        case u'V': {
            const double y = ReadNumber();
            rel ? m_path.VLineToRel(y) : m_path.VLineTo(y);
            m_q0 = CurrentPoint();
            break;
        }
        case u'C':
            do {
                // The declarators are evaluated from left to right, so the points are read in the
                // order of the text.
                const TPointF c1 = ReadPoint(), c2 = ReadPoint(), e = ReadPoint();
                rel ? m_path.CurveToRel(c1, c2, e) : m_path.CurveTo(c1, c2, e);
                m_q0 = CurrentPoint();
            } while (MoreArguments());
            break;
        case u'S':
            do {
                const TPointF c2 = ReadPoint(), e = ReadPoint();
                rel ? m_path.SmoothCurveToRel(c2, e) : m_path.SmoothCurveTo(c2, e);
                m_q0 = CurrentPoint();
            } while (MoreArguments());
            break;
        case u'Q':
            do {
                // Taken before anything is drawn: both relative points are offsets from the start
                // of this curve.
                const TPointF s = CurrentPoint();
                TPointF q1 = ReadPoint(), e = ReadPoint();
                if (rel) {
                    q1 += s;
                    e += s;
                }
                Quadratic(s, q1, e);
            } while (MoreArguments());
            break;
        case u'T':
            do {
                const TPointF s = CurrentPoint();
                TPointF e = ReadPoint();
                if (rel)
                    e += s;
                // Mirrors the last control point about the start. After "Q5,10 10,0", a T to 20,0
                // starts at (10, 0) and gets the control point (15, -10).
                Quadratic(s, 2 * s - m_q0, e);
            } while (MoreArguments());
            break;
        case u'A': {
            const TPointF radii = ReadPoint();
            const double rotation = ReadNumber();
            const bool large = ReadFlag();
            const bool sweep = ReadFlag();
            const TPointF from = CurrentPoint();
            // Only the end point is relative in the lower case form; radii, rotation and flags are
            // taken as they stand.
            TPointF e = ReadPoint();
            if (rel)
                e += from;
            m_path.AddArcSvg(from, radii, rotation, large, sweep, e);
            m_q0 = CurrentPoint();
            break;
        }
        case u'Z':
            m_path.ClosePath();
            break;
        }
    }

    TCXPathData &m_path;
    QString m_text;
    qsizetype m_pos = 0;
    QChar m_last;
    TPointF m_q0;
};

// ---- TCXPathData ----

TCXPathData::TCXPathData(QObject *Owner) : TPathData(Owner) {}

TCXPathData::~TCXPathData() = default;

// Batches nest: m_updateCount holds back Changed until the matching outermost EndUpdate.
void TCXPathData::BeginUpdate()
{
    ++m_updateCount;
    TPathData::BeginUpdate();
}

void TCXPathData::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going negative.
    if (m_updateCount == 0)
        return;
    TPathData::EndUpdate(); // a pending change of the entries arrives while the count still holds
    if (--m_updateCount == 0)
        Changed();
}

void TCXPathData::Changed()
{
    // Inside a batch both the cache reset and the callback wait; EndUpdate calls again once the
    // count is zero.
    if (m_updateCount > 0)
        return;
    ClearCaches();
    if (OnChanged)
        OnChanged(this);
}

// Const because the caches are derived data. A length of 0 is the mark for "not measured", so it
// has to be reset together with the lists.
void TCXPathData::ClearCaches() const
{
    m_length = 0;
    m_polygons.clear();
    m_distances.clear();
}

void TCXPathData::SetFormatStr(const QString &Value)
{
    // Tried before it is stored, so a rejected format leaves the previous one in place.
    FormatFloat(Value, 1.5, USFormatSettings()); // a format the formatting rejects raises here
    m_formatStr = Value;
}

// Writes absolute commands only, one per entry or curve. A negative SplitLen turns splitting off;
// otherwise the delimiter follows the entry that takes the count above SplitLen, so commands are
// never cut. With SplitLen 10 and entries of 8 and 9 characters it comes after the second, at 17.
QString TCXPathData::Text(int SplitLen, const QString &Delimiter) const
{
    auto num = [&](double v) { return FormatFloat(m_formatStr, double(F(v)), USFormatSettings()); };
    auto pt = [&](const TPointF &p) { return num(p.x()) + u',' + num(p.y()); };
    const QVector<TPathPoint> &pts = PointList();
    QString out;
    int count = 0;
    for (qsizetype i = 0; i < pts.size(); ++i) {
        QString entry;
        switch (pts[i].Kind) {
        case TPathPointKind::MoveTo: entry = u'M' + pt(pts[i].Point) + u' '; break;
        case TPathPointKind::LineTo: entry = u'L' + pt(pts[i].Point) + u' '; break;
        case TPathPointKind::CurveTo:
            if (i + 2 >= pts.size())
                throw EListError(QStringLiteral("List index out of bounds (%1)").arg(pts.size()));
            entry = u'C' + pt(pts[i].Point) + u' ' + pt(pts[i + 1].Point) + u' ' + pt(pts[i + 2].Point) + u' ';
            // A curve occupies three entries; the loop's own step passes the third.
            i += 2;
            break;
        case TPathPointKind::Close: entry = QStringLiteral("Z "); break;
        }
        out += entry;
        if (SplitLen >= 0) {
            count += int(entry.size());
            if (SplitLen < count) {
                out += Delimiter;
                count = 0;
            }
        }
    }
    return out;
}

QString TCXPathData::Data() const
{
    return Text(-1, QString());
}

QString TCXPathData::SplitDataByLength(int Len, const QString &Delimiter) const
{
    // A negative length is raised to 0, which puts the delimiter after each entry, since below
    // zero Text would not split at all.
    return Text(std::max(0, Len), Delimiter);
}

void TCXPathData::SetData(const QString &Text)
{
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    QString text = Text;
    // The reader skips only the plain blank, so tabs and line breaks have to become blanks first.
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    Clear();
    TReader(*this, text).Run();
}

std::unique_ptr<TCXPathData> TCXPathData::Clone() const
{
    // Created through the meta object so that a derived class yields its own kind; if that gives
    // nothing, a plain TCXPathData takes its place.
    std::unique_ptr<TCXPathData> clone(qobject_cast<TCXPathData *>(metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    if (!clone)
        clone = std::make_unique<TCXPathData>();
    clone->Assign(this);
    clone->SetFillMode(m_fillMode);
    return clone;
}

void TCXPathData::AddPolygon(const TPoints &Poly)
{
    if (Poly.isEmpty())
        return;
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    MoveTo(PointToPointF(Poly.first()));
    for (qsizetype i = 1; i < Poly.size(); ++i)
        LineTo(PointToPointF(Poly[i]));
    // The repeated last point is drawn as a line and then closed: A, B, C, A becomes a move, three
    // lines and a close.
    if (Poly.first() == Poly.last())
        ClosePath();
}

void TCXPathData::AddPolygon(const TCanvasPoints &Poly)
{
    if (Poly.isEmpty())
        return;
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    MoveTo(Poly.first());
    // Stops before the last point, which either is replaced by the close or gets its own line: A,
    // B, C, A becomes a move, two lines and a close.
    for (qsizetype i = 1; i + 1 < Poly.size(); ++i)
        LineTo(Poly[i]);
    if (Poly.last() == Poly.first())
        ClosePath();
    else
        LineTo(Poly.last());
}

void TCXPathData::AddPolygons(const TPointPolygons &Polys)
{
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    for (const TPoints &p : Polys)
        AddPolygon(p);
}

void TCXPathData::AddPolygons(const TCXPolygons &Polys)
{
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    for (const TCanvasPoints &p : Polys)
        AddPolygon(p);
}

// Four curves, from the leftmost point over the top and back to the left. The control points lie K
// times the half width or half height away from the quarter points, so a width of 200 gives c of
// about 55.2. The outline ends on its start point without a close entry.
void TCXPathData::AddEllipse(const TRectF &R)
{
    constexpr double K = 0.5522847498;
    const double cx = (R.left() + R.right()) / 2, cy = (R.top() + R.bottom()) / 2;
    const double c = K * R.width() / 2, v = K * R.height() / 2;
    MoveTo({R.left(), cy});
    CurveTo({R.left(), cy - v}, {cx - c, R.top()}, {cx, R.top()});
    CurveTo({cx + c, R.top()}, {R.right(), cy - v}, {R.right(), cy});
    CurveTo({R.right(), cy + v}, {cx + c, R.bottom()}, {cx, R.bottom()});
    CurveTo({cx - c, R.bottom()}, {R.left(), cy + v}, {R.left(), cy});
}

void TCXPathData::AddRectangle(const TRectF &R)
{
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    MoveTo(R.topLeft());
    LineTo({R.right(), R.top()});
    LineTo(R.bottomRight());
    LineTo({R.left(), R.bottom()});
    ClosePath();
}

void TCXPathData::AddEntries(const TPathData &Source, TPathData &Dest) const
{
    const QVector<TPathPoint> pts = Source.PointList(); // a copy: Source may be Dest
    for (qsizetype i = 0; i < pts.size(); ++i) {
        switch (pts[i].Kind) {
        case TPathPointKind::MoveTo: Dest.MoveTo(pts[i].Point); break;
        case TPathPointKind::LineTo: Dest.LineTo(pts[i].Point); break;
        case TPathPointKind::CurveTo:
            // The three points of a curve must stand together. A broken group raises, and the
            // entries copied before it stay in Dest.
            if (i + 2 >= pts.size() || pts[i + 1].Kind != TPathPointKind::CurveTo
                || pts[i + 2].Kind != TPathPointKind::CurveTo)
                throw ERSGfxException(QStringLiteral("Path Copying Error"));
            Dest.CurveTo(pts[i].Point, pts[i + 1].Point, pts[i + 2].Point);
            i += 2;
            break;
        case TPathPointKind::Close: Dest.ClosePath(); break;
        }
    }
}

void TCXPathData::Append(const TCXPathData &Source)
{
    // An empty path takes over the source by Assign; otherwise the entries are added behind the
    // present ones in one batch.
    if (IsEmpty()) {
        Assign(&Source);
        return;
    }
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    AddEntries(Source, *this);
}

void TCXPathData::Append(const QString &PathString)
{
    // The text is read on its own, so relative commands count from the scratch path and not from
    // the last point of this one.
    TCXPathData scratch;
    scratch.SetData(PathString);
    Append(scratch);
}

void TCXPathData::AssignTo(TPathData *Dest) const
{
    if (!Dest)
        return;
    // The cast selects this class's own BeginUpdate and EndUpdate, so the copied entries end in a
    // single Changed.
    if (auto *cx = qobject_cast<TCXPathData *>(Dest)) {
        cx->BeginUpdate();
        const auto end = qScopeGuard([&] { cx->EndUpdate(); });
        AddEntries(*this, *cx);
        return;
    }
    Dest->BeginUpdate();
    const auto end = qScopeGuard([&] { Dest->EndUpdate(); });
    AddEntries(*this, *Dest);
}

void TCXPathData::DrawPath(TCanvas &Canvas, double Opacity) const
{
    Canvas.DrawPath(*this, Opacity);
}

void TCXPathData::FillPath(TCanvas &Canvas, double Opacity) const
{
    QPainterPath p = ToQPainterPath();
    // QPainterPath fills by the odd-even rule unless told otherwise, so the path's own mode has to
    // be set on the copy.
    p.setFillRule(m_fillMode == TCXFillMode::fmNonZero ? Qt::WindingFill : Qt::OddEvenFill);
    Canvas.FillShape(p, Opacity);
}

void TCXPathData::SmoothCurveTo(const TPointF &ControlPoint2, const TPointF &EndPoint)
{
    // Only a preceding curve has a control point to mirror, and a curve takes three entries, hence
    // the count. Without one, the current point serves as the first control point.
    if (Count() > 2 && Points(Count() - 1).Kind == TPathPointKind::CurveTo)
        TPathData::SmoothCurveTo(ControlPoint2, EndPoint);
    else
        CurveTo(LastPoint(), ControlPoint2, EndPoint);
}

void TCXPathData::SmoothCurveToRel(const TPointF &ControlPoint2, const TPointF &EndPoint)
{
    if (Count() > 2 && Points(Count() - 1).Kind == TPathPointKind::CurveTo)
        TPathData::SmoothCurveToRel(ControlPoint2, EndPoint);
    else
        CurveToRel(TPointF(0, 0), ControlPoint2, EndPoint);
}

// ---- flattening, length and hit tests ----

namespace {

// The samples of the curve whose first entry is at I (from the previous entry's point through the
// control points to the end), on the spline through (or, Approximate, near) them; returns the
// index of the curve's last entry.
qsizetype AppendCurveSamples(TCanvasPoints &Out, const QVector<TPathPoint> &Pts, qsizetype I, bool Approximate)
{
    // An incomplete curve adds no samples, and the caller goes on with the next entry.
    if (I + 2 >= Pts.size())
        return I;
    const TPointF start = I > 0 ? Pts[I - 1].Point : TPointF();
    Out += CalcSplinePoints({start, Pts[I].Point, Pts[I + 1].Point, Pts[I + 2].Point}, Approximate, false, 1);
    return I + 2;
}

} // namespace

TCXPolygons TCXPathData::ToPolygons() const
{
    // The stored polygons are used only once a length has been measured; a path of length 0 is
    // flattened again at each call.
    if (m_length > 0)
        return m_polygons;
    TCXPolygons result;
    TCanvasPoints current;
    const QVector<TPathPoint> &pts = PointList();
    for (qsizetype i = 0; i < pts.size(); ++i) {
        const TPathPoint &e = pts[i];
        switch (e.Kind) {
        case TPathPointKind::MoveTo:
            if (!current.isEmpty())
                result.append(current);
            current = {e.Point};
            break;
        case TPathPointKind::LineTo:
            current.append(e.Point);
            break;
        case TPathPointKind::CurveTo:
            i = AppendCurveSamples(current, pts, i, false);
            break;
        case TPathPointKind::Close:
            // Repeats the first point at the end, so that the closing side is part of the polygon
            // and enters the length.
            if (!current.isEmpty())
                current.append(current.first());
            result.append(current);
            current.clear();
            break;
        }
    }
    if (!current.isEmpty())
        result.append(current);
    m_polygons = result;
    return result;
}

void TCXPathData::CalcLength() const
{
    // Set to 0 first, so that ToPolygons flattens the entries instead of returning its stored
    // result.
    m_length = 0;
    const TCXPolygons polys = ToPolygons();
    TDistances distances;
    double total = 0;
    // Each point gets the distance covered up to it, and the total runs on from polygon to polygon
    // without counting the gap. Points (0, 0), (3, 4), (3, 10) give 0, 5, 11; a second polygon (0,
    // 0), (0, 2) continues with 11, 13.
    for (const TCanvasPoints &poly : polys) {
        QVector<float> d(poly.size());
        for (qsizetype j = 0; j < poly.size(); ++j) {
            if (j > 0)
                total += F(std::hypot(poly[j].x() - poly[j - 1].x(), poly[j].y() - poly[j - 1].y()));
            d[j] = F(total);
        }
        distances.append(d);
    }
    m_polygons = polys;
    m_distances = distances;
    m_length = total;
}

double TCXPathData::GetLength() const
{
    if (m_length == 0)
        CalcLength();
    return m_length;
}

TCXPathData::TDistances TCXPathData::GetDistances() const
{
    if (m_length == 0 && !IsEmpty())
        CalcLength();
    return m_distances;
}

// Tests each subpath as a polygon of its own and stops at the first hit. The fill mode plays no
// part, so lying inside any one subpath is enough. Curves are sampled in the approximate way here,
// unlike in ToPolygons.
bool TCXPathData::PointInPath(const TPointF &P) const
{
    const QVector<TPathPoint> &pts = PointList();
    TCanvasPoints current;
    auto test = [&] { return PointInPolygon(current, P.x(), P.y()); };
    for (qsizetype i = 0; i < pts.size(); ++i) {
        const TPathPoint &e = pts[i];
        switch (e.Kind) {
        case TPathPointKind::MoveTo:
            // A move after anything but a close ends an open subpath, which is tested before the
            // next one begins.
            if (i > 0 && pts[i - 1].Kind != TPathPointKind::Close) {
                if (test())
                    return true;
                current = {e.Point};
            } else {
                current.append(e.Point);
            }
            break;
        case TPathPointKind::LineTo:
            current.append(e.Point);
            break;
        case TPathPointKind::CurveTo:
            i = AppendCurveSamples(current, pts, i, true);
            break;
        case TPathPointKind::Close:
            if (!current.isEmpty())
                current.append(current.first());
            if (test())
                return true;
            current.clear();
            break;
        }
    }
    // Covers a last subpath that has no close entry.
    return test();
}

void TCXPathData::AddSegmentQuad(const TPointF &A, const TPointF &B, double W)
{
    const TPointF d = B - A;
    // A segment without length has no direction, and the division by l below would fail.
    if (d.isNull())
        return;
    const double l = std::hypot(d.x(), d.y());
    // Holds the parts of the normal, W long. For A (0, 0), B (10, 0) and W 1 it is (0, 1), and the
    // corners are (0, -1), (0, 1), (10, 1) and (10, -1).
    const TPointF n(W * d.y() / l, W * d.x() / l);
    MoveTo({A.x() + n.x(), A.y() - n.y()});
    LineTo({A.x() - n.x(), A.y() + n.y()});
    LineTo({B.x() - n.x(), B.y() + n.y()});
    LineTo({B.x() + n.x(), B.y() - n.y()});
    ClosePath();
}

// Hands the straight pieces of the outline to Visit in order, until Visit returns true. It works
// on a flattened copy, so the path itself and its caches stay untouched.
void TCXPathData::WalkOutline(const std::function<bool(const TPointF &, const TPointF &)> &Visit) const
{
    TCXPathData flat;
    flat.Assign(this);
    flat.Flatten(0.25);
    const QVector<TPathPoint> &pts = flat.PointList();
    if (pts.isEmpty())
        return;
    TPointF prev = pts[0].Point, start = pts[0].Point;
    for (qsizetype i = 1; i < pts.size(); ++i) {
        const TPathPoint &e = pts[i];
        switch (e.Kind) {
        case TPathPointKind::MoveTo:
            // Nothing is visited for a move: the gap between subpaths is not part of the outline.
            start = e.Point;
            break;
        case TPathPointKind::LineTo:
        case TPathPointKind::CurveTo: // none after flattening
            if (Visit(prev, e.Point))
                return;
            break;
        case TPathPointKind::Close:
            if (Visit(prev, e.Point))
                return;
            if (e.Point != start && Visit(e.Point, start))
                return;
            start = e.Point;
            break;
        }
        prev = e.Point;
    }
}

void TCXPathData::AddPathOutline(const TCXPathData &P, double StrokeWidth)
{
    if (P.Count() < 2)
        return;
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    // The walk runs over its own copy, so P may even be this path. Returning false keeps it going
    // through all segments.
    P.WalkOutline([&](const TPointF &A, const TPointF &B) {
        AddSegmentQuad(A, B, StrokeWidth / 2);
        return false;
    });
}

bool TCXPathData::PointInPathOutline(const TPointF &P, double StrokeWidth) const
{
    if (Count() <= 1)
        return false;
    // The distance to each segment: a point at a vertex or on the band's edge is inside, which
    // the segment's band alone (a quad without joins) would leave out.
    const double half = StrokeWidth / 2;
    bool hit = false;
    WalkOutline([&](const TPointF &A, const TPointF &B) {
        const TPointF d = B - A;
        const double len2 = d.x() * d.x() + d.y() * d.y();
        // Position of the nearest point along the segment, held between its ends. For A (0, 0), B
        // (10, 0) and P (12, 0) it is 1.2, cut to 1, so the distance is 2 and a stroke of width 4
        // is hit. A segment of no length is measured from A.
        const double t = len2 > 0 ? std::clamp(((P.x() - A.x()) * d.x() + (P.y() - A.y()) * d.y()) / len2, 0.0, 1.0) : 0.0;
        const TPointF q = A + d * t;
        hit = std::hypot(P.x() - q.x(), P.y() - q.y()) <= half;
        // Returning the result ends the walk at the first hit, so a later segment cannot overwrite
        // it.
        return hit;
    });
    return hit;
}

// ---- arcs ----

namespace {

// The cubic pieces of an elliptic arc of at most 90 degrees each (radians), as triples of points.
QVector<TPointF> ArcPieces(const TPointF &Centre, const TPointF &Radii, double StartAngle, double SweepAngle)
{
    QVector<TPointF> out;
    if (!IsFinite(Centre) || !IsFinite(Radii) || !std::isfinite(StartAngle) || !std::isfinite(SweepAngle))
        return out;
    const double pi = F(3.14159265358979);
    const double turn = 2 * pi;
    double start = StartAngle * pi / 180;
    // Removes whole turns, so large start angles do not cost precision in the sine and cosine.
    start -= std::trunc(start / turn) * turn;
    const double sweep = std::clamp(SweepAngle * pi / 180, -turn, turn);
    if (std::abs(sweep) < 1e-10)
        return out;
    const double quarter = pi / 2;
    auto piece = [&](double a) {
        // The piece is built symmetrically about the x axis, from (ch, -sh) to (ch, sh), then
        // turned by its middle angle t and stretched by the radii. Control points at (4 - ch) / 3
        // put the curve's midpoint exactly at 1, on the arc. The start point is not emitted, as
        // CurveTo continues from the current one.
        const double h = a / 2, ch = std::cos(h), sh = std::sin(h);
        const double t = start + h, ct = std::cos(t), st = std::sin(t);
        auto place = [&](double px, double py) {
            return TPointF(Centre.x() + Radii.x() * (px * ct - py * st), Centre.y() + Radii.y() * (px * st + py * ct));
        };
        const double k = sh == 0 ? 0 : (1 - ch) * (3 - ch) / (3 * sh);
        out << place((4 - ch) / 3, -k) << place((4 - ch) / 3, k) << place(ch, sh);
        start += a;
    };
    // At most five pieces: a full turn is four quarters and the last may carry up to 0.01 more.
    double done = 0;
    for (int n = 0; n < 8; ++n) {
        const double mark = sweep > 0 ? done + quarter : done - quarter;
        // A small remainder joins the last piece instead of forming a sliver: 200 degrees gives
        // 90, 90 and 20, but 90.3 degrees, just 0.005 radians over, stays one piece.
        const bool last = sweep > 0 ? mark >= sweep - 0.01 : mark <= sweep + 0.01;
        const double a = last ? sweep - done : (sweep > 0 ? quarter : -quarter);
        piece(a);
        done += a;
        if (last)
            break;
    }
    return out;
}

} // namespace

// Angles are in degrees, and the sweep is limited to one full turn. No move is made, so the
// current point should already be the start of the arc.
void TCXPathData::AddArcSegments(const TPointF &Centre, const TPointF &Radii, double StartAngle, double SweepAngle)
{
    const QVector<TPointF> pts = ArcPieces(Centre, Radii, StartAngle, SweepAngle);
    BeginUpdate();
    const auto end = qScopeGuard([&] { EndUpdate(); });
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3)
        CurveTo(pts[i], pts[i + 1], pts[i + 2]);
}

void TCXPathData::AddArcSvg(const TPointF &From, const TPointF &Radii, double XRotation, bool LargeArc, bool Sweep,
                           const TPointF &To)
{
    if (!IsFinite(From) || !IsFinite(Radii) || !IsFinite(To) || !std::isfinite(XRotation))
        return;
    // An arc that ends where it starts draws nothing; without a radius it is a straight line.
    if (From == To)
        return;
    double rx = std::abs(Radii.x()), ry = std::abs(Radii.y());
    if (rx == 0 || ry == 0) {
        LineTo(To);
        return;
    }
    const double phi = XRotation * 0.017453292519943295;
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double hx = (From.x() - To.x()) / 2, hy = (From.y() - To.y()) / 2;
    // Half the chord, turned into the ellipse's own axes, where the rotation drops out of the
    // equations.
    const double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
    const double l = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too small to span the two points grow in proportion until they just do: radii of 5
    // with ends 20 apart give l = 4 and become 10.
    if (l > 1) {
        rx *= std::sqrt(l);
        ry *= std::sqrt(l);
    }
    // Two centres fit the same ends and radii; the flags choose between them. From (0, 0) to (10,
    // 0) with radii of 13, q is 5.76 and k is 2.4 or -2.4, and equal flags take -2.4, the centre
    // (5, -12).
    const double s = LargeArc == Sweep ? -1 : 1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double q = den == 0 ? 0 : (rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / den;
    // After the radii have been enlarged q should be exactly 0, and rounding may push it below,
    // where the square root is not a number.
    if (q < 0 || !std::isfinite(q))
        q = 0;
    const double k = s * std::sqrt(q);
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = (From.x() + To.x()) / 2 + cp * cx1 - sp * cy1;
    const double cy = (From.y() + To.y()) / 2 + sp * cx1 + cp * cy1;
    const TPointF u((x1 - cx1) / rx, (y1 - cy1) / ry), v((-x1 - cx1) / rx, (-y1 - cy1) / ry);
    const double lu = std::hypot(u.x(), u.y()), lv = std::hypot(v.x(), v.y());
    if (lu == 0 || lv == 0)
        return;
    // The arc cosine alone gives 0 to 180 degrees; the sign of y tells the two halves apart, and
    // below the cross product does so for the sweep.
    double theta1 = std::acos(std::clamp(u.x() / lu, -1.0, 1.0));
    if (u.y() < 0)
        theta1 = -theta1;
    double dtheta = std::acos(std::clamp((u.x() * v.x() + u.y() * v.y()) / (lu * lv), -1.0, 1.0));
    if (u.x() * v.y() - u.y() * v.x() < 0)
        dtheta = -dtheta;
    // The shorter angle is replaced by its complement when it runs against the sweep flag: 120
    // degrees without Sweep becomes -240.
    if (!Sweep && dtheta > 0)
        dtheta -= 2 * M_PI;
    else if (Sweep && dtheta < 0)
        dtheta += 2 * M_PI;
    // The pieces are made around the origin without rotation; place then turns them by the x axis
    // rotation and moves them to the centre.
    const QVector<TPointF> pts = ArcPieces({0, 0}, {rx, ry}, theta1 * 57.29577951308232, dtheta * 57.29577951308232);
    auto place = [&](const TPointF &p) { return TPointF(p.x() * cp - p.y() * sp + cx, p.x() * sp + p.y() * cp + cy); };
    for (qsizetype i = 0; i + 2 < pts.size(); i += 3)
        CurveTo(place(pts[i]), place(pts[i + 1]), place(pts[i + 2]));
}
