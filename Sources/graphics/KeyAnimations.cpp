/*
 * Animates a colour or number property through a list of keys: for each frame the neighbouring
 * keys around the normalized time are looked up and the value between them is written. Both
 * animation classes lean on TeCustomPropertyAnimation to find, read and write the property, and
 * differ in the item class of their key collection and the property kinds they accept. BeginFrames
 * can overwrite the first key, so it has to run before ApplyProgress uses that key.
 */
#include "KeyAnimations.h"
#include "Rounding.h"
#include <algorithm>

void TeKey::SetKey(float Value)
{
    // A position of 1.7 is stored as 1 and -0.2 as 0. Changing a position does not reorder the
    // collection.
    FKey = std::clamp(Value, 0.0f, 1.0f);
}

void TeKey::Assign(const TPersistent *Source)
{
    if (auto *key = qobject_cast<const TeKey *>(Source))
        FKey = key->FKey;
    else
        TCollectionItem::Assign(Source);
}

void TeColorKey::Assign(const TPersistent *Source)
{
    // The base copies the position, so a source key of the other value type still passes on its
    // position while FValue stays as it is.
    TeKey::Assign(Source);
    if (auto *key = qobject_cast<const TeColorKey *>(Source))
        FValue = key->FValue;
}

void TeFloatKey::Assign(const TPersistent *Source)
{
    TeKey::Assign(Source);
    if (auto *key = qobject_cast<const TeFloatKey *>(Source))
        FValue = key->FValue;
}

bool TeKeys::FindKeys(float Time, TeKey *&Key1, TeKey *&Key2) const
{
    Key1 = Key2 = nullptr;
    if (Count() < 2)
        return false;
    // The first matching pair wins: with keys at 0, 0.5 and 1, time 0.5 gives the pair 0 and 0.5,
    // not 0.5 and 1.
    for (int i = 0; i + 1 < Count(); ++i) {
        TeKey *a = Keys(i);
        TeKey *b = Keys(i + 1);
        if (Time >= a->Key() && Time <= b->Key()) {
            Key1 = a;
            Key2 = b;
            return true;
        }
    }
    return false;
}

// --- TeColorKeyAnimation ---------------------------------------------------------------------

TeColorKeyAnimation::TeColorKeyAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FKeys(new TeKeys(TCollection::ItemClassOf<TeColorKey>(), this))
{
}

void TeColorKeyAnimation::BeginFrames()
{
    if (!FStartFromCurrent || FKeys->Count() == 0 || AnimatedKind() != TPropertyKind::pkInteger)
        return;
    // The key itself is changed and keeps this value after the run. toLongLong holds a full 32-bit
    // colour such as 0xFF000000, which a signed int cannot.
    FKeys->ItemAs<TeColorKey>(0)->SetValue(TAlphaColor(ReadAnimated().toLongLong()));
}

void TeColorKeyAnimation::ApplyProgress()
{
    const float t = NormalizedTime();
    TeKey *k1 = nullptr;
    TeKey *k2 = nullptr;
    // Two keys at one position would make the division below a division by zero.
    if (!FKeys->FindKeys(t, k1, k2) || k1->Key() == k2->Key() || AnimatedKind() != TPropertyKind::pkInteger)
        return;
    // Time 0.4 between keys at 0.2 and 0.6 gives 0.5, halfway between their colours.
    const float local = (t - k1->Key()) / (k2->Key() - k1->Key());
    WriteAnimated(QVariant(quint32(InterpolateColor(static_cast<TeColorKey *>(k1)->Value(),
                                                     static_cast<TeColorKey *>(k2)->Value(), local))));
}

void TeColorKeyAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeColorKeyAnimation *>(Dest)) {
        dest->FKeys->Assign(FKeys);
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}

// --- TeFloatKeyAnimation ---------------------------------------------------------------------

TeFloatKeyAnimation::TeFloatKeyAnimation(TComponent *AOwner)
    : TeCustomPropertyAnimation(AOwner), FKeys(new TeKeys(TCollection::ItemClassOf<TeFloatKey>(), this))
{
}

void TeFloatKeyAnimation::BeginFrames()
{
    const TPropertyKind kind = AnimatedKind();
    if (!FStartFromCurrent || FKeys->Count() == 0 || (kind != TPropertyKind::pkFloat && kind != TPropertyKind::pkInteger))
        return;
    FKeys->ItemAs<TeFloatKey>(0)->SetValue(ReadAnimated().toFloat());
}

void TeFloatKeyAnimation::ApplyProgress()
{
    const float t = NormalizedTime();
    TeKey *k1 = nullptr;
    TeKey *k2 = nullptr;
    if (!FKeys->FindKeys(t, k1, k2) || k1->Key() == k2->Key())
        return;
    const TPropertyKind kind = AnimatedKind();
    if (kind != TPropertyKind::pkFloat && kind != TPropertyKind::pkInteger)
        return;
    const float a = static_cast<TeFloatKey *>(k1)->Value();
    const float b = static_cast<TeFloatKey *>(k2)->Value();
    // With 10 at key 0.2 and 20 at key 0.6, time 0.3 is a quarter of the way and gives 12.5.
    const float value = a + (b - a) * ((t - k1->Key()) / (k2->Key() - k1->Key()));
    // An integer property gets a rounded value, since the cast alone would cut 12.8 to 12.
    if (kind == TPropertyKind::pkFloat)
        WriteNumber(value);
    else
        WriteAnimated(QVariant(int(RoundHalfEven(value))));
}

void TeFloatKeyAnimation::AssignTo(TPersistent *Dest) const
{
    if (auto *dest = qobject_cast<TeFloatKeyAnimation *>(Dest)) {
        dest->FKeys->Assign(FKeys);
        dest->FStartFromCurrent = FStartFromCurrent;
    }
    TeCustomPropertyAnimation::AssignTo(Dest);
}
