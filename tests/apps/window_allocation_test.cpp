// The same ten seconds of World 01 as frame_allocation_test.cpp, with the game drawing in its
// window (SDL's offscreen driver on the fixed clock): our code allocates nothing in a frame.
// What the graphics driver and SDL allocate inside their own code is counted apart and
// reported, not held to zero.

#include <iostream>

#include "counted_run.h"

namespace parkour::app::alloc_test {
namespace {

TEST(WindowFrameAllocations, AWarmFrameInTheWindowAllocatesNothingInOurCode) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const CountedRun run = RunCounted(true);
    if (run.exitCode != 0 && run.frames == 0)
        GTEST_SKIP() << "no window could open (no display?):\n" << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectTheWholeScene(run);
    EXPECT_EQ(run.count.ours, 0) << Counted(run) << "; the first:\n" << run.ourSites;
    std::cout << "[  FIGURE  ] the driver and SDL allocated " << run.count.theirs << " times in "
              << run.frames << " frames ("
              << static_cast<double>(run.count.theirs) / std::max(run.frames, 1)
              << " a frame); our code " << run.count.ours << " times\n";
}

}  // namespace
}  // namespace parkour::app::alloc_test
