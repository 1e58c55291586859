/*
 * Checks type queries on the engine and on single objects against components that are added,
 * destroyed, deactivated or reached through a base class. The fixture's Add puts each component on
 * a new object, so the order of Add calls is the order the expected lists are written in. Pointers
 * are compared directly, which proves identity and order at once.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

class Shape : public Component {};
class Circle : public Shape {};
class Square : public Shape {};
class Other : public Component {};

// An interface that is not itself a component type.
class Named {
public:
    virtual ~Named() = default;
};
// Has two bases, so one component can be looked up both as a Shape and through an interface
// unrelated to Component.
class NamedSquare : public Square, public Named {};

struct FindTest : ::testing::Test {
    Engine engine;
    template <class T>
    T* Add(const char* name, Transform* parent = nullptr) {
        return engine.CreateObject(name, parent).AddComponent<T>();
    }
};

TEST_F(FindTest, BaseTypeFindsEveryDerivedTypeInTheOrderTheyWereAdded) {
    Add<Other>("other");
    Circle* first = Add<Circle>("first");
    Square* second = Add<Square>("second");
    Circle* third = Add<Circle>("third");
    EXPECT_EQ(engine.FindObjectsOfType<Shape>(), (std::vector<Shape*>{first, second, third}));
    EXPECT_EQ(engine.FindObjectOfType<Shape>(), first);
    EXPECT_EQ(engine.FindObjectsOfType<Circle>(), (std::vector<Circle*>{first, third}));
    EXPECT_EQ(engine.FindObjectOfType<Other>()->Name(), "other");
}

TEST_F(FindTest, TypesThatAppearOrComeBackAfterAQueryAreFound) {
    // Asking before any Shape exists makes sure that an empty answer does not stick once a Square
    // is added.
    EXPECT_EQ(engine.FindObjectOfType<Shape>(), nullptr);
    Square* square = Add<Square>("square");
    EXPECT_EQ(engine.FindObjectOfType<Shape>(), square) << "a type new since the last query";

    engine.Destroy(&square->GetGameObject());
    engine.RunFrame();
    EXPECT_EQ(engine.FindObjectOfType<Circle>(), nullptr);  // queried while no square exists
    EXPECT_EQ(engine.FindObjectOfType<Shape>(), nullptr);
    // Square was already known to the engine and had dropped to no instances; a new one must show
    // up again under its base type.
    Square* again = Add<Square>("again");
    EXPECT_EQ(engine.FindObjectOfType<Shape>(), again);
    EXPECT_EQ(engine.FindObjectOfType<Circle>(), nullptr);
}

TEST_F(FindTest, InterfaceQueriesCastAcross) {
    Add<Square>("plain");
    NamedSquare* named = Add<NamedSquare>("named");
    const std::vector<Named*> found = engine.FindObjectsOfType<Named>();
    ASSERT_EQ(found.size(), 1u);
    // The cast yields the address of the Named part, which can differ from the component's own
    // address, so the query has to return the adjusted pointer. The plain Square has no such part
    // and is left out.
    EXPECT_EQ(found[0], static_cast<Named*>(named));
}

TEST_F(FindTest, SkipsWhatIsDestroyedOrInactive) {
    // Only the parent gets destroyed below; its child's Circle has to vanish from queries along
    // with it.
    GameObject& doomed = engine.CreateObject("doomed");
    Add<Circle>("doomed child", &doomed.GetTransform());
    GameObject& hidden = engine.CreateObject("hidden");
    Circle* hiddenCircle = hidden.AddComponent<Circle>();
    hidden.SetActive(false);
    Circle* shown = Add<Circle>("shown");
    Circle* dropped = Add<Circle>("dropped component");
    engine.Destroy(&doomed);
    engine.Destroy(dropped);

    // Before the end of the frame: destroyed objects (with their subtree) are already skipped.
    EXPECT_EQ(engine.FindObjectOfType<Circle>(), shown);
    EXPECT_EQ(engine.FindObjectsOfType<Circle>(), (std::vector<Circle*>{shown}));
    // Passing true adds inactive components but not destroyed ones. The hidden circle leads
    // because it was added before the shown one.
    EXPECT_EQ(engine.FindObjectsOfType<Circle>(true), (std::vector<Circle*>{hiddenCircle, shown}));
}

TEST_F(FindTest, ManyRemovalsKeepTheIndexRight) {
    std::vector<Circle*> circles;
    for (int i = 0; i < 100; ++i) circles.push_back(Add<Circle>("circle"));
    for (int i = 0; i < 100; ++i) {
        // Spares 3, 13, 23 and so on up to 93, so 90 of the 100 go in one frame and the ten left
        // are scattered through the list.
        if (i % 10 != 3) engine.Destroy(&circles[i]->GetGameObject());
    }
    engine.RunFrame();
    // Added after the mass removal, it must come last, behind the ten survivors in their old
    // order.
    Circle* late = Add<Circle>("late");
    std::vector<Circle*> expected;
    for (int i = 3; i < 100; i += 10) expected.push_back(circles[i]);
    expected.push_back(late);
    EXPECT_EQ(engine.FindObjectsOfType<Circle>(), expected);
}

TEST_F(FindTest, ResultsGoIntoTheCallersBufferWithoutGrowingIt) {
    GameObject& object = engine.CreateObject("host");
    Circle* circle = object.AddComponent<Circle>();
    object.AddComponent<Other>();
    Square* square = object.AddComponent<Square>();
    Circle* childCircle = Add<Circle>("child", &object.GetTransform());

    std::vector<Shape*> buffer;
    // Room for 8 while no query here finds more than 3, so a refill never has a reason to
    // reallocate.
    buffer.reserve(8);
    Shape* const* storage = buffer.data();
    object.GetComponents(buffer);
    EXPECT_EQ(buffer, (std::vector<Shape*>{circle, square}));
    // The object's own components come before those of its children.
    object.GetComponentsInChildren(buffer);
    EXPECT_EQ(buffer, (std::vector<Shape*>{circle, square, childCircle}));
    // The engine-wide query gives the same three because no other Shape exists in this engine.
    engine.FindObjectsOfType(buffer);
    EXPECT_EQ(buffer, (std::vector<Shape*>{circle, square, childCircle}));
    EXPECT_EQ(buffer.data(), storage) << "cleared and refilled, never reallocated";
}

}  // namespace
}  // namespace engine
