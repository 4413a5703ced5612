#include "CoreRegistration.h"
#include "ContainerRegistration.h"
#include "CoreRegistries.h"
#include "DesignTypes.h"
#include "FmxStreamTree.h"
#include "ProjectRegistration.h"
#include "ValueClassesRegistration.h"
#include "ScriptRegistration.h"

void RegisterCoreClasses()
{
    RegisterDesignTypes();
    // Project texts nest objects by their visual parent. RegisterUiClasses() installs the rule
    // too; installing it again here keeps core's texts right where only core is registered.
    InstallFmxStreamTree();
    BuildCoreRegistries();
    RegisterProjectClasses();
    RegisterValueClasses();
    RegisterScriptClasses();
    RegisterContainerClasses();
}
