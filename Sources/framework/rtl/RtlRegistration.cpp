#include "ClassRegistry.h"
#include "Strings.h"
#include "XLangEvent.h"

void RegisterRtlClasses()
{
    qRegisterMetaType<TXLangEvent>();
    RegisterClass<TComponent>();
    RegisterClass<TStringList>();
}
