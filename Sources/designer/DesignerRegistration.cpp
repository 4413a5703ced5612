#include "DesignerRegistration.h"
#include "DesignDataModule.h"
#include "ImageList.h"
#include "DesignerWindows.h"
#include "GraphicsDesignHooks.h"
#include "ObjectCompatbleForm.h"
#include "PathClipperForm.h"
#include "PathTransformForm.h"
#include "PropertyDefaults.h"
#include "PropertyEditors.h"
#include "PropertyValueEditors.h"
#include "SelectionCursor.h"
#include "XScene.h"
#include "XScheme.h"
#include "XView3D.h"
#include "ZCursorD2.h"
#include "ZCursorD3.h"
#include <QApplication>

void RegisterDesignerServices()
{
    // Every scene of the designer gets its selection frame.
    SetCursorD2Factory([](TXScene *Scene) -> TControl * { return new TZCursorD2(Scene); });
    RegisterPropertyDefault(&TZCursorD2::staticMetaObject, "ParentBounds", true);
    // And its 3D selection cursor.
    SetCursorD3Factory([](TXScene *Scene) -> TControl3D * { return new TZCursorD3(Scene); });
    RegisterPropertyDefault(&TZCursorD2::staticMetaObject, "Proportional", false);
    // The pickers and dialogs the objects open from their inspector buttons.
    static TDesignerWindows Windows;
    SetDesignerServices(&Windows);
    // The property grid's value editors of this library.
    InstallDefaultPropertyEditors();
    // The 3D views' camera buttons show the designer's pictures (once its data module exists).
    SetView3DImageSource([] {
        TDesignDataModule *Module = DesignDataModule();
        if (!Module)
            return TView3DImages{};
        return TView3DImages{Module->DesignImageList(), [Module](const QString &Name) { return Module->GetImageIdex(Name); }};
    });
    // A refused nesting shows the class compatibility window.
    SetNestingDialog(ShowNestingDialogWindow);
    // The font, string-list, bitmap, brush, set and colour editors.
    RegisterValueEditors();
    // The path's clip and transform dialogs, opened from its design menu.
    SetPathClipperDialog([](TXPath *Path, const QString &Caption) {
        TPathClipperForm Form(QApplication::activeWindow());
        Form.SetPath(Path);
        Form.setWindowTitle(Caption);
        Form.exec();
    });
    SetPathTransformDialog([](TXPath *Path, const QString &Caption) {
        TPathTransformForm Form(QApplication::activeWindow());
        Form.SetPath(Path);
        Form.setWindowTitle(Caption);
        Form.exec();
    });
}
