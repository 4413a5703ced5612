// Shared main of every test program: the application object exists before any test runs,
// on the offscreen platform unless the caller chose another.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The thread check starts a thread of its own when the process makes its first one: made
    // here, it is there before any test counts the threads an object started and their wake-ups.
    std::thread([] {}).join();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
