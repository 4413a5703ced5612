/*
 * Turns SVG transform text into one 3 x 3 matrix and a matrix back into text. ParseTransform cuts
 * the list into names and arguments, hands the arguments to the parser for that name and
 * multiplies the matrices as it goes. The argument parsers share one number splitter and throw on
 * a count they do not accept; ParseTransformAttribute is the outer layer that can turn those
 * errors into an absent value. FormatTransform goes the other way and picks the text form from the
 * matrix cells.
 */
#include "SVGTransforms.h"
#include "CXGraphics.h"
#include "CXPathData.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "SVGNumbers.h"
#include "SVGTypes.h"
#include "SVGUtils.h"
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double DegToRad = std::numbers::pi / 180;

// Empty tokens are dropped before conversion, so the count the callers test is a count of real
// numbers. A conversion error passes through to the caller.
std::vector<float> Arguments(const QString &Args)
{
    const QStringList tokens = DropEmptyItems(SplitNumberTokens(Args.trimmed()));
    std::vector<float> values;
    values.reserve(std::size_t(tokens.size()));
    for (const QString &t : tokens)
        values.push_back(SVGStrToFloat(t));
    return values;
}

[[noreturn]] void InvalidTransformationMatrix(const char *Name, const QString &Args)
{
    throw ESVGException(QStringLiteral("Invalid %1 transformation matrix: %2").arg(QLatin1String(Name), Args));
}

// Empty arguments give the identity, and values after the first are ignored. With 45 degrees t is
// 1: skewX puts it in m21, so x becomes x + y, while skewY puts it in m12, so y becomes y + x.
TMatrix Skew(const QString &Args, bool X)
{
    const std::vector<float> a = Arguments(Args);
    if (a.empty())
        return CXIdentityMatrix;
    const float t = float(std::tan(a[0] * DegToRad));
    return X ? TMatrix(1, 0, 0, t, 1, 0, 0, 0, 1) : TMatrix(1, t, 0, 0, 1, 0, 0, 0, 1);
}

QString Number(qreal V) { return FloatToStr(double(float(V)), USFormatSettings()); }

} // namespace

QString TrimTransformName(const QString &Text)
{
    qsizetype b = 0, e = Text.size();
    auto trimmed = [](QChar c) { return c.unicode() <= 0x20 || c == u','; };
    while (b < e && trimmed(Text[b]))
        ++b;
    while (e > b && trimmed(Text[e - 1]))
        --e;
    return Text.mid(b, e - b);
}

TMatrix ParseMatrixArgs(const QString &Args)
{
    const std::vector<float> a = Arguments(Args);
    if (a.size() != 6)
        throw ESVGException(QStringLiteral("Invalid matrix: %1").arg(Args));
    return TMatrix(a[0], a[1], 0, a[2], a[3], 0, a[4], a[5], 1);
}

TMatrix ParseTranslateArgs(const QString &Args)
{
    const std::vector<float> a = Arguments(Args);
    if (a.size() == 1)
        return TranslationMatrix(a[0], 0);
    if (a.size() == 2)
        return TranslationMatrix(a[0], a[1]);
    InvalidTransformationMatrix("translate", Args);
}

TMatrix ParseScaleArgs(const QString &Args)
{
    const std::vector<float> a = Arguments(Args);
    if (a.size() == 1)
        return ScalingMatrix(a[0], a[0]);
    if (a.size() == 2)
        return ScalingMatrix(a[0], a[1]);
    InvalidTransformationMatrix("scale", Args);
}

TMatrix ParseRotateArgs(const QString &Args)
{
    const std::vector<float> a = Arguments(Args);
    if (a.size() == 1)
        return RotationMatrix(a[0] * DegToRad);
    if (a.size() == 3) {
        // With row vectors the leftmost factor acts first, so the product is built from the right:
        // centre to the origin, rotate, move back. For rotate(90 10 10) the point (10, 10) goes to
        // (0, 0), stays there and returns to (10, 10).
        TMatrix m = TranslationMatrix(a[1], a[2]);
        m = MultiplyMatrix3x3(RotationMatrix(a[0] * DegToRad), m);
        return MultiplyMatrix3x3(TranslationMatrix(-double(a[1]), -double(a[2])), m);
    }
    InvalidTransformationMatrix("rotation", Args);
}

TMatrix ParseSkewXArgs(const QString &Args) { return Skew(Args, true); }

TMatrix ParseSkewYArgs(const QString &Args) { return Skew(Args, false); }

TMatrix ParseTransform(const QString &Text)
{
    const QString s = Text.trimmed();
    TMatrix result = CXIdentityMatrix;
    int count = 0;
    // Positions move forward through the text: a long list costs no copies of its rest.
    qsizetype from = 0;
    for (qsizetype open = s.indexOf(u'(', from); open >= 0; open = s.indexOf(u'(', from)) {
        const qsizetype close = s.indexOf(u')', open);
        if (close < 0)
            break;
        // The slice since the last ")" still holds separators: in "translate(1), scale(2)" the
        // second one is ", scale", which trims to "scale".
        const QString name = TrimTransformName(s.mid(from, open - from));
        const QString args = s.mid(open + 1, close - open - 1);
        TMatrix m;
        if (name == u"matrix")
            m = ParseMatrixArgs(args);
        else if (name == u"translate")
            m = ParseTranslateArgs(args);
        else if (name == u"scale")
            m = ParseScaleArgs(args);
        else if (name == u"rotate")
            m = ParseRotateArgs(args);
        else if (name == u"skewX")
            m = ParseSkewXArgs(args);
        else if (name == u"skewY")
            m = ParseSkewYArgs(args);
        else
            throw ESVGException(QStringLiteral("Invalid transformation: %1").arg(name));
        // The newer matrix goes on the left so that it acts first: for "translate(10) scale(2)" x
        // = 1 becomes 2 and then 12.
        result = count == 0 ? m : MultiplyMatrix3x3(m, result);
        from = close + 1;
        ++count;
    }
    return result;
}

QString FormatTransform(const TMatrix &M)
{
    if (SameMatrix(M, CXIdentityMatrix, 1e-5))
        return {};
    // These tests are exact, so a tiny shear left by rounding selects the matrix form.
    const bool noShear = M.m12() == 0 && M.m13() == 0 && M.m21() == 0 && M.m23() == 0 && M.m33() == 1;
    if (noShear && M.m31() == 0 && M.m32() == 0)
        return QStringLiteral("scale(%1 %2)").arg(Number(M.m11()), Number(M.m22()));
    if (noShear && M.m11() == 1 && M.m22() == 1)
        return QStringLiteral("translate(%1 %2)").arg(Number(M.m31()), Number(M.m32()));
    return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
        .arg(Number(M.m11()), Number(M.m12()), Number(M.m21()), Number(M.m22()), Number(M.m31()), Number(M.m32()));
}

std::optional<TMatrix> ParseTransformAttribute(const QString &Text, bool Tolerant)
{
    try {
        return ParseTransform(Text);
    } catch (const ESVGException &) {
        if (!Tolerant)
            throw;
    } catch (const EConvertError &) {
        if (!Tolerant)
            throw;
    }
    return std::nullopt;
}
