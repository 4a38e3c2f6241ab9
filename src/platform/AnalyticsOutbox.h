#pragma once

#include "engine/base/AtomicFile.h"
#include "platform/AnalyticsEnvelope.h"
#include "platform/AnalyticsEvent.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// Lines waiting for the server, oldest first.
struct AnalyticsBatch {
    // Newline-delimited JSON, every line ending in a line break.
    std::string Lines;
    int Count = 0;
    std::uint64_t LastSeq = 0;
};

// analytics.jsonl in the data folder: the local record of every event, and the outbox the uploader
// sends from. Each event is one line with its envelope (see ToJsonLine), appended whole with a single
// write and the file closed again, so a kill leaves whole lines only; a part written on a full disk is
// cut back, costing that event and one warning. Only a regular file is appended to.
//
// Beside it, analytics-outbox.json keeps the install id and the seq of the last line the server
// acknowledged, replaced atomically after each acknowledgement: a kill before that sends the batch
// again, which the server removes by event_id. The next seq is recovered from the files at start.
//
// While uploads are off (no endpoint or no consent) the file rotates at engine::AppendedFileLimit to
// analytics.jsonl.1 as the developer log does. While they are on, a `.1` still holding lines not
// uploaded is never replaced: the file grows up to SizeLimit instead, and only then rotates, dropping
// the oldest lines not uploaded (logged with their count). Acknowledged lines are trimmed: the `.1`
// once all of it is uploaded, analytics.jsonl once all of it is.
//
// Append runs on the main thread; NextBatch and Acknowledge on the uploader's thread.
class AnalyticsOutbox {
public:
    static constexpr std::string_view FileName = "analytics.jsonl";
    static constexpr std::string_view MarkFileName = "analytics-outbox.json";
    static constexpr std::uintmax_t SizeLimit = 4 * engine::AppendedFileLimit;

    struct Identity {
        std::string AppVersion;
        std::string Platform;
        std::string Build;
    };

    // Reads what earlier launches left (the mark, the last seq); writes nothing until the first event.
    AnalyticsOutbox(std::filesystem::path folder, Identity identity);
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    void Append(const AnalyticsEvent& event);

    void SetUploading(bool on) { uploading = on; }
    bool IsUploading() const { return uploading; }

    // Up to maxEvents lines after the acknowledged one, oldest first.
    AnalyticsBatch NextBatch(int maxEvents) const;
    // The server has every line up to lastSeq: commits the mark, then trims what it covers. A mark that
    // cannot be written is logged through the returned text (empty when all went well).
    std::string Acknowledge(std::uint64_t lastSeq);

    std::uint64_t LastSeq() const { return lastSeq; }
    std::uint64_t UploadedSeq() const { return uploadedSeq; }
    std::uint64_t Waiting() const { return lastSeq - std::min<std::uint64_t>(uploadedSeq, lastSeq); }
    const std::string& InstallId() const { return installId; }
    const std::string& SessionId() const { return sessionId; }
    const std::filesystem::path& Path() const { return path; }

    // Told on the main thread after every event appended (the uploader wakes to count them).
    void SetAppendListener(std::function<void()> listener);

private:
    void Recover();
    void WriteLine(const std::string& line, std::uint64_t seq);
    void Rotate(std::size_t incoming);
    void StoreMark(std::uint64_t acknowledged) const;

    std::filesystem::path folder;
    std::filesystem::path path;
    std::filesystem::path olderPath;
    Identity identity;
    std::string installId;
    std::string sessionId;
    bool markStored = false;
    bool failing = false;

    mutable std::mutex files;
    std::atomic<bool> uploading{false};
    std::atomic<std::uint64_t> lastSeq{0};
    std::atomic<std::uint64_t> uploadedSeq{0};
    // The seqs that analytics.jsonl.1 holds (0: none known).
    std::uint64_t olderFirstSeq = 0;
    std::uint64_t olderLastSeq = 0;
    std::uint64_t currentFirstSeq = 0;
    std::function<void()> appendListener;
};

// The seq of one line of analytics.jsonl, 0 for a line without one (written before the envelope).
std::uint64_t SeqOfLine(std::string_view line);

} // namespace platform
