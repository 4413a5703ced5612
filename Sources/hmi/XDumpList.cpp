/*
 * Turns written values into log lines in three stages. SetValue stamps and queues the value on the
 * caller's thread, Drain composes the line on a pool thread, and AddLine inserts it on the UI
 * thread. The queue is shared by the list and its task, so it outlives a freed list; its lock
 * guards the waiting writes, the draining flag and the way back to the list.
 */
#include "XDumpList.h"
#include "Dispatcher.h"
#include "GlobalDataModule.h"
#include "ImageList.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "Variants.h"
#include <QFontMetricsF>
#include <deque>
#include <mutex>

namespace {
std::mutex g_clockLock;
TXDumpList::TClock g_clock;

// The clock runs under the lock, so a clock function must not call SetClock itself: the mutex is
// not recursive.
QTime DumpClockNow()
{
    std::lock_guard guard(g_clockLock);
    return g_clock ? g_clock() : QTime::currentTime();
}
} // namespace

struct TXDumpList::TQueue
{
    struct TWrite
    {
        QVariant Value;
        QTime Time;
        // AddTime and State are copied at the write, so a later change of the settings does not
        // alter lines already queued.
        bool AddTime;
        TXLineState State;
    };
    std::mutex Lock;
    std::deque<TWrite> Writes;
    // True from the moment a task is requested until it finds the queue empty. Both changes happen
    // under Lock, so a write either reaches the running task or starts a new one.
    bool Draining = false;
    // The list, while it lives (cleared by its destructor); under Lock.
    TXDumpList *Owner = nullptr;
};

void TXDumpList::SetClock(TClock Clock)
{
    std::lock_guard guard(g_clockLock);
    g_clock = std::move(Clock);
}

TXDumpList::TXDumpList(TComponent *AOwner) : TXListLook(AOwner), FQueue(std::make_shared<TQueue>())
{
    FQueue->Owner = this;
    SetStyleLookup(QStringLiteral("listboxstyle"));
    SetSize(200, 100);
    if (TGlobalDataModule *module = GlobalDataModule())
        SetImages(module->xImageList());
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Active"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
}

TXDumpList::~TXDumpList()
{
    // Values still queued are dropped; a task on its way finds no list.
    std::lock_guard guard(FQueue->Lock);
    FQueue->Writes.clear();
    FQueue->Owner = nullptr;
}

QVariant TXDumpList::Value() const
{
    const TListBoxItem *item = Selected();
    return item ? QVariant(item->Text()) : QVariant();
}

void TXDumpList::SetValue(const QVariant &AValue)
{
    if (!FActive)
        return;
    // The list's own state is the UI thread's; a write from elsewhere is checked again there.
    if (TDispatcher::IsUIThread() && (IsUpdating() || IsDesigning() || IsLoading()))
        return;
    {
        std::lock_guard guard(FQueue->Lock);
        // The time is taken under the queue's lock, which keeps the stamps in queue order. Locks
        // are taken queue first, then clock.
        FQueue->Writes.push_back({AValue, DumpClockNow(), FAddTime.load(), FLineState.load()});
        if (FQueue->Draining)
            return;
        FQueue->Draining = true;
    }
    // The task captures the queue, not the list, which may be gone before it runs.
    TThreadPool::Default().Run([queue = FQueue] { Drain(queue); });
}

void TXDumpList::Drain(std::shared_ptr<TQueue> Queue)
{
    for (;;) {
        TQueue::TWrite write;
        {
            std::lock_guard guard(Queue->Lock);
            if (Queue->Writes.empty()) {
                Queue->Draining = false;
                return;
            }
            write = std::move(Queue->Writes.front());
            Queue->Writes.pop_front();
        }
        const TLine line = ComposeLine(write.Value, write.Time, write.AddTime, write.State);
        try {
            // The lambda uses locals by reference and so relies on Synchronize returning only
            // after it has run. The list is destroyed on this same UI thread, so it cannot vanish
            // between the lookup and AddLine.
            TDispatcher::Synchronize([&] {
                TXDumpList *list;
                {
                    std::lock_guard guard(Queue->Lock);
                    list = Queue->Owner;
                }
                // The list's state is checked again here, on its own thread.
                if (list && !list->IsUpdating() && !list->IsDesigning() && !list->IsLoading() && list->FActive)
                    list->AddLine(line);
            });
        } catch (const EThreadStopping &) {
            // The UI thread takes no more work, so the rest is dropped; clearing the flag leaves
            // the queue in its idle state.
            std::lock_guard guard(Queue->Lock);
            Queue->Writes.clear();
            Queue->Draining = false;
            return;
        }
    }
}

// Rows is one plus the breaks added here. Parts are built as time, text, dump but joined as time,
// dump, text. For "AB" as duHexText without time, the text adds no break and the dump adds one: 2
// rows. With time, all three parts end in a break: 4 rows.
TXDumpList::TLine TXDumpList::ComposeLine(const QVariant &Value, const QTime &Time, bool AddTime, TXLineState State)
{
    const QString text = VarToStr(Value);
    const QString cr = QStringLiteral("\r");
    int rows = 1;
    QString timePart, textPart, dumpPart;
    if (AddTime) {
        timePart = QLatin1Char('(') + Time.toString(QStringLiteral("hh.mm.zzz")) + QStringLiteral(") ") + cr;
        ++rows;
    }
    if (State == TXLineState::duText || State == TXLineState::duHexText) {
        textPart = ToPrintableText(text);
        if (!timePart.isEmpty()) {
            textPart += cr;
            ++rows;
        }
    }
    if (State == TXLineState::duHex || State == TXLineState::duHexText) {
        dumpPart = TextToHexDump(text);
        if (!textPart.isEmpty()) {
            dumpPart += cr;
            ++rows;
        }
    }
    return {timePart + dumpPart + textPart, rows};
}

void TXDumpList::AddLine(const TLine &Line)
{
    auto *item = new TListBoxItem(Owner());
    item->SetStored(false);
    item->SetStyleLookup(QStringLiteral("_listboxitemstyle"));
    item->SetImageIndex(4);
    item->SetSelectable(!FActive);
    item->SetText(Line.Text);
    // ItemHeight belongs to the list, so the newest line's row count sets the height for the older
    // ones too.
    SetItemHeight(QFontMetricsF(TFont().ToQFont()).height() * Line.Rows);
    BeginUpdate();
    if (FMaxLines < 1) {
        delete item;
        // The base method is called directly because Clear does nothing during an update, and one
        // has just begun.
        TCustomListBox::Clear();
        EndUpdate();
        return;
    }
    const QList<TListBoxItem *> items = ItemList();
    // Makes room for the new line. With MaxLines 10, ten lines lose one and nine lose none, as the
    // bound is -1; after a cut to 3, ten lines lose eight. MaxLines is at least 1 here, which
    // keeps k inside the list.
    for (qsizetype k = 0; k <= items.size() - FMaxLines; ++k)
        delete items[k];
    item->SetParent(this);
    EndUpdate();
    ScrollToItem(item);
}

void TXDumpList::SetActive(bool Value)
{
    FActive = Value;
    SetDisableMouseWheel(Value);
    BeginUpdate();
    const QList<TListBoxItem *> items = ItemList();
    // Selectability is switched before the selection below, so that on stopping the lines already
    // accept it.
    for (TListBoxItem *item : items)
        item->SetSelectable(!Value);
    if (Value)
        SelectItem(nullptr);
    else
        for (TListBoxItem *item : items)
            SelectItem(item); // one selection: the last line ends selected
    EndUpdate();
}

void TXDumpList::Clear()
{
    if (!IsUpdating())
        TCustomListBox::Clear();
}

void TXDumpList::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    // Only a stopped list scrolls by the wheel.
    if (FActive)
        return;
    TXListLook::MouseWheel(Shift, WheelDelta, Handled);
}
