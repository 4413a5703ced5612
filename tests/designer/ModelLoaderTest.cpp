// The Model button of a 3D model: a model file loads with a light material source per mesh; and the
// 3D cursor after a property edit in the main window.
#include "DesignDataModule.h"
#include "FakeDesignerServices.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "ObjectInspector.h"
#include "Rtti.h"
#include "ShowMessage.h"
#include "WaitUntil.h"
#include "XObjects3D.h"
#include "XScheme.h"
#include "XView3D.h"
#include "ZCursorD3.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two unit squares side by side; UseMaterial names a material of Library for the first.
QString WriteObj(const QTemporaryDir &Dir, const QString &Name, const QString &UseMaterial = {}, const QString &Library = {})
{
    QString Text;
    // The library takes the model file's own name with .mtl and the mtllib line gives no folder,
    // so both files go into Dir. Mtl is flushed and closed at the end of this block.
    if (!Library.isEmpty()) {
        QFile Mtl(Dir.filePath(Name + QStringLiteral(".mtl")));
        EXPECT_TRUE(Mtl.open(QIODevice::WriteOnly));
        Mtl.write(Library.toUtf8());
        Text += QStringLiteral("mtllib %1.mtl\n").arg(Name);
    }
    // Faces count vertices from 1: vertices 1 to 4 are the square from x 0 to 1, 5 to 8 the one
    // from x 2 to 3. Each square is two triangles sharing a diagonal, such as 1 2 3 and 1 3 4.
    Text += QStringLiteral("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 3 1 0\nv 2 1 0\n"
                           "o First\n");
    if (!UseMaterial.isEmpty())
        Text += QStringLiteral("usemtl %1\n").arg(UseMaterial);
    Text += QStringLiteral("f 1 2 3\nf 1 3 4\no Second\n");
    // A usemtl line stays in force until the next one, so without this the second object would
    // take the first one's material too.
    if (!UseMaterial.isEmpty())
        Text += QStringLiteral("usemtl DefaultMaterial\n");
    Text += QStringLiteral("f 5 6 7\nf 5 7 8\n");
    const QString Path = Dir.filePath(Name + QStringLiteral(".obj"));
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text.toUtf8());
    return Path;
}

// A main window with one selected 3D model in a view. File requests are answered from Chosen and
// messages are collected in Shown, so no dialog has to be operated.
struct ModelLoaderFixture : ::testing::Test
{
    std::unique_ptr<TMainForm> Form;
    TXModel3D *Model = nullptr;
    QStringList Shown;
    TFakeDesignerServices Services;
    QTemporaryDir Dir;
    // Path given to the next file request; empty answers it as a cancelled dialog.
    QString Chosen;

    void SetUp() override
    {
        CreateGlobalDataModule();
        CreateDesignDataModule();
        SetBeepHandler([] {});
        // The handler holds this, so TearDown has to remove it before the fixture is gone.
        SetShowMessageHandler([this](const QString &Text) { Shown << Text; });
        Form = std::make_unique<TMainForm>();
        TXScheme *Scheme = Form->ActiveScheme();
        auto *View = new TXView3D(Scheme);
        View->SetName(QStringLiteral("View3D1"));
        View->SetParent(Scheme);
        Model = new TXModel3D(Scheme);
        Model->SetName(QStringLiteral("Model3D1"));
        Model->SetParent(View);
        Model->SetState(TComponentStateFlag::csDesigning);
        Model->IDDoAfterNew();
        // The cursor test relies on this selection: it expects the 3D cursor's slave to be Model.
        Form->MainScene()->SetSelectedObject(Model);
        // Chosen is read at each request, not now, so a test can change the file between two
        // presses.
        Services.OpenFiles.Answer = [this](const TFileDialogRequest &) -> std::optional<QString> {
            if (Chosen.isEmpty())
                return std::nullopt;
            return Chosen;
        };
    }
    void TearDown() override
    {
        // The window goes while both handlers are still set, so a message or beep during its
        // destruction still lands in them.
        Form.reset();
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }
    void PressModel() { Form->OnPropertyEditButton(Model, nullptr, GetRttiProperty(Model, "Model")); }
    // Null when the mesh has no material source or one of another class. The mesh itself is not
    // checked, so Mesh has to be below MeshCount().
    TXLightMaterialSource *Source(int Mesh) const
    {
        return qobject_cast<TXLightMaterialSource *>(Model->MeshCollection().value(Mesh)->MaterialSource());
    }
};

TEST_F(ModelLoaderFixture, MeshesWithoutMaterialGetSourcesOfTheColourCycle)
{
    Chosen = WriteObj(Dir, QStringLiteral("plain"));
    // A rotation other than the default, so that the check after the load can show that loading
    // resets it.
    Model->RotationAngle()->SetPoint({10, 20, 30});
    PressModel();
    ASSERT_EQ(Services.OpenFiles.Requests.size(), 1);
    EXPECT_EQ(Services.OpenFiles.Requests[0].Filter, "*.obj ; *.dae ; *.ase 3D files|*.obj;*.dae;*.ase");
    ASSERT_EQ(Model->MeshCount(), 2);
    EXPECT_EQ(Model->RotationAngle()->Point(), TPoint3D());
    // QPointer turns null when its object is destroyed, which is how the second load is seen to
    // free these two.
    QPointer<TXLightMaterialSource> First = Source(0), Second = Source(1);
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(First->Name(), "LightMaterialSource1");
    EXPECT_EQ(Second->Name(), "LightMaterialSource2");
    EXPECT_EQ(First->Diffuse(), 0xFFD2691Eu);
    EXPECT_EQ(Second->Diffuse(), 0xFFADFF2Fu);
    EXPECT_EQ(First->Parent(), Model);
    EXPECT_EQ(First->Owner(), Form->ActiveScheme());
    EXPECT_TRUE(First->IsDesigning());
    // The object tree shows them.
    EXPECT_TRUE(WaitUntil([&] { return Form->ObjectInspector()->FindRow(Second) != nullptr; }));

    // A second load frees them, and the cycle starts again.
    PressModel();
    EXPECT_TRUE(First.isNull());
    EXPECT_TRUE(Second.isNull());
    ASSERT_EQ(Model->MeshCount(), 2);
    EXPECT_EQ(Source(0)->Name(), "LightMaterialSource1");
    EXPECT_EQ(Source(0)->Diffuse(), 0xFFD2691Eu);
    int Sources = 0;
    // Each cast that succeeds adds 1. Two sources after two loads of two meshes means none is left
    // over from the first; leftovers would make it 4.
    for (TFmxObject *Child : Model->ChildList())
        Sources += qobject_cast<TXLightMaterialSource *>(Child) != nullptr;
    EXPECT_EQ(Sources, 2);
}

TEST_F(ModelLoaderFixture, AMeshWithAFileMaterialKeepsItsColoursAndTheCycleWaits)
{
    Chosen = WriteObj(Dir, QStringLiteral("coloured"), QStringLiteral("Blue"),
                      QStringLiteral("newmtl Blue\nKd 0 0 1\nKa 0.2 0 0\nKs 0 0.4 0\n"));
    PressModel();
    ASSERT_EQ(Model->MeshCount(), 2);
    ASSERT_TRUE(Source(0) && Source(1));
    EXPECT_EQ(Source(0)->Diffuse(), 0xFF0000FFu);
    // File colours run from 0 to 1 and become opaque ARGB bytes: 0.2 * 255 = 51 = 0x33 in red
    // here, and 0.4 * 255 = 102 = 0x66 in green for the specular colour.
    EXPECT_EQ(Source(0)->Ambient(), 0xFF330000u);
    EXPECT_EQ(Source(0)->Specular(), 0xFF006600u);
    // The second mesh gets the colour that starts the cycle in the plain file, so a mesh with its
    // own material uses up no step.
    EXPECT_EQ(Source(1)->Diffuse(), 0xFFD2691Eu);
}

TEST_F(ModelLoaderFixture, AFileThatDoesNotLoadOrNoFileLeavesTheModelAsItWas)
{
    Chosen = WriteObj(Dir, QStringLiteral("plain"));
    PressModel();
    ASSERT_EQ(Model->MeshCount(), 2);
    // A load that succeeds would reset this, so 45 still standing below shows that the failed one
    // left the rotation alone.
    Model->RotationAngle()->SetPoint({0, 45, 0});
    QPointer<TXLightMaterialSource> Kept = Source(0);

    Chosen = Dir.filePath(QStringLiteral("broken.obj"));
    QFile Broken(Chosen);
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    Broken.write("this is no model\n\x01\x02");
    Broken.close();
    PressModel();
    EXPECT_EQ(Shown, QStringList({"File Is Not load"}));
    EXPECT_EQ(Model->MeshCount(), 2);
    EXPECT_EQ(Source(0), Kept.data());
    EXPECT_EQ(Model->RotationAngle()->Y(), 45);

    // Now the request is answered with no file at all. Shown stays at one entry, since cancelling
    // is not reported as a failed load.
    Chosen.clear();
    PressModel();
    EXPECT_EQ(Model->MeshCount(), 2);
    EXPECT_EQ(Source(0), Kept.data());
    EXPECT_EQ(Shown.size(), 1);
}

TEST_F(ModelLoaderFixture, APropertyEditRefitsThe3DCursor)
{
    auto *Cursor = qobject_cast<TZCursorD3 *>(Form->MainScene()->CursorBoxD3());
    ASSERT_NE(Cursor, nullptr);
    ASSERT_EQ(Cursor->Slave(), Model);
    Model->Scale()->SetPoint({3, 3, 3});
    // SetPoint above changes the model directly; this call reports the edit to the window as an
    // inspector would, and the cursor is measured after it.
    Form->OnChangePropValue(Model, QStringLiteral("X"), QStringLiteral("Scale.X"), QStringLiteral("3"), QStringLiteral("1"));
    // The handle keeps its size in the view's space.
    EXPECT_NEAR(Cursor->GripX->LocalToAbsoluteVector({Cursor->GripX->Width(), 0, 0}).Length(), 0.3, 1e-9);
    // The grip sits 1.3 beyond the model's scaled half width: a width of 2 at scale 3 gives 2 * 3
    // / 2 + 1.3 = 4.3 from the centre.
    EXPECT_NEAR((Cursor->GripX->AbsolutePosition() - Model->AbsolutePosition()).Length(), Model->Width() * 3 / 2 + 1.3, 1e-9);
}

} // namespace
