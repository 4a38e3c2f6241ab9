/*
 * Settles where the running program keeps its files, what it calls itself and which advertising
 * identifier it reports. The constructor resolves and creates the three folders before it opens
 * the preferences, because their path is built from those folders, and only then registers the
 * object for Current. Requests for the identifier queue up with their frame number, and
 * PumpMainThread answers them on another frame by reading the identifier from the preferences or
 * making a new one. The list of live applications is shared by all instances and has no lock.
 */
#include "engine/system/Application.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#ifndef ZOO_APP_VERSION
#define ZOO_APP_VERSION "1.0.0"
#endif

namespace engine {

namespace {

// In order of creation, so the last entry is the current application.
std::vector<Application*> liveApplications;

// A name must add exactly one level to the path. With "..", for example, lexically_normal would
// later drop the company level, and a slash would add a level of its own.
void CheckFolderName(std::string_view name, const char* setting) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        throw std::invalid_argument(std::string("Application: the setting ") + setting + " \"" +
                                    std::string(name) + "\" is not a plain folder name");
    }
}

// Checks the settings the folder depends on, then makes the folder exist.
std::filesystem::path PrepareDataFolder(const Application::Settings& settings) {
    // This runs before the folder is chosen, so an empty name throws without anything being
    // created on disk. CompanyFolder and ProductFolder are checked only inside DefaultFolder, so
    // they go unread when DataFolder is set.
    if (settings.ProductName.empty()) {
        throw std::invalid_argument("Application: the setting ProductName is empty");
    }
    const std::filesystem::path folder =
        settings.DataFolder.empty()
            ? Application::DefaultFolder(Application::FolderKind::Data, settings.CompanyFolder,
                                         settings.ProductFolder)
            : std::filesystem::absolute(settings.DataFolder).lexically_normal();
    EnsurePrivateFolder(folder);
    return folder;
}

// The preferences' or the logs' folder: as set, else the data folder a --data-dir named, else the
// XDG default; made to exist.
std::filesystem::path PrepareFolder(const Application::Settings& settings, Application::FolderKind kind,
                                    const std::filesystem::path& dataFolder) {
    const std::filesystem::path& chosen =
        kind == Application::FolderKind::Config ? settings.ConfigFolder : settings.StateFolder;
    const std::filesystem::path folder =
        !chosen.empty() ? std::filesystem::absolute(chosen).lexically_normal()
        : !settings.DataFolder.empty()
            ? dataFolder
            : Application::DefaultFolder(kind, settings.CompanyFolder, settings.ProductFolder);
    EnsurePrivateFolder(folder);
    return folder;
}

// Accepts only lower-case hex digits, the form MakeUuid writes, so an upper-case identifier counts
// as malformed and gets replaced. The version and variant digits are not looked at.
bool IsUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// A version 4 (random) UUID in its lower-case text form.
std::string MakeUuid(Random& random) {
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t word = random.NextUInt32();
        for (int k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // Four bits of byte 6 hold the version and the top two bits of byte 8 the variant; the other
    // 122 stay random. For example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Each byte gives two digits, so dashes before bytes 4, 6, 8 and 10 land at text positions
        // 8, 13, 18 and 23, where IsUuid expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here:
// dataFolder must precede the other two folders, which may reuse it, and all three must precede
// preferences. ProductName is moved out only after PrepareDataFolder has checked it.
Application::Application(Settings settings)
    : dataFolder(PrepareDataFolder(settings)),
      configFolder(PrepareFolder(settings, FolderKind::Config, dataFolder)),
      stateFolder(PrepareFolder(settings, FolderKind::State, dataFolder)),
      productName(std::move(settings.ProductName)),
      version(settings.Version.empty() ? BuildVersion() : std::move(settings.Version)),
      developmentBuild(settings.DevelopmentBuild.value_or(BuildIsDevelopment())),
      // Earlier versions kept the preferences in the data folder.
      preferences(configFolder / Preferences::FileName,
                  configFolder != dataFolder ? dataFolder / Preferences::FileName : std::filesystem::path()),
      opener(AddressOpener::Spawning()) {
    // Registered last, so a constructor that throws leaves no dangling pointer in the list.
    liveApplications.push_back(this);
}

Application::~Application() {
    // Removes by value, not from the end, so applications may be destroyed in any order and
    // Current falls back to the newest one left.
    std::erase(liveApplications, this);
}

Application& Application::Current() {
    if (liveApplications.empty()) {
        throw std::logic_error("no Application exists: the program creates one before the scene starts");
    }
    return *liveApplications.back();
}

bool Application::HasCurrent() {
    return !liveApplications.empty();
}

std::string Application::BuildVersion() {
    return ZOO_APP_VERSION;
}

bool Application::BuildIsDevelopment() {
#if defined(ZOO_DEVELOPMENT_BUILD)
    return ZOO_DEVELOPMENT_BUILD != 0;
#elif defined(NDEBUG)
    return false;
#else
    return true;
#endif
}

namespace {

struct XdgFolder {
    const char* variable;
    const char* underHome; // where the folder is when the variable is unset
    const char* what;
};

XdgFolder XdgFolderOf(Application::FolderKind kind) {
    switch (kind) {
    case Application::FolderKind::Config:
        return {"XDG_CONFIG_HOME", ".config", "config"};
    case Application::FolderKind::State:
        return {"XDG_STATE_HOME", ".local/state", "state"};
    case Application::FolderKind::Data:
        break;
    }
    return {"XDG_DATA_HOME", ".local/share", "data"};
}

} // namespace

std::filesystem::path Application::DefaultFolder(FolderKind kind, std::string_view companyFolder,
                                                 std::string_view productFolder) {
    return DefaultFolder(kind, companyFolder, productFolder, std::getenv(XdgFolderOf(kind).variable),
                         std::getenv("HOME"));
}

std::filesystem::path Application::DefaultFolder(FolderKind kind, std::string_view companyFolder,
                                                 std::string_view productFolder, const char* xdgHome,
                                                 const char* home) {
    CheckFolderName(companyFolder, "CompanyFolder");
    CheckFolderName(productFolder, "ProductFolder");
    const XdgFolder xdg = XdgFolderOf(kind);
    // A relative XDG_*_HOME is invalid by the XDG rules and is ignored.
    std::filesystem::path base;
    // With XDG_STATE_HOME unset and HOME as /home/u, the State folder for company C and product P
    // is /home/u/.local/state/C/P. An empty variable fails the slash test and so counts as unset.
    if (xdgHome && xdgHome[0] == '/') {
        base = xdgHome;
    } else if (home && home[0] == '/') {
        base = std::filesystem::path(home) / xdg.underHome;
    } else {
        throw std::runtime_error(std::string("no ") + xdg.what + " folder: neither " + xdg.variable +
                                 " nor HOME is set to an absolute path; name one with --data-dir");
    }
    return (base / companyFolder / productFolder).lexically_normal();
}

void Application::RequestAdvertisingIdentifier(AdvertisingIdentifierCallback callback) {
    if (!callback) {
        throw std::invalid_argument("RequestAdvertisingIdentifier: the callback is empty");
    }
    pending.push_back({Time::FrameCount(), std::move(callback)});
}

void Application::PumpMainThread() {
    // A new scene restarts the frame count, so "another frame" is any frame number but the request's.
    const std::int64_t frame = Time::FrameCount();
    // Due requests leave the queue before any callback runs, since a callback may ask again and so
    // grow the pending list. Such a request carries the current frame number and waits for another
    // frame.
    std::vector<PendingRequest> due;
    std::erase_if(pending, [&](PendingRequest& request) {
        // A request from frame 500 is answered on frame 501, but also on frame 3 after a restart,
        // where a test for a later frame would hold it back for hundreds of frames.
        if (request.frame == frame) {
            return false;
        }
        due.push_back(std::move(request));
        return true;
    });
    for (PendingRequest& request : due) {
        std::string errorText;
        const std::string identifier = AdvertisingIdentifier(errorText);
        try {
            request.callback(identifier, true, errorText);
        } catch (const std::exception& e) {
            Log::Error(std::string("The advertising identifier callback failed: ") + e.what());
        }
    }
}

std::string Application::AdvertisingIdentifier(std::string& errorText) {
    std::string identifier = preferences.GetString(AdvertisingIdentifierKey);
    if (!IsUuid(identifier)) {
        // Tells a key that was never stored, which is normal on a first run, from a stored value
        // that is malformed; only the second deserves a warning.
        if (preferences.HasKey(AdvertisingIdentifierKey)) {
            Log::Warning("The stored advertising identifier \"" + identifier +
                         "\" is not a UUID; a new one is made");
        }
        identifier = MakeUuid(identifierSource);
        preferences.SetString(AdvertisingIdentifierKey, identifier);
    } else if (!preferences.IsSaved()) {
        preferences.Save(); // an earlier write failed: the disk may work again
    }
    // Covers both a new identifier and an older one whose repeated save failed again. Otherwise
    // errorText stays empty, which tells the callback that all went well.
    if (!preferences.IsSaved()) {
        errorText = "the advertising identifier could not be stored in \"" + preferences.File().string() +
                    "\"; it holds for this run only";
    }
    return identifier;
}

} // namespace engine
