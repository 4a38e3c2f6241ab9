#include "platform/AnalyticsEnvelope.h"

#include "engine/base/Json.h"
#include "engine/base/NumberText.h"

#include <array>
#include <cmath>
#include <random>
#include <unistd.h>

namespace platform {

namespace {

// The shortest text that reads back as the same float; JSON has no NaN or infinity, so those are null.
void AppendJsonNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += engine::ShortestText(value);
}

} // namespace

std::string NewRandomUuid() {
    std::array<unsigned char, 16> bytes{};
    if (::getentropy(bytes.data(), bytes.size()) != 0) {
        // Only a system without the call gets here; its random device still is not the game's seed.
        std::random_device device;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0FU) | 0x40U);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3FU) | 0x80U);
    constexpr const char* Digits = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(Digits[bytes[i] >> 4U]);
        text.push_back(Digits[bytes[i] & 0x0FU]);
    }
    return text;
}

std::string BuildPlatformName() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "desktop";
#endif
}

// Strings are quoted with bytes that are not UTF-8 replaced: an event with a bad byte is still worth
// recording, and the line stays valid JSON.
std::string PayloadMembers(const AnalyticsEvent& event) {
    std::string members;
    if (event.Kind == AnalyticsEventKind::Design) {
        members += "\"kind\":\"design\",\"id\":";
        engine::Json::AppendQuoted(members, event.Id);
        if (event.Value) {
            members += ",\"value\":";
            AppendJsonNumber(members, *event.Value);
        }
    } else {
        members += "\"kind\":\"error\",\"severity\":";
        engine::Json::AppendQuoted(members, AnalyticsSeverityName(event.Severity));
        members += ",\"message\":";
        engine::Json::AppendQuoted(members, event.Message);
    }
    return members;
}

std::string ToJsonLine(const AnalyticsEnvelope& envelope, const AnalyticsEvent& event) {
    std::string line = "{\"schema\":" + std::to_string(AnalyticsEnvelope::Schema) + ",\"event_id\":";
    engine::Json::AppendQuoted(line, envelope.EventId);
    line += ",\"install_id\":";
    engine::Json::AppendQuoted(line, envelope.InstallId);
    line += ",\"session_id\":";
    engine::Json::AppendQuoted(line, envelope.SessionId);
    line += ",\"seq\":" + std::to_string(envelope.Seq) + ",\"client_utc\":";
    engine::Json::AppendQuoted(line, event.Utc.ToIsoString());
    line += ",\"app_version\":";
    engine::Json::AppendQuoted(line, envelope.AppVersion);
    line += ",\"platform\":";
    engine::Json::AppendQuoted(line, envelope.Platform);
    line += ",\"build\":";
    engine::Json::AppendQuoted(line, envelope.Build);
    line.push_back(',');
    line += PayloadMembers(event);
    line.push_back('}');
    return line;
}

} // namespace platform
