#pragma once
// The engine as the program loads it: lib/libtesserine.so beside the executable, through the
// program's loader, with the kernel sources registered as resources. The trace lines the library
// writes are collected for the tests to read.

#include "opencl/OpenClManager.h"

#include "playback/KernelManager.h"
#include "playback/MediaPlayer.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace OpenClTest {

// Loads the engine once per process (with the full kernel set registered) and answers it.
OpenClManager* engine();
// Puts the full kernel set, or the set without tiles.cl, under ":/opencl/kernels/".
void useKernels(bool complete);

// The lines logged since the last clearLog.
std::vector<std::string> log();
void clearLog();
// True when a logged line contains the text.
bool logged(const std::string& text);
// The index of the first logged line containing the text, -1 when none.
int loggedAt(const std::string& text);

// The indexes of the PoCL platform and of its first device; -1 when absent.
std::pair<int, int> poclDevice();

// Red, green, blue, alpha of every pixel of the player's current image, row by row (copied on the
// device into an image the host may read: the player's own image is not host-readable).
std::vector<std::array<int, 4>> frame(MediaPlayer& player, int width, int height);

// Drops the engine (the next engine() loads it again).
void release();

// A suite on the PoCL device: loads and initialises the engine once for the suite, drops it after.
class EngineSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { release(); }
    void SetUp() override;
};

} // namespace OpenClTest
