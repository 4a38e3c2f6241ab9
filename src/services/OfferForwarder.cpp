#include "services/OfferForwarder.h"

#include "analytics/Analytics.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"

#include <algorithm>
#include <stdexcept>

namespace zoo {

namespace {
constexpr std::string_view OriginalVersionKey = "originalVersion";
constexpr std::string_view PreviousVersionKey = "previousVersion";
constexpr std::string_view CurrentVersionKey = "currentVersion";

// ASCII only: the product names and sources the game passes are plain ASCII, and other bytes of
// UTF-8 text are left as they are rather than broken apart.
std::string LowerInvariant(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}
// The stored versions and identifier come from prefs.json, which anyone can edit: in a link they
// are data, never its structure.
std::string PercentEncoded(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4U]);
            out.push_back(Hex[c & 15U]);
        }
    }
    return out;
}
} // namespace

OfferForwarder& OfferForwarder::Instance() {
    engine::Scene* scene = engine::Scene::Active();
    // A forwarder of another scene (one that ends while the next is built) would take this scene's
    // versions down with it.
    if (!instance || (scene && &instance->GetScene() != scene)) {
        if (!scene) {
            throw std::logic_error("OfferForwarder: there is no active scene to create the forwarder in");
        }
        if (!engine::Application::HasCurrent()) {
            throw std::logic_error(
                "OfferForwarder: there is no application to ask for versions and addresses");
        }
        // The engine has no hidden or unsaved objects: it is a plain object of its own.
        auto& created = scene->CreateGameObject("OfferForwarder").AddComponent<OfferForwarder>();
        // Inside a build scope Awake comes only when the scope ends; until then the forwarder is
        // already the one.
        instance = &created;
    }
    return *instance;
}

void OfferForwarder::Prepare() {
    Instance().ProcessVersions();
}

void OfferForwarder::Awake() {
    instance = this;
    lastLinkReached = true;
    engine::Application& application = engine::Application::Current();
    std::string name = LowerInvariant(application.ProductName());
    std::erase(name, ' ');
    appName = std::move(name);

    engine::Ref<OfferForwarder> self(this);
    application.RequestAdvertisingIdentifier(
        [self](const std::string& identifier, bool trackingEnabled, const std::string& errorText) {
            engine::Log::Info("advertisingId " + identifier + " " + (trackingEnabled ? "True" : "False") +
                              " " + errorText);
            if (OfferForwarder* forwarder = self.Get()) {
                forwarder->googleAdvertisementId = identifier;
            }
        });
}

void OfferForwarder::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void OfferForwarder::ProcessVersions() {
    engine::Application& application = engine::Application::Current();
    engine::Preferences& preferences = application.GetPreferences();
    const std::string& version = application.Version();
    if (preferences.HasKey(OriginalVersionKey)) {
        originalVersion = preferences.GetString(OriginalVersionKey);
        previousVersion = preferences.GetString(PreviousVersionKey);
        currentVersion = preferences.GetString(CurrentVersionKey);
        if (currentVersion != version) {
            previousVersion = currentVersion;
            preferences.SetString(PreviousVersionKey, previousVersion);
            currentVersion = version;
            preferences.SetString(CurrentVersionKey, currentVersion);
        }
        return;
    }
    originalVersion = version;
    previousVersion = version;
    currentVersion = version;
    preferences.SetString(OriginalVersionKey, version);
    preferences.SetString(PreviousVersionKey, version);
    preferences.SetString(CurrentVersionKey, version);
}

void OfferForwarder::OpenLink(const std::string& linkFormat, const std::string& medium,
                              const std::string& source, const std::string& trackingId) {
    Analytics::TrackOpenLink(trackingId);
    const std::string r = std::to_string(engine::Random::Shared().Range(1, 1000));
    OfferForwarder& forwarder = Instance();
    const std::string tag =
        engine::Format("{6}-cohort:{0}-current:{1}-{2}-{3}-{4}-{5}",
                       PercentEncoded(forwarder.originalVersion), PercentEncoded(forwarder.currentVersion),
                       medium, LowerInvariant(source), trackingId, r, forwarder.appName);
    engine::Log::Info(tag);

    std::string address;
    try {
        address = engine::Format(linkFormat, tag, PercentEncoded(forwarder.googleAdvertisementId));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("OfferForwarder: the link format of the offer \"" + trackingId +
                                    "\" is not a valid address template: " + e.what());
    }
    // The application hands the address to the opener program as one argument and accepts only
    // web addresses, so nothing in an offer's text can become a command.
    lastLinkReached = engine::Application::Current().OpenURL(address);
    OnLinkOpened.Raise();
}

} // namespace zoo
