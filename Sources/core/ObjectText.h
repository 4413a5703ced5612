#pragma once
// A component and everything stored below it as object text (the form of project files, object
// files and the clipboard), back again, and clones built through that text.
#include <QString>
#include <functional>

class QObject;
class TComponent;

// The object text of Instance with its stored children and their published properties.
QString ObjectToDfmText(TComponent *Instance);
// A new component without owner read from Text. On failure nullptr, and ErrorText receives the
// reader's message (it is left alone on success). Every class named in the text must be
// registered. The objects read are in design state when Designing is set.
TComponent *DfmTextToObject(const QString &Text, QString &ErrorText, bool Designing = false);
// A copy of Source, without owner or parent, whose object references point into the copy: a
// reference to an object inside Source points to its copy, a reference to Source itself to the
// copy, a reference to an object outside Source to that same object. nullptr when Source is null
// or its text cannot be read back. The copy is in design state when Source is.
TComponent *CloneComponentAndReferanges(TComponent *Source);
// Sets each writable published object reference of Copy (own and inherited) that Source holds
// to a visual object to Map of that object. Source and Copy are of one class.
void CopyObjectReferences(const QObject *Source, QObject *Copy, const std::function<QObject *(QObject *)> &Map);
