#pragma once
// Registers the containers, the alarm's parts, the alarm manager and the storage boxes for
// streaming and, in the designer, with their captions and nesting entries.
void RegisterContainerClasses();
