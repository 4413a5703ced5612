#include "ValueClassesRegistration.h"
#include "CoreRegistries.h"
#include "LabelBase.h"
#include "XLedP.h"

void RegisterValueClasses()
{
    RegisterDesignClass<TXLedP>({QStringLiteral("Led Point")});
    RegisterClass<TLabelBase>();
}
