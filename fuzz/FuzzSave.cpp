// libFuzzer target for the save-file load path. For any input: the NRBF reader gives a graph or a
// FormatError; a graph it gives is written back by the writer into a stream that reads to the
// same graph (same bytes again); DecodeSave gives a snapshot or a SaveFormatError; a snapshot
// survives EncodeSave and DecodeSave unchanged, and EncodeSave writes what the writer makes of it.
// Anything else (a crash, another exception, a sanitizer report, a hang) is a finding.
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const auto once = nrbf::WriteGraph(nrbf::ReadGraph(bytes));
        if (nrbf::WriteGraph(nrbf::ReadGraph(once)) != once) {
            __builtin_trap();
        }
    } catch (const nrbf::FormatError&) {
        // malformed input: the expected outcome
    }
    try {
        const zoo::sGameData snapshot = zoo::DecodeSave(bytes);
        const auto encoded = zoo::EncodeSave(snapshot);
        if (!(zoo::ToDumpJson(zoo::DecodeSave(encoded)) == zoo::ToDumpJson(snapshot))) {
            __builtin_trap();
        }
        // The snapshot's encoder writes what the generic writer makes of the same objects.
        if (nrbf::WriteGraph(nrbf::ReadGraph(encoded)) != encoded) {
            __builtin_trap();
        }
    } catch (const zoo::SaveFormatError&) {
        // likewise
    }
    return 0;
}
