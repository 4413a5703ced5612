/*
 * Runs one pass from a file dialog to a loaded 3D model whose meshes each have a material source.
 * The load comes first, then the old parts are freed, then one source per mesh is collected in a
 * list, and only then are the sources handed to the meshes. Freeing has to come before the new
 * sources are made, because it deletes the model's light sources without telling old from new.
 */
#include "ModelLoader.h"
#include "DesignerServices.h"
#include "ObjectNaming.h"
#include "ShowMessage.h"
#include "XObjects3D.h"
#include "XScene.h"
#include "XScheme.h"
#include "GuardedPtr.h"
#include <array>

namespace {

// Only meshes with neither a light source nor a file material advance the cycle, so the fifth such
// mesh gets 0xFFD2691E again (4 % 4 = 0).
constexpr std::array<TAlphaColor, 4> kDiffuseCycle{0xFFD2691E, 0xFFADFF2F, 0xFFA52A2A, 0xFFFF0000};

// Frees the model's children that are meshes (except those of the new load) or light material
// sources, last first.
void FreeOldParts(TXModel3D *Model)
{
    const QList<TModelMesh *> &Current = Model->MeshCollection();
    // A copy of the list, so deleting a child cannot disturb the walk.
    const QList<TFmxObject *> Children = Model->ChildList();
    for (qsizetype i = Children.size() - 1; i >= 0; --i) {
        TFmxObject *Child = Children.at(i);
        const bool OldMesh = qobject_cast<TMesh *>(Child) && !Current.contains(static_cast<TModelMesh *>(Child));
        if (OldMesh || qobject_cast<TXLightMaterialSource *>(Child))
            delete Child;
    }
}

// A material without a texture leaves the source's own image untouched.
void CopyMaterial(TXLightMaterialSource *Source, const TMaterial &M)
{
    Source->SetDiffuse(M.Diffuse);
    Source->SetAmbient(M.Ambient);
    Source->SetEmissive(M.Emissive);
    Source->SetSpecular(M.Specular);
    if (!M.Texture.isNull())
        Source->Texture()->SetImage(M.Texture);
}

} // namespace

void LoadModelFile(TXModel3D *Model, TXScene *Scene)
{
    TDesignerServices *Services = DesignerServices();
    TXScheme *Scheme = Scene ? Scene->ActiveScheme() : nullptr;
    // A missing model or missing services counts as no file chosen, so only the tree rebuild at
    // the end remains.
    const std::optional<QString> File =
        Model && Services ? Services->OpenFile({QString(), QStringLiteral("*.obj ; *.dae ; *.ase 3D files|*.obj;*.dae;*.ase"),
                                                QString()})
                          : std::nullopt;
    if (File) {
        if (!Model->LoadFromFile(*File)) {
            ShowMessage(QStringLiteral("File Is Not load"));
        } else {
            Model->RotationAngle()->SetPoint({});
            FreeOldParts(Model);
            // Every source is placed first and each mesh takes its own afterwards: a model hands
            // a material source that joins it to one of its meshes by itself.
            const QList<TModelMesh *> Meshes = Model->MeshCollection();
            // Weak pointers: a source freed before the second loop reads as null there instead of
            // dangling.
            QList<TGuardedPtr<TMaterialSource>> Materials;
            size_t Next = 0;
            for (TModelMesh *Mesh : Meshes) {
                TMaterialSource *Old = Mesh->MaterialSource();
                auto *OldLight = qobject_cast<TLightMaterialSource *>(Old);
                if (Old && !OldLight) {
                    // A source that is not a light one is kept, yet still appended: Materials
                    // needs one entry per mesh, since the second loop pairs the two lists by
                    // index.
                    Materials.append(Old);
                    continue;
                }
                // Without an active scheme the model owns the source, which then gets no name.
                auto *Source = new TXLightMaterialSource(Scheme ? static_cast<TComponent *>(Scheme) : Model);
                if (Scheme)
                    Source->SetName(MakeUniqueObjectName(Scheme, QStringLiteral("TXLightMaterialSource")));
                if (Model->IsDesigning())
                    Source->SetState(TComponentStateFlag::csDesigning);
                if (OldLight) {
                    CopyMaterial(Source, OldLight->Material());
                    Source->SetShininess(OldLight->Shininess());
                } else if (Mesh->HasFileMaterial()) {
                    CopyMaterial(Source, Mesh->FileMaterial());
                } else {
                    Source->SetDiffuse(kDiffuseCycle[Next++ % kDiffuseCycle.size()]);
                }
                // Being a child of the model is what lets the next load find this source and free
                // it.
                Source->SetParent(Model);
                Materials.append(Source);
            }
            for (qsizetype i = 0; i < Meshes.size(); ++i)
                Meshes[i]->SetMaterialSource(Materials[i]);
            Model->Repaint();
        }
    }
    if (Scene)
        Scene->RebuildObjInspectorItems();
}
