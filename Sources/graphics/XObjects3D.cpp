/*
 * Gives the 3D shapes and material sources their starting state, design-time drawing and inspector
 * behaviour. Constructors set sizes and pass the property rows to InitDesign; IDDoAfterNew adds
 * the content of a new object, such as a cube mesh or a ring. Material buttons lead to
 * ClickMaterialButton, which opens the picker and writes the choice back through the Qt property
 * system. A model also keeps a running index, FMeshNo, that deals its child material sources out
 * to its meshes.
 */
#include "XObjects3D.h"
#include "ClassRegistry.h"
#include "Context3D.h"
#include "Control.h"
#include "DesignerServices.h"
#include "ObjectLookup.h"
#include "ReferenceTree.h"
#include "StlReader.h"

namespace {

const QString kMaterialPrefix = QStringLiteral("Material");

TPelmarkTypes MaterialSourceDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontMove, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontVisible};
}

// Reads through the property system, so shapes of different classes share one path. A name the
// object does not have gives an invalid variant and so null.
TMaterialSource *MaterialOf(QObject *Self, const QString &Property)
{
    return qobject_cast<TMaterialSource *>(Self->property(Property.toLatin1().constData()).value<QObject *>());
}

} // namespace

void FillUnitCubeMesh(TMeshData &Data)
{
    static const float corners[8][3] = {{1, 1, 1},   {1, -1, 1},   {-1, -1, 1},  {-1, 1, 1},
                                        {1, 1, -1},  {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1}};
    // Two triangles a face, in the order +Z, +X, -Z, -X, +Y, -Y, wound counter-clockwise seen from
    // outside in right-handed axes: 0, 3, 2 has edges (-2, 0, 0) and (0, -2, 0), whose cross
    // product (0, 0, 4) points outwards. Swapping two corners would flip that triangle's normal.
    static const std::uint32_t triangles[36] = {0, 3, 2, 0, 2, 1, 4, 0, 1, 4, 1, 5, 7, 4, 5, 7, 5, 6,
                                                3, 7, 6, 3, 6, 2, 4, 7, 3, 4, 3, 0, 1, 2, 6, 1, 6, 5};
    std::vector<TMeshVertex> vertices(8);
    for (int i = 0; i < 8; ++i) {
        vertices[i].X = corners[i][0];
        vertices[i].Y = corners[i][1];
        vertices[i].Z = corners[i][2];
    }
    std::vector<std::uint32_t> indices(std::begin(triangles), std::end(triangles));
    indices.resize(48, 0);
    Data.SetMesh(std::move(vertices), std::move(indices));
}

// --- the shared design behaviour

void TX3DShapeDesign::IRAfterRun()
{
    FSelf->SetCursor(crArrow);
    FSelf->SetHitTest(false);
}

// Returns whether the button was a material one, not whether anything was assigned. On a cube,
// whose list holds just MaterialSource, the name MaterialShaftSource still opens the picker with
// the cube's material preselected, but the choice is dropped. Materials must not be empty, as its
// first entry serves as that fallback.
bool TX3DShapeDesign::ClickMaterialButton(const QString &Property, const QStringList &Materials)
{
    if (!Property.startsWith(kMaterialPrefix))
        return false;
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    // The property named exactly; a button of any other "Material..." row assigns nothing.
    const bool known = Materials.contains(Property);
    TObjectListRequest request;
    request.Caption = QStringLiteral(" Select: Material Source ");
    if (TMaterialSource *current = MaterialOf(FSelf, known ? Property : Materials.first()))
        request.DefaultObjectName = current->Name();
    request.BaseFMXObject = GetSchemeControl(FSelf);
    request.ClasesFilter = GetDescendantClassNames(&TMaterialSource::staticMetaObject);
    const std::optional<TObjectListResult> chosen = services->ObjectList(request);
    if (known && chosen && chosen->Object())
        if (auto *material = qobject_cast<TMaterialSource *>(chosen->Object()))
            FSelf->setProperty(Property.toLatin1().constData(), QVariant::fromValue(material));
    return true;
}

void TX3DShapeDesign::AddMaterialReferences(TFmxObject *ParentRow, const QStringList &Materials)
{
    for (const QString &property : Materials)
        if (TMaterialSource *material = MaterialOf(FSelf, property))
            AddReferenceTreeItem(property, material, FSelf, ParentRow);
}

// --- material sources

TXMaterialSource::TXMaterialSource(TComponent *AOwner) : TTextureMaterialSource(AOwner) {}

TPelmarkTypes TXMaterialSource::IDGetDesignType()
{
    return MaterialSourceDesignType();
}

TXLightMaterialSource::TXLightMaterialSource(TComponent *AOwner) : TLightMaterialSource(AOwner)
{
    InitDesign(this, {});
}

TPelmarkTypes TXLightMaterialSource::IDGetDesignType()
{
    return MaterialSourceDesignType();
}

void TXLightMaterialSource::IDDoAfterNew()
{
    // Set here and not in the constructor, so a source that is merely constructed keeps the base
    // class's ambient colour.
    SetAmbient(0xFFD2691E);
}

TXColorSource::TXColorSource(TComponent *AOwner) : TColorMaterialSource(AOwner)
{
    InitDesign(this, {QStringLiteral("Color")});
}

TPelmarkTypes TXColorSource::IDGetDesignType()
{
    return MaterialSourceDesignType();
}

void TXColorSource::IDDoAfterNew()
{
    SetColor(0xFFD2691E);
}

// --- shapes

namespace {

// These lists are built during static initialisation, whose order across source files is not
// fixed, so no other file's static initialiser may construct a shape.
const QStringList kPositionRows{QStringLiteral("Position.X"), QStringLiteral("Position.Y"),
                                QStringLiteral("Position.Z")};
const QStringList kSizeRows{QStringLiteral("Depth"), QStringLiteral("Width"), QStringLiteral("Height")};
const QStringList kRotationRows{QStringLiteral("RotationAngle.X"), QStringLiteral("RotationAngle.Y"),
                                QStringLiteral("RotationAngle.Z")};

} // namespace

TXCube3D::TXCube3D(TComponent *AOwner) : TX3DShape<TCube>(AOwner)
{
    // Needed for picking at design time; TX3DShapeDesign::IRAfterRun switches it off at run start.
    SetHitTest(true);
    SetSize(5, 5, 5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows);
}

TXCone3D::TXCone3D(TComponent *AOwner) : TX3DShape<TCone>(AOwner)
{
    SetHitTest(true);
    SetSize(5, 5, 5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows);
}

TXSphere3D::TXSphere3D(TComponent *AOwner) : TX3DShape<TSphere>(AOwner)
{
    SetHitTest(true);
    SetSize(5, 5, 5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows);
}

TXDummy3D::TXDummy3D(TComponent *AOwner) : TControl3D(AOwner), TX3DShapeDesign(this)
{
    SetHitTest(true);
    SetSize(10, 10, 10);
    InitDesign(this, kPositionRows + kRotationRows);
}

void TXDummy3D::RenderDesign(TContext3D &Context)
{
    Context.DrawCube({}, {Width(), Height(), Depth()}, 0.3, 0xFF808080);
}

TXGrid3D::TXGrid3D(TComponent *AOwner) : TGrid3D(AOwner), TX3DShapeDesign(this)
{
    SetHitTest(true);
    SetWidth(15);
    SetHeight(15);
    SetFrequency(2);
    SetLineColor(0x95161618);
    InitDesign(this, kPositionRows + QStringList{QStringLiteral("Width"), QStringLiteral("Height")} + kRotationRows);
}

void TXGrid3D::Render(TContext3D &Context)
{
    TGrid3D::Render(Context);
    Context.DrawCube({}, {Width(), Height(), Depth()}, 0.7, LineColor());
}

void TXGrid3D::IRAfterRun()
{
    // This override replaces the shared version, so that one has to be called for the cursor and
    // the hit testing.
    TX3DShapeDesign::IRAfterRun();
    SetVisible(FRunVisible);
}

TXLight3D::TXLight3D(TComponent *AOwner) : TLight(AOwner), TX3DShapeDesign(this)
{
    SetHitTest(true);
    InitDesign(this, kPositionRows + kRotationRows);
}

void TXLight3D::RenderDesign(TContext3D &Context)
{
    // Box and lines scale with the light itself: at a width of 1 the box is 0.8 wide and length is
    // 5.
    const TPoint3D box = TPoint3D(Width(), Height(), Depth()) * 0.8;
    const double length = Width() * 5;
    constexpr TAlphaColor navy = 0xFF000080;
    if (!Enabled()) {
        Context.FillCube({}, box, 0.1, 0xFF808080);
        Context.DrawCube({}, box, 0.1, navy);
        return;
    }
    Context.FillCube({}, box, 0.1, 0xFFFFFF00);
    Context.DrawCube({}, box, 0.1, navy);
    switch (LightType()) {
    case TLightType::Directional:
        Context.DrawLine({}, TPoint3D(0, 0, 1) * length, 1, navy);
        break;
    case TLightType::Point:
        // The eight diagonals of a cube, not reduced to unit length: with length 5 the end point
        // (5, 5, 5) lies about 8.66 away.
        for (const TPoint3D &d : {TPoint3D(1, 1, 1), TPoint3D(-1, -1, -1), TPoint3D(-1, 1, 1), TPoint3D(1, -1, 1),
                                  TPoint3D(1, 1, -1), TPoint3D(1, -1, -1), TPoint3D(-1, -1, 1), TPoint3D(-1, 1, -1)})
            Context.DrawLine({}, d * length, 0.1, navy);
        break;
    case TLightType::Spot:
        // Four edges of a narrow pyramid about +Z; with length 5 the first ends at (1, -1, 5). The
        // slope is fixed and reads no angle from the light.
        for (const TPoint3D &d : {TPoint3D(0.2, -0.2, 1), TPoint3D(0.2, 0.2, 1), TPoint3D(-0.2, 0.2, 1),
                                  TPoint3D(-0.2, -0.2, 1)})
            Context.DrawLine({}, d * length, 0.1, navy);
        break;
    }
}

void TXLight3D::IDDoAfterNew()
{
    SetColor(0x99FFFF00);
}

void TXLight3D::IDSetPosition(float &X, float &Y, float &Z)
{
    Q_UNUSED(X)
    Q_UNUSED(Y)
    Z = -5;
}

// --- mesh

TXMesh3D::TXMesh3D(TComponent *AOwner) : TX3DShape<TMesh>(AOwner)
{
    SetHitTest(true);
    SetWidth(5);
    SetHeight(5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows, {QStringLiteral("Data")});
}

void TXMesh3D::ImportStl(const QString &FileName)
{
    TMeshData read;
    LoadStlIntoMeshData(read, FileName);
    read.CalcFaceNormals();
    Data()->Assign(&read);
}

bool TXMesh3D::IDClickPropertyButton(const QString &Value)
{
    // Model buttons end here, also when no file is chosen; others go on to the material picker. An
    // error raised by ImportStl passes through to the caller.
    if (Value.startsWith(QStringLiteral("Model"))) {
        if (TDesignerServices *services = DesignerServices()) {
            TFileDialogRequest request;
            request.Filter = QStringLiteral("*.stl 3D  files|*.stl");
            if (const std::optional<QString> file = services->OpenFile(request))
                ImportStl(*file);
        }
        return true;
    }
    return TX3DShape<TMesh>::IDClickPropertyButton(Value);
}

void TXMesh3D::IDDoAfterNew()
{
    FillUnitCubeMesh(*Data());
}

void TXMesh3D::RenderDesign(TContext3D &Context)
{
    // Centred on the object's origin, where its ray test looks for it.
    if (Data()->VertexCount() == 0)
        Context.DrawCube({}, {Width(), Height(), Depth()}, 0.3, 0xFF808080);
}

// --- model

TXModel3D::TXModel3D(TComponent *AOwner) : TModel3D(AOwner), TX3DShapeDesign(this)
{
    SetHitTest(true);
    SetSize(5, 5, 5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows);
}

void TXModel3D::IDDoAfterNew()
{
    SetWrapMode(TMeshWrapMode::Fit);
    TMeshData cube;
    FillUnitCubeMesh(cube);
    SetMeshes({TMeshPart{cube.Vertices(), cube.Indices(), TMaterial::Default()}});
}

void TXModel3D::RenderDesign(TContext3D &Context)
{
    Context.DrawCube({}, {Width(), Height(), Depth()}, 0.3, 0xFF808080);
}

// Gives a new source to the mesh at FMeshNo before the base class adds the child. With two meshes,
// sources A and B go to meshes 0 and 1; for C the index is 2, wraps to 0, and C replaces A there.
// Without meshes the source is only added as a child and the index stays put.
void TXModel3D::DoAddObject(TFmxObject *AObject)
{
    const QList<TModelMesh *> &meshes = MeshCollection();
    if (auto *source = qobject_cast<TMaterialSource *>(AObject); source && !meshes.isEmpty()) {
        if (FMeshNo >= meshes.size())
            FMeshNo = 0;
        meshes[FMeshNo++]->SetMaterialSource(source);
        Repaint();
    }
    TModel3D::DoAddObject(AObject);
}

void TXModel3D::ChildrenReordered(TFmxObject *Moved)
{
    TModel3D::ChildrenReordered(Moved);
    const QList<TModelMesh *> &meshes = MeshCollection();
    if (meshes.isEmpty())
        return;
    // Children that are not material sources use up no mesh, and a mesh beyond the last source
    // keeps the one it had.
    FMeshNo = 0;
    for (TFmxObject *child : ChildList())
        if (auto *source = qobject_cast<TMaterialSource *>(child)) {
            // The index runs on past the last mesh without wrapping. With two meshes and three
            // sources it ends at 3, so the next source added goes to mesh 0.
            if (FMeshNo < meshes.size())
                meshes[FMeshNo]->SetMaterialSource(source);
            ++FMeshNo;
            Repaint();
        }
}

// --- extruded path and label

namespace {

// Two closed outlines in SVG path syntax, about 45 and 33 units in radius. They run in opposite
// directions, so the middle stays a hole under both the nonzero and the even-odd fill rule;
// reversing just one would fill it under nonzero.
const char *kRing =
    "M5,50.00 C5,37.55 9.38,26.94 18.16,18.16 L18.16,18.16 C26.94,9.38 37.55,5.00 49.99,5.00 L49.99,5.00 "
    "C62.44,5.00 73.05,9.38 81.83,18.16 L81.83,18.16 C90.61,26.94 94.99,37.55 94.99,50.00 L94.99,50.00 "
    "C94.99,62.44 90.61,73.05 81.83,81.83 L81.83,81.83 C73.05,90.61 62.44,94.99 49.99,94.99 L49.99,94.99 "
    "C37.55,94.99 26.94,90.61 18.16,81.83 L18.16,81.83 C9.38,73.05 5,62.44 5,50.00 L5,50.00 Z "
    "M16.97,50.00 C16.97,59.12 20.20,66.90 26.64,73.35 L26.64,73.35 C33.09,79.79 40.87,83.02 49.99,83.02 "
    "L49.99,83.02 C59.12,83.02 66.90,79.79 73.35,73.35 L73.35,73.35 C79.79,66.90 83.02,59.12 83.02,50.00 "
    "L83.02,50.00 C83.02,40.87 79.79,33.09 73.35,26.64 L73.35,26.64 C66.90,20.20 59.12,16.97 49.99,16.97 "
    "L49.99,16.97 C40.87,16.97 33.09,20.20 26.64,26.64 L26.64,26.64 C20.20,33.09 16.97,40.87 16.97,50.00 "
    "L16.97,50.00 Z";

} // namespace

TXPath3D::TXPath3D(TComponent *AOwner) : TX3DExtruded<TPath3D>(AOwner)
{
    SetHitTest(true);
    SetWidth(5);
    SetHeight(5);
    InitDesign(this, kPositionRows + kSizeRows + kRotationRows);
}

void TXPath3D::IDDoAfterNew()
{
    Data()->SetData(QString::fromLatin1(kRing));
    SetWrapMode(TMeshWrapMode::Fit);
    SetFlatness(0);
}

TXLabel3D::TXLabel3D(TComponent *AOwner) : TX3DExtruded<TText3D>(AOwner)
{
    SetHitTest(true);
    SetStretch(false);
    SetWordWrap(false);
    SetWidth(15);
    SetHeight(5);
    InitDesign(this, QStringList{QStringLiteral("Value")} + kPositionRows + kSizeRows + kRotationRows);
}

void TXLabel3D::SetValue(const QVariant &Value)
{
    // The variant is kept as written, since the text alone would lose its type: after 3.5 is
    // written the label shows 3.5 and IRGetLinkToValue returns the number, not a string.
    FValue = Value;
    // The null test matters for typed nulls: a null integer would otherwise turn into the text 0.
    SetText(Value.isValid() && !Value.isNull() ? Value.toString() : QString());
}

void TXLabel3D::IDDoAfterNew()
{
    // Goes through SetValue so that FValue and the text agree; a later change of the name is not
    // followed here.
    SetValue(Name());
    SetWrapMode(TMeshWrapMode::Fit);
    SetFlatness(0);
}
