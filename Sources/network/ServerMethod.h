#pragma once
// What the servers' methods (the TCP request server's and the web server's API methods) share:
// the look of a per-request copy, their parameter objects, and their home in the server.
#include <QPointF>

class QObject;
class TXBaseTagContiner;
class TXHParam;

// A copy never shows: no fill, stroke, clipping, hit test or buttons.
void HideMethodCopy(TXBaseTagContiner *Copy);
// A new request parameter object in Method, named uniquely in the method's owner, at At.
TXHParam *AddMethodParam(TXBaseTagContiner *Method, QPointF At);
// The place of a parameter added by the method's add button: 20 plus a random 0 to 9 each way.
QPointF AddedParamPlace();
// At the run start the method hides and goes back into its home parent as a 240 x 22 bar.
void ReturnMethodHome(TXBaseTagContiner *Method);
// When the home parent is removed, the method's current parent becomes its home.
void KeepMethodHome(TXBaseTagContiner *Method, QObject *Removed);
