#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DesignTypes.h"

void RegisterCoreClasses()
{
    RegisterDesignTypes();
    BuildCoreRegistries();
}
