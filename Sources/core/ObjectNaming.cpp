#include "ObjectNaming.h"
#include "Component.h"
#include "DesignInterface.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "ShowMessage.h"
#include <QSet>

QString MakeUniqueObjectName(TComponent *Scheme, const QString &ClassName)
{
    auto *scheme = qobject_cast<TFmxObject *>(Scheme);
    if (!scheme || !IsSchemeObject(scheme)) {
        ShowMessage(QStringLiteral("For New Name Base Class is not ") + QStringLiteral("TXScheme"));
        return QString();
    }
    // One walk collects the names below the scheme (the same answer as looking each candidate
    // up, without walking the scheme once per candidate).
    QList<TFmxObject *> objects;
    GetEnumObjectListFromBase(scheme, objects, false);
    QSet<QString> taken;
    for (TFmxObject *o : std::as_const(objects))
        taken.insert(o->Name());
    QSet<QString> owned;
    for (TComponent *c : scheme->ComponentList())
        owned.insert(c->Name().toCaseFolded());
    const QString base = ClassName.mid(2);
    for (int counter = 1;; ++counter) {
        const QString candidate = base + QString::number(counter);
        // The scheme owns the project's objects; a name one of them bears in another case would
        // be refused when the caller assigns it.
        if (!taken.contains(candidate) && !owned.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

QString StripTrailingDigits(const QString &Text)
{
    qsizetype end = Text.size();
    while (end > 0 && Text[end - 1] >= QLatin1Char('0') && Text[end - 1] <= QLatin1Char('9'))
        --end;
    return Text.left(end);
}

QString DefaultProjectFileName()
{
    return QStringLiteral("Project1.xPrj");
}
