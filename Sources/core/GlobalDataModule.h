#pragma once
// TGlobalDataModule: what both programs create before any window: the class image list (a
// picture for every class, command and type name the system shows) and the style book with the
// system's own styles. There is one, GlobalDataModule(), made by CreateGlobalDataModule on the
// UI thread before worker threads start. Its pictures and styles are only read afterwards, from
// any thread; the glyphs that show its pictures join and leave its image list on any thread too
// (every copy of a server method made for a request builds header buttons on its connection's
// thread), which the list keeps under a lock of its own.
#include "Component.h"
#include "UiTypes.h"
#include <QImage>
#include <QStringList>

class TImageList;
class TStyleBook;

class TGlobalDataModule : public TComponent
{
    Q_OBJECT
public:
    explicit TGlobalDataModule(TComponent *AOwner = nullptr);
    ~TGlobalDataModule() override;

    // The picture names in image-index order.
    static const QStringList &ImageNames();
    // The system's own style names.
    static const QStringList &SystemStyleNames();

    TImageList *xImageList() const { return FImageList; }
    TStyleBook *StandartStyleBook() const { return FStyleBook; }
    // The image index of the picture named ImageName; -1 when there is none.
    int GetImageIdex(const QString &ImageName) const;
    // The picture named ImageName at the list's best size for Size; a null image when unknown.
    QImage GetImage(const QString &ImageName, const TSizeF &Size = {16, 16}) const;

private:
    TImageList *FImageList;
    TStyleBook *FStyleBook;
};

// The program's data module; nullptr before CreateGlobalDataModule.
TGlobalDataModule *GlobalDataModule();
// Makes the data module (once) and installs its pictures as the design icons of classes.
TGlobalDataModule *CreateGlobalDataModule();
void FreeGlobalDataModule();

// The generated picture of one name: a rounded tile in the colour of the name's family with a
// symbol or a short label. Size is the side in pixels.
QImage MakeNamedIcon(const QString &Name, int Size);
