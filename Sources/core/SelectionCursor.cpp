#include "SelectionCursor.h"

namespace {

TCursorD2Factory &Factory()
{
    static TCursorD2Factory factory;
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
