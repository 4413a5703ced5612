#pragma once
// TMethodClone: the per-request copy of a server method (the TCP request server's method, the web
// server's API method) and the road it travels: clone, prepare, run, free.
//
//   UI thread (one synchronous call):  TTemplate T = TMethodClone::Capture(Method);
//   connection thread:                 TMethodClone Clone(T);  Clone.Prepare();  Clone.Run();
//                                      ... read the reply from Clone.Root() ...  (destructor frees)
//
// Capture reads the method with everything nested in it as its object text holds it
// (TComponentState) and notes which of their references point to objects outside it. The clone is
// read back from that text on the calling thread, which writes it (texts are written and parsed
// once and kept, by state, with what their first reading learned; the
// clone is read hidden): references inside point to the copies, references outside are put back in one
// synchronous call (their targets are the scheme's objects, whose notification lists belong to
// the UI thread), and taken away the same way before the clone is freed; the method's home parent
// is not put back. The clone has no owner
// and no parent: the scheme's removal notices never reach it, and it never shows.
//
// Prepare walks the clone's descendants depth first (not the clone itself): it collects each
// control's value links, picks the rung block and the event command (one with a target) among the
// clone's own children (a later one replaces an earlier one), and gives each its run phases
// IRInitialize, IRConnect and IRAfterRun. The clone's own link children are collected too, so a
// method whose only logic is a value link hands the request on.
//
// Run: with the event command, its target runs when it is a rung block or a script (anything else
// runs nothing); otherwise the clone's rung block; otherwise the clone's value links (on the UI
// thread, waiting).
#include "ComponentWriter.h"
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <mutex>

class TFmxObject;
class TXEventCommad;
class TXLangRungBlock;

class TMethodClone
{
public:
    struct TOutsideReference
    {
        QString ObjectName; // empty: the method itself
        QByteArray Property;
        QPointer<QObject> Target;
    };
    struct TTemplate
    {
        TComponentState State; // the method's text, written where the copy is read
        bool Designing = false;
        QList<TOutsideReference> References;
    };

    // UI thread. Source is not null.
    static TTemplate Capture(TFmxObject *Source);

    // Reads the clone. Raises Exception with the reader's message when the text does not read.
    explicit TMethodClone(const TTemplate &Template);
    ~TMethodClone();
    TMethodClone(const TMethodClone &) = delete;
    TMethodClone &operator=(const TMethodClone &) = delete;

    TFmxObject *Root() const { return FRoot.get(); }
    template <class T>
    T *RootAs() const { return qobject_cast<T *>(FRoot.get()); }

    void Prepare();
    void Run();
    // Stops the clone's own scripts and rung blocks (their runs end at their next step; new runs
    // are refused), without waiting. Any thread, once Prepare has run.
    void Stop();
    TXLangRungBlock *RungBlock() const { return FLangRungClonedBlock; }
    TXEventCommad *EventCommand() const { return FEventCommandCommad; }

private:
    struct TApplied
    {
        QPointer<QObject> Owner;
        QPointer<QObject> Target;
    };

    std::unique_ptr<TFmxObject> FRoot;
    QList<TApplied> FApplied;
    QList<TFmxObject *> FStoppable; // the clone's scripts and rung blocks
    TXLangRungBlock *FLangRungClonedBlock = nullptr;
    TXEventCommad *FEventCommandCommad = nullptr;
};

// The clones of one server that are running now: a close stops them (their scripts are copies,
// which the scheme's close does not reach). A clone registered after StopAll is stopped at once,
// until the server's next start (Reset).
class TLiveClones
{
public:
    // Registers Clone for its run; the destructor takes it out (before the clone goes).
    class TEntry
    {
    public:
        TEntry(TLiveClones &List, TMethodClone *Clone);
        ~TEntry();
        TEntry(const TEntry &) = delete;
        TEntry &operator=(const TEntry &) = delete;

    private:
        TLiveClones &FList;
        TMethodClone *FClone;
    };

    void StopAll();
    void Reset();

private:
    std::mutex FLock;
    QList<TMethodClone *> FClones;
    bool FStopped = false;
};
