// What the game keeps for the whole of a process, outside any session: the static fields of its
// classes. One process plays many sessions in the tests, so a test that stands for a fresh
// process starts with `ResetProcessStatics()`.
#pragma once

#include <string>
#include <vector>

namespace parkour {

/// Puts every static field the game keeps across a run back as a new process starts: the
/// respawn position, the last touch, the tutorial flag, the popup count and the start-up
/// loader's state. The singletons' slots empty themselves when their object goes, and the
/// static events are left alone (see `StaticEventsWithListeners`).
void ResetProcessStatics();

/// The names ("PlayerPZ::OnDead") of the game's static events that would still call a
/// listener: none once the session that subscribed them is gone.
std::vector<std::string> StaticEventsWithListeners();

}  // namespace parkour
