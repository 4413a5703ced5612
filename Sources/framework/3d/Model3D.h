#pragma once
// TModel3D: a model made of several meshes, imported from a model file (OBJ, DAE, ASE and the
// other formats the importer reads) and kept in the project text.
//
// The meshes (MeshCollection) are children of the model that the project text does not hold as
// objects: the model writes them all in its Meshes property, binary, before its child objects,
// so that they exist again when the material sources among its children are read. Each mesh
// keeps the colours of its material in the file; it shows them while no material source is
// assigned to it. The model places all its meshes together by WrapMode (Fit at first): the box
// around every mesh is fitted into Width x Height x Depth about the model's origin. The meshes
// do not test hits themselves; the model's box does.
//
// LoadFromFile turns each mesh of the file (with the transformation of every node that uses
// it) into one triangulated mesh, with normals made where the file has none. Model files are
// written with Y up; the meshes are turned half round X into this space (Y down, Z away), so a
// model stands upright and its front faces the default camera. A file that cannot be read or
// holds no triangles answers False and changes nothing. The importer reads the file in a child
// process, so a damaged file that makes it crash (or run for more than two minutes) fails the
// import the same way instead of ending the program.
//
// Meshes in a project text are outside input: the reader checks each length against the bytes
// present before allocating, and a refused text (EConvertError naming the model) leaves the
// meshes as they were.
#include "Shapes3D.h"
#include <vector>

class TModel3D;

// One mesh of a model.
class TModelMesh : public TMesh
{
    Q_OBJECT
public:
    explicit TModelMesh(TComponent *AOwner = nullptr);
    // The colours of the file's material (lit).
    const TMaterial &FileMaterial() const { return m_fileMaterial; }
    void SetFileMaterial(const TMaterial &Value);
    // The file gave this mesh a material of its own (not the importer's default); known right
    // after LoadFromFile, not kept in the project text.
    bool HasFileMaterial() const { return m_hasFileMaterial; }
    void SetHasFileMaterial(bool Value) { m_hasFileMaterial = Value; }
    TMaterial NoSourceMaterial() const override { return m_fileMaterial; }

protected:
    TMatrix3D MeshMatrix() const override;

private:
    TMaterial m_fileMaterial;
    bool m_hasFileMaterial = false;
};

class TModel3D : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Meshes READ MeshesToBinary WRITE MeshesFromBinary)
    Q_PROPERTY(Types3D::TMeshWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
public:
    // What one mesh is made of.
    struct TMeshPart
    {
        std::vector<TMeshVertex> Vertices;
        std::vector<std::uint32_t> Indices;
        TMaterial Material;
        // The material came from the file (see TModelMesh::HasFileMaterial).
        bool FromFile = false;
    };

    explicit TModel3D(TComponent *AOwner = nullptr);

    const QList<TModelMesh *> &MeshCollection() const { return m_meshes; }
    // Replaces every mesh by the parts given (EConvertError for a bad part, and nothing changes).
    void SetMeshes(const std::vector<TMeshPart> &Parts);
    bool LoadFromFile(const QString &FileName);

    TMeshWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TMeshWrapMode Value);
    // Where the meshes lie in the model's coordinates.
    TMatrix3D MeshesMatrix() const;

    QByteArray MeshesToBinary() const;
    void MeshesFromBinary(const QByteArray &Data);

protected:
    void Resize3D() override;
    void DoRemoveObject(TFmxObject *AObject) override;

private:
    QList<TModelMesh *> m_meshes;
    TMeshWrapMode m_wrapMode = TMeshWrapMode::Fit;
    mutable TMatrix3D m_matrix;
    mutable bool m_matrixValid = false;
};
