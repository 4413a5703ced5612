#include "DesignerRegistration.h"

void RegisterDesignerServices()
{
    // Each designer window or tool installs itself here as it is added.
}
