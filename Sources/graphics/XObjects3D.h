#pragma once
// The scheme's 3D objects and material sources, shown inside a 3D view (XView3D.h): the 3D
// layer's shapes, grouping box, grid, light and mesh with the design behaviour of the scheme's
// objects. Their state is their published properties; at run time they change only when links,
// references, logic, scripts or animations write those by name.
//
// - Material pickers: the inspector button of a property whose name begins with "Material" opens
//   the object picker over the scheme's material sources (" Select: Material Source "), with the
//   current source preselected; the choice goes to the property of exactly that name. The button
//   counts as handled also when the picker is cancelled or there is no designer.
// - At run start every object takes the arrow cursor and stops testing hits (a grid is also
//   hidden unless RunVisible); material sources keep everything.
// - A mesh's Model button imports a binary STL file (StlReader.h) into temporary mesh data, makes
//   its face normals again and only then replaces the mesh: a file that fails leaves the mesh as it
//   was and its error goes to the designer.
//
// UI thread only for the design and run operations; the objects may be made, streamed and freed
// on any thread.
#include "Extruded3D.h"
#include "MaterialSource.h"
#include "Model3D.h"
#include "Objects3D.h"
#include "ShapeDesign.h"
#include "Shapes3D.h"

// The unit cube that a new mesh or model holds: 8 corners at +-1 without normals or texture
// coordinates, and 48 indices (twelve triangles, then four degenerate ones of vertex 0).
void FillUnitCubeMesh(TMeshData &Data);

// The design behaviour the 3D shapes share: the material picker and reference rows over their
// material properties (in the order given), and the run-start settings.
class TX3DShapeDesign : public TXGraphicsDesign
{
public:
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IRAfterRun() override;

protected:
    explicit TX3DShapeDesign(TControl3D *Self) : FSelf(Self) {}
    // Handles a button of one of Materials: picker, preselection and assignment.
    bool ClickMaterialButton(const QString &Property, const QStringList &Materials);
    void AddMaterialReferences(TFmxObject *ParentRow, const QStringList &Materials);

private:
    TControl3D *FSelf;
};

class TXMaterialSource : public TTextureMaterialSource, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXMaterialSource(TComponent *AOwner = nullptr);
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    // This source has no design data of its own.
    TDesignImplClass *IDGetDesignImplementObject() override { return nullptr; }
};

class TXLightMaterialSource : public TLightMaterialSource, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLightMaterialSource(TComponent *AOwner = nullptr);
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
};

class TXColorSource : public TColorMaterialSource, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // The colour under its own spelling.
    Q_PROPERTY(unsigned color READ Color WRITE SetColor)
public:
    explicit TXColorSource(TComponent *AOwner = nullptr);
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
};

// A one-material shape of the 3D layer with the scheme's design behaviour.
template <class TBase>
class TX3DShape : public TBase, public TX3DShapeDesign
{
public:
    explicit TX3DShape(TComponent *AOwner) : TBase(AOwner), TX3DShapeDesign(this) {}
    bool IDClickPropertyButton(const QString &Value) override
    {
        return ClickMaterialButton(Value, {QStringLiteral("MaterialSource")});
    }
    void IDAddOnReferangesOnObject(TFmxObject *Value) override
    {
        AddMaterialReferences(Value, {QStringLiteral("MaterialSource")});
    }
};

class TXCube3D : public TX3DShape<TCube>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXCube3D(TComponent *AOwner = nullptr);
};

class TXCone3D : public TX3DShape<TCone>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXCone3D(TComponent *AOwner = nullptr);
};

class TXSphere3D : public TX3DShape<TSphere>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXSphere3D(TComponent *AOwner = nullptr);
};

class TXDummy3D : public TControl3D, public TX3DShapeDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXDummy3D(TComponent *AOwner = nullptr);
    void RenderDesign(TContext3D &Context) override;
};

class TXGrid3D : public TGrid3D, public TX3DShapeDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
public:
    explicit TXGrid3D(TComponent *AOwner = nullptr);
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    // The grid, then its outline box (at design and at run time).
    void Render(TContext3D &Context) override;
    void IRAfterRun() override;

private:
    bool FRunVisible = false;
};

class TXLight3D : public TLight, public TX3DShapeDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLight3D(TComponent *AOwner = nullptr);
    // A box and, while enabled, the lines of its type.
    void RenderDesign(TContext3D &Context) override;
    void IDDoAfterNew() override;
    // A new light stands in front of the ground plane, at Z = -5.
    void IDSetPosition(float &X, float &Y, float &Z) override;
};

class TXMesh3D : public TX3DShape<TMesh>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Only a button in the inspector: it imports a binary STL file.
    Q_PROPERTY(bool Model READ Model WRITE SetModel STORED false)
public:
    explicit TXMesh3D(TComponent *AOwner = nullptr);
    bool Model() const { return false; }
    void SetModel(bool) {}
    // Reads FileName into the mesh (see above); raises the reader's errors.
    void ImportStl(const QString &FileName);
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoAfterNew() override;
    // The grey box of an empty mesh, so that it can still be seen and picked.
    void RenderDesign(TContext3D &Context) override;
};

// A model: its child material sources colour its meshes in child order. A source added while
// the model has meshes goes to the next mesh, wrapping round to the first; when the children are
// reordered the sources are given out again from the first mesh, and those beyond the meshes
// stay unassigned. At design time the meshes draw as at run time, under the grey box.
class TXModel3D : public TModel3D, public TX3DShapeDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Only a button in the inspector: the designer imports a model file.
    Q_PROPERTY(bool Model READ Model WRITE SetModel STORED false)
    Q_PROPERTY(int MeshCount READ MeshCount STORED false)
public:
    explicit TXModel3D(TComponent *AOwner = nullptr);
    bool Model() const { return false; }
    void SetModel(bool) {}
    int MeshCount() const { return int(MeshCollection().size()); }
    void IDDoAfterNew() override;
    void RenderDesign(TContext3D &Context) override;

protected:
    void DoAddObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;

private:
    int FMeshNo = 0;
};

// The three materials of an extruded object: front, back and shaft.
template <class TBase>
class TX3DExtruded : public TBase, public TX3DShapeDesign
{
public:
    explicit TX3DExtruded(TComponent *AOwner) : TBase(AOwner), TX3DShapeDesign(this) {}
    bool IDClickPropertyButton(const QString &Value) override { return ClickMaterialButton(Value, Materials()); }
    void IDAddOnReferangesOnObject(TFmxObject *Value) override { AddMaterialReferences(Value, Materials()); }

private:
    static QStringList Materials()
    {
        return {QStringLiteral("MaterialSource"), QStringLiteral("MaterialBackSource"),
                QStringLiteral("MaterialShaftSource")};
    }
};

class TXPath3D : public TX3DExtruded<TPath3D>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXPath3D(TComponent *AOwner = nullptr);
    // A ring about (50, 50), fitted, at the finest flatness.
    void IDDoAfterNew() override;
};

// A 3D text that shows a value: writing Value (by any road, also while loading) keeps it and
// shows it as text; an unassigned or null value shows nothing. A value link may target it.
class TXLabel3D : public TX3DExtruded<TText3D>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
public:
    explicit TXLabel3D(TComponent *AOwner = nullptr);
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant &Value);
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn}; }
    // Shows its own name, fitted, at the finest flatness.
    void IDDoAfterNew() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

private:
    QVariant FValue;
};
