#pragma once
// SVG transform lists ("transform", "gradientTransform", "patternTransform") read into one
// matrix, and a matrix written back in the shortest of three forms.
//
// Matrices are row-vector 3 x 3 (a point maps to (x m11 + y m21 + m31, x m12 + y m22 + m32));
// "matrix(a b c d e f)" is m11 m12 m21 m22 m31 m32. In a list the last transformation acts on a
// point first. Names compare exactly; angles are degrees.
//
// ParseTransform raises ESVGException with "Invalid transformation: %s" (an unknown name),
// "Invalid matrix: %s" (not six numbers) or "Invalid %s transformation matrix: %s" (translate,
// scale, rotation with a wrong count), and EConvertError for an argument that is no number; it
// leaves no partial result. A missing ")" ends the list without error.
//
// Free functions without state; any thread.
#include "UiTypes.h"
#include <QString>
#include <optional>

TMatrix ParseTransform(const QString &Text);
// A transform attribute as an element's loader reads it: what ParseTransform gives; when it
// raises (a bad name, count or number) and Tolerant, no value (the attribute counts as absent),
// otherwise the error goes on.
std::optional<TMatrix> ParseTransformAttribute(const QString &Text, bool Tolerant);
// Without the blanks, control characters and commas around it.
QString TrimTransformName(const QString &Text);
TMatrix ParseMatrixArgs(const QString &Args);
TMatrix ParseTranslateArgs(const QString &Args);
TMatrix ParseScaleArgs(const QString &Args);
TMatrix ParseRotateArgs(const QString &Args);
TMatrix ParseSkewXArgs(const QString &Args);
TMatrix ParseSkewYArgs(const QString &Args);
// "" for the identity (within 1e-5), "scale(sx sy)", "translate(tx ty)" or "matrix(...)"; numbers
// with up to 15 significant digits of the single they hold, "." always.
QString FormatTransform(const TMatrix &Matrix);
