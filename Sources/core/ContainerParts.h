#pragma once
// Parts that the containers and in-scene windows build their headers from: the header strip and
// the small picture buttons with a shadow that shows while the mouse is over them, and the
// collapse and expand moves of boxes that may leave their home parent for the scheme. The parts
// are owned by their container and never stored.
#include <QString>

class TControl;
class TCustomImageList;
class TFmxObject;
class TGlyphBase;
class TLayout;
class TPosition;

// A header button: a glyph of the shared image list.
using THeaderButton = TGlyphBase;

// A layout aligned to the top of Parent, 22 high, with the given left margin; not hit-testable.
TLayout *MakeHeaderLayout(TControl *Parent, double LeftMargin);
// An 18-wide, not stretched, hit-testable glyph in Parent showing the shared picture ImageName,
// with Hint shown and a hover shadow.
THeaderButton *MakeHeaderButton(TFmxObject *Owner, TFmxObject *Parent, const QString &ImageName,
                                const QString &Hint);
// Points Button at the shared picture named ImageName (none for an unknown name).
void SetSharedButtonImage(THeaderButton *Button, const QString &ImageName);
// A disabled drop shadow on Control that shows while the mouse is over it.
void AddHoverShadow(TControl *Control);

// The shared image list of the data module and the index of its picture named Name (-1 for an
// unknown name or without the module).
TCustomImageList *SharedImageList();
int SharedImageIndex(const QString &Name);

// MoveHome puts Self back into HomeParent at HomePosition, remembering where it was on the
// scheme; MoveOutToScheme remembers the home parent (the nearest design ancestor) and position
// and puts Self on the scheme at SchemePosition, returning the new home parent. The latter raises
// "GlobalFunction.GetScheme() Not Found." outside a scheme.
void MoveHome(TControl *Self, TFmxObject *HomeParent, TPosition *HomePosition, TPosition *SchemePosition);
TFmxObject *MoveOutToScheme(TControl *Self, TPosition *HomePosition, TPosition *SchemePosition);
