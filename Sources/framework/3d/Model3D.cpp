#include "Model3D.h"
#include "Exception.h"
#include <QtEndian>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cstring>

namespace {

// Stored form of Meshes, little-endian: uint32 mesh count, then for each mesh uint32 byte length
// L, L bytes of its TMeshData binary, four uint32 colours (ambient, diffuse, emissive, specular)
// and a float32 shininess.
constexpr int kMaterialBytes = 4 * 4 + 4;
constexpr int kMinMeshBytes = 4 + 8 + kMaterialBytes;

class TReader
{
public:
    TReader(const QByteArray &Data, QString Who) : m_data(Data), m_who(std::move(Who)) {}
    quint32 U32()
    {
        Need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    float F32()
    {
        const quint32 bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QByteArray Bytes(quint32 Length)
    {
        Need(Length);
        const QByteArray b = m_data.mid(m_pos, qsizetype(Length));
        m_pos += Length;
        return b;
    }
    qint64 Left() const { return m_data.size() - m_pos; }
    [[noreturn]] void Fail(const QString &What) const
    {
        throw EConvertError(QStringLiteral("%1: the model's meshes %2").arg(m_who, What));
    }

private:
    void Need(quint64 N) const
    {
        if (N > quint64(Left()))
            Fail(QStringLiteral("are cut short (%1 bytes)").arg(m_data.size()));
    }
    const QByteArray &m_data;
    QString m_who;
    qint64 m_pos = 0;
};

void PutU32(QByteArray &Out, quint32 V)
{
    char b[4];
    qToLittleEndian(V, b);
    Out.append(b, 4);
}

TAlphaColor ToColor(const aiColor4D &C)
{
    auto channel = [](float v) { return quint32(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return channel(C.a) << 24 | channel(C.r) << 16 | channel(C.g) << 8 | channel(C.b);
}

TMaterial FileMaterial(const aiMaterial *M)
{
    TMaterial m;
    m.Kind = TMaterial::TKind::Lit;
    m.Diffuse = 0xFFCCCCCC;
    m.Ambient = 0xFF202020;
    m.Specular = 0;
    if (!M)
        return m;
    aiColor4D c;
    if (M->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        m.Diffuse = ToColor(c);
    if (M->Get(AI_MATKEY_COLOR_AMBIENT, c) == AI_SUCCESS)
        m.Ambient = ToColor(c);
    if (M->Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS)
        m.Emissive = ToColor(c);
    if (M->Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS)
        m.Specular = ToColor(c);
    float shininess = 0;
    if (M->Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS)
        m.Shininess = std::clamp(double(shininess), 0.0, 128.0);
    return m;
}

// The triangles of Mesh placed by Transform, turned into this space.
bool AddMesh(const aiScene *Scene, const aiMesh *Mesh, const aiMatrix4x4 &Transform,
             std::vector<TModel3D::TMeshPart> &Parts)
{
    TModel3D::TMeshPart part;
    part.Vertices.resize(Mesh->mNumVertices);
    aiMatrix3x3 normalMatrix(Transform);
    normalMatrix.Inverse().Transpose();
    for (unsigned i = 0; i < Mesh->mNumVertices; ++i) {
        const aiVector3D p = Transform * Mesh->mVertices[i];
        TMeshVertex &v = part.Vertices[i];
        v.X = p.x;
        v.Y = -p.y;
        v.Z = -p.z;
        if (Mesh->mNormals) {
            aiVector3D n = normalMatrix * Mesh->mNormals[i];
            n.Normalize();
            v.NX = n.x;
            v.NY = -n.y;
            v.NZ = -n.z;
        }
        if (Mesh->mTextureCoords[0]) {
            v.U = Mesh->mTextureCoords[0][i].x;
            v.V = 1 - Mesh->mTextureCoords[0][i].y;
        }
    }
    // A transformation that mirrors turns the triangles round; take them back.
    const bool mirrored = Transform.Determinant() < 0;
    for (unsigned f = 0; f < Mesh->mNumFaces; ++f) {
        const aiFace &face = Mesh->mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        part.Indices.push_back(face.mIndices[0]);
        part.Indices.push_back(face.mIndices[mirrored ? 2 : 1]);
        part.Indices.push_back(face.mIndices[mirrored ? 1 : 2]);
    }
    if (part.Indices.empty())
        return false;
    const aiMaterial *material =
        Mesh->mMaterialIndex < Scene->mNumMaterials ? Scene->mMaterials[Mesh->mMaterialIndex] : nullptr;
    part.Material = FileMaterial(material);
    // The importer gives a mesh without material one of its own, under a fixed name.
    aiString name;
    part.FromFile = material && (material->Get(AI_MATKEY_NAME, name) != AI_SUCCESS
                                 || std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0);
    Parts.push_back(std::move(part));
    return true;
}

void AddNode(const aiScene *Scene, const aiNode *Node, const aiMatrix4x4 &Parent,
             std::vector<TModel3D::TMeshPart> &Parts)
{
    const aiMatrix4x4 transform = Parent * Node->mTransformation;
    for (unsigned i = 0; i < Node->mNumMeshes; ++i)
        if (Node->mMeshes[i] < Scene->mNumMeshes)
            AddMesh(Scene, Scene->mMeshes[Node->mMeshes[i]], transform, Parts);
    for (unsigned i = 0; i < Node->mNumChildren; ++i)
        AddNode(Scene, Node->mChildren[i], transform, Parts);
}

} // namespace

// --- TModelMesh

TModelMesh::TModelMesh(TComponent *AOwner) : TMesh(AOwner)
{
    SetWrapMode(TMeshWrapMode::Original);
    SetHitTest(false);
    SetStored(false);
}

void TModelMesh::SetFileMaterial(const TMaterial &Value)
{
    m_fileMaterial = Value;
    Repaint();
}

TMatrix3D TModelMesh::MeshMatrix() const
{
    if (auto *model = qobject_cast<TModel3D *>(Parent()))
        return model->MeshesMatrix();
    return {};
}

// --- TModel3D

TModel3D::TModel3D(TComponent *AOwner) : TControl3D(AOwner) {}

void TModel3D::SetWrapMode(TMeshWrapMode Value)
{
    if (Value == m_wrapMode)
        return;
    m_wrapMode = Value;
    Resize3D();
}

void TModel3D::Resize3D()
{
    m_matrixValid = false;
    Repaint();
}

void TModel3D::DoRemoveObject(TFmxObject *AObject)
{
    // Compared by address: a mesh that leaves while it is being destroyed is no longer a mesh, so
    // it cannot be cast.
    const void *gone = AObject;
    if (m_meshes.removeIf([gone](const TModelMesh *Mesh) { return static_cast<const void *>(Mesh) == gone; }) > 0)
        Resize3D();
    TControl3D::DoRemoveObject(AObject);
}

TMatrix3D TModel3D::MeshesMatrix() const
{
    if (!m_matrixValid) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        TBox3D all{{inf, inf, inf}, {-inf, -inf, -inf}};
        for (const TModelMesh *mesh : m_meshes) {
            const TBox3D b = mesh->Data()->BoundingBox();
            if (b.IsEmpty())
                continue;
            all.Min = {std::min(all.Min.X, b.Min.X), std::min(all.Min.Y, b.Min.Y), std::min(all.Min.Z, b.Min.Z)};
            all.Max = {std::max(all.Max.X, b.Max.X), std::max(all.Max.Y, b.Max.Y), std::max(all.Max.Z, b.Max.Z)};
        }
        m_matrix = WrapMatrix(all, {Width(), Height(), Depth()}, m_wrapMode);
        m_matrixValid = true;
    }
    return m_matrix;
}

void TModel3D::SetMeshes(const std::vector<TMeshPart> &Parts)
{
    // Made apart first: a bad part leaves the model as it was.
    std::vector<std::unique_ptr<TModelMesh>> made;
    for (const TMeshPart &part : Parts) {
        auto mesh = std::make_unique<TModelMesh>();
        mesh->Data()->SetMesh(part.Vertices, part.Indices);
        mesh->SetFileMaterial(part.Material);
        mesh->SetHasFileMaterial(part.FromFile);
        made.push_back(std::move(mesh));
    }
    for (TModelMesh *old : std::exchange(m_meshes, {}))
        delete old;
    Q_ASSERT(m_meshes.isEmpty());
    // The meshes go first among the children, before the material sources that colour them.
    for (std::size_t i = 0; i < made.size(); ++i) {
        TModelMesh *mesh = made[i].release();
        InsertObject(int(i), mesh);
        m_meshes.append(mesh);
        connect(mesh->Data(), &TMeshData::Changed, this, [this] { Resize3D(); });
    }
    Resize3D();
}

bool TModel3D::LoadFromFile(const QString &FileName)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(FileName.toStdString(), aiProcess_Triangulate | aiProcess_GenNormals |
                                                                         aiProcess_SortByPType |
                                                                         aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return false;
    std::vector<TMeshPart> parts;
    AddNode(scene, scene->mRootNode, aiMatrix4x4(), parts);
    if (parts.empty())
        return false;
    try {
        SetMeshes(parts);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

QByteArray TModel3D::MeshesToBinary() const
{
    if (m_meshes.isEmpty())
        return {};
    QByteArray out;
    PutU32(out, quint32(m_meshes.size()));
    for (const TModelMesh *mesh : m_meshes) {
        const QByteArray data = mesh->Data()->ToBinary();
        PutU32(out, quint32(data.size()));
        out += data;
        const TMaterial &m = mesh->FileMaterial();
        for (TAlphaColor c : {m.Ambient, m.Diffuse, m.Emissive, m.Specular})
            PutU32(out, c);
        const float shininess = float(m.Shininess);
        quint32 bits;
        std::memcpy(&bits, &shininess, 4);
        PutU32(out, bits);
    }
    return out;
}

void TModel3D::MeshesFromBinary(const QByteArray &Data)
{
    if (Data.isEmpty()) {
        SetMeshes({});
        return;
    }
    TReader in(Data, Name());
    const quint32 count = in.U32();
    if (count > quint64(in.Left()) / kMinMeshBytes)
        in.Fail(QStringLiteral("count %1, more than %2 bytes can hold").arg(count).arg(Data.size()));
    std::vector<TMeshPart> parts(count);
    TMeshData read;
    for (TMeshPart &part : parts) {
        const quint32 length = in.U32();
        read.FromBinary(in.Bytes(length));
        part.Vertices = read.Vertices();
        part.Indices = read.Indices();
        part.Material.Ambient = in.U32();
        part.Material.Diffuse = in.U32();
        part.Material.Emissive = in.U32();
        part.Material.Specular = in.U32();
        const float shininess = in.F32();
        if (!std::isfinite(shininess))
            in.Fail(QStringLiteral("hold a shininess that is not a number"));
        part.Material.Shininess = std::clamp(double(shininess), 0.0, 128.0);
    }
    SetMeshes(parts);
}
