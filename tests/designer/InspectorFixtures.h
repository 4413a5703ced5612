/*
 * Properties pass through getters and setters straight to fields, and no setter checks its value
 * or signals a change, so whoever writes one must refresh its own view. The start values are set
 * in the class, except for the helper object, the font and the time stamp, which the constructor
 * makes. Color and Reload carry ordinary C++ types until RegisterInspectedSample names them
 * otherwise. The failing class stands apart from the sample: it derives from TRectangle directly
 * and has no design interface of its own.
 */
#pragma once
// Objects for the inspector tests: a design object with a property of every kind the grid
// knows, its quick and hidden lists, and a count of the grid's rebuilds (each rebuild asks the
// object for its hidden list once); a helper to read a tree's rows.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Font.h"
#include "SetType.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include <QDateTime>
#include <QPointF>
#include <QStringList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TZPropertyInspector;

namespace InspectorTest {
// Gives the namespace a meta-object, which Q_ENUM_NS needs; without it the names of the enum
// values could not be looked up at run time.
Q_NAMESPACE
enum class TXMode { mdOff, mdSlow, mdFast };
Q_ENUM_NS(TXMode)
enum class TXOption { opLoop, opBeep, opLog };
Q_ENUM_NS(TXOption)
} // namespace InspectorTest
using TXOptions = TSet<InspectorTest::TXOption>;

class TInspectedSample : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(uint Mask READ Mask WRITE SetMask)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(float Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Notes READ Notes WRITE SetNotes)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(InspectorTest::TXMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(TXOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TFmxObject *Target READ Target WRITE SetTarget)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(QPointF Spot READ Spot WRITE SetSpot)
    Q_PROPERTY(bool Reload READ Reload WRITE SetReload)
    Q_PROPERTY(int ReadOnlyCount READ Count)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    explicit TInspectedSample(TComponent *AOwner = nullptr);
    ~TInspectedSample() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TStringList *IDGetInvisiblePePropertyes() override;
    // Nothing resets this count, so a test compares it before and after a step: 2, then 3, means
    // one request in between.
    int HiddenListRequests() const { return FHiddenListRequests; }

    // Serves both Count and ReadOnlyCount: after SetCount(9) both read 9, but only Count can be
    // written through the property system.
    int Count() const { return FCount; }
    void SetCount(int Value) { FCount = Value; }
    uint Mask() const { return FMask; }
    void SetMask(uint Value) { FMask = Value; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 Value) { FBig = Value; }
    float Angle() const { return FAngle; }
    void SetAngle(float Value) { FAngle = Value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double Value) { FRatio = Value; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    QString Notes() const { return FNotes; }
    void SetNotes(const QString &Value) { FNotes = Value; }
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant &Value) { FValue = Value; }
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    InspectorTest::TXMode Mode() const { return FMode; }
    void SetMode(InspectorTest::TXMode Value) { FMode = Value; }
    TXOptions Options() const { return FOptions; }
    void SetOptions(const TXOptions &Value) { FOptions = Value; }
    quint32 Color() const { return FColor; }
    void SetColor(quint32 Value) { FColor = Value; }
    TFont *Font() const { return FFont; }
    // The sample keeps the font it made and hands Value to its Assign, so a pointer got earlier
    // from Font() still names the sample's font.
    void SetFont(TFont *Value) { FFont->Assign(Value); }
    TFmxObject *Target() const { return FTarget; }
    // Keeps the bare pointer without taking ownership; the target must outlive its use here or be
    // set back to nullptr.
    void SetTarget(TFmxObject *Value) { FTarget = Value; }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime &Value) { FStamp = Value; }
    QPointF Spot() const { return FSpot; }
    void SetSpot(const QPointF &Value) { FSpot = Value; }
    bool Reload() const { return FReload; }
    void SetReload(bool Value) { FReload = Value; }
    TXLangEvent OnChange() const { return FOnChange; }
    void SetOnChange(const TXLangEvent &Value) { FOnChange = Value; }

    // Made in the constructor and deleted in the destructor; callers that get this pointer must
    // not delete it.
    TDesignImplClass *FDsignImplObject;

private:
    int FHiddenListRequests = 0;
    int FCount = 7;
    uint FMask = 3;
    // Too large for 32 bits, so an editor that passes it through int would visibly change it.
    qint64 FBig = 1234567890123;
    // 12.5 has an exact binary form, as has 0.25 below, so tests can compare them without a
    // tolerance.
    float FAngle = 12.5f;
    double FRatio = 0.25;
    QString FCaption = QStringLiteral("Caption");
    QString FNotes;
    QVariant FValue = QStringLiteral("v");
    bool FActive = false;
    InspectorTest::TXMode FMode = InspectorTest::TXMode::mdSlow;
    // Leaves out the middle option, so a set shown as a continuous range would be wrong.
    TXOptions FOptions{InspectorTest::TXOption::opLoop, InspectorTest::TXOption::opLog};
    // Lies above 2147483647, so reading it through a signed 32-bit int would make it negative.
    quint32 FColor = 0xFF102030;
    TFont *FFont;
    TFmxObject *FTarget = nullptr;
    QDateTime FStamp;
    QPointF FSpot;
    bool FReload = false;
    TXLangEvent FOnChange;
};

// Re-declares nothing: the grid shows no row for it.
class TInspectedPlain : public TInspectedSample
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    using TInspectedSample::TInspectedSample;
};

// Listing its second property fails.
class TInspectedBroken : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(int First READ First)
    Q_PROPERTY(int Broken READ Broken)
    Q_PROPERTY(int Last READ First)
public:
    using TRectangle::TRectangle;
    // Backs both First and Last, so the properties on either side of the throwing one read 1; a
    // listing that stops at Broken never reaches Last.
    int First() const { return 1; }
    int Broken() const;
};

// Registers the sample's type names (as a library's registration function does).
void RegisterInspectedSample();

// The rows of a tree in display order, children of collapsed rows included, as dotted paths of
// their texts ("Fill.Color"); hidden rows start with "-".
QStringList RowPaths(const QTreeWidget &Tree);
