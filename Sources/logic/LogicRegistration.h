#pragma once
// Registers the classes of the rung language: for streaming in both programs, and in the
// designer with their captions, nesting and special properties. Call after RegisterCoreClasses.
void RegisterLogicClasses();
