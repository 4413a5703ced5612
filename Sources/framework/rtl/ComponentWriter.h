#pragma once
// Writes a component and everything nested below it as component text: an "object Name: TClass"
// block per object, one line per stored published property (owned sub-objects as dotted paths,
// references by name), nested blocks as IStreamTree says. Events are never written; a property
// with a registered stored default is left out while it holds it, and one with a stored
// condition while the condition fails (PropertyDefaults.h); every other stored property is
// always written (except an unassigned variant and an empty reference).
#include <QString>
#include <memory>

class TComponent;

QString ComponentToText(TComponent *Root);

// What the text of a component holds, read apart from writing the text: ComponentState reads the
// objects on their own thread and keeps every value the text needs; Text writes the text from
// those values alone, on any thread, and is ComponentToText of the objects as they were when
// read. Two states that compare equal have the same text, so a text (or what was made of it)
// serves every later reading of unchanged objects. A state is never changed once read; copies
// share it.
class TComponentState
{
public:
    QString Text() const;
    bool operator==(const TComponentState &Other) const;

    struct TRecords;

private:
    std::shared_ptr<const TRecords> m_records;
    friend TComponentState ComponentState(TComponent *Root);
};

TComponentState ComponentState(TComponent *Root);
