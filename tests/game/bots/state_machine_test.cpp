/*
 * Runs a state machine over states that write their steps to a log held by the owner, then
 * compares that log with the expected order. States are created by AddState, switched by
 * ChangeState or BackToPrevState, and stepped by FrameUpdate. The machine files them under their
 * simple class name, without namespace, which is why two classes called Walk appear here.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/state_machine.h"

namespace parkour {
namespace {

// One log shared by the states, so entries from different states stay in the order in which they
// happened.
struct Owner {
    std::vector<std::string> log;
};

// Records each step as "<state>.<step>" in the owner's log.
class Recording : public BaseState<Owner> {
public:
    explicit Recording(std::string name) : name_(std::move(name)) {}
    // Writes through the owner, so the machine must have set the owner before it calls this.
    void OnCreated() override { Note("created"); }
    void Enter() override { Note("enter"); }
    void HandleLogic() override { Note("logic"); }
    void FrameUpdate() override { Note("frame"); }
    void Exit() override { Note("exit"); }

private:
    // Owner() is the method inherited from BaseState, which hides the struct of the same name
    // inside this class.
    void Note(const char* step) { Owner()->log.push_back(name_ + "." + step); }
    std::string name_;
};

// A class of its own with a default constructor, because states are added and looked up by type.
class Walk : public Recording {
public:
    Walk() : Recording("Walk") {}
};
class Rest : public Recording {
public:
    Rest() : Recording("Rest") {}
};
// Not added to a machine in these tests: it stands for a state the machine does not know.
class Unregistered : public BaseState<Owner> {};

namespace other {
// Has the same simple name as the Walk above but logs a different one, so the log tells which of
// the two ran.
class Walk : public Recording {
public:
    Walk() : Recording("other::Walk") {}
};
}  // namespace other

template <class X>
class Wrapped {};

TEST(SimpleTypeNameTest, DropsNamespacesAndTemplateArguments) {
    EXPECT_EQ(SimpleTypeName(typeid(Walk)), "Walk");
    EXPECT_EQ(SimpleTypeName(typeid(other::Walk)), "Walk");
    // The argument has a namespace too. Cutting at the last "::" before dropping the arguments
    // would leave "Walk>" instead of "Wrapped".
    EXPECT_EQ(SimpleTypeName(typeid(Wrapped<other::Walk>)), "Wrapped");
    EXPECT_EQ(SimpleTypeName(typeid(int)), "int");
}

TEST(StateMachineTest, ChangesRunExitThenEnterAndRememberThePreviousState) {
    Owner owner;
    StateMachine<Owner> machine(&owner, 1);
    EXPECT_EQ(machine.CurrentState(), nullptr);
    EXPECT_TRUE(machine.CurrentStateName.empty());
    Walk& walk = machine.AddState<Walk>();
    Rest& rest = machine.AddState<Rest>();
    EXPECT_EQ(walk.Owner(), &owner);
    EXPECT_EQ(machine.GetState<Rest>(), &rest);
    EXPECT_EQ(machine.GetState<Unregistered>(), nullptr);

    machine.ChangeState<Walk>();
    machine.ChangeState<Rest>();
    EXPECT_EQ(machine.CurrentState(), &rest);
    EXPECT_EQ(machine.PrevState(), &walk);
    EXPECT_EQ(machine.CurrentStateName, "Rest");

    // Going back is itself a change: Rest is left, Walk entered, and Rest becomes the previous
    // state, so another call would return to it.
    machine.BackToPrevState();
    EXPECT_EQ(machine.CurrentState(), &walk);
    EXPECT_EQ(machine.PrevState(), &rest);

    // The current state's own class: left and entered again, and now its own previous state.
    machine.ChangeState<Walk>();
    EXPECT_EQ(machine.CurrentState(), &walk);
    EXPECT_EQ(machine.PrevState(), &walk);

    // Two creations, one enter for the first change, which has nothing to leave, then an exit and
    // enter pair for each of the three later changes: 2 + 1 + 6 = 9. Adding a state does not enter
    // it.
    const std::vector<std::string> expected = {"Walk.created", "Rest.created", "Walk.enter",
                                               "Walk.exit",    "Rest.enter",   "Rest.exit",
                                               "Walk.enter",   "Walk.exit",    "Walk.enter"};
    EXPECT_EQ(owner.log, expected);
}

TEST(StateMachineTest, UnknownStatesAndAMissingPreviousStateChangeNothing) {
    Owner owner;
    StateMachine<Owner> machine(&owner, 1);
    machine.BackToPrevState();
    machine.ChangeState<Unregistered>();
    EXPECT_EQ(machine.CurrentState(), nullptr);

    machine.AddState<Walk>();
    machine.ChangeState<Walk>();
    owner.log.clear();
    // The lookup must fail before the current state is left. The empty log shows that Walk did not
    // even get its exit step.
    machine.ChangeState<Unregistered>();
    machine.BackToPrevState();  // the previous state is none
    EXPECT_EQ(machine.CurrentStateName, "Walk");
    EXPECT_TRUE(owner.log.empty());
}

TEST(StateMachineTest, ClassesOfOneSimpleNameShareAnEntry) {
    Owner owner;
    StateMachine<Owner> machine(&owner, 1);
    machine.AddState<Walk>();
    machine.ChangeState<Walk>();
    other::Walk& replacement = machine.AddState<other::Walk>();
    // The replaced state was current: it was left, and nothing points at it any more.
    EXPECT_EQ(machine.CurrentState(), nullptr);
    // GetState checks the class as well as the name, so the entry found under "Walk" is refused.
    // ChangeState below goes by name alone and accepts it.
    EXPECT_EQ(machine.GetState<Walk>(), nullptr);
    EXPECT_EQ(machine.GetState<other::Walk>(), &replacement);
    machine.ChangeState<Walk>();  // found under "Walk": the namespaced class
    EXPECT_EQ(machine.CurrentState(), &replacement);
    EXPECT_EQ(owner.log.back(), "other::Walk.enter");
}

TEST(StateMachineTest, LogicRunsOnEveryIntervalthFrameCountedFromCreation) {
    struct Case {
        int interval;
        std::vector<int> logicFrames;  // of the first 9 frame updates
    };
    // An interval of 0 or below acts as 1. With 3, logic falls on frames 3, 6 and 9; counted from
    // the state's entry after frame 1 it would be 4 and 7.
    const Case cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          {-4, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          {3, {3, 6, 9}}};
    for (const Case& c : cases) {
        Owner owner;
        StateMachine<Owner> machine(&owner, c.interval);
        machine.AddState<Walk>();
        machine.FrameUpdate();  // frames before any state only count
        machine.ChangeState<Walk>();
        std::vector<int> logicFrames;
        for (int frame = 2; frame <= 9; ++frame) {
            owner.log.clear();
            machine.FrameUpdate();
            // Logic is the last entry and the frame step the first, so within one update
            // FrameUpdate runs ahead of HandleLogic.
            if (!owner.log.empty() && owner.log.back() == "Walk.logic")
                logicFrames.push_back(frame);
            EXPECT_EQ(owner.log.front(), "Walk.frame");
        }
        std::vector<int> expected;
        // Frame 1 passed before there was a state to log it, so it is taken out of the expected
        // list.
        for (int frame : c.logicFrames)
            if (frame >= 2) expected.push_back(frame);
        EXPECT_EQ(logicFrames, expected) << "interval " << c.interval;
        EXPECT_EQ(machine.FrameCount(), 9);
    }
}

}  // namespace
}  // namespace parkour
