#pragma once
// What the operator controls that the engineer shapes with a path object of the scheme (the
// push button, the check box) have in common: borrowing that object's outline and fill, the
// focus frame they draw at run time, and the room the frame needs outside their bounds.
#include "UiTypes.h"
#include <QString>

class QObject;
class TCanvas;
class TControl;
class TPath;
class TPathData;
class TStrokeBrush;

// The operator controls for streaming and, in the designer, their captions, platform lists and
// child classes; part of RegisterHmiClasses.
void RegisterOperatorControlClasses();

// Text in double quotes, inner double quotes doubled (the short infos of the designer).
QString DoubleQuoted(const QString &Text);
// Shape shows the outline and the fill of Source when Source is a path object of the scheme;
// otherwise the outline BuiltIn (when given) with its own fill.
void ShowBorrowedOrBuiltIn(TPath *Shape, QObject *Source, const TPathData *BuiltIn);
// The focus frame: Outline fitted to Width x Height, stroked with Stroke at opacity 0.9. Outline
// itself is left as it is.
void PaintFocusFrame(TCanvas *Canvas, const TPathData &Outline, double Width, double Height, const TStrokeBrush *Stroke);
// Local rectangle Width x Height grown by twice ScaleX on each side: where the frame may draw.
TRectF FocusFrameBounds(double Width, double Height, double ScaleX);
// A key code that stands for Enter (the system's code or Qt's).
bool IsEnterKey(int Key);
// Whether a mouse event at X, Y (Control's own coordinates) happened over Control: a press slid
// off before its release does not act, and one held off the control shows released.
bool PointerOver(const TControl *Control, double X, double Y);
