// Test main: a Qt application object exists for the whole run, so tests can use timers,
// queued connections and QCoreApplication::processEvents.
#include ORCHELIN_TEST_APP_HEADER

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Listing the tests (CTest's discovery) must work without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ORCHELIN_TEST_APP app(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    return RUN_ALL_TESTS();
}
