/*
 * Turns model files and stored bytes into a model's mesh children, and writes those children back
 * to bytes. A load runs the importer in a forked child, which flattens the node tree into parts
 * and sends them through a pipe; the parent rebuilds them. Stored bytes take another road, a
 * bounds-checked reader, to the same parts. Both end in SetMeshes, which makes the new meshes
 * before it deletes the old ones. One cached matrix places the meshes together; it is dropped when
 * the size, the wrap mode or a mesh changes, and worked out again when next asked for.
 */
#include "Model3D.h"
#include "Exception.h"
#include <QtEndian>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stored form of Meshes, little-endian: uint32 mesh count, then for each mesh uint32 byte length
// L, L bytes of its TMeshData binary, four uint32 colours (ambient, diffuse, emissive, specular)
// and a float32 shininess.
constexpr int kMaterialBytes = 4 * 4 + 4;
// The smallest mesh record: a 4-byte length, the two 4-byte counts of an empty TMeshData and 20
// bytes of material, 32 in all. MeshesFromBinary uses it to bound the mesh count.
constexpr int kMinMeshBytes = 4 + 8 + kMaterialBytes;

// Reads the stored form front to back. Each read is checked before the position moves, so short
// data raises EConvertError instead of being read past its end. The data is held by reference and
// must outlive the reader.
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
        // Read as an integer first, so that the byte order is settled before the bits are taken as
        // a float.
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
        // Compared in 64 bits, so that a length near 4 GB neither wraps nor turns negative.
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

// Packs the channels as 0xAARRGGBB. Values outside 0..1 are clamped first, or they would spill
// into the neighbouring channel; 0.5 gives 127.5, rounded to 128.
TAlphaColor ToColor(const aiColor4D &C)
{
    auto channel = [](float v) { return quint32(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return channel(C.a) << 24 | channel(C.r) << 16 | channel(C.g) << 8 | channel(C.b);
}

TMaterial FileMaterial(const aiMaterial *M)
{
    TMaterial m;
    m.Kind = TMaterial::TKind::Lit;
    // Each colour that the material does not name keeps the default set here, because Get succeeds
    // only for a key that is present.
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
    // The same range as in MeshesFromBinary, so a stored shininess is not altered by the clamp on
    // reading.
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
    // Normals need the inverse transpose: under a scale of 2 along X, positions stretch in X while
    // a slanted surface's normal must shrink there to stay at right angles.
    aiMatrix3x3 normalMatrix(Transform);
    normalMatrix.Inverse().Transpose();
    for (unsigned i = 0; i < Mesh->mNumVertices; ++i) {
        const aiVector3D p = Transform * Mesh->mVertices[i];
        TMeshVertex &v = part.Vertices[i];
        // Half a turn round X: Y and Z change sign together, which is a rotation and not a
        // mirroring, so the triangles keep their winding.
        v.X = p.x;
        v.Y = -p.y;
        v.Z = -p.z;
        if (Mesh->mNormals) {
            aiVector3D n = normalMatrix * Mesh->mNormals[i];
            // The inverse transpose does not keep lengths, so the normal is brought back to unit
            // length.
            n.Normalize();
            v.NX = n.x;
            v.NY = -n.y;
            v.NZ = -n.z;
        }
        if (Mesh->mTextureCoords[0]) {
            v.U = Mesh->mTextureCoords[0][i].x;
            // V grows upwards in the importer's data and downwards here: 0.25 becomes 0.75.
            v.V = 1 - Mesh->mTextureCoords[0][i].y;
        }
    }
    // A transformation that mirrors turns the triangles round; take them back.
    const bool mirrored = Transform.Determinant() < 0;
    for (unsigned f = 0; f < Mesh->mNumFaces; ++f) {
        const aiFace &face = Mesh->mFaces[f];
        // Points and lines stay faces of one or two indices after triangulation. A mesh made only
        // of them ends with no indices and gives no part.
        if (face.mNumIndices != 3)
            continue;
        part.Indices.push_back(face.mIndices[0]);
        // A mirrored face 0, 1, 2 is stored as 0, 2, 1.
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

// Walks the tree depth first, multiplying each node's transformation onto that of its ancestors. A
// mesh used by two nodes becomes two parts, each with its placement worked into the vertices.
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

// The parts of a model file, as the importer reads them.
std::optional<std::vector<TModel3D::TMeshPart>> ImportParts(const std::string &FileName)
{
    // The importer owns the scene and frees it on return, so the parts hold copies and no pointers
    // into it.
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(FileName, aiProcess_Triangulate | aiProcess_GenNormals |
                                                           aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return std::nullopt;
    std::vector<TModel3D::TMeshPart> parts;
    AddNode(scene, scene->mRootNode, aiMatrix4x4(), parts);
    return parts;
}

// How the importing child hands the parts over, in the machine's own byte order: per part its
// vertex count and vertices, its index count and indices, the four colours, the shininess and
// whether the file gave the material.
QByteArray PartsToBytes(const std::vector<TModel3D::TMeshPart> &Parts)
{
    QByteArray out;
    // Raw copies suffice because the reader is the same program, forked, with the same struct
    // layout. The order of the fields must match PartsFromBytes.
    const auto put = [&out](const void *Data, size_t Size) { out.append(static_cast<const char *>(Data), qsizetype(Size)); };
    const quint32 count = quint32(Parts.size());
    put(&count, 4);
    for (const TModel3D::TMeshPart &part : Parts) {
        const quint32 vertices = quint32(part.Vertices.size());
        put(&vertices, 4);
        put(part.Vertices.data(), vertices * sizeof(TMeshVertex));
        const quint32 indices = quint32(part.Indices.size());
        put(&indices, 4);
        put(part.Indices.data(), indices * sizeof(std::uint32_t));
        const TMaterial &m = part.Material;
        for (TAlphaColor c : {m.Ambient, m.Diffuse, m.Emissive, m.Specular})
            put(&c, sizeof c);
        put(&m.Shininess, sizeof m.Shininess);
        const char fromFile = part.FromFile ? 1 : 0;
        put(&fromFile, 1);
    }
    return out;
}

// Checks each count against the bytes left before it allocates, and answers nullopt for data that
// does not add up.
std::optional<std::vector<TModel3D::TMeshPart>> PartsFromBytes(const QByteArray &Bytes)
{
    qsizetype pos = 0;
    const auto take = [&](void *Data, quint64 Size) {
        if (Size > quint64(Bytes.size() - pos))
            return false;
        std::memcpy(Data, Bytes.constData() + pos, size_t(Size));
        pos += qsizetype(Size);
        return true;
    };
    quint32 count = 0;
    if (!take(&count, 4))
        return std::nullopt;
    std::vector<TModel3D::TMeshPart> parts;
    for (quint32 i = 0; i < count; ++i) {
        TModel3D::TMeshPart part;
        quint32 vertices = 0, indices = 0;
        // Multiplied in 64 bits: 2^27 vertices of 32 bytes count as 4 GB instead of wrapping to 0.
        if (!take(&vertices, 4) || vertices * quint64(sizeof(TMeshVertex)) > quint64(Bytes.size() - pos))
            return std::nullopt;
        part.Vertices.resize(vertices);
        take(part.Vertices.data(), vertices * quint64(sizeof(TMeshVertex)));
        if (!take(&indices, 4) || indices * quint64(sizeof(std::uint32_t)) > quint64(Bytes.size() - pos))
            return std::nullopt;
        part.Indices.resize(indices);
        take(part.Indices.data(), indices * quint64(sizeof(std::uint32_t)));
        TMaterial &m = part.Material;
        // The kind is not sent; FileMaterial gives Lit in every case, so it is set again here.
        m.Kind = TMaterial::TKind::Lit;
        char fromFile = 0;
        if (!take(&m.Ambient, sizeof m.Ambient) || !take(&m.Diffuse, sizeof m.Diffuse) ||
            !take(&m.Emissive, sizeof m.Emissive) || !take(&m.Specular, sizeof m.Specular) ||
            !take(&m.Shininess, sizeof m.Shininess) || !take(&fromFile, 1))
            return std::nullopt;
        part.FromFile = fromFile != 0;
        parts.push_back(std::move(part));
    }
    // Bytes left over mean that the two sides disagree about the layout, so nothing is accepted.
    if (pos != Bytes.size())
        return std::nullopt;
    return parts;
}

// The importer is a library of its own that some damaged files make crash or run wild: it reads
// the file in a child process, which hands the parts over through a pipe, so such a file fails
// the import instead of ending the program. A child that takes longer than ImportTimeout is
// ended and the import fails.
constexpr int ImportTimeoutMs = 120000;

// Answers nullopt alike for a failed pipe or fork, a child that crashed, timed out or exited with
// an error, and bytes that do not parse.
std::optional<std::vector<TModel3D::TMeshPart>> ImportInChild(const QString &FileName)
{
    const std::string name = QFile::encodeName(FileName).toStdString();
    int fds[2];
    // Close-on-exec keeps the pipe out of programs started by other threads. A write end inherited
    // by one would hold back the end of file that the parent waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // Only this thread lives on here: read, hand over, and leave without running the
        // program's exit handlers. A crash ends the child quietly, whatever handlers the
        // program has installed; the parent sees it in the exit status.
        ::close(fds[0]);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            ::signal(sig, SIG_DFL);
        const std::optional<std::vector<TModel3D::TMeshPart>> parts = ImportParts(name);
        if (!parts)
            ::_exit(2);
        const QByteArray bytes = PartsToBytes(*parts);
        qsizetype sent = 0;
        // A write may take fewer bytes than asked, so the loop goes on from what was sent.
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(3);
            sent += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's own write end had to be closed before reading: while it is open, the child's
    // exit brings no end of file and the loop would run until the deadline.
    QByteArray bytes;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ImportTimeoutMs);
    // The pipe is emptied before waitpid. A child with more data than the pipe holds blocks in
    // write and would not exit while the parent only waited for it.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits a second at most, then goes back to the deadline check, whether the wait ended
        // without data or failed.
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a read error. The child's exit status and the checks in PartsFromBytes
        // then decide whether the data is whole.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // Also collects a child that was just killed, which would otherwise remain as a zombie
    // process.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal fails WIFEXITED; codes 2 and 3 are its own reports of a failed
    // import and a failed write.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return PartsFromBytes(bytes);
}

} // namespace

// --- TModelMesh

TModelMesh::TModelMesh(TComponent *AOwner) : TMesh(AOwner)
{
    SetWrapMode(TMeshWrapMode::Original);
    SetHitTest(false);
    // The model writes its meshes in its Meshes property, so they must not be stored a second time
    // as child objects.
    SetStored(false);
}

void TModelMesh::SetFileMaterial(const TMaterial &Value)
{
    m_fileMaterial = Value;
    Repaint();
}

// All meshes of a model share its one matrix, which keeps them in place relative to each other. A
// mesh outside a model gets the default matrix.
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

// Every change that can move the meshes ends here. The matrix is only marked stale, so several
// changes in a row cost one calculation at the next use.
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
    // Keeps m_meshes free of dangling pointers when a mesh is deleted or taken away from outside
    // SetMeshes.
    if (m_meshes.removeIf([gone](const TModelMesh *Mesh) { return static_cast<const void *>(Mesh) == gone; }) > 0)
        Resize3D();
    TControl3D::DoRemoveObject(AObject);
}

TMatrix3D TModel3D::MeshesMatrix() const
{
    if (!m_matrixValid) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        // Starts inside out so that the first box replaces both corners: min(inf, -2) is -2 and
        // max(-inf, 3) is 3.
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
        // Owned here until inserted, so an exception from a later part frees the meshes already
        // made.
        made.push_back(std::move(mesh));
    }
    // The member list is emptied before the deletes. DoRemoveObject, reached from each dying mesh,
    // then finds nothing to remove and cannot alter the list being walked.
    for (TModelMesh *old : std::exchange(m_meshes, {}))
        delete old;
    Q_ASSERT(m_meshes.isEmpty());
    // The meshes go first among the children, before the material sources that colour them.
    for (std::size_t i = 0; i < made.size(); ++i) {
        // From here the model owns the mesh, as its child.
        TModelMesh *mesh = made[i].release();
        InsertObject(int(i), mesh);
        m_meshes.append(mesh);
        // Later edits of the mesh's data can change its box and with it the placement of all
        // meshes. Connected after SetMesh, so filling the mesh does not call back here.
        connect(mesh->Data(), &TMeshData::Changed, this, [this] { Resize3D(); });
    }
    Resize3D();
}

bool TModel3D::LoadFromFile(const QString &FileName)
{
    const std::optional<std::vector<TMeshPart>> parts = ImportInChild(FileName);
    if (!parts || parts->empty())
        return false;
    // SetMeshes raises before it deletes anything, so False still means that the model is
    // unchanged.
    try {
        SetMeshes(*parts);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

QByteArray TModel3D::MeshesToBinary() const
{
    // No meshes are written as no bytes, not as a count of zero; MeshesFromBinary takes empty data
    // as an empty model.
    if (m_meshes.isEmpty())
        return {};
    QByteArray out;
    PutU32(out, quint32(m_meshes.size()));
    for (const TModelMesh *mesh : m_meshes) {
        const QByteArray data = mesh->Data()->ToBinary();
        PutU32(out, quint32(data.size()));
        out += data;
        // The order and sizes from here on must match MeshesFromBinary and kMaterialBytes.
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

// Parses everything into parts before it calls SetMeshes, so an error anywhere in the data leaves
// the old meshes in place.
void TModel3D::MeshesFromBinary(const QByteArray &Data)
{
    if (Data.isEmpty()) {
        SetMeshes({});
        return;
    }
    TReader in(Data, Name());
    const quint32 count = in.U32();
    // Checked before the vector is allocated: 100 bytes leave 96 after the count, room for 3
    // records of 32, so a count of 4 is refused.
    if (count > quint64(in.Left()) / kMinMeshBytes)
        in.Fail(QStringLiteral("count %1, more than %2 bytes can hold").arg(count).arg(Data.size()));
    std::vector<TMeshPart> parts(count);
    // Serves as the parser for each mesh in turn: FromBinary checks the counts, indices and
    // numbers, and the result is copied out before the next one overwrites it.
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
        // Tested before the clamp, which would let a NaN through because comparisons with it are
        // false.
        if (!std::isfinite(shininess))
            in.Fail(QStringLiteral("hold a shininess that is not a number"));
        part.Material.Shininess = std::clamp(double(shininess), 0.0, 128.0);
    }
    SetMeshes(parts);
}
