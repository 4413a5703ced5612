/*
 * Builds an object's design data with its quick and hidden rows, and colours newly placed shapes,
 * the full look reusing the outline step.
 */
#include "ShapeDesign.h"
#include "Shapes.h"
#include "Strings.h"

void TXGraphicsDesign::InitDesign(TFmxObject *Owner, const QStringList &Quick, const QStringList &Hidden)
{
    FDsignImplObject = std::make_unique<TDesignImplClass>(Owner);
    for (const QString &name : Quick)
        FDsignImplObject->AddFastProperty(name);
    for (const QString &name : Hidden)
        FDsignImplObject->SetInvisiblePeProperty(name);
    FDsignImplObject->IDClearNeedRebuildProperty();
}

void ApplyNewShapeStroke(TShape *Shape)
{
    // Alpha 0x60 is 96 of 255, so the outline is black at about 38 % opacity.
    Shape->Stroke()->SetColor(0x60000000);
}

void ApplyNewShapeLook(TShape *Shape)
{
    ApplyNewShapeStroke(Shape);
    Shape->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF9ACD32, 1, 1, 0, 1, 0, 0);
}
