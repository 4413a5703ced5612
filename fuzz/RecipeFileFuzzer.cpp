// Feeds arbitrary bytes to a recipe set as its recipe file, with reference tags on an integer, a
// flag and a floating property. Every input must end in values applied or refusals reported,
// never a crash; loading must not change the file, and what a load leaves must survive a save
// and a load: the file saved then reads back to the same values (the same file again).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DataSourceRegistration.h"
#include "FuzzApplication.h"
#include "FuzzFail.h"
#include "UiRegistration.h"
#include "XAlarm.h"
#include "XRecipes.h"
#include "XRTag.h"
#include "XScheme.h"
#include "XTimer.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

template <class T>
T *Make(TXScheme *Scheme, const char *Name, TFmxObject *Parent)
{
    auto *obj = new T(Scheme);
    obj->SetName(QString::fromLatin1(Name));
    obj->SetParent(Parent);
    return obj;
}

struct TSetup
{
    TSetup()
    {
        StartFuzzApplication("RecipeFileFuzzer", [] {
            RegisterRtlClasses();
            RegisterUiClasses();
            RegisterCoreClasses();
            RegisterDataSourceClasses();
        });
        SetProjectFolder(Dir.path());
        Scheme = new TXScheme;
        auto *errors = Make<TXAlarm>(Scheme, "Errors", Scheme);
        Scheme->SetAlarmError(errors);
        Recipes = Make<TXRecipes>(Scheme, "Recipes1", Scheme);
        Recipes->SetAlarmError(errors);
        Recipes->SetFilePath(QStringLiteral("@"));
        Recipes->SetFileName(QStringLiteral("Fuzz.rec"));
        Timer = Make<TXTimer>(Scheme, "Timer1", Scheme);
        const char *const Properties[] = {"Delay", "Loop", "Position.X"};
        const char *const Names[] = {"RTag1", "RTag2", "RTag3"};
        for (int i = 0; i < 3; ++i) {
            auto *tag = Make<TXRTag>(Scheme, Names[i], Recipes);
            tag->SetRefObject(Timer);
            tag->SetPropertyName(QString::fromLatin1(Properties[i]));
        }
        // The run start as a project makes it: prepare here, connect on another thread.
        Scheme->RunTimePrepareAll();
        std::atomic<bool> done{false};
        std::thread connect([&] {
            Scheme->RunTimeConnectAll();
            done = true;
        });
        connect.join();
        if (!done)
            FuzzFail("the run did not start");
    }
    QByteArray File() const
    {
        QFile f(Recipes->FullFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir Dir;
    TXScheme *Scheme = nullptr;
    TXRecipes *Recipes = nullptr;
    TXTimer *Timer = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept for the process's life rather than torn down after the leak check has begun.
    static TSetup &S = *new TSetup;
    const QByteArray Input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(S.Recipes->FullFileName());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFail("cannot write the recipe file");
        f.write(Input);
    }
    S.Recipes->Load();
    if (S.File() != Input)
        FuzzFail("loading changed the recipe file");
    S.Recipes->Save();
    S.Recipes->Load();
    S.Recipes->Save();
    const QByteArray First = S.File();
    S.Recipes->Load();
    S.Recipes->Save();
    if (S.File() != First)
        FuzzFail("saved values do not read back to the same values");
    return 0;
}
