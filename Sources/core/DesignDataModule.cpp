/*
 * Builds one image list of generated icons for the designer and keeps it in a single module behind
 * a global pointer. The constructor walks ImageNames and adds sources and a destination for each
 * name, so list positions follow the order of the names. Lookups go from name to index through
 * DesignImageIndex or GetImageIdex, and from index to picture through GetImage.
 * CreateDesignDataModule must have run first; until then the free functions answer null or -1.
 */
#include "DesignDataModule.h"
#include "Control.h"
#include "GlobalDataModule.h"
#include "ImageList.h"

using namespace Qt::StringLiterals;

namespace {
TDesignDataModule *g_designModule = nullptr;
}

// The order matters, since it fixes each picture's index: Open_Project is 0 and Zoom11 is 9.
// Inserting a name in the middle shifts the indexes after it, so new names belong at the end. The
// list is built once, on the first call.
const QStringList &TDesignDataModule::ImageNames()
{
    static const QStringList Names{
        u"Open_Project"_s,  u"New_project"_s,   u"Save_Project"_s,     u"Save_Project_as"_s, u"Select_OpenAs"_s,
        u"Selected_SaveAs"_s, u"MoveFront"_s,   u"MoveBack"_s,         u"Format"_s,          u"Zoom11"_s,
        u"ZoomIn"_s,        u"ZoomOut"_s,       u"SnapToGrid"_s,       u"script"_s,          u"Cancel"_s,
        u"Ok"_s,            u"xCopy"_s,         u"xCut"_s,             u"xPaste"_s,          u"xDelete"_s,
        u"SendToBack"_s,    u"bringToFront"_s,  u"xRotateR"_s,         u"xRotate0"_s,        u"xRotateL"_s,
        u"flag-checker"_s,  u"MoveLeft"_s,      u"MoveRight"_s,        u"MoveUp"_s,          u"MoveDown"_s,
        u"ViewTop"_s,       u"ViewBottom"_s,    u"ViewFront"_s,        u"ViewBack"_s,        u"ViewLeft"_s,
        u"ViewRight"_s,     u"CameraAngle"_s,   u"PopUpMenu"_s,        u"ToSveView"_s,       u"ViewSave"_s,
        u"Variant"_s,       u"Move"_s,          u"Rotate"_s,           u"Enumeration"_s,     u"Name"_s,
        u"ObjectProperty"_s, u"ScriptArama"_s,  u"NoType"_s,           u"TBounds"_s,         u"Help"_s,
        u"ctAndroid"_s,     u"ctWin"_s,         u"TStrings"_s,         u"TControlSize"_s,    u"TPathData"_s,
        u"ConstantFunc"_s,  u"xx"_s,            u"nodeExpand"_s,       u"nodeColapse"_s,     u"HideDetails"_s,
        u"NodeDown"_s,      u"NodeUp"_s,        u"TXFixed"_s,          u"Wizard"_s,          u"AutoResize"_s,
        u"Transition"_s,    u"Tposition3D"_s,   u"Double"_s,           u"TFileName"_s,       u"ResetPreparations"_s,
        u"Rarrow"_s,        u"LRarrow"_s,       u"TagPlus"_s,          u"Linux"_s,           u"SelectToExtract"_s,
        u"ExtractToSelect"_s, u"filter"_s,      u"filtrList"_s};
    return Names;
}

TDesignDataModule::TDesignDataModule(TComponent *AOwner) : TComponent(AOwner), FDesignImageList(new TImageList(this))
{
    SetName(u"DesignDataModule"_s);
    FDesignImageList->SetName(u"DesignImageList"_s);
    // Drawn by the same generator as the class pictures, so a command looks the same wherever
    // it is shown; one picture per name and size, the index of a name its place in the list.
    for (const QString &Name : ImageNames()) {
        // Both sizes go in under the same name, followed by a single destination, so 16 and 32
        // pixel pictures share one index.
        FDesignImageList->AddSourceBitmap(Name, MakeNamedIcon(Name, 16));
        FDesignImageList->AddSourceBitmap(Name, MakeNamedIcon(Name, 32));
        FDesignImageList->AddDestination(Name);
    }
}

TDesignDataModule::~TDesignDataModule() = default;

int TDesignDataModule::GetImageIdex(const QString &ImageName) const
{
    return FDesignImageList->SourceIndexOf(ImageName);
}

QImage TDesignDataModule::GetImage(int Index, int Size) const
{
    // Callers may pass the -1 of a failed name lookup straight in and get a null image.
    if (Index < 0 || Index >= FDesignImageList->Count())
        return {};
    // BestSize settles the size first, and Bitmap is then asked for that size instead of the
    // requested one.
    return FDesignImageList->Bitmap(FDesignImageList->BestSize(Index, TSizeF(Size, Size)), Index);
}

TDesignDataModule *DesignDataModule()
{
    return g_designModule;
}

// Repeated calls return the existing module, so indexes and pointers already taken from it stay
// valid.
TDesignDataModule *CreateDesignDataModule()
{
    AssertUiThread("Creating the designer's data module");
    if (!g_designModule)
        g_designModule = new TDesignDataModule();
    return g_designModule;
}

// Clearing the pointer lets DesignDataModule answer null again and allows a later create. Calling
// this without a module does nothing.
void FreeDesignDataModule()
{
    delete g_designModule;
    g_designModule = nullptr;
}

int DesignImageIndex(const QString &ImageName)
{
    // Works without a module too, so objects can ask for a picture in either program.
    return g_designModule ? g_designModule->GetImageIdex(ImageName) : -1;
}
