/*
 * Registers the design-flag and class-flag sets, one RegisterSetType call each.
 */
#include "DesignTypes.h"

void RegisterDesignTypes()
{
    RegisterSetType<TPelmarkType>();
    RegisterSetType<TXClassType>();
}
