#pragma once
// Key-frame animations: the property follows a list of keys, each a position in the pass (Key,
// normalized time 0 to 1) and a value, interpolated between the two keys around the current
// time. The keys are searched in collection order and are expected in ascending Key; outside the
// first and the last key, and between two keys at the same position, nothing is written. With
// StartFromCurrent the first key takes the property's current value when a run begins.
#include "Collection.h"
#include "PropertyAnimation.h"

class TeKey : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(float Key READ Key WRITE SetKey)
public:
    explicit TeKey(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    float Key() const { return FKey; }
    // Kept within 0 to 1.
    void SetKey(float Value);
    void Assign(const TPersistent *Source) override;

private:
    float FKey = 0;
};

class TeColorKey : public TeKey
{
    Q_OBJECT
    Q_PROPERTY(quint32 Value READ Value WRITE SetValue)
public:
    explicit TeColorKey(TCollection *Collection = nullptr) : TeKey(Collection) {}
    TAlphaColor Value() const { return FValue; }
    void SetValue(TAlphaColor Value) { FValue = Value; }
    void Assign(const TPersistent *Source) override;

private:
    TAlphaColor FValue = 0;
};

class TeFloatKey : public TeKey
{
    Q_OBJECT
    Q_PROPERTY(float Value READ Value WRITE SetValue)
public:
    explicit TeFloatKey(TCollection *Collection = nullptr) : TeKey(Collection) {}
    float Value() const { return FValue; }
    void SetValue(float Value) { FValue = Value; }
    void Assign(const TPersistent *Source) override;

private:
    float FValue = 0;
};

class TeKeys : public TCollection
{
    Q_OBJECT
public:
    TeKeys(TItemClass ItemClass, QObject *Owner) : TCollection(ItemClass, Owner) {}
    TeKey *Keys(int Index) const { return ItemAs<TeKey>(Index); }
    // The first pair of neighbouring keys with Key1 <= Time <= Key2; false with fewer than two
    // keys or when no pair holds Time.
    bool FindKeys(float Time, TeKey *&Key1, TeKey *&Key2) const;
};

class TeColorKeyAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TeKeys *Keys READ Keys WRITE SetKeys)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeColorKeyAnimation(TComponent *AOwner = nullptr);
    TeKeys *Keys() const { return FKeys; }
    void SetKeys(TeKeys *Value) { FKeys->Assign(Value); }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    TeKeys *FKeys;
    bool FStartFromCurrent = false;
};

class TeFloatKeyAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TeKeys *Keys READ Keys WRITE SetKeys)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeFloatKeyAnimation(TComponent *AOwner = nullptr);
    TeKeys *Keys() const { return FKeys; }
    void SetKeys(TeKeys *Value) { FKeys->Assign(Value); }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    // With StartFromCurrent the first key takes the current value of a float or integer property.
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    TeKeys *FKeys;
    bool FStartFromCurrent = false;
};
