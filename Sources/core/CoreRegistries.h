#pragma once
// The program-wide registries: which classes the designer offers and on which platforms, their
// captions, which classes may hold which, the properties that get an extra inspector button, the
// baud rates of the serial pickers, the observed property references of the running project,
// the object buffer of the scene's object commands, the folder of the loaded project and the
// simple look of logic programs.
//
// The designer builds all of them; the runner builds only the observed list, the special-property
// list, the project folder and the simple-rung flag (ProgramMode.h). A registry the program did
// not build is answered by nullptr, and registering into it does nothing, so a library's
// registration function is the same code in both programs.
//
// Threads: the registries are filled by the registration functions on the main thread before any
// worker starts and are read-only afterwards. The observed list and the object buffer are used on
// the UI thread only. The project folder is written by the project loader and read by any thread
// (under a lock); the simple-rung flag is atomic.
#include "ClassRegistry.h"
#include <QList>
#include <QString>
#include <QStringList>

class TStringList;
class TStrings;
class TXLinkList;

enum class TXPlatform { pfAndroid, pfWindows, pfLinux };

// Creates the registries and the shared drawing objects (SharedDrawing.h) for the current program
// mode (idempotent until FreeCoreRegistries) and adds the core's own entries: the five special
// properties and the 23 baud rates.
void BuildCoreRegistries();
// Frees them all (shutdown, and tests that switch the program mode).
void FreeCoreRegistries();

// Designer only (nullptr in the runner).
TStringList *AndroidClassList();
TStringList *WindowsClassList();
TStringList *LinuxClassList();
TStringList *PlatformClassList(TXPlatform Platform);
// name=value lists: class name = caption / child class / parent class. Insertion order is kept
// and a name may repeat.
TStringList *ClassCaptionMap();
TStringList *AllowedChildrenMap();
TStringList *AllowedParentsMap();
TStringList *BaudRateList();
TStringList *ObjectBuffer();

// Both programs.
TStringList *SpecialPropertyList();
TXLinkList *ObservedList();

// The folder of the project file loaded last, with a trailing separator; empty before any load.
QString ProjectFolder();
void SetProjectFolder(const QString &Folder);
// The RungSimple setting of the scheme: the logic language draws plainly while it is set.
bool RungSimple();
void SetRungSimple(bool Value);

// What a design module tells the designer about one of its classes. Every list may stay empty.
struct TDesignClassInfo
{
    QString Caption;
    QList<TXPlatform> Platforms{TXPlatform::pfAndroid, TXPlatform::pfWindows, TXPlatform::pfLinux};
    QStringList AllowedChildren;
    QStringList AllowedParents;
    // Entries for the special-property list: "TClass.Property", or a plain property or type name.
    QStringList SpecialProperties;
};

// The designer's entries of one class: its platform lists, the caption map, the two nesting maps
// and the special-property list, in that order. Does nothing in the runner.
void AddDesignClassEntries(const QString &ClassName, const TDesignClassInfo &Info);
// The registration protocol of a design class: registered for streaming by name in both
// programs, and its designer entries.
template <class T>
void RegisterDesignClass(const TDesignClassInfo &Info)
{
    RegisterClass<T>();
    AddDesignClassEntries(QString::fromLatin1(T::staticMetaObject.className()), Info);
}

// List is cleared and receives, in map order, every value stored under ClassName (exact text) in
// the allowed-children (or allowed-parents) map; nothing when List is null.
void GetAllowedChildClasses(const QString &ClassName, TStrings *List);
void GetAllowedParentClasses(const QString &ClassName, TStrings *List);
// Whether ClassName may be put into a ParentClass object: a class with no entry in a map is not
// restricted by it.
bool IsNestingAllowed(const QString &ParentClass, const QString &ChildClass);
