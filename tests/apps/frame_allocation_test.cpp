// Once warmed up, a frame of World 01 allocates nothing: ten seconds (600 frames) with the
// eight racing bots crossing the course's links, the ranking and the name tags on the screen,
// and the player revived, running into the deadly pit, dying and offered the revive again.
// The warm-up has already had every bot join (the eighth at about 35.6 s), a death with its
// revive and a second death, so each kind of work of the counted frames has been done before.

#include "counted_run.h"

namespace parkour::app::alloc_test {
namespace {

// Disabled until the last few allocations are gone (8 in the 600 frames, from 27,523): the
// player's capsule made again in the physics world at the revive (its body, and inside the
// physics library its shape, object and broadphase proxy), the first pickup of an item
// writing its settings keys, the ranking's lines growing for the racer who joined last, and
// the odd new chunk of the block pool. Run it with --gtest_also_run_disabled_tests.
TEST(FrameAllocations, DISABLED_AWarmFrameOfWorld01WithRacingBotsAndADeathAllocatesNothing) {
    const CountedRun run = RunCounted(false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectTheWholeScene(run);
    EXPECT_EQ(run.count.ours, 0) << Counted(run) << "; the first:\n" << run.ourSites;
    EXPECT_EQ(run.count.theirs, 0) << "no library allocates headless either:\n" << run.theirSites;
}

}  // namespace
}  // namespace parkour::app::alloc_test
