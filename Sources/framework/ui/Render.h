#pragma once
// Offscreen rendering of controls and scenes into images: for tests and for screenshots.
#include "UiTypes.h"
#include <QImage>

class QGraphicsScene;
class TControl;

// Renders the area Source of Scene into a Width x Height image (Source scaled to fit it), over
// Background.
QImage RenderScene(QGraphicsScene *Scene, const TRectF &Source, int Width, int Height, TAlphaColor Background = 0);

// Renders what shows of Control's tree where Control lies: the absolute bounding box of Control
// (its parents and siblings included, as on the screen), at Scale pixels per unit. A tree that is
// in no scene is shown in a scratch scene for the time of the call.
QImage RenderControl(TControl *Control, double Scale = 1, TAlphaColor Background = 0);

// A picture of Control and its children alone (neither its parent nor its siblings), Control's
// local rectangle at Scale pixels per unit over Background, as they paint (hidden children left
// out). Control is painted also while it or an ancestor is hidden, or when it is in no scene.
QImage ControlScreenshot(TControl *Control, double Scale = 1, TAlphaColor Background = 0);
// The same picture exactly Pixels large: Control's local rectangle scaled to fill it (a control
// whose look has a resolution of its own, such as a grid of modules, is pictured at it).
QImage ControlScreenshot(TControl *Control, QSize Pixels, TAlphaColor Background = 0);
