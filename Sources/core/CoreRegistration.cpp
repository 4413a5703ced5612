#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DesignTypes.h"
#include "FmxStreamTree.h"
#include "ProjectRegistration.h"
#include "ValueClassesRegistration.h"
#include "ScriptRegistration.h"

void RegisterCoreClasses()
{
    RegisterDesignTypes();
    // Project texts nest objects by their visual parent. The control layer has no registration
    // of its own yet, so the first library that streams controls installs the rule.
    InstallFmxStreamTree();
    BuildCoreRegistries();
    RegisterProjectClasses();
    RegisterValueClasses();
    RegisterScriptClasses();
}
