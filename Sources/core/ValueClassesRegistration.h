#pragma once
// Registers the value objects, links, references, observer, timer, LED and captions for
// streaming, and in the designer their captions and nesting entries. Called by
// RegisterCoreClasses after the registries are built.
void RegisterValueClasses();
