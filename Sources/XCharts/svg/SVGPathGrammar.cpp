/*
 * Reads path text in one forward pass and appends lines and cubic curves to a path object. Run
 * picks the command letters, Command consumes all argument sets of one letter, and the small
 * readers below it advance the shared position m_pos. The current point, the start of the subpath
 * and the last control point carry over from segment to segment, so each case must end by updating
 * them. A set is read completely before the path is touched, which is why an error leaves no
 * half-made segment.
 */
#include "SVGPathGrammar.h"

#include "CXPathData.h"
#include "SVGNumbers.h"

#include <QScopeGuard>
#include <cmath>

namespace {

class TSVGPathReader
{
public:
    TSVGPathReader(const QString &Text, TCXPathData &Path) : m_text(Text), m_path(Path) {}

    bool Run()
    {
        SkipBlanks();
        // Empty or blank text is valid and adds nothing.
        if (AtEnd())
            return true;
        // The first command must be a move-to.
        if (Current() != u'M' && Current() != u'm')
            return false;
        while (!AtEnd()) {
            const QChar letter = Current();
            if (!IsCommand(letter))
                return false;
            ++m_pos;
            if (!Command(letter))
                return false;
            SkipBlanks();
        }
        return true;
    }

private:
    static bool IsCommand(QChar C) { return QStringView(u"MmLlHhVvCcSsQqTtAaZz").contains(C); }
    static bool IsBlank(QChar C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f'; }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null character, which matches none of the characters tested for, so
    // callers may compare without checking AtEnd first.
    QChar Current() const { return AtEnd() ? QChar() : m_text.at(m_pos); }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Current()))
            ++m_pos;
    }
    // Blanks, at most one comma, blanks.
    void SkipCommaBlanks()
    {
        SkipBlanks();
        if (Current() == u',') {
            ++m_pos;
            SkipBlanks();
        }
    }
    // Whether another argument set follows in the same command (a comma does not start one).
    bool NumberFollows()
    {
        SkipBlanks();
        const QChar c = Current();
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.';
    }

    // Reads the longest number at the position, so separators are optional where the text is
    // unambiguous: "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and 0.5. One comma after the
    // number is consumed here; in "1,,2" the second comma therefore makes the next call fail.
    bool Number(double &Value)
    {
        SkipBlanks();
        const qsizetype start = m_pos;
        if (Current() == u'-' || Current() == u'+')
            ++m_pos;
        const auto digits = [&] {
            const qsizetype from = m_pos;
            while (!AtEnd() && Current() >= u'0' && Current() <= u'9')
                ++m_pos;
            return m_pos - from;
        };
        qsizetype mantissa = digits();
        if (Current() == u'.') {
            ++m_pos;
            mantissa += digits();
        }
        // Digits on either side of the point are enough: "5." and ".5" pass, a lone "." or sign
        // does not.
        if (mantissa == 0)
            return false;
        if (Current() == u'e' || Current() == u'E') {
            const qsizetype mark = m_pos;
            ++m_pos;
            if (Current() == u'-' || Current() == u'+')
                ++m_pos;
            if (digits() == 0)
                m_pos = mark; // "2em": the e is not an exponent
        }
        const bool ok = SVGCheckedNumberToDouble(QStringView(m_text).mid(start, m_pos - start), Value);
        // An overflow to infinity counts as an error, so no such coordinate reaches the path.
        if (!ok || !std::isfinite(Value))
            return false;
        SkipCommaBlanks();
        return true;
    }

    bool Point(TPointF &P)
    {
        double x = 0, y = 0;
        if (!Number(x) || !Number(y))
            return false;
        P = TPointF(x, y);
        return true;
    }

    // A flag is exactly one character, not a number, because flags may be written without
    // separators: "0120" is read as flag 0, flag 1 and then the number 20.
    bool Flag(bool &Value)
    {
        SkipBlanks();
        if (Current() != u'0' && Current() != u'1')
            return false;
        Value = Current() == u'1';
        ++m_pos;
        SkipCommaBlanks();
        return true;
    }

    // Called without a kind, this forgets the last control point, so a smooth curve after a line,
    // move, arc or close does not reflect an old one.
    void SetCurrent(const TPointF &P, QChar Kind = QChar(), const TPointF &Control = {})
    {
        m_current = P;
        m_lastKind = Kind;
        m_lastControl = Control;
    }

    void Cubic(const TPointF &C1, const TPointF &C2, const TPointF &E)
    {
        m_path.CurveTo(C1, C2, E);
        SetCurrent(E, u'C', C2);
    }

    // Raises the quadratic curve to an equal cubic one by placing each control point two thirds of
    // the way from an end to Q. From (0,0) with Q (3,3) and E (6,0) they are (2,2) and (4,2). Q
    // itself is remembered, not the cubic points, since a following T reflects Q.
    void Quadratic(const TPointF &Q, const TPointF &E)
    {
        const TPointF s = m_current;
        m_path.CurveTo(s + 2.0 / 3.0 * (Q - s), E + 2.0 / 3.0 * (Q - E), E);
        SetCurrent(E, u'Q', Q);
    }

    // One command with all its argument sets; false at an error.
    bool Command(QChar Letter)
    {
        const bool rel = Letter.isLower();
        const QChar kind = Letter.toUpper();
        // Closing takes no arguments and puts the current point back at the start of the subpath,
        // from which a following relative command counts.
        if (kind == u'Z') {
            m_path.ClosePath();
            SetCurrent(m_start);
            return true;
        }
        bool first = true;
        do {
            // Taken anew for each argument set, so relative sets build on each other: "l1 1 2 2"
            // from (0,0) goes to (1,1) and then to (3,3).
            const TPointF base = rel ? m_current : TPointF(0, 0);
            switch (kind.unicode()) {
            case u'M': {
                TPointF p;
                if (!Point(p))
                    return false;
                p += base;
                // Further pairs of a move-to are line-tos.
                if (first) {
                    m_path.MoveTo(p);
                    m_start = p;
                } else {
                    m_path.LineTo(p);
                }
                SetCurrent(p);
                break;
            }
            case u'L': {
                TPointF p;
                if (!Point(p))
                    return false;
                m_path.LineTo(p + base);
                SetCurrent(p + base);
                break;
            }
            case u'H': {
                double x = 0;
                if (!Number(x))
                    return false;
                // Only x comes from the text. For the relative form base.x() is the current x, for
                // the absolute form 0; y stays as it was.
                const TPointF p(x + base.x(), m_current.y());
                m_path.LineTo(p);
                SetCurrent(p);
                break;
            }
            case u'V': {
                double y = 0;
                if (!Number(y))
                    return false;
                const TPointF p(m_current.x(), y + base.y());
                m_path.LineTo(p);
                SetCurrent(p);
                break;
            }
            case u'C': {
                TPointF c1, c2, e;
                if (!Point(c1) || !Point(c2) || !Point(e))
                    return false;
                Cubic(c1 + base, c2 + base, e + base);
                break;
            }
            case u'S': {
                TPointF c2, e;
                if (!Point(c2) || !Point(e))
                    return false;
                // Mirrors the last control point through the current point: with the current point
                // (10,0) and the control point (8,4) the new one is (12,-4).
                const TPointF c1 = m_lastKind == u'C' ? 2 * m_current - m_lastControl : m_current;
                Cubic(c1, c2 + base, e + base);
                break;
            }
            case u'Q': {
                TPointF q, e;
                if (!Point(q) || !Point(e))
                    return false;
                Quadratic(q + base, e + base);
                break;
            }
            case u'T': {
                TPointF e;
                if (!Point(e))
                    return false;
                // The point used here is stored as the last control point even when it was not
                // reflected, so a chain of T commands keeps reflecting from it.
                const TPointF q = m_lastKind == u'Q' ? 2 * m_current - m_lastControl : m_current;
                Quadratic(q, e + base);
                break;
            }
            case u'A': {
                double rx = 0, ry = 0, rotation = 0;
                bool large = false, sweep = false;
                TPointF e;
                // The short-circuit chain reads the seven arguments in their written order;
                // reordering it would change what is read.
                if (!Number(rx) || !Number(ry) || !Number(rotation) || !Flag(large) || !Flag(sweep) || !Point(e))
                    return false;
                e += base;
                m_path.AddArcSvg(m_current, TPointF(rx, ry), rotation, large, sweep, e);
                SetCurrent(e);
                break;
            }
            }
            // The body runs before NumberFollows is asked, so a command letter without arguments
            // is an error.
            first = false;
        } while (NumberFollows());
        return true;
    }

    const QString &m_text;
    TCXPathData &m_path;
    qsizetype m_pos = 0;
    TPointF m_current;
    TPointF m_start;
    // The kind of the last segment (C for cubic, Q for quadratic curves) and its last control point.
    QChar m_lastKind;
    TPointF m_lastControl;
};

} // namespace

bool ReadSVGPathData(const QString &Text, TCXPathData &Path)
{
    Path.BeginUpdate();
    // The guard ends the update on the error returns too.
    const auto end = qScopeGuard([&] { Path.EndUpdate(); });
    return TSVGPathReader(Text, Path).Run();
}
