#pragma once
// TDesignDataModule: the designer's own pictures, made by the designer only (after the global data
// module, before its main window). Its image list DesignImageList holds the tool-bar and
// tool-strip pictures of every designer window, looked up by index or by name; the 3D view's
// camera buttons take theirs from it by name ("ViewTop" ... "ViewSave"). In the runner there is
// none: DesignDataModule() answers nullptr and callers go without pictures.
//
// Made and freed on the UI thread; read-only afterwards.
#include "Component.h"
#include <QImage>
#include <QStringList>

class TImageList;

class TDesignDataModule : public TComponent
{
    Q_OBJECT
public:
    explicit TDesignDataModule(TComponent *AOwner = nullptr);
    ~TDesignDataModule() override;

    // The 78 picture names in index order.
    static const QStringList &ImageNames();

    TImageList *DesignImageList() const { return FDesignImageList; }
    // The index of the picture named ImageName; -1 when there is none.
    int GetImageIdex(const QString &ImageName) const;
    // The picture of index Index at Size pixels; a null image for an unknown index.
    QImage GetImage(int Index, int Size = 16) const;

private:
    TImageList *FDesignImageList;
};

// The designer's data module; nullptr before CreateDesignDataModule (and always in the runner).
TDesignDataModule *DesignDataModule();
TDesignDataModule *CreateDesignDataModule();
void FreeDesignDataModule();
// The index of a designer picture by name, -1 without the module: the hook of the objects whose
// design buttons show designer pictures.
int DesignImageIndex(const QString &ImageName);
