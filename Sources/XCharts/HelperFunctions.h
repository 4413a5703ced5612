#pragma once
// Small scalar helpers of the path reader, the picture engine and the chart engine. Pure; any
// thread.
#include "Persistent.h"
#include <QChar>
#include <span>

class QMetaObject;

// The digits 0 to 9 for codes up to 255; above, any Unicode decimal digit.
bool IsDigitChar(QChar C);
// Whether C is one of Chars[0] .. Chars[High] (High inclusive, clamped to the array).
bool CharInArray(QChar C, std::span<const QChar> Chars, int High);
// A within Epsilon of B, both bounds inclusive, in double precision.
bool SameSingle(float A, float B, double Epsilon = 0.0001);
// Default when B is 0, otherwise A / B as a single.
float SafeDiv(float A, float B, float Default);

// A new object of AClass with Source's state (Assign), owned by the caller. A component gets
// Source's owner; a collection item belongs to no collection; anything else is made by its
// registered constructor. Raises EClassNotFound when AClass cannot be made.
TPersistent *CloneObject(const TPersistent *Source, const QMetaObject *AClass);
template <class T>
T *CloneObject(const T *Source)
{
    return static_cast<T *>(CloneObject(Source, Source ? Source->metaObject() : &T::staticMetaObject));
}
