#pragma once
/// Utility-library hooks the game declares but gives no behaviour; nothing in the game calls
/// them. They exist so content and code that name them keep working.

#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/component.h"
#include "foundation/singleton.h"

namespace WLExtension {

/// Pause bookkeeping of the utility library; the game never pauses through it.
class WLEManager : public AutoInstantiateSingletonWL<WLEManager> {
public:
    /// Always false.
    bool IsPaused() const;
    /// Does nothing.
    void Pause();
    /// Does nothing.
    void UnPause();
    /// Does nothing.
    void ShowClickTutorial();
};

/// Coloured debug log of the utility library; writes nothing.
class WLLogger {
public:
    /// Does nothing (`color` is RGBA in [0, 1]).
    static void Log(std::string_view content, const glm::vec4& color = glm::vec4(1.f));
};

/// A per-object identifier authored in the editor.
class Identificator : public engine::Component {
public:
    /// The identifier as authored.
    std::string UniqueID;

    /// Does nothing: the identifier stays as authored.
    void ResetID();
};

/// Screenshot manager of the utility library; takes no screenshots.
class TakeScreenShot : public Singleton<TakeScreenShot> {
public:
    /// Folder screenshots would be written to; unused.
    std::string path;
};

}  // namespace WLExtension
