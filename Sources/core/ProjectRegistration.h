#pragma once
// Registration of the project classes (project, scheme, scene, alarm sink, shared data module,
// connection point, test object). RegisterCoreClasses calls it after the registries exist.
void RegisterProjectClasses();
