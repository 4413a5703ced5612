#pragma once
// The chart value model: a value of one to six numbers (TCXChartValue), the collection a chart
// keeps them in (TCXChartValues: sorted on request, capped, with per-dimension minimum, maximum,
// sum and absolute sum kept for the axes and percentages), and the list of charts a panel and
// each axis hold (TCXChartList, which never frees a chart).
//
// Every change of a value reaches the collection, which passes it to its chart unless an update
// bracket is open; the outermost EndUpdate sends one change without a value. Numbers that are
// not finite are kept in the values but left out of the figures.
//
// Appending to a live chart costs the same whatever the chart holds: a value added at the end of
// a sorted collection is not searched for, and figures that are up to date take in the new value
// instead of being computed again.
//
// UI thread; no locks.
#include "CXChartConsts.h"
#include "CXStructures.h"
#include "DateUtils.h"
#include <QList>
#include <functional>

class TCXCustomChart;
class TCXChartValues;
class TCXCustomChartPanel;
class TStrings;

class TCXChartValue : public TGCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Value READ GetDefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(double AsDateTime READ AsDateTime WRITE SetAsDateTime STORED false)
    Q_PROPERTY(double Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)
public:
    Q_INVOKABLE explicit TCXChartValue(TCollection *Collection = nullptr);
    // Leaves its values while it is still a chart value, as it joins them only once it is one:
    // the list's notices read it.
    ~TCXChartValue() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TAlphaColor Color() const { return FColor; }
    virtual void SetColor(TAlphaColor Value);
    virtual double GetDefaultValue() const;
    virtual void SetDefaultValue(double Value);
    double AsDateTime() const { return GetAsDateTime(0); }
    void SetAsDateTime(double Value) { SetAsDateTime(0, Value); }
    float Scale() const { return FScale; }
    void SetScale(double Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(double Value);
    bool Visible() const { return FOptions.Contains(TCXChartValueOption::cvoVisible); }
    void SetVisible(bool Value);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 Value) { FTag = Value; }
    TCXChartValueOptions Options() const { return FOptions; }
    void ChangeOptions(const TCXChartValueOptions &Value);

    double GetValue(int Index) const { return FValues.value(Index); }
    void SetValue(int Index, double Value);
    double Values(int Index) const { return GetValue(Index); }
    double GetAsDateTime(int Index) const { return GetValue(Index); }
    void SetAsDateTime(int Index, double Value) { SetValue(Index, Value); }
    int ValueCount() const { return int(FValues.size()); }
    const TCXChartValueTypeArray &ValueArray() const { return FValues; }
    TCXChartValues *ChartValues() const;

    // Every number formatted with Fmt, joined by ", ", in parentheses when asked.
    virtual QString ValuesToString(const QString &Fmt, bool Parentheses) const;
    QString DisplayName() const override;
    void Assign(const TPersistent *Source) override;

protected:
    friend class TCXChartValues;
    virtual void DoValueChanged(int Dimension);
    virtual void DoVisibleChanged();
    virtual void ValueLoaded() {}
    // Signals a change of this value alone to the collection.
    void SignalChange() { Changed(false); }

    QString FCaption;
    TAlphaColor FColor = 0;
    TCXChartValueOptions FOptions{TCXChartValueOption::cvoVisible};
    qint64 FTag = 0;
    float FOpacity = 1;
    float FScale = 1;
    TCXChartValueTypeArray FValues{0.0};
};

class TCXChartValues : public TGCollection
{
    Q_OBJECT
    Q_PROPERTY(int Limit READ Limit WRITE SetLimit)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(CXChartTypes::TSortOrder SortOrder READ SortOrder WRITE SetSortOrder)
public:
    using TValueNotifyEvent = std::function<void(TCXChartValue *Item, TCollectionNotification Action)>;
    using TSortCompare = std::function<int(const TCXChartValues *List, int Index1, int Index2)>;
    using TValueClass = TCollection::TItemClass;

    TCXChartValues(TCXCustomChart *AOwner, TValueClass ValueClass);
    ~TCXChartValues() override;

    TCXChartValue *Items(int Index) const { return static_cast<TCXChartValue *>(TCollection::Items(Index)); }
    TCXChartValue *operator[](int Index) const { return Items(Index); }
    TCXChartValue *FindItemID(int ID) const { return static_cast<TCXChartValue *>(TCollection::FindItemID(ID)); }
    // The owning chart, or none.
    TCXCustomChart *Owner() const { return m_owner; }

    // A value whose dimension 0 is the index it receives.
    TCXChartValue *Add();
    TCXChartValue *Add(double Value, const QString &Caption = QString(), TAlphaColor Color = 0);
    TCXChartValue *Add(const TCXChartValueTypeArray &Values, const QString &Caption = QString(),
                       TAlphaColor Color = 0);
    TCXChartValue *Insert(int Index) { return static_cast<TCXChartValue *>(TCollection::Insert(Index)); }
    // A new collection of this class with the same owner and value class, assigned from this one.
    virtual TCXChartValues *Clone() const;
    void Append(const TCXChartValues *Source);

    int Limit() const { return FLimit; }
    void SetLimit(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value) { FSorted = Value; }
    TSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrder Value) { FSortOrder = Value; }
    virtual int SortByDimension() const { return FSortByDimension; }
    void SetSortByDimension(int Value);
    virtual bool IsDateTime() const { return FDateTimeAxes.Contains(TXY::xyX); }
    virtual void SetIsDateTime(bool Value);
    TXYSet DateTimeAxes() const { return FDateTimeAxes; }
    void SetDateTimeAxes(const TXYSet &Value);
    int VisibleCount() const { return FVisibleCount; }
    int DimensionCount() const { return FNumDimensions; }
    int DefaultDimension() const { return FDefaultDimension; }
    int TimeDimension() const { return FTimeDimension; }
    bool HasCaptions() const { return FHasCaptions; }

    double MaxValues(int Dim) const { return GetMaxValue(Dim); }
    double MinValues(int Dim) const { return GetMinValue(Dim); }
    double Sums(int Dim) const { return GetSum(Dim); }
    double AbsSums(int Dim) const { return GetAbsSum(Dim); }
    double MaxValue() const { return GetMaxValue(0); }
    double MinValue() const { return GetMinValue(0); }
    double Sum() const { return GetSum(0); }
    double AbsSum() const { return GetAbsSum(0); }
    double GetMaxValue(int Dim) const;
    double GetMinValue(int Dim) const;
    double GetSum(int Dim) const;
    double GetAbsSum(int Dim) const;
    bool NeedsMetaUpdate() const { return FNeedMetaUpdate; }

    // The range an axis showing Dimension needs.
    virtual double GetAxisMaximum(int Dimension) const;
    virtual double GetAxisMinimum(int Dimension) const;

    // Sorts once (nothing when already sorted), in SortOrder.
    virtual void Sort();
    virtual void CustomSort(const TSortCompare &Compare);
    // Compares the numbers of two values in the sort dimension, 1e-4 counting as equal.
    static int CompareValues(const TCXChartValues *List, int Index1, int Index2);
    // The nearest position of Value in the sort dimension of a sorted collection; -1 unsorted.
    int FindClosest(double Value) const;
    int IndexOf(double Value, int Dimension) const;
    using TGCollection::IndexOf;

    void Assign(const TPersistent *Source) override;
    // Into a string list: one line per value, its display name with the value as object.
    void AssignTo(TStrings *Dest) const;
    // Calls ValueLoaded on every value.
    virtual void ItemsLoaded();

    // Range-for over the values.
    struct TEnumerator
    {
        const TCXChartValues *List;
        int Index;
        TCXChartValue *operator*() const { return List->Items(Index); }
        TEnumerator &operator++()
        {
            ++Index;
            return *this;
        }
        bool operator!=(const TEnumerator &Other) const { return Index != Other.Index; }
    };
    TEnumerator begin() const { return {this, 0}; }
    TEnumerator end() const { return {this, Count()}; }

    TValueNotifyEvent OnNotify;

protected:
    friend class TCXChartValue;
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;
    void Update(TCollectionItem *Item) override;

    virtual void UpdateMetaData() const;
    virtual double GetItemMaxValue(const TCXChartValue *Item, int Dim) const;
    virtual double GetItemMinValue(const TCXChartValue *Item, int Dim) const;
    // Flags: 1 minimum, 2 maximum, 4 sum, 8 absolute sum.
    virtual void UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const;
    virtual void DoValueChanged(TCXChartValue *Item, int Dimension);
    virtual void DoValueVisibleChanged(TCXChartValue *Item);
    // Takes a value just added at the end into figures that are up to date.
    void TakeInAppended(const TCXChartValue *Item) const;
    // Takes a value that leaves out of figures that are up to date; when it held an extreme they
    // are computed again when next asked (except the first of values ascending in the sort
    // dimension, whose successor holds the new minimum).
    void TakeOut(const TCXChartValue *Item) const;
    void SetDimensions(int Count, int DefaultDimension, int TimeDimension);
    void FitCount(int N);
    int FindInsertPosition(TCXChartValue *Item);
    bool OutOfPlace(int Index) const;
    void QuickSort(const TSortCompare &Compare, int L, int R);
    void ExchangeValues(int A, int B);

    TValueClass m_valueClass;
    TCXCustomChart *m_owner;
    int FLimit = 0;
    TSortOrder FSortOrder = TSortOrder::soAscending;
    int FSortByDimension = 0;
    int FNumDimensions = 1;
    mutable bool FNeedMetaUpdate = true;
    bool FDoNotNotify = false;
    bool FHasCaptions = false;
    bool FSorted = false;
    TXYSet FDateTimeAxes;
    int FVisibleCount = 0;
    mutable TCXChartValueTypeArray FAbsSum, FMinValue, FMaxValue, FSum;
    // Per dimension: whether a finite number has been taken into the minimum and maximum yet.
    mutable QVector<bool> m_hasRange;
    int FDefaultDimension = 0;
    int FTimeDimension = -1;
    // The value being deleted, taken out of the figures already.
    const TCXChartValue *m_takenOut = nullptr;
};

// The charts of a panel or an axis. Never frees a chart. With an owner panel it keeps the count
// of visible charts and the active chart, and sets each listed chart's panel.
class TCXChartList
{
public:
    using TNotifyEvent = std::function<void(TCXChartList *Sender, TCXCustomChart *Chart,
                                            TChartListNotification Action)>;

    explicit TCXChartList(TCXCustomChartPanel *Owner = nullptr) : m_owner(Owner) {}
    TCXChartList(const TCXChartList &) = delete;
    TCXChartList &operator=(const TCXChartList &) = delete;

    TCXCustomChartPanel *Owner() const { return m_owner; }
    int Count() const { return int(m_items.size()); }
    TCXCustomChart *Items(int Index) const { return m_items.at(Index); }
    TCXCustomChart *operator[](int Index) const { return m_items.at(Index); }
    const QList<TCXCustomChart *> &List() const { return m_items; }

    int Add(TCXCustomChart *Chart);
    void Insert(int Index, TCXCustomChart *Chart);
    int Remove(TCXCustomChart *Chart);
    TCXCustomChart *Extract(TCXCustomChart *Chart);
    void Delete(int Index);
    void Clear();
    void Move(int From, int To);
    int IndexOf(TCXCustomChart *Chart) const { return int(m_items.indexOf(Chart)); }
    TCXCustomChart *First() const { return m_items.isEmpty() ? nullptr : m_items.first(); }
    TCXCustomChart *Last() const { return m_items.isEmpty() ? nullptr : m_items.last(); }
    // Adds the chart unless it is listed; its index either way.
    int AddOne(TCXCustomChart *Chart);
    TCXCustomChart *FindVisible() const;
    // The last visible chart of Chart's group before it.
    TCXCustomChart *FindGroupPrevious(const TCXCustomChart *Chart) const;
    int NumVisible() const;
    int NumLegendVisible() const;
    TCXCustomChart *ActiveChart() const;
    void ChartVisibleChanged(TCXCustomChart *Chart);
    // Copies the charts of Source (the owner's bookkeeping runs for each).
    void Assign(const TCXChartList &Source);

    QList<TCXCustomChart *>::const_iterator begin() const { return m_items.begin(); }
    QList<TCXCustomChart *>::const_iterator end() const { return m_items.end(); }

    TNotifyEvent OnNotify;

private:
    void Notify(TCXCustomChart *Chart, TChartListNotification Action);
    // The owner panel's bookkeeping of an added or deleted chart.
    void OwnerNotify(TCXCustomChart *Chart, TChartListNotification Action);

    TCXCustomChartPanel *m_owner;
    QList<TCXCustomChart *> m_items;
    int m_numVisible = 0;
    TCXCustomChart *m_activeChart = nullptr;
};
