#include "ClassRegistry.h"
#include "Component.h"
#include "PropertyDefaults.h"
#include "Strings.h"
#include "XLangEvent.h"

void RegisterRtlClasses()
{
    qRegisterMetaType<TXLangEvent>();
    RegisterClass<TComponent>();
    RegisterClass<TStringList>();
    // A component's Tag is written only when it holds something.
    RegisterPropertyDefault(&TComponent::staticMetaObject, "Tag", qlonglong(0));
}
