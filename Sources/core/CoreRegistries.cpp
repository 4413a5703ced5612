/*
 * Holds the program-wide lists in one static struct and answers nesting questions from them.
 * BuildCoreRegistries decides by program mode which lists exist; the accessors hand out raw
 * pointers that stay null for the rest. Registration then fills the lists through
 * AddDesignClassEntries, and the lookup functions read them back. The project folder and the
 * simple-rung flag live outside the struct, because they have their own protection between
 * threads.
 */
#include "CoreRegistries.h"
#include "LinkList.h"
#include "ProgramMode.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include <atomic>
#include <memory>
#include <mutex>

namespace {

struct TRegistries
{
    std::unique_ptr<TStringList> android, windows, linuxList, captions, children, parents, bauds, buffer;
    std::unique_ptr<TStringList> special;
    std::unique_ptr<TXLinkList> observed;
    bool built = false;
};

// The function-local static is constructed on first use, so registration code doesn't depend on
// the initialization order of globals in other source files.
TRegistries &Reg()
{
    static TRegistries registries;
    return registries;
}

std::mutex g_folderLock;
QString g_projectFolder;
std::atomic<bool> g_rungSimple{false};

std::unique_ptr<TStringList> NewList()
{
    return std::make_unique<TStringList>();
}

// Every value stored under Name, in map order. The maps keep repeated names, which TStrings'
// Values would collapse to the first.
QStringList ValuesOf(const TStringList *Map, const QString &Name)
{
    // With the pairs A=B and A=C, the name A gives B, C. A null map gives an empty list, which
    // IsNestingAllowed reads as "not restricted".
    QStringList result;
    if (!Map)
        return result;
    for (int i = 0; i < Map->Count(); ++i)
        if (Map->Names(i) == Name)
            result.append(Map->ValueFromIndex(i));
    return result;
}

// Replaces the content of List: old entries go even when Values is empty.
void FillInto(const QStringList &Values, TStrings *List)
{
    if (!List)
        return;
    List->BeginUpdate();
    List->Clear();
    List->AddStrings(Values);
    List->EndUpdate();
}

} // namespace

void BuildCoreRegistries()
{
    TRegistries &r = Reg();
    // A second call must not replace the lists: pointers already handed out would dangle and
    // registered entries would be lost.
    if (r.built)
        return;
    r.built = true;
    r.special = NewList();
    r.observed = std::make_unique<TXLinkList>();
    // The designer lists are made together or not at all. AddDesignClassEntries relies on this
    // when it tests just the caption map.
    if (IsDesignerProgram()) {
        r.android = NewList();
        r.windows = NewList();
        r.linuxList = NewList();
        r.captions = NewList();
        r.children = NewList();
        r.parents = NewList();
        r.bauds = NewList();
        r.buffer = NewList();
        r.bauds->AddStrings(QStringList{
            QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("1800"),
            QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
            QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("230400"),
            QStringLiteral("460800"), QStringLiteral("500000"), QStringLiteral("576000"), QStringLiteral("921600"),
            QStringLiteral("1000000"), QStringLiteral("1152000"), QStringLiteral("2000000"),
            QStringLiteral("2500000"), QStringLiteral("3000000"), QStringLiteral("3500000"),
            QStringLiteral("4000000")});
    }
    r.special->AddStrings(QStringList{QStringLiteral("PropertyName"), QStringLiteral("TTrigger"),
                                      QStringLiteral("TButtonOnly"), QStringLiteral("TAlphaColor"),
                                      QStringLiteral("TFileName")});
    BuildSharedDrawing(IsDesignerProgram());
}

void FreeCoreRegistries()
{
    // Assigning a fresh struct destroys the lists and resets the built flag, so the next build can
    // follow another program mode. Pointers obtained from the accessors earlier are invalid from
    // here on.
    Reg() = TRegistries();
    FreeSharedDrawing();
    SetProjectFolder(QString());
    SetRungSimple(false);
}

TStringList *AndroidClassList() { return Reg().android.get(); }
TStringList *WindowsClassList() { return Reg().windows.get(); }
TStringList *LinuxClassList() { return Reg().linuxList.get(); }

TStringList *PlatformClassList(TXPlatform Platform)
{
    switch (Platform) {
    case TXPlatform::pfAndroid:
        return AndroidClassList();
    case TXPlatform::pfWindows:
        return WindowsClassList();
    case TXPlatform::pfLinux:
        return LinuxClassList();
    }
    return nullptr;
}

TStringList *ClassCaptionMap() { return Reg().captions.get(); }
TStringList *AllowedChildrenMap() { return Reg().children.get(); }
TStringList *AllowedParentsMap() { return Reg().parents.get(); }
TStringList *BaudRateList() { return Reg().bauds.get(); }
TStringList *ObjectBuffer() { return Reg().buffer.get(); }
TStringList *SpecialPropertyList() { return Reg().special.get(); }
TXLinkList *ObservedList() { return Reg().observed.get(); }

// Returns a copy taken under the lock, so the caller can keep using it while another thread sets a
// new folder.
QString ProjectFolder()
{
    std::lock_guard guard(g_folderLock);
    return g_projectFolder;
}

void SetProjectFolder(const QString &Folder)
{
    std::lock_guard guard(g_folderLock);
    g_projectFolder = Folder;
}

bool RungSimple() { return g_rungSimple.load(); }
void SetRungSimple(bool Value) { g_rungSimple.store(Value); }

void AddDesignClassEntries(const QString &ClassName, const TDesignClassInfo &Info)
{
    // No caption map means no designer lists, so nothing is added, not even to the
    // special-property list, which does exist in the runner.
    if (!ClassCaptionMap())
        return;
    for (TXPlatform p : Info.Platforms)
        PlatformClassList(p)->Add(ClassName);
    ClassCaptionMap()->AddPair(ClassName, Info.Caption);
    // One pair per child under the same name, so registering a class twice would repeat its
    // entries.
    for (const QString &child : Info.AllowedChildren)
        AllowedChildrenMap()->AddPair(ClassName, child);
    for (const QString &parent : Info.AllowedParents)
        AllowedParentsMap()->AddPair(ClassName, parent);
    SpecialPropertyList()->AddStrings(Info.SpecialProperties);
}

void GetAllowedChildClasses(const QString &ClassName, TStrings *List)
{
    if (List)
        FillInto(ValuesOf(AllowedChildrenMap(), ClassName), List);
}

void GetAllowedParentClasses(const QString &ClassName, TStrings *List)
{
    if (List)
        FillInto(ValuesOf(AllowedParentsMap(), ClassName), List);
}

// Both maps must agree. TXTabItem in TXTabControl passes: the parent has no children entry, and
// the child's parents contain it. TXTabItem in TXAlarmMenager fails at the first test, as only
// TXAlarm is listed there. An entry such as "<No>" matches no class name and so shuts out every
// child.
bool IsNestingAllowed(const QString &ParentClass, const QString &ChildClass)
{
    const QStringList children = ValuesOf(AllowedChildrenMap(), ParentClass);
    if (!children.isEmpty() && !children.contains(ChildClass))
        return false;
    const QStringList parents = ValuesOf(AllowedParentsMap(), ChildClass);
    return parents.isEmpty() || parents.contains(ParentClass);
}
