/*
 * Converts the data module's image to an icon on each call; a name first becomes an index.
 */
#include "DesignIcon.h"
#include "DesignDataModule.h"
#include <QPixmap>

QIcon DesignIcon(int Index)
{
    TDesignDataModule *M = DesignDataModule();
    const QImage Image = M ? M->GetImage(Index) : QImage();
    return Image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(Image));
}

QIcon DesignIcon(const QString &Name)
{
    return DesignIcon(DesignImageIndex(Name));
}
