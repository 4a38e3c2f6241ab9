#pragma once

#include "engine/base/Clock.h"
#include "engine/base/LogCapture.h"
#include "engine/base/SettableClock.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"
#include "engine/system/ApplicationPump.h"
#include "engine/system/FrameRunner.h"
#include "platform/AnalyticsService.h"
#include "platform/MemoryAnalyticsSink.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoo::testing {

// What the services need around them: an application with its own data folder, a clock standing
// still at a known moment, analytics and the log recorded in memory, and a headless scene with the
// application's answers pumped every frame.
class ServicesFixture : public ::testing::Test {
protected:
    ServicesFixture() {
        engine::Clock::SetCurrent(&clock);
        platform::AnalyticsService::Initialize();
        StartApplication("1.0");
    }

    ~ServicesFixture() override {
        EndScene();
        application.reset();
        engine::Clock::SetCurrent(nullptr);
    }

    // A run of the application at that version over the same data folder, as a relaunch would be.
    void StartApplication(const std::string& version, bool developmentBuild = true,
                          const std::string& productName = "Zoo Isles") {
        EndScene();
        application.reset();
        engine::Application::Settings settings;
        settings.ProductName = productName;
        settings.CompanyFolder = "ostrel";
        settings.ProductFolder = "zoo-isles";
        settings.DataFolder = folder;
        settings.Version = version;
        settings.DevelopmentBuild = developmentBuild;
        application.emplace(settings);
        application->SetAddressOpener(engine::AddressOpener::Recording());
        scene = std::make_unique<engine::Scene>();
        runner = std::make_unique<engine::FrameRunner>(*scene);
        engine::Scene::BuildScope build(*scene);
        scene->CreateGameObject("ApplicationPump").AddComponent<engine::ApplicationPump>();
    }

    void EndScene() {
        runner.reset();
        scene.reset();
    }

    const std::vector<std::string>& OpenedAddresses() { return application->GetAddressOpener().Opened(); }

    static engine::DateTime Start() {
        return engine::DateTime(2026, 12, 20, 10, 0, 0, 0, engine::DateTimeKind::Utc);
    }

    engine::SettableClock clock{Start()};
    engine::LogCapture log;
    platform::MemoryAnalyticsSink analytics;
    test::TempFolder temp{"zoo-services"};
    const std::filesystem::path& folder = temp.path;
    std::optional<engine::Application> application;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::FrameRunner> runner;
};

} // namespace zoo::testing
