#pragma once
// The designer's path dialogs that the path's design menu opens. The designer installs them at
// start-up, before any worker thread; the runner installs none, and without a hook the menu entry
// does nothing. UI thread only. (The pickers are the designer services, DesignerServices.h.)
#include <QString>
#include <functional>

class TFmxObject;
class TXPath;

// The path dialogs, shown modally for Path under Caption; they return when closed. The clipper
// combines the path with its child paths, the transform dialog flips and moves its nodes.
using TPathDialog = std::function<void(TXPath *Path, const QString &Caption)>;
void SetPathClipperDialog(TPathDialog Dialog);
void SetPathTransformDialog(TPathDialog Dialog);
// False, and nothing shown, without an installed dialog.
bool ShowPathClipperDialog(TXPath *Path, const QString &Caption);
bool ShowPathTransformDialog(TXPath *Path, const QString &Caption);
