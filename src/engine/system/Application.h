#pragma once

#include "engine/base/Random.h"
#include "engine/system/AddressOpener.h"
#include "engine/system/Audio.h"
#include "engine/system/Preferences.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The running application as the platform sees it: who it is, where its files live, its preferences,
// opening addresses and the advertising identifier. The engine knows no product of its own: the game
// says who it is through Settings.
class Application {
public:
    struct Settings {
        std::string ProductName;
        // The default data folder is <data home>/<CompanyFolder>/<ProductFolder>; both are plain folder
        // names.
        std::string CompanyFolder;
        std::string ProductFolder;
        // Used instead of the default when not empty (a --data-dir flag); relative paths are made absolute.
        std::filesystem::path DataFolder;
        // The preferences' and the logs' folders. Empty: the data folder when DataFolder is given (one
        // folder holds all, as a --data-dir asks), else the XDG default.
        std::filesystem::path ConfigFolder;
        std::filesystem::path StateFolder;
        // Empty: the version the build was made with (BuildVersion).
        std::string Version;
        // Unset: what the build type says (BuildIsDevelopment).
        std::optional<bool> DevelopmentBuild;
    };

    // (identifier, tracking enabled, error text); the error text is empty when all went well.
    using AdvertisingIdentifierCallback = std::function<void(
        const std::string& identifier, bool trackingEnabled, const std::string& errorText)>;

    // The preference that keeps the desktop advertising identifier across runs.
    static constexpr std::string_view AdvertisingIdentifierKey = "advertisingIdentifier";

    // Creates the data folder (private to the user) and loads the preferences. Throws
    // std::invalid_argument naming a missing or malformed setting, std::runtime_error when there is
    // no data folder to be had.
    explicit Application(Settings settings);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application created last and still alive; throws std::logic_error when there is none.
    static Application& Current();
    static bool HasCurrent();

    // The build's version (the compile definition ZOO_APP_VERSION, "1.0.0" without it) and whether
    // it is a development build (ZOO_DEVELOPMENT_BUILD, else any build without NDEBUG).
    static std::string BuildVersion();
    static bool BuildIsDevelopment();

    // The XDG base folders: data (the save and what the game keeps), config (the preferences), state
    // (the logs).
    enum class FolderKind { Data, Config, State };
    // $XDG_DATA_HOME/<company>/<product> when XDG_DATA_HOME is an absolute path, else
    // $HOME/.local/share/<company>/<product>; likewise XDG_CONFIG_HOME or ~/.config, XDG_STATE_HOME
    // or ~/.local/state. Throws std::runtime_error when HOME is not set either.
    static std::filesystem::path DefaultFolder(FolderKind kind, std::string_view companyFolder,
                                               std::string_view productFolder);
    // The same from given values (nullptr: not set).
    static std::filesystem::path DefaultFolder(FolderKind kind, std::string_view companyFolder,
                                               std::string_view productFolder, const char* xdgHome,
                                               const char* home);

    const std::filesystem::path& DataFolder() const { return dataFolder; }
    const std::filesystem::path& ConfigFolder() const { return configFolder; }
    const std::filesystem::path& StateFolder() const { return stateFolder; }
    const std::string& ProductName() const { return productName; }
    const std::string& Version() const { return version; }
    bool IsDevelopmentBuild() const { return developmentBuild; }
    void SetDevelopmentBuild(bool value) { developmentBuild = value; }

    Preferences& GetPreferences() { return preferences; }
    const Preferences& GetPreferences() const { return preferences; }

    // Spawns xdg-open until another opener is set (headless play logs, tests record).
    AddressOpener& GetAddressOpener() { return opener; }
    void SetAddressOpener(AddressOpener value) { opener = std::move(value); }
    // Leaves the game for the browser or store; see AddressOpener::Open.
    bool OpenURL(std::string_view address) { return opener.Open(address); }

    // The silent service until the front end installs its mixer; the caller keeps the mixer alive
    // and sets nullptr (back to silence) before it goes.
    Audio& GetAudio() { return audio ? *audio : silence; }
    void SetAudio(Audio* value) { audio = value; }

    // Asks for the device's advertising identifier. The answer comes on a later frame, on the main
    // thread, from PumpMainThread. On the desktop the identifier is a random UUID made once and kept
    // in the preferences; tracking is enabled. When it cannot be stored the identifier still comes,
    // with the error text saying why it will not survive the run.
    void RequestAdvertisingIdentifier(AdvertisingIdentifierCallback callback);

    // Delivers the answers to requests made on an earlier frame (by Time::FrameCount()); answers to
    // requests made on this frame wait for the next one. ApplicationPump calls it first in every frame.
    // A callback that throws is logged as an error; the others are still delivered.
    void PumpMainThread();

private:
    struct PendingRequest {
        std::int64_t frame;
        AdvertisingIdentifierCallback callback;
    };

    // The stored identifier, made and stored first when there is none; errorText says why storing failed.
    std::string AdvertisingIdentifier(std::string& errorText);

    std::filesystem::path dataFolder; // first: it checks the settings the others rely on
    std::filesystem::path configFolder;
    std::filesystem::path stateFolder;
    std::string productName;
    std::string version;
    bool developmentBuild;
    Preferences preferences;
    AddressOpener opener;
    Audio silence;
    Audio* audio = nullptr;
    Random identifierSource; // its own entropy-seeded source: a seeded game must not give every player one id
    std::vector<PendingRequest> pending;
};

} // namespace engine
