#pragma once
// TXProtocolMComunicator: the base of the Modbus communicators. It chooses the tags of each read
// pass by their read schedule, cuts them into transactions of consecutive registers, queues the
// tags to be written, and runs one polling cycle (one queued write, or else one transaction read)
// for the polling thread of a descendant, which supplies the master and the device address. As a
// tag container it reports through the container's outlets (DoError, DoInfo, DoState), shows the
// tag buttons in its header and lays its tags out in the grid. It also gives the design answers
// every communicator shares (its design data, class and design types, taking the scheme's alarms,
// hiding itself at run start); a descendant sets its icon and answers the rest.
//
// Threads: the UI thread queues writes (ToDevice) while the polling thread takes them; the queue
// lock covers only adding and taking the head. The transactions are rebuilt by the polling
// thread during a run, by the designer's view otherwise. No lock of ours is held while values are
// delivered or while the outlets (DoError, DoInfo, DoState) run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "XBaseTagContiner.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class QTreeWidget;
class TModbusMaster;
class TXPlcMTag;
struct TRegisterPick;

class TXProtocolMComunicator : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(int ReadTagCount READ ReadTagCount WRITE SetReadTagCount)
    Q_PROPERTY(uint TransactionNo READ TransactionNo STORED false)
public:
    static constexpr int MaxReadTagCount = 200;
    // One request carries at most this many registers (and the masters cut bit reads at 250).
    static constexpr int MaxTransactionRegisters = 125;

    using TTransaction = QList<TXPlcMTag *>;

    explicit TXProtocolMComunicator(TComponent *AOwner = nullptr);
    ~TXProtocolMComunicator() override;

    int ReadTagCount() const { return FReadTagCount.load(); }
    // Keeps at most 200.
    void SetReadTagCount(int value);
    uint TransactionNo() const { return FTransactionNo.load(); }

    // The Modbus function code for reading (iR) or writing (iW) a tag function; 0 when the
    // function cannot be written.
    static int GetRealMBFunction(TXModBusRW IO, TXModBusRegFunction CurentFunction);

    // The tag children in child order.
    QList<TXPlcMTag *> Tags() const;
    // Chooses the tags of the next pass by their read types and rebuilds the transactions.
    void PrepareFromDeviceTags(bool View);
    // Rebuilds the transactions from the chosen tags, ordered by device, type and function (by
    // their names) and address. With View, each tag's Duplicate flag tells whether an earlier tag
    // has its device, type, function and address. A tag whose device or address is no number is
    // left out and reported.
    void MakeGroupTagByTypeAddr(bool View);
    // Copies, for the designer's view and for tests.
    QList<TTransaction> FromDeviceGroup() const;
    QList<TXPlcMTag *> FromDeviceTagArray() const;

    // Queues Tag for writing: an entry it already has is dropped and the tag goes to the end, so
    // it is written once with the value it had when it was last queued.
    virtual void ToDevice(TXPlcMTag *value);
    QList<TXPlcMTag *> ToDeviceTagArray() const;
    void ClearWriteQueue();
    // Forgets Tag everywhere (a tag that is being destroyed).
    void RemoveTag(TXPlcMTag *Tag);

    // The next tag in the "Add New Tag" manner: address after Previous (in its notation), device,
    // function, type and the next register name.
    void CalculateNextTag(TXPlcMTag *CurrentTag);
    // Creates a tag owned by the communicator's owner and laid into the communicator, filled from
    // the last tag.
    Q_INVOKABLE TXPlcMTag *AddNewTag();
    // The wizard's work: one tag per picked register, with the range's type and function, the
    // register's name and address, read always.
    QList<TXPlcMTag *> AddTagsFromRegisters(const QList<TRegisterPick> &Picks);

    // The transactions view: chooses and groups the tags as a pass would (flagging duplicates)
    // and fills Tree with one row per transaction and one child row per tag (the tag is the
    // row's object); column 1 holds the row's details.
    void FillTransactionTree(QTreeWidget *Tree);
    // The "Wizard" button: the register lists of the scheme in the designer's registers picker;
    // every chosen register becomes a tag (AddTagsFromRegisters). A register list that does not
    // convert is reported in the designer's messages.
    void RegisterWizard();
    // The "Transactions" button: the transactions view in the designer's "Tags Group List".
    void ShowTransactions();

    // Consecutive failed reads; back to 0 with a successful one.
    int ComFaults() const { return FComFaults.load(); }

    // Connected (or the port open) and polling.
    bool ActiveState() const { return FActiveState.load(); }
    // The container's outlet (the LED takes the state on the UI thread), then the active flag.
    void DoState(bool Value);

    // The caption in the header shows the name.
    void SetName(const QString &NewName) override;

    // One polling cycle after the pause: one queued write, or else the next transaction read; the
    // pass ends after the last transaction. Exceptions of the master become DoError texts;
    // Terminated lets a stop cut the delivery of a transaction short. A read or a write that a
    // stop cut short is not reported; such a write stays queued for the next start.
    void ExecuteCycle(const std::function<bool()> &Terminated);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    // The design-time popup with the popups of the tags.
    void IDSetPopUp(float PosX, float PosY) override;
    // Resizing in the designer defines the expanded size.
    void IDResize() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    // Hidden, and the tags of the first pass chosen.
    void IRInitialize() override;

protected:
    void HeaderMade() override;
    // Before the wizard opens (the TCP communicator keeps its current width as its expanded one).
    virtual void BeforeRegisterWizard() {}
    // The active flag alone, the LED left as it is (a stop).
    void SetActiveState(bool Value) { FActiveState.store(Value); }
    // The master of the descendant's transport; null when there is none.
    virtual TModbusMaster *Master() = 0;
    // The address the requests of Tag go to.
    virtual uint8_t DeviceAddress(TXPlcMTag *Tag);
    // The register number a new tag of the "Add New Tag" button starts at.
    virtual QString NewTagAddress() const { return QStringLiteral("x1000"); }
    virtual QString ReadErrorPrefix() const { return QStringLiteral(" Read Error :"); }
    // Whether a pass ends one cycle after its last transaction (a cycle that reads nothing but
    // still serves a queued write) rather than right after it.
    virtual bool IdleCycleBetweenPasses() const { return false; }

private:
    // A new tag of the communicator's owner, uniquely named, at a small random offset inside it.
    TXPlcMTag *NewTag();
    bool WriteQueuedTag(const std::function<bool()> &Terminated);
    void ReadTransaction(const TTransaction &Transaction, const std::function<bool()> &Terminated);
    bool TakeWriteHead(TXPlcMTag *&Tag);
    // Puts back a tag whose write did not happen, unless it is queued again already.
    void RequeueWriteHead(TXPlcMTag *Tag);

    std::atomic<int> FReadTagCount{10};
    std::atomic<uint> FTransactionNo{0};
    std::atomic<int> FComFaults{0};
    std::atomic<bool> FActiveState{false};

    mutable std::mutex FGroupLock; // the lists below
    QList<TTransaction> FFromDeviceGroup;
    QList<TXPlcMTag *> FFromDeviceTagArray;
    // What FFromDeviceGroup was built from, so that a pass which chooses the same tags, with the
    // same addressing and limit, keeps its transactions instead of sorting them out again.
    struct TGroupedFrom
    {
        QList<TXPlcMTag *> Tags;
        quint64 Addressing = 0;
        int Limit = -1;
        bool operator==(const TGroupedFrom &) const = default;
    } FGroupedFrom;

    mutable std::mutex FQueueLock;
    std::deque<TXPlcMTag *> FToDeviceTagArray;

    int FGroupTagIndex = 0; // the polling thread's

protected:
    TDesignImplClass *FDsignImplObject;
};
