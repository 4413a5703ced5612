#pragma once
// For the lifetime of a TDesignerRegistries the program is the designer, with the registries its
// libraries fill (captions, class lists, nesting maps); afterwards it is the runner again, as the
// tests start. Register calls the registration functions of the libraries above the core that the
// test program links, in the programs' order. For tests that link the core library.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "ProgramMode.h"
#include <functional>

class TDesignerRegistries
{
public:
    explicit TDesignerRegistries(std::function<void()> Register) : m_register(std::move(Register))
    {
        Switch(TProgramMode::pmDesigner);
    }
    ~TDesignerRegistries() { Switch(TProgramMode::pmRunner); }
    TDesignerRegistries(const TDesignerRegistries &) = delete;
    TDesignerRegistries &operator=(const TDesignerRegistries &) = delete;

private:
    void Switch(TProgramMode Mode)
    {
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
        if (m_register)
            m_register();
    }
    std::function<void()> m_register;
};
