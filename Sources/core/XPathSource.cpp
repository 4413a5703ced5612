#include "XPathSource.h"

IXPathSource *GetPathSource(QObject *Obj)
{
    return Obj ? qobject_cast<IXPathSource *>(Obj) : nullptr;
}
