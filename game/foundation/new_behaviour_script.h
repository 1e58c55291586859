#pragma once
/// A small scene component that puts the smart banner at the bottom of the screen.

#include "engine/component.h"

namespace parkour {

/// On start, asks the ads service for a bottom smart banner; relies on no result and does
/// nothing per frame.
class NewBehaviourScript : public engine::Component {
public:
    /// Shows the banner.
    void Start() override;
};

}  // namespace parkour
