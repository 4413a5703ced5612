#pragma once
// IXPathSource: what objects that borrow a drawn outline (the status LED's states, later the
// check box and the button) ask of the scheme's editable path object: its outline and its fill.
// The graphics library's path object answers it; the core only holds such objects by reference.
//
// A holder keeps the source as an ordinary reference (stored by name, cleared when the source is
// removed). The designer tells holders through IDDoNotification before a source is deleted
// (ntBeforeOtherDelete: drop the reference) and after sources were edited (ntRefreshPaths: copy
// the outline again).
#include <QObject>
#include "GuardedPtr.h"
#include <QStringList>
#include <QtPlugin>

class TBrush;
class TComponent;
class TDesignImplClass;
class TFmxObject;
class TPathData;

class IXPathSource
{
public:
    virtual ~IXPathSource() = default;
    virtual TPathData *Data() const = 0;
    virtual TBrush *Fill() const = 0;
};

#define IXPathSource_iid "Torvik8.IXPathSource"
Q_DECLARE_INTERFACE(IXPathSource, IXPathSource_iid)

// The path source that Obj answers; nullptr when Obj is null or answers none.
IXPathSource *GetPathSource(QObject *Obj);

// A holder's path reference: Field becomes Value when Value answers IXPathSource, else empty, and
// Value tells Holder when it goes (the reference then clears through Holder's setter). While
// Holder is designed, the inspector hides the properties Hidden as long as a path is set.
void AssignPathSource(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value, TComponent *Holder, TDesignImplClass *Design,
                      const QStringList &Hidden);
// The state a three-state holder (the status LED, the check box) shows for the text Value: 0 when
// it equals On, 1 Off, 2 Null (without regard to case, tried in that order); -1 for none.
int MatchStateText(const QString &Value, const QString &On, const QString &Off, const QString &Null);
