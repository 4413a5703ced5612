/*
 * Holds one replaceable factory for each kind of cursor in a function-local static; creating calls
 * the stored factory, or returns nullptr while it is empty, so callers must cope without a cursor.
 */
#include "SelectionCursor.h"

namespace {

TCursorD2Factory &Factory()
{
    static TCursorD2Factory factory;
    return factory;
}

TCursorD3Factory &Factory3D()
{
    static TCursorD3Factory factory;
    return factory;
}

} // namespace

void SetCursorD2Factory(TCursorD2Factory Factory_)
{
    Factory() = std::move(Factory_);
}

TControl *CreateCursorD2(TXScene *Scene)
{
    return Factory() ? Factory()(Scene) : nullptr;
}

void SetCursorD3Factory(TCursorD3Factory Factory)
{
    Factory3D() = std::move(Factory);
}

TControl3D *CreateCursorD3(TXScene *Scene)
{
    return Factory3D() ? Factory3D()(Scene) : nullptr;
}
