#pragma once

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

#include <string>

namespace zoo {

// Builds and opens the tracked links of the offer wall. Each link is stamped with a tag naming the
// game, the install's first version (its cohort), the current version, the medium, the source, the
// offer's tracking id and a random number, and carries the device's advertising identifier.
//
// One per run: Instance creates it on a scene object of its own in the active scene the first time
// it is asked for. The install's version history lives in the preferences "originalVersion",
// "previousVersion" and "currentVersion".
class OfferForwarder : public engine::Component {
public:
    // Raised after every opened link, whether or not the platform could open it, so every tap
    // schedules its reward.
    static inline engine::Event<> OnLinkOpened;

    // Throws std::logic_error when it has to create the forwarder and there is no active scene.
    static OfferForwarder& Instance();
    // Makes sure the forwarder exists and the version history is recorded for this run.
    static void Prepare();
    // Reports the tap, builds the tag, fills linkFormat's {0} with the tag and {1} with the
    // advertising identifier, opens the address and raises OnLinkOpened. The address goes to the
    // platform as one argument of a spawned program, never through a shell. Throws
    // std::invalid_argument naming the offer when linkFormat is not a valid address template.
    static void OpenLink(const std::string& linkFormat, const std::string& medium, const std::string& source,
                         const std::string& trackingId);

    // First run: all three keys take this version. A new version moves the stored current one to
    // "previousVersion"; the same version writes nothing.
    void ProcessVersions();

    // False when no program could open the last link (none opened yet reads true).
    static bool LastLinkReached() { return lastLinkReached; }

    // Empty until the platform answers the identifier request.
    std::string GAID() const { return googleAdvertisementId; }
    std::string OriginalVersion() const { return originalVersion; }
    std::string PreviousVersion() const { return previousVersion; }
    std::string CurrentVersion() const { return currentVersion; }

    void Awake() override;
    void OnDestroy() override;

private:
    static inline OfferForwarder* instance = nullptr;
    static inline bool lastLinkReached = true;

    std::string googleAdvertisementId;
    std::string originalVersion;
    std::string previousVersion;
    std::string currentVersion;
    // The product name in lower case without spaces.
    std::string appName;
};

} // namespace zoo
