// Once warmed up, a frame of World 01 allocates nothing: ten seconds (600 frames) with the
// eight racing bots crossing the course's links, the ranking and the name tags on the screen,
// and the player revived, running into the deadly pit, dying and offered the revive again.
// The warm-up has already had every bot join (the eighth at about 37 s) and three deaths, two
// of them revived, so each kind of work of the counted frames has been done before.

#include "counted_run.h"

namespace parkour::app::alloc_test {
namespace {

TEST(FrameAllocations, AWarmFrameOfWorld01WithRacingBotsAndADeathAllocatesNothing) {
    const CountedRun run = RunCounted(false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ExpectTheWholeScene(run);
    EXPECT_EQ(run.count.ours, 0) << Counted(run) << "; the first:\n" << run.ourSites;
    EXPECT_EQ(run.count.theirs, 0) << "no library allocates headless either:\n" << run.theirSites;
}

}  // namespace
}  // namespace parkour::app::alloc_test
