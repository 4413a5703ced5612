#pragma once
// What the scene-graphics objects share in their design layer: the design data each creates with
// its quick and hidden inspector rows, and the look of a shape newly placed from the palette (a
// translucent grey outline and, for shapes with a fill, a vertical gradient from yellow-green at
// the bottom to white-smoke at the top). Only IDDoAfterNew applies the look, so what a project
// file stores is never replaced by it.
#include "DesignImplClass.h"
#include <QStringList>
#include <memory>

class TShape;

// The design interface of a scene-graphics object, answered by its design data unless the class
// answers an operation itself. A class derives from its framework control first and from this
// second, so that the design data goes before the control part; its constructor calls
// InitDesign once the object is complete:
//
//     class TXRectangle : public TRectangle, public TXGraphicsDesign { ... };
//     TXRectangle::TXRectangle(TComponent *AOwner) : TRectangle(AOwner) { InitDesign(this, {...}); }
class TXGraphicsDesign : public TDesignInterfaceForwarder
{
public:
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TPelmarkTypes IDGetDesignType() override { return {}; }

protected:
    TXGraphicsDesign() = default;
    ~TXGraphicsDesign() override { FDsignImplObject.reset(); }
    // The design data of Owner (the object itself) with the given quick rows (in order) and
    // hidden rows; its need to rebuild the inspector starts cleared.
    void InitDesign(TFmxObject *Owner, const QStringList &Quick, const QStringList &Hidden = {});

private:
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};

// The outline only (lines and arcs have no fill).
void ApplyNewShapeStroke(TShape *Shape);
// Outline and fill.
void ApplyNewShapeLook(TShape *Shape);
