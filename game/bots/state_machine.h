#pragma once
/// A small state machine owned by a bot. States are kept in a table keyed by the simple name
/// of their class (without namespace or template arguments), so two classes of one name in
/// different namespaces share an entry. The owner drives it once per frame: the current
/// state's per-frame step runs every frame, its logic step on every n-th frame counted from
/// the machine's creation.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace parkour {

/// The class name of `type` without namespaces or template arguments ("MoveState").
std::string SimpleTypeName(const std::type_info& type);

template <class T>
class StateMachine;

/// Base of the states of a machine owned by a `T`. Every step does nothing here.
template <class T>
class BaseState {
public:
    virtual ~BaseState() = default;

    /// The machine's owner, or null while the state has no machine.
    T* Owner() const { return stateMachine_ ? stateMachine_->Owner() : nullptr; }
    /// Stores the machine, then runs `OnCreated`.
    void Init(StateMachine<T>* machine) {
        stateMachine_ = machine;
        OnCreated();
    }

    virtual void OnCreated() {}
    virtual void Enter() {}
    virtual void HandleLogic() {}
    virtual void FrameUpdate() {}
    virtual void PhysicsUpdate() {}
    virtual void Exit() {}

protected:
    StateMachine<T>* stateMachine() const { return stateMachine_; }

private:
    StateMachine<T>* stateMachine_ = nullptr;
};

/// A table of states with one current state, driven by its owner's frames.
template <class T>
class StateMachine {
public:
    /// `handleLogicInterval`: the logic step runs every that many frame updates (at least 1).
    StateMachine(T* owner, int handleLogicInterval)
        : handleLogicInterval_(handleLogicInterval > 1 ? handleLogicInterval : 1), owner_(owner) {}
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    /// Simple class name of the current state; empty until the first change.
    std::string CurrentStateName;

    /// Creates a state of class `S`, keys it by its simple name and initialises it. A state
    /// already under that name is replaced (left first when it is current).
    template <class S, class... Args>
    S& AddState(Args&&... args) {
        auto state = std::make_unique<S>(std::forward<Args>(args)...);
        S& added = *state;
        AddState(std::move(state));
        return added;
    }
    void AddState(std::unique_ptr<BaseState<T>> state) {
        if (!state) return;
        const std::string name = SimpleTypeName(typeid(*state));
        auto found = states_.find(name);
        if (found != states_.end()) Forget(found->second.get());
        BaseState<T>* raw = state.get();
        states_[name] = std::move(state);
        raw->Init(this);
    }

    /// Changes to the state registered under the simple name of `S`.
    template <class S>
    void ChangeState() {
        ChangeStateByType(typeid(S));
    }
    /// Leaves the current state and enters the one registered under the simple name of
    /// `type`; nothing happens when no state has that name.
    void ChangeStateByType(const std::type_info& type) { ChangeStateByName(SimpleTypeName(type)); }
    /// Changes to the state that was current before the last change, when there was one.
    void BackToPrevState() {
        if (prevState_) ChangeStateByType(typeid(*prevState_));
    }

    /// The state registered under the simple name of `S`, when it is an `S`; else null.
    template <class S>
    S* GetState() const {
        auto found = states_.find(SimpleTypeName(typeid(S)));
        return found == states_.end() ? nullptr : dynamic_cast<S*>(found->second.get());
    }

    /// Counts the frame; runs the current state's frame step, and its logic step on every
    /// `HandleLogicInterval()`-th frame since creation.
    void FrameUpdate() {
        ++frameCount_;
        if (!currentState_) return;
        currentState_->FrameUpdate();
        if (currentState_ && frameCount_ % handleLogicInterval_ == 0) currentState_->HandleLogic();
    }

    BaseState<T>* CurrentState() const { return currentState_; }
    BaseState<T>* PrevState() const { return prevState_; }
    T* Owner() const { return owner_; }
    int FrameCount() const { return frameCount_; }
    int HandleLogicInterval() const { return handleLogicInterval_; }

private:
    void ChangeStateByName(const std::string& name) {
        auto found = states_.find(name);
        if (found == states_.end()) return;
        if (currentState_) currentState_->Exit();
        prevState_ = currentState_;
        currentState_ = found->second.get();
        CurrentStateName = name;
        currentState_->Enter();
    }
    // A state about to be replaced in the table: nothing may point at it afterwards.
    void Forget(BaseState<T>* state) {
        if (currentState_ == state) {
            state->Exit();
            currentState_ = nullptr;
            CurrentStateName.clear();
        }
        if (prevState_ == state) prevState_ = nullptr;
    }

    std::unordered_map<std::string, std::unique_ptr<BaseState<T>>> states_;
    int handleLogicInterval_ = 1;
    int frameCount_ = 0;
    BaseState<T>* currentState_ = nullptr;
    BaseState<T>* prevState_ = nullptr;
    T* owner_ = nullptr;
};

}  // namespace parkour
