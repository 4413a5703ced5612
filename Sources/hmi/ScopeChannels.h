#pragma once
// The channels of a scope (ScopeBase.h): one trace each, with its look and its samples, oldest
// first. Channels are made at run start, one per scope tag, and are not stored.
//
// Threads: the look (colour, width, style, font...) is set and read on the UI thread. The samples
// are appended by the scope's sampling thread or by whichever thread writes a tag, and read by
// painting: every access to them holds the scope's series lock (TScopeBase::SeriesLock).
#include "Collection.h"
#include "Font.h"
#include "UiTypes.h"
#include <QString>
#include <vector>

class TScopeBase;

namespace XScope {
Q_NAMESPACE

// Straight segments between samples, or steps (a riser, then a run at the new value).
enum class TChanelLineStyle { gsLine, gsBar };
Q_ENUM_NS(TChanelLineStyle)
// Where the newest sample is drawn: at the left edge (sdLeftToRight) or at the right edge.
enum class TScopeScrollDirection { sdLeftToRight, sdRightToLeft };
Q_ENUM_NS(TScopeScrollDirection)
enum class TYAxisPosition { ypLeft, ypRight };
Q_ENUM_NS(TYAxisPosition)
// Axis labels with one decimal (ftFloat) or as whole numbers (ftNormal).
enum class TFormatType { ftFloat, ftNormal };
Q_ENUM_NS(TFormatType)

} // namespace XScope

using TChanelLineStyle = XScope::TChanelLineStyle;
using TScopeScrollDirection = XScope::TScopeScrollDirection;
using TYAxisPosition = XScope::TYAxisPosition;
using TFormatType = XScope::TFormatType;

// A growable array of samples.
using TSerieArray = std::vector<float>;

class TScopeChannel : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int ChannelIndex READ ChannelIndex WRITE SetChannelIndex)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(float LineThickness READ LineThickness WRITE SetLineThickness)
    Q_PROPERTY(XScope::TChanelLineStyle LineStyle READ LineStyle WRITE SetLineStyle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ShowLastValue READ ShowLastValue WRITE SetShowLastValue)
    Q_PROPERTY(QString ValueFormat READ ValueFormat WRITE SetValueFormat)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
public:
    explicit TScopeChannel(TCollection *Collection = nullptr);

    // The scope of the collection; nullptr outside one.
    TScopeBase *Owner() const;

    // Each setter repaints the scope only when the value changes.
    int ChannelIndex() const { return FChannelIndex; }
    void SetChannelIndex(int Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);
    float LineThickness() const { return FLineThickness; }
    void SetLineThickness(float Value);
    TChanelLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TChanelLineStyle Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ShowLastValue() const { return FShowLastValue; }
    void SetShowLastValue(bool Value);
    QString ValueFormat() const { return FValueFormat; }
    void SetValueFormat(const QString &Value);
    TFont *Font() const { return FFont; }
    // Copies Value into the channel's own font.
    void SetFont(TFont *Value);

    // Appends Value (after a leading 0 when the series is empty, so the first trace starts from
    // 0), under the scope's series lock; any thread.
    void AddValue(float Value);
    // A copy of the samples, taken under the scope's series lock; any thread.
    TSerieArray Serie() const;

    // Spare user data; nothing of the scope sets or reads them.
    bool FDataBoolean = false;
    QString FDataString;
    QObject *FDataObject = nullptr;
    qintptr FDataInteger = 0;
    void *FDataPointer = nullptr;

private:
    friend class TScopeBase;
    template <typename T>
    void Set(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }

    int FChannelIndex = 0;
    TAlphaColor FColor = 0xFFFFFF00;
    float FLineThickness = 2;
    TChanelLineStyle FLineStyle = TChanelLineStyle::gsLine;
    TSerieArray FSerie; // guarded by the scope's series lock
    bool FVisible = true;
    QString FValueFormat = QStringLiteral("0");
    bool FShowLastValue = false;
    TFont *FFont;
};

// The channels of one scope. Any change (an item added, removed or changed) runs the scope's
// UpdateControlCanvas.
class TScopeChannels : public TCollection
{
    Q_OBJECT
public:
    explicit TScopeChannels(TScopeBase *Scope);

    TScopeChannel *Add() { return static_cast<TScopeChannel *>(TCollection::Add()); }
    TScopeChannel *GetItem(int Index) const { return static_cast<TScopeChannel *>(Items(Index)); }
    void SetItem(int Index, TScopeChannel *Value) { GetItem(Index)->Assign(Value); }
    TScopeBase *Scope() const { return FScope; }

protected:
    void Update(TCollectionItem *Item) override;

private:
    TScopeBase *FScope;
};
