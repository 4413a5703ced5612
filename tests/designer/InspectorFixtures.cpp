/*
 * Builds the inspector's sample object with its quick list filled, and counts each request for the
 * hidden list before passing it on to the helper object. Registration works on the sample's static
 * meta-object, so it needs no instance. The tree reader goes depth first, each parent before its
 * children.
 */
#include "InspectorFixtures.h"
#include "Exception.h"
#include "PropertyTypeName.h"
#include "Strings.h"
#include <QTreeWidget>

TInspectedSample::TInspectedSample(TComponent *AOwner)
    : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)), FFont(new TFont(this)),
      FStamp(QDate(2024, 3, 5), QTime(14, 30))
{
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Caption"));
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Fill"));
}

TInspectedSample::~TInspectedSample()
{
    delete FDsignImplObject;
}

TStringList *TInspectedSample::IDGetInvisiblePePropertyes()
{
    ++FHiddenListRequests;
    return FDsignImplObject->IDGetInvisiblePePropertyes();
}

int TInspectedBroken::Broken() const
{
    throw EPropertyError(QStringLiteral("no value yet"));
}

void RegisterInspectedSample()
{
    RegisterSetType<InspectorTest::TXOption>();
    // Color is declared as quint32, the same type as Mask's uint, so only a registered name can
    // set them apart.
    RegisterPropertyTypeName(&TInspectedSample::staticMetaObject, "Color", QStringLiteral("TAlphaColor"));
    RegisterPropertyTypeName(&TInspectedSample::staticMetaObject, "Reload", QStringLiteral("TButtonOnly"));
}

QStringList RowPaths(const QTreeWidget &Tree)
{
    QStringList paths;
    std::function<void(QTreeWidgetItem *, const QString &)> visit = [&](QTreeWidgetItem *Item, const QString &Prefix) {
        const QString path = Prefix.isEmpty() ? Item->text(0) : Prefix + QLatin1Char('.') + Item->text(0);
        // The minus marks this row's output only; children get the plain path, so a hidden "Fill"
        // gives "-Fill" and then "Fill.Color".
        paths << (Item->isHidden() ? QStringLiteral("-") : QString()) + path;
        for (int i = 0; i < Item->childCount(); ++i)
            visit(Item->child(i), path);
    };
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        visit(Tree.topLevelItem(i), QString());
    return paths;
}
