/*
 * Stores a chart's data points as a collection, can keep them ordered by one dimension, and holds
 * the minimum, maximum and sums of each dimension as a cache. A changed number travels from the
 * value to its collection, which marks the cache as stale, moves the value if it is out of order
 * and tells the owning chart, unless an update batch is open. The cache grows in place for
 * appended values, shrinks in place for many removals, and is otherwise rebuilt when a getter
 * asks. A list of charts at the end keeps a visible count and an active chart for its panel. Both
 * containers depend on visibility being reported once per change, after the new state is set.
 */
#include "CXChartValues.h"
#include "CXChart.h"
#include "CXChartPanel.h"
#include "NumberFormat.h"
#include "Strings.h"
#include <QScopedValueRollback>
#include <cmath>

// ---- TCXChartValue ----

TCXChartValue::TCXChartValue(TCollection *Collection) : TGCollectionItem(nullptr)
{
    // The base constructor gets null and the value joins its collection here, because Notify
    // writes to FValues and FColor, which must exist by then.
    if (Collection)
        SetCollection(Collection);
}

TCXChartValue::~TCXChartValue()
{
    // Leaving the collection here, while the members are still alive, lets Notify read the numbers
    // and the visibility of the departing value.
    SetCollection(nullptr);
}

TCXChartValues *TCXChartValue::ChartValues() const
{
    // Null when the value stands alone or sits in a collection of another type, so callers test
    // the result.
    return qobject_cast<TCXChartValues *>(Collection());
}

void TCXChartValue::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The flag is raised and not lowered here, since clearing one caption tells nothing about the
    // others.
    if (!Value.isEmpty())
        if (TCXChartValues *values = ChartValues())
            values->FHasCaptions = true;
    SignalChange();
}

void TCXChartValue::SetColor(TAlphaColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    SignalChange();
}

double TCXChartValue::GetDefaultValue() const
{
    const TCXChartValues *values = ChartValues();
    // A value outside a collection uses dimension 0.
    return GetValue(values ? values->DefaultDimension() : 0);
}

void TCXChartValue::SetDefaultValue(double Value)
{
    const TCXChartValues *values = ChartValues();
    SetValue(values ? values->DefaultDimension() : 0, Value);
}

void TCXChartValue::SetScale(double Value)
{
    // The value is narrowed to float before the comparison. Compared as a double, 0.1 would differ
    // from the stored float and count as a change each time. Negative scales become 0.
    const float v = float(std::max(Value, 0.0));
    if (v == FScale)
        return;
    FScale = v;
    SignalChange();
}

void TCXChartValue::SetOpacity(double Value)
{
    // Held to 0 to 1 and narrowed first, so 1.5 on a fully opaque value changes nothing.
    const float v = float(std::clamp(Value, 0.0, 1.0));
    if (v == FOpacity)
        return;
    FOpacity = v;
    SignalChange();
}

void TCXChartValue::SetVisible(bool Value)
{
    TCXChartValueOptions o = FOptions;
    if (Value)
        o.Include(TCXChartValueOption::cvoVisible);
    else
        o.Exclude(TCXChartValueOption::cvoVisible);
    ChangeOptions(o);
}

void TCXChartValue::ChangeOptions(const TCXChartValueOptions &Value)
{
    if (Value == FOptions)
        return;
    // The old visibility is read before the options are replaced, and the notice is sent
    // afterwards. The collection's count goes up or down by the new state, so it has to hear of
    // each flip exactly once.
    const bool wasVisible = Visible();
    FOptions = Value;
    if (wasVisible != Visible())
        DoVisibleChanged();
    SignalChange();
}

void TCXChartValue::SetValue(int Index, double Value)
{
    // An index outside the value's own array is ignored without notice.
    if (Index < 0 || Index >= FValues.size())
        return;
    const double old = FValues.at(Index);
    if (old == Value)
        return; // a NaN on either side compares unequal and counts as a change
    FValues[Index] = Value;
    DoValueChanged(Index);
}

QString TCXChartValue::ValuesToString(const QString &Fmt, bool Parentheses) const
{
    QStringList parts;
    parts.reserve(FValues.size());
    for (double v : FValues)
        parts.append(FormatFloat(Fmt, v));
    const QString joined = parts.join(QStringLiteral(", "));
    return Parentheses ? QLatin1Char('(') + joined + QLatin1Char(')') : joined;
}

QString TCXChartValue::DisplayName() const
{
    // Where the decimal sign is a point, the numbers 1 and 2.5 with the caption Jan read as "Jan
    // (1.00, 2.50)".
    QString s = ValuesToString(QStringLiteral("0.00"), true);
    if (!FCaption.isEmpty())
        s = FCaption + QLatin1Char(' ') + s;
    return s.isEmpty() ? TGCollectionItem::DisplayName() : s;
}

void TCXChartValue::Assign(const TPersistent *Source)
{
    auto *src = qobject_cast<const TCXChartValue *>(Source);
    if (!src) {
        TGCollectionItem::Assign(Source);
        return;
    }
    FCaption = src->FCaption;
    if (!FCaption.isEmpty())
        if (TCXChartValues *values = ChartValues())
            values->FHasCaptions = true;
    FColor = src->FColor;
    FScale = src->FScale;
    FOpacity = src->FOpacity;
    // The whole array is replaced, its length included, and SetValue is not involved; that is why
    // the figures are marked as stale by hand below.
    FValues = src->FValues;
    FTag = src->FTag;
    if (TCXChartValues *values = ChartValues())
        values->FNeedMetaUpdate = true; // the copied numbers change the figures
    // Options go through ChangeOptions and not straight into FOptions, or the collection's visible
    // count would miss a change.
    ChangeOptions(src->FOptions);
    SignalChange();
}

void TCXChartValue::DoValueChanged(int Dimension)
{
    if (TCXChartValues *values = ChartValues())
        values->DoValueChanged(this, Dimension);
}

void TCXChartValue::DoVisibleChanged()
{
    if (TCXChartValues *values = ChartValues())
        values->DoValueVisibleChanged(this);
}

// ---- TCXChartValues ----

TCXChartValues::TCXChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TGCollection(AOwner, ValueClass), m_valueClass(ValueClass), m_owner(AOwner)
{
}

TCXChartValues::~TCXChartValues()
{
    // No notice of the teardown reaches the handler.
    OnNotify = nullptr;
    // With this set, Notify and Update return at once, so values that leave during the teardown
    // touch neither the counts nor the chart.
    FDoNotNotify = true;
}

void TCXChartValues::SetDimensions(int Count, int DefaultDimension, int TimeDimension)
{
    // At least one dimension must remain, because SetSortByDimension clamps to 0 to FNumDimensions
    // - 1. The cached arrays have one entry per dimension, so they count as stale after this.
    FNumDimensions = std::max(1, Count);
    FDefaultDimension = DefaultDimension;
    FTimeDimension = TimeDimension;
    FNeedMetaUpdate = true;
}

TCXChartValue *TCXChartValues::Add()
{
    // Without a number the value gets the count before the insertion: 0 for the first, 1 for the
    // second.
    return Add(TCXChartValueTypeArray{double(Count())});
}

TCXChartValue *TCXChartValues::Add(double Value, const QString &Caption, TAlphaColor Color)
{
    return Add(TCXChartValueTypeArray{Value}, Caption, Color);
}

TCXChartValue *TCXChartValues::Add(const TCXChartValueTypeArray &Values, const QString &Caption, TAlphaColor Color)
{
    // The batch holds back the chart's notice until the numbers, caption and colour are in place.
    BeginUpdate();
    TCXChartValue *value = nullptr;
    try {
        value = static_cast<TCXChartValue *>(TCollection::Add());
        // Notify has already sized the array and filled it with zeros. Surplus numbers in Values
        // are dropped, and missing ones stay 0.
        for (int d = 0; d < FNumDimensions && d < Values.size() && d < value->FValues.size(); ++d)
            value->FValues[d] = Values.at(d);
        value->SetCaption(Caption);
        // Colour 0 means none given, and the value keeps the one Notify assigned.
        if (Color != 0)
            value->SetColor(Color);
        const int index = value->Index();
        // The figures are updated after the numbers are set, in the cheapest way that holds. In an
        // ascending 1, 3, 5 a new 7 is in place and is simply added to them, while a new 4 goes
        // through DoValueChanged, which moves it to index 2 and leaves the figures to be rebuilt.
        if (FSorted && index == Count() - 1 && !OutOfPlace(index))
            TakeInAppended(value); // in place already: no search, and the figures grow in place
        else if (FSorted)
            DoValueChanged(value, SortByDimension());
        else if (index == Count() - 1)
            TakeInAppended(value);
        else
            FNeedMetaUpdate = true;
    } catch (...) {
        // The batch is closed before the exception goes on; otherwise the update count would stay
        // raised and hold back later notices.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return value;
}

TCXChartValues *TCXChartValues::Clone() const
{
    auto *copy = new TCXChartValues(m_owner, m_valueClass);
    // The dimensions must be set before Assign, because Notify sizes the array of each value as it
    // is added.
    copy->SetDimensions(FNumDimensions, FDefaultDimension, FTimeDimension);
    copy->Assign(this);
    return copy;
}

void TCXChartValues::Append(const TCXChartValues *Source)
{
    if (!Source)
        return;
    BeginUpdate();
    try {
        // Each source value is copied into a new one, whose default number is overwritten by
        // Assign.
        for (TCXChartValue *v : *Source)
            Add()->Assign(v);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCXChartValues::SetLimit(int Value)
{
    if (Value == FLimit)
        return;
    // Negative limits become 0, which means no limit. Lowering the limit drops values from the
    // end, whereas adding beyond it drops the first: a, b, c, d cut to 3 leaves a, b, c, and
    // adding e then leaves b, c, e in an unsorted collection.
    FLimit = std::max(Value, 0);
    if (FLimit > 0 && FLimit < Count())
        FitCount(FLimit);
}

void TCXChartValues::FitCount(int N)
{
    BeginUpdate();
    try {
        while (Count() < N)
            Add();
        while (Count() > N)
            Delete(Count() - 1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCXChartValues::SetSortByDimension(int Value)
{
    if (Value == FSortByDimension)
        return;
    FSortByDimension = std::clamp(Value, 0, FNumDimensions - 1);
    if (FSorted && Count() > 1) {
        BeginUpdate();
        // Called directly because CustomSort returns at once when FSorted is set.
        QuickSort(CompareValues, 0, Count() - 1);
        EndUpdate();
    }
    Changed();
}

void TCXChartValues::SetIsDateTime(bool Value)
{
    if (Value == IsDateTime())
        return;
    // Switches the flag of the X axis and leaves those of the other axes as they are.
    TXYSet s = FDateTimeAxes;
    if (Value)
        s.Include(TXY::xyX);
    else
        s.Exclude(TXY::xyX);
    FDateTimeAxes = s;
    Changed();
}

void TCXChartValues::SetDateTimeAxes(const TXYSet &Value)
{
    if (Value == FDateTimeAxes)
        return;
    FDateTimeAxes = Value;
    Changed();
}

void TCXChartValues::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    auto *value = static_cast<TCXChartValue *>(Item);
    // This runs before any number is set. The array is lengthened and not shortened, so a value
    // that brings more numbers keeps them.
    if (Action == TCollectionNotification::cnAdded && value->FValues.size() < FNumDimensions && !FDoNotNotify)
        value->FValues.resize(FNumDimensions, 0.0);
    if (FDoNotNotify)
        return;
    switch (Action) {
    case TCollectionNotification::cnAdded:
        value->FColor = m_owner ? m_owner->GetValueColor() : NextDefaultColor();
        if (value->Visible())
            ++FVisibleCount;
        // Keeps a rolling window: with a limit of 100, the 101st value pushes out the one at index
        // 0. That nested Delete reports to OnNotify before this addition does, and the new value
        // still holds its default numbers meanwhile.
        if (FLimit > 0 && Count() > FLimit)
            Delete(0);
        break;
    case TCollectionNotification::cnExtracting:
        // A value being deleted was taken out of the figures while it was whole.
        if (value != m_takenOut)
            TakeOut(value);
        m_takenOut = nullptr;
        // Only a value that was counted leaves the count.
        if (value->Visible())
            --FVisibleCount;
        break;
    case TCollectionNotification::cnDeleting:
        // A deletion is announced here and again as cnExtracting when the value leaves. m_takenOut
        // links the two so that the numbers leave the sums once; the visible count goes down in
        // the second step, which a plain extraction also takes.
        TakeOut(value);
        m_takenOut = value;
        break;
    }
    // The handler comes last and sees counts and figures that already reflect the action.
    if (OnNotify)
        OnNotify(value, Action);
}

void TCXChartValues::Update(TCollectionItem *Item)
{
    if (FDoNotNotify)
        return;
    if (m_owner)
        m_owner->DoValueChanged(static_cast<TCXChartValue *>(Item));
}

// Looks at the direct neighbours alone, which is enough as long as the other values are in order.
// Equal neighbours count as in place. In an ascending 1, 5, 3 the value at index 1 is out of place
// because 5 may not precede 3.
bool TCXChartValues::OutOfPlace(int Index) const
{
    const int n = Count();
    if (n < 2)
        return false;
    const int d = SortByDimension();
    const double x = Items(Index)->GetValue(d);
    const bool asc = FSortOrder == TSortOrder::soAscending;
    auto before = [&](double a, double b) { return asc ? a > b : a < b; }; // a may not precede b
    if (Index == 0)
        return before(x, Items(1)->GetValue(d));
    if (Index == n - 1)
        return before(Items(n - 2)->GetValue(d), x);
    return before(Items(Index - 1)->GetValue(d), x) || before(x, Items(Index + 1)->GetValue(d));
}

void TCXChartValues::DoValueChanged(TCXChartValue *Item, int Dimension)
{
    FNeedMetaUpdate = true;
    // A change in another dimension cannot disturb the order, so no move is tried for it.
    if (Dimension == SortByDimension() && FSorted && Count() > 1) {
        const int index = Item->Index();
        if (OutOfPlace(index)) {
            // Moving the value would send notices of its own; they are silenced so that the chart
            // hears of one change after the value has arrived.
            QScopedValueRollback<bool> quiet(FDoNotNotify, true);
            // With two values out of order, a swap is the one possible correction and needs no
            // search.
            if (Count() == 2)
                ExchangeItems(0, 1);
            else
                Item->SetIndex(FindInsertPosition(Item));
        }
    }
    // The silence ended with the block above; inside it Update would return without telling the
    // chart. In an open batch the notice is left out here.
    if (UpdateCount() == 0)
        Update(Item);
}

int TCXChartValues::FindInsertPosition(TCXChartValue *Item)
{
    // The search runs over the other values, as if Item were taken out.
    const int skip = Item->Index();
    const int d = SortByDimension();
    const double x = Item->GetValue(d);
    // Position k among the others is shifted by one from Item's own index on, so there are Count()
    // - 1 positions and the last is Count() - 2. The result is an index in the list without Item.
    // In an ascending 1, 9, 3, 5 with 9 to be moved, the others are 1, 3, 5 and the search ends at
    // 3, behind the 5.
    auto at = [&](int k) { return Items(k < skip ? k : k + 1)->GetValue(d); };
    int lo = 0, hi = Count() - 2;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const double m = at(mid);
        if (m == x)
            return mid;
        const bool up = FSortOrder == TSortOrder::soAscending ? m < x : m > x;
        if (up)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return lo;
}

int TCXChartValues::FindClosest(double Value) const
{
    // The halving below needs an ordered list, so an unsorted one gives -1.
    if (!FSorted)
        return -1;
    const int d = SortByDimension();
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const double m = Items(mid)->GetValue(d);
        if (m == Value)
            return mid;
        const bool up = FSortOrder == TSortOrder::soAscending ? Value > m : Value < m;
        if (up)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // Without an exact match this is the first value beyond the one sought, or the last one if
    // there is none; distances are not compared. In an ascending 1, 3, 5 both 3.1 and 4 give index
    // 2, 9 also gives 2 and 0 gives 0. An empty collection gives -1.
    return lo == Count() ? Count() - 1 : lo;
}

int TCXChartValues::IndexOf(double Value, int Dimension) const
{
    // In the sort dimension of a sorted collection the result may be a neighbour instead of a
    // match. The scan below returns -1 when nothing matches.
    if (FSorted && Dimension == SortByDimension())
        return FindClosest(Value);
    for (int i = 0; i < Count(); ++i) {
        const double a = Items(i)->GetValue(Dimension);
        // The tolerance grows with the smaller of the two magnitudes but does not fall below
        // 1e-12: about 1e-6 for numbers near a million, and 1e-12 for numbers near 0.5.
        const double tolerance = std::max(std::min(std::abs(a), std::abs(Value)) * 1e-12, 1e-12);
        if (std::abs(a - Value) <= tolerance)
            return i;
    }
    return -1;
}

int TCXChartValues::CompareValues(const TCXChartValues *List, int Index1, int Index2)
{
    const int d = List->SortByDimension();
    const double a = List->Items(Index1)->GetValue(d), b = List->Items(Index2)->GetValue(d);
    int r = 0;
    // Numbers no more than about 1e-4 apart count as equal, so 1.00000 and 1.00005 may end up in
    // either order.
    if (a < b - 1e-4)
        r = -1;
    else if (a > b + 1e-4)
        r = 1;
    return List->FSortOrder == TSortOrder::soDescending ? -r : r;
}

void TCXChartValues::Sort()
{
    CustomSort(CompareValues);
}

void TCXChartValues::CustomSort(const TSortCompare &Compare)
{
    // A collection already marked as sorted is left alone, whatever Compare says.
    if (FSorted || Count() < 2)
        return;
    BeginUpdate();
    try {
        QuickSort(Compare, 0, Count() - 1);
        // Set after the sort has finished, so an exception from Compare leaves the collection
        // marked as unsorted. From here on, additions and changed numbers are kept in order by the
        // sort dimension.
        FSorted = true;
        Changed();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCXChartValues::ExchangeValues(int A, int B)
{
    ExchangeItems(A, B);
}

void TCXChartValues::QuickSort(const TSortCompare &Compare, int L, int R)
{
    int I;
    do {
        I = L;
        int J = R;
        // The middle value serves as pivot and is known by its index, since Compare works on
        // positions. L must not exceed R, which holds for the callers because they ask for at
        // least two values.
        int P = (L + R) / 2;
        do {
            while (Compare(this, I, P) < 0)
                ++I;
            while (Compare(this, J, P) > 0)
                --J;
            if (I <= J) {
                if (I != J)
                    ExchangeValues(I, J);
                // When the swap has moved the pivot, P must follow it, or later comparisons would
                // use another value. With 3, 1, 2 the pivot 1 is at index 1; swapping indexes 0
                // and 1 gives 1, 3, 2 and P becomes 0.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        // The left part is sorted by recursion and the right part by another round of the outer
        // loop, starting at I.
        if (L < J)
            QuickSort(Compare, L, J);
        L = I;
    } while (I < R);
}

double TCXChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    return Item->GetValue(Dim);
}

double TCXChartValues::GetItemMinValue(const TCXChartValue *Item, int Dim) const
{
    return Item->GetValue(Dim);
}

void TCXChartValues::UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const
{
    // Flags are bits that can be combined: 1 replaces the minimum, 2 replaces the maximum, 4 adds
    // to the sum and 8 to the sum of absolute values. The caller decides beforehand whether an
    // extreme has to be replaced.
    const double x = Item->GetValue(Dim);
    if (Flags & 1)
        FMinValue[Dim] = x;
    if (Flags & 2)
        FMaxValue[Dim] = x;
    if (Flags & 4)
        FSum[Dim] += x;
    if (Flags & 8)
        FAbsSum[Dim] += std::abs(x);
}


void TCXChartValues::UpdateMetaData() const
{
    const int n = FNumDimensions;
    FSum = TCXChartValueTypeArray(n, 0.0);
    FAbsSum = TCXChartValueTypeArray(n, 0.0);
    FMinValue = TCXChartValueTypeArray(n, 0.0);
    FMaxValue = TCXChartValueTypeArray(n, 0.0);
    m_hasRange = QVector<bool>(n, false);
    // Must be cleared before the loop, because TakeInAppended does nothing while the figures are
    // stale.
    FNeedMetaUpdate = false;
    for (int i = 0; i < Count(); ++i)
        TakeInAppended(Items(i));
}

void TCXChartValues::TakeInAppended(const TCXChartValue *Item) const
{
    // Stale figures are left alone; the later rebuild reads this value along with the others.
    if (FNeedMetaUpdate)
        return;
    // The arrays do not fit before the first rebuild or after a change of dimensions, so a rebuild
    // is requested instead of writing outside them.
    if (FSum.size() != FNumDimensions || m_hasRange.size() != FNumDimensions) {
        FNeedMetaUpdate = true;
        return;
    }
    for (int d = 0; d < FNumDimensions; ++d) {
        const double lo = GetItemMinValue(Item, d), hi = GetItemMaxValue(Item, d);
        // A NaN or infinite number is left out of this dimension, since it would spoil the sums
        // for good.
        if (!std::isfinite(lo) || !std::isfinite(hi))
            continue;
        int flags = 0;
        // Tells a real extreme from the initial 0. Without it, a first value of 5 would leave the
        // minimum at 0. The values 5, -2 and 7 give -2, 7, a sum of 10 and an absolute sum of 14.
        if (!m_hasRange[d]) {
            flags = 1 | 2;
            m_hasRange[d] = true;
        } else {
            if (FMinValue.at(d) > lo)
                flags |= 1;
            if (FMaxValue.at(d) < hi)
                flags |= 2;
        }
        if (flags)
            UpdateItemMetaData(flags, Item, d);
        UpdateItemMetaData(4 | 8, Item, d);
    }
}

void TCXChartValues::TakeOut(const TCXChartValue *Item) const
{
    if (FNeedMetaUpdate)
        return;
    if (FSum.size() != FNumDimensions || m_hasRange.size() != FNumDimensions) {
        FNeedMetaUpdate = true;
        return;
    }
    const int n = Count();
    // The first of values ascending in the sort dimension: the next one holds the new minimum
    // (the last may be a value being added, whose numbers are not set yet).
    const bool firstAscending = FSorted && FSortOrder == TSortOrder::soAscending && n >= 3 && Items(0) == Item;
    for (int d = 0; d < FNumDimensions; ++d) {
        const double lo = GetItemMinValue(Item, d), hi = GetItemMaxValue(Item, d);
        if (!std::isfinite(lo) || !std::isfinite(hi))
            continue; // never taken in
        // A sum can be corrected by subtraction, but a lost extreme says nothing about the next
        // one. The exception is the first value of an ascending list, in its sort dimension:
        // dropping 1 from 1, 2, 3, 4 makes 2 the minimum and 9 the sum, with no rebuild.
        if (hi >= FMaxValue.at(d) || lo <= FMinValue.at(d)) {
            const double next = firstAscending && d == SortByDimension() ? GetItemMinValue(Items(1), d) : NAN;
            if (hi >= FMaxValue.at(d) || !std::isfinite(next) ||
                !std::isfinite(GetItemMaxValue(Items(1), d))) {
                // Earlier dimensions may already have been reduced at this point. That does no
                // harm, as the rebuild starts from zero.
                FNeedMetaUpdate = true; // an extreme goes: the figures are computed again when asked
                return;
            }
            FMinValue[d] = next;
        }
        const double x = Item->GetValue(d);
        FSum[d] -= x;
        FAbsSum[d] -= std::abs(x);
    }
}

double TCXChartValues::GetMaxValue(int Dim) const
{
    // The rebuild is put off until a figure is wanted, so many changes in a row cost one pass.
    // Without finite numbers in the dimension the result is 0, and value() also gives 0 for a
    // dimension out of range.
    if (FNeedMetaUpdate)
        UpdateMetaData();
    return FMaxValue.value(Dim);
}

double TCXChartValues::GetMinValue(int Dim) const
{
    if (FNeedMetaUpdate)
        UpdateMetaData();
    return FMinValue.value(Dim);
}

double TCXChartValues::GetSum(int Dim) const
{
    if (FNeedMetaUpdate)
        UpdateMetaData();
    return FSum.value(Dim);
}

double TCXChartValues::GetAbsSum(int Dim) const
{
    if (FNeedMetaUpdate)
        UpdateMetaData();
    return FAbsSum.value(Dim);
}

double TCXChartValues::GetAxisMaximum(int Dimension) const
{
    // A dimension beyond the stored ones stands for the position in the collection, so five values
    // run from 0 to 4.
    if (Dimension >= FNumDimensions)
        return Count() - 1;
    // Stacking to 100 fixes the axis at 0 to 100, whatever numbers the values hold.
    if (m_owner && m_owner->GroupStyle() == TCXGroupStyle::gsStacked100)
        return 100;
    return MaxValues(Dimension);
}

double TCXChartValues::GetAxisMinimum(int Dimension) const
{
    if (Dimension >= FNumDimensions)
        return 0;
    if (m_owner && m_owner->GroupStyle() == TCXGroupStyle::gsStacked100)
        return 0;
    return MinValues(Dimension);
}

void TCXChartValues::Assign(const TPersistent *Source)
{
    auto *src = qobject_cast<const TCXChartValues *>(Source);
    if (!src) {
        TGCollection::Assign(Source);
        return;
    }
    // The base Assign replaces the values, so copying from itself would lose them.
    if (src == this)
        return;
    FDateTimeAxes = src->FDateTimeAxes;
    FSorted = src->FSorted;
    FLimit = src->FLimit;
    FSortOrder = src->FSortOrder;
    TGCollection::Assign(Source);
    // Marked after the copy, since the numbers are written into values that have already been
    // added.
    FNeedMetaUpdate = true;
}

void TCXChartValues::AssignTo(TStrings *Dest) const
{
    TGCollection::AssignTo(Dest);
}

void TCXChartValues::ItemsLoaded()
{
    for (TCXChartValue *v : *this)
        v->ValueLoaded();
}

void TCXChartValues::DoValueVisibleChanged(TCXChartValue *Item)
{
    // Reads the state after the change, so a second call for the same flip would put the count
    // off. The count is kept during a batch too; the notice to the chart is what gets left out.
    if (Item->Visible())
        ++FVisibleCount;
    else
        --FVisibleCount;
    if (UpdateCount() == 0 && m_owner)
        m_owner->DoValueVisibleChanged(Item);
}

// ---- TCXChartList ----

int TCXChartList::Add(TCXCustomChart *Chart)
{
    // The chart is stored before the notice because OwnerNotify searches the list for the first
    // visible chart and must be able to find it.
    m_items.append(Chart);
    Notify(Chart, TChartListNotification::lnAdded);
    return Count() - 1;
}

void TCXChartList::Insert(int Index, TCXCustomChart *Chart)
{
    // A negative index inserts at the front and one past the end appends.
    m_items.insert(std::clamp(Index, 0, Count()), Chart);
    Notify(Chart, TChartListNotification::lnAdded);
}

int TCXChartList::Remove(TCXCustomChart *Chart)
{
    const int i = IndexOf(Chart);
    if (i >= 0)
        Delete(i);
    return i;
}

void TCXChartList::Delete(int Index)
{
    // Taken out before the notice, so that the search for a new active chart cannot return it.
    // Index must be valid. The chart object itself is not deleted here.
    TCXCustomChart *chart = m_items.takeAt(Index);
    Notify(chart, TChartListNotification::lnDeleted);
}

TCXCustomChart *TCXChartList::Extract(TCXCustomChart *Chart)
{
    const int i = IndexOf(Chart);
    if (i < 0)
        return nullptr;
    m_items.removeAt(i);
    Notify(Chart, TChartListNotification::lnExtracted);
    return Chart;
}

void TCXChartList::Clear()
{
    // Goes through Delete one by one from the end, so a notice is sent for each chart removed.
    while (!m_items.isEmpty())
        Delete(Count() - 1);
}

void TCXChartList::Move(int From, int To)
{
    if (From < 0 || From >= Count())
        return;
    // A target outside the list is drawn to the nearest end, whereas an invalid source was ignored
    // above.
    m_items.move(From, std::clamp(To, 0, Count() - 1));
}

int TCXChartList::AddOne(TCXCustomChart *Chart)
{
    const int i = IndexOf(Chart);
    return i >= 0 ? i : Add(Chart);
}

TCXCustomChart *TCXChartList::FindVisible() const
{
    for (TCXCustomChart *c : m_items)
        if (c->Visible())
            return c;
    return nullptr;
}

TCXCustomChart *TCXChartList::FindGroupPrevious(const TCXCustomChart *Chart) const
{
    TCXCustomChart *found = nullptr;
    for (TCXCustomChart *c : m_items) {
        // The last visible chart of the same group before Chart. With A and C in one group and B
        // in another, C gives A and A gives null. If Chart is not in the list the result is null,
        // even when candidates were met.
        if (c == Chart)
            return found;
        if (c->Visible() && c->Group() == Chart->Group())
            found = c;
    }
    return nullptr;
}

int TCXChartList::NumVisible() const
{
    // OwnerNotify keeps the counter and runs only for a list with an owner; a list without one
    // counts afresh.
    if (m_owner)
        return m_numVisible;
    int n = 0;
    for (TCXCustomChart *c : m_items)
        n += c->Visible() ? 1 : 0;
    return n;
}

int TCXChartList::NumLegendVisible() const
{
    int n = 0;
    for (TCXCustomChart *c : m_items)
        n += c->Visible() && c->Options().Contains(TChartOption::coShowInLegend) ? 1 : 0;
    return n;
}

TCXCustomChart *TCXChartList::ActiveChart() const
{
    return m_owner ? m_activeChart : FindVisible();
}

void TCXChartList::ChartVisibleChanged(TCXCustomChart *Chart)
{
    // Call this after the visibility has changed and once per change, since the counter moves by
    // one each time. The active chart becomes the first visible one in list order, or null.
    m_numVisible += Chart->Visible() ? 1 : -1;
    m_activeChart = FindVisible();
}

void TCXChartList::Assign(const TCXChartList &Source)
{
    // Clear would empty the source if both were the same list.
    if (&Source == this)
        return;
    Clear();
    for (TCXCustomChart *c : Source.m_items)
        Add(c);
}

void TCXChartList::Notify(TCXCustomChart *Chart, TChartListNotification Action)
{
    if (!Chart)
        return;
    // The owner's bookkeeping precedes the handler, which therefore sees the new panel, count and
    // active chart.
    if (m_owner)
        OwnerNotify(Chart, Action);
    if (OnNotify)
        OnNotify(this, Chart, Action);
}

void TCXChartList::OwnerNotify(TCXCustomChart *Chart, TChartListNotification Action)
{
    if (Action == TChartListNotification::lnAdded) {
        Chart->SetPanel(m_owner);
        // A hidden chart changes neither the count nor the active chart, so the search is skipped
        // for it.
        if (Chart->Visible()) {
            ++m_numVisible;
            m_activeChart = FindVisible();
        }
    } else if (Action == TChartListNotification::lnDeleted) {
        Chart->SetPanel(nullptr);
        if (Chart->Visible()) {
            --m_numVisible;
            m_activeChart = FindVisible();
        }
    }
}
