#pragma once
// Registration of the field-device classes (streaming, and in the designer their captions and
// nesting). Call after RegisterCoreClasses.
void RegisterFieldDeviceClasses();
