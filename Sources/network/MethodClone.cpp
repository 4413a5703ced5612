/*
 * Makes a private copy of a method's object tree for a request and runs it. Capture takes the
 * state and the outward references on the UI thread; the constructor reads the copy from a parsed
 * tree shared among requests and binds those references, and the destructor unbinds them before
 * freeing the copy. Prepare sorts out what can be run or stopped, which Run and Stop then rely on.
 * TLiveClones lists the running copies under one lock so that a close can stop them.
 */
#include "MethodClone.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Dispatcher.h"
#include "FmxObject.h"
#include "LangRungBlock.h"
#include "ObjectLookup.h"
#include "ObjectText.h"
#include "Rtti.h"
#include "XEventCommad.h"
#include "XScript.h"
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The reader resolves a reference within the text by name: what it cannot find there lies outside.
bool IsInside(const QObject *Target, TFmxObject *Source)
{
    if (Target == Source)
        return true;
    // An unnamed object counts as outside, since the text could not refer to it. The match is by
    // name, not by pointer, just as the reader will look it up.
    const QString Name = Target->objectName();
    return !Name.isEmpty() && FindByObjectNameInChilds(Source, Name);
}

// A template's text parsed, with the plan its first reading left.
struct TParsedTemplate
{
    TTextObject Tree;
    std::mutex Lock;
    std::shared_ptr<const TReadPlan> Plan;

    std::shared_ptr<const TReadPlan> CurrentPlan()
    {
        std::lock_guard Guard(Lock);
        return Plan;
    }
    // The first plan stays: threads that began together without one may each bring theirs, and the
    // later ones are dropped.
    void Learned(std::shared_ptr<const TReadPlan> Made)
    {
        std::lock_guard Guard(Lock);
        if (!Plan)
            Plan = std::move(Made);
    }
};

// The templates parsed: a method changes seldom, and writing, parsing and reading its text
// afresh are a good part of making a copy. A state read again unchanged finds the tree its text
// gave the first time; a changed one is written and parsed afresh. Trees are never changed once
// made and are read by many threads at once. The copy is read hidden (its last root line), so
// nothing in it makes the parts it would draw when shown.
std::shared_ptr<TParsedTemplate> ParsedTemplate(const TComponentState &State)
{
    constexpr size_t MaxTrees = 32;
    using TKnown = std::pair<TComponentState, std::shared_ptr<TParsedTemplate>>;
    static std::mutex Lock;
    static std::vector<TKnown> Trees; // the latest first
    // States are compared and texts parsed outside the lock, on a copy of the list, so a slow
    // template does not hold up the others. Two threads missing the same state both parse and
    // insert it; the search then meets the later one first.
    std::vector<TKnown> Known;
    {
        std::lock_guard Guard(Lock);
        Known = Trees;
    }
    for (const auto &[Other, Parsed] : Known)
        if (Other == State)
            return Parsed;
    auto Parsed = std::make_shared<TParsedTemplate>();
    Parsed->Tree = TextParser::Parse(State.Text());
    TTextProperty Hidden;
    Hidden.Name = QStringLiteral("Visible");
    Hidden.Value.Kind = TTextValueKind::Ident;
    Hidden.Value.Text = QStringLiteral("False");
    Parsed->Tree.Properties.push_back(std::move(Hidden));
    std::lock_guard Guard(Lock);
    // The entry inserted longest ago goes, however often it was used, since a hit does not move
    // its entry. A thread still reading the dropped tree keeps it alive through its own pointer.
    if (Trees.size() >= MaxTrees)
        Trees.pop_back();
    Trees.insert(Trees.begin(), {State, Parsed});
    return Parsed;
}

} // namespace

TMethodClone::TTemplate TMethodClone::Capture(TFmxObject *Source)
{
    TTemplate Template;
    Template.State = ComponentState(Source);
    Template.Designing = Source->IsDesigning();
    QList<TFmxObject *> Objects;
    // True takes in Source itself, whose references are noted under an empty name; Prepare passes
    // false to leave its root out.
    GetEnumObjectListFromBase(Source, Objects, true);
    for (TFmxObject *Original : Objects) {
        if (!HasDesignInterface(Original))
            continue;
        for (const TRttiProperty &Prop : GetPropertyList(Original->metaObject())) {
            if (Prop.Kind() != TPropertyKind::pkReference || !Prop.IsWritable())
                continue;
            QObject *Target = Prop.GetObject(Original);
            // An unset reference is dropped here too, as the cast of null gives null.
            if (!qobject_cast<TFmxObject *>(Target) || IsInside(Target, Source))
                continue;
            // The copy gets no home parent: it never shows.
            if (Original == Source && qstrcmp(Prop.RawName(), "HomeParent") == 0)
                continue;
            Template.References.append(
                {Original == Source ? QString() : Original->Name(), QByteArray(Prop.RawName()), Target});
        }
    }
    return Template;
}

TMethodClone::TMethodClone(const TTemplate &Template)
{
    TComponent *Copy = nullptr;
    try {
        TReadOptions Options;
        Options.Designing = Template.Designing;
        const std::shared_ptr<TParsedTemplate> Parsed = ParsedTemplate(Template.State);
        const std::shared_ptr<const TReadPlan> Plan = Parsed->CurrentPlan();
        std::shared_ptr<const TReadPlan> Learned;
        Copy = ComponentFromTree(Parsed->Tree, Options, Plan.get(), &Learned);
        if (Learned)
            Parsed->Learned(std::move(Learned));
    } catch (const Exception &E) {
        // Whatever kind of Exception the reader raised, the caller gets a plain one whose text is
        // not empty.
        throw Exception(E.Message().isEmpty() ? QStringLiteral("Clone failed.") : E.Message());
    }
    auto *Root = qobject_cast<TFmxObject *>(Copy);
    if (!Root) {
        delete Copy;
        throw Exception(QStringLiteral("Clone failed."));
    }
    FRoot.reset(Root);
    if (Template.References.isEmpty())
        return;
    TDispatcher::Synchronize([&] {
        for (const TOutsideReference &Ref : Template.References) {
            // The target may have been freed between Capture and this call; the reference is then
            // not put back.
            if (!Ref.Target)
                continue;
            QObject *Twin = Ref.ObjectName.isEmpty() ? Root : FindByObjectNameInChilds(Root, Ref.ObjectName);
            if (!Twin)
                continue;
            const TRttiProperty Prop = FindProperty(Twin->metaObject(), QString::fromLatin1(Ref.Property));
            Prop.SetValue(Twin, QVariant::fromValue(Ref.Target.data()));
            FApplied.append({Twin, Ref.Target});
        }
    });
}

TMethodClone::~TMethodClone()
{
    if (!FApplied.isEmpty()) {
        try {
            TDispatcher::Synchronize([this] {
                for (const TApplied &Link : FApplied) {
                    auto *Owner = qobject_cast<TComponent *>(Link.Owner.data());
                    if (Owner && Link.Target)
                        Owner->RemoveFreeNotification(qobject_cast<TComponent *>(Link.Target.data()));
                }
            });
        } catch (const EThreadStopping &) {
            // Shutting down: the scheme's objects go at once as well.
        }
    }
    FRoot.reset();
}

void TMethodClone::Prepare()
{
    TFmxObject *Root = FRoot.get();
    QList<TFmxObject *> Objects;
    GetEnumObjectListFromBase(Root, Objects, false);
    for (TFmxObject *Obj : Objects) {
        IDesignInterface *D = GetDesignInterface(Obj);
        if (!D)
            continue;
        if (auto *C = qobject_cast<TControl *>(Obj))
            if (TDesignImplClass *Impl = D->IDGetDesignImplementObject())
                Impl->AddAllLinkToValue(C);
        if (qobject_cast<TXLangRungBlock *>(Obj) || qobject_cast<TXScript *>(Obj))
            FStoppable.append(Obj);
        // Scripts and rung blocks are stoppable at every depth, but Run takes its start only from
        // the root's own children. A command without a target is passed over, so it neither
        // replaces an earlier one nor keeps the rung block from running.
        if (Obj->Parent() == Root) {
            if (auto *Block = qobject_cast<TXLangRungBlock *>(Obj))
                FLangRungClonedBlock = Block;
            else if (auto *Command = qobject_cast<TXEventCommad *>(Obj); Command && Command->RefObject())
                FEventCommandCommad = Command;
        }
        // One object goes through all three phases before the next begins, so during its IRConnect
        // this loop has not yet initialized the objects after it.
        D->IRInitialize();
        D->IRConnect();
        D->IRAfterRun();
    }
    if (IDesignInterface *D = GetDesignInterface(Root))
        if (TDesignImplClass *Impl = D->IDGetDesignImplementObject())
            if (auto *C = qobject_cast<TControl *>(Root))
                Impl->AddAllLinkToValue(C);
}

void TMethodClone::Run()
{
    if (FEventCommandCommad) {
        // A target inside the method is the clone's own copy; one outside is the scheme's object,
        // which Stop does not reach, as FStoppable holds only parts of the clone.
        QObject *Target = FEventCommandCommad->RefObject();
        if (auto *Block = qobject_cast<TXLangRungBlock *>(Target))
            Block->Run();
        else if (auto *Script = qobject_cast<TXScript *>(Target))
            Script->Run();
        return;
    }
    if (FLangRungClonedBlock) {
        FLangRungClonedBlock->Run();
        return;
    }
    if (IDesignInterface *D = GetDesignInterface(FRoot.get()))
        if (TDesignImplClass *Impl = D->IDGetDesignImplementObject())
            Impl->AllLinkValueRun(FRoot.get());
}

void TMethodClone::Stop()
{
    // Prepare fills this list without a lock, so it must be over before another thread can call
    // Stop.
    for (TFmxObject *Obj : FStoppable) {
        if (auto *Block = qobject_cast<TXLangRungBlock *>(Obj))
            Block->StopRun();
        else if (auto *Script = qobject_cast<TXScript *>(Obj))
            Script->Halt();
    }
}

TLiveClones::TEntry::TEntry(TLiveClones &List, TMethodClone *Clone) : FList(List), FClone(Clone)
{
    std::lock_guard Guard(FList.FLock);
    FList.FClones.append(FClone);
    // Listing the clone and testing the flag under one lock leaves no gap: a StopAll comes either
    // before, and its flag is seen, or after, and it finds the clone.
    if (FList.FStopped)
        FClone->Stop();
}

TLiveClones::TEntry::~TEntry()
{
    // Waits for a StopAll under way, so the clone is not freed while its Stop is being called; the
    // entry must therefore be destroyed before the clone.
    std::lock_guard Guard(FList.FLock);
    FList.FClones.removeOne(FClone);
}

void TLiveClones::StopAll()
{
    std::lock_guard Guard(FLock);
    FStopped = true;
    for (TMethodClone *Clone : FClones)
        Clone->Stop();
}

void TLiveClones::Reset()
{
    std::lock_guard Guard(FLock);
    FStopped = false;
}
