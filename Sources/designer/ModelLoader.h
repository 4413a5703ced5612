#pragma once
// The Model button of a 3D model in the property grid: the engineer picks a model file ("*.obj",
// "*.dae" or "*.ase") and it replaces the model's meshes, ready to edit. After a successful load
// the model's turn is reset, its old meshes and light material sources (its children) are freed,
// and every new mesh gets a light material source of its own, a child of the model owned by the
// scheme and named by the scheme's rule (LightMaterialSource1...): a mesh whose file gave it a
// material takes that material's colours and texture, every other one the next diffuse colour of
// #FFD2691E, #FFADFF2F, #FFA52A2A, #FFFF0000 (from the first at every load). A file that does not
// load shows "File Is Not load" and leaves the model as it was. The object tree is rebuilt in
// every case.
//
// UI thread only.
class TXModel3D;
class TXScene;

void LoadModelFile(TXModel3D *Model, TXScene *Scene);
