#pragma once
/// Addresses and limits of the start-up sequence: settings of the app, with defaults here,
/// overridable from the command line. The app registers one as an engine service.

#include <string>

namespace parkour {

struct StartupSettings {
    /// Page fetched to test that the network is reachable; empty (not configured) fails the
    /// test. The apps fill it, with a loopback stand-in when none is given.
    std::string connectivityUrl;
    /// The remote configuration document (the loader's `OriginalJsonSite` when the scene sets
    /// none); empty when not configured, filled like `connectivityUrl`.
    std::string configUrl;
    /// Picture fetched when the document announces an application picture.
    std::string placeholderPictureUrl =
        "https://images.parkour-game.example/placeholder/400x400.png";
    /// The start-up loader's `ApplicationURL` and `ApplicationImageURL` before a document sets
    /// them.
    std::string defaultApplicationUrl =
        "https://images.parkour-game.example/placeholder/400x400.png";
    /// Deepest nesting accepted in the remote document.
    int maxJsonDepth = 64;
};

}  // namespace parkour
