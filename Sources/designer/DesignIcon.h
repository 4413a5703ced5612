#pragma once
// The pictures of the designer's tool-bar and tool-strip buttons: the designer data module's
// images (DesignDataModule.h), by index or by name. A null icon when the module does not exist
// (yet) or has no such picture.
//
// UI thread only.
#include <QIcon>
#include <QString>

QIcon DesignIcon(int Index);
QIcon DesignIcon(const QString &Name);
