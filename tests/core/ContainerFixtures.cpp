#include "ContainerFixtures.h"
