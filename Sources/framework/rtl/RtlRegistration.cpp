#include "ClassRegistry.h"
#include "XLangEvent.h"

void RegisterRtlClasses()
{
    qRegisterMetaType<TXLangEvent>();
    RegisterClass<TComponent>();
}
