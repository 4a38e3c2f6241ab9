/*
 * Implements a command-line tool that turns a save file into JSON, builds one from JSON, or tells
 * whether the game would load it. RunSaveTool picks the command and returns the exit code: 0 for
 * success, 1 when the file or the input fails, 2 for wrong usage. Dump and Write go through the
 * codec alone, while Check loads a whole GameData and then compares it with the decoded file.
 * Streams are passed in, so results and errors go where the caller chooses.
 */
#include "app/SaveTool.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/system/Application.h"
#include "state/EnclosureData.h"
#include "state/GameData.h"
#include "state/SaveCodec.h"
#include "state/SaveDump.h"
#include "state/SaveFile.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <span>

namespace zoo {
namespace {

constexpr const char* Usage =
    "usage: zoo-save dump FILE      print the save file as JSON\n"
    "       zoo-save write FILE     write the save file from JSON on standard input\n"
    "       zoo-save check FILE     say whether the game would load the save file\n"
    "       zoo-save --version      show the version\n";

// The first message follows the subject on one line and the others are indented below it as
// causes. front() needs ErrorMessages to return at least one message.
void PrintError(std::ostream& err, const std::string& subject, const std::exception& error) {
    const auto messages = ErrorMessages(error);
    err << "zoo-save: " << subject << ": " << messages.front() << '\n';
    for (std::size_t i = 1; i < messages.size(); ++i) {
        err << "  because: " << messages[i] << '\n';
    }
}

std::vector<std::uint8_t> ReadBytes(const std::string& file) {
    const std::string text = engine::ReadWholeFile(file, SaveFile::MaxBytes);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reading and decoding have separate handlers: a failure of any standard exception type is
// reported while reading, but only a SaveFormatError while decoding; others pass to the caller.
int Dump(const std::string& file, std::ostream& out, std::ostream& err) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadBytes(file);
    } catch (const std::exception& e) {
        PrintError(err, file, e);
        return 1;
    }
    try {
        // The JSON text is complete before anything is inserted into the stream, so a file that
        // fails to decode leaves no partial output.
        out << ToDumpJson(DecodeSave(bytes)).Dump(engine::JsonFormat::Spaced) << '\n';
    } catch (const SaveFormatError& e) {
        PrintError(err, file, e);
        return 1;
    }
    return 0;
}

// The target file is not touched until the whole input has been read, parsed and encoded, so bad
// JSON leaves an existing save as it was. Errors name standard input or the file, depending on
// which step failed.
int Write(const std::string& file, std::istream& in, std::ostream& err) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    sGameData data;
    try {
        data = FromDumpJson(engine::Json::Parse(text));
    } catch (const engine::JsonError& e) {
        PrintError(err, "standard input", e);
        return 1;
    } catch (const SaveFormatError& e) {
        PrintError(err, "standard input", e);
        return 1;
    }
    try {
        const auto bytes = EncodeSave(data);
        engine::WriteFileAtomically(file, std::span<const std::uint8_t>(bytes));
    } catch (const engine::FileWriteError& e) {
        PrintError(err, file, e);
        return 1;
    }
    return 0;
}

// The set iterates in ascending order, so slots 5, 0 and 2 give "0, 2, 5"; an empty set gives an
// empty text.
std::string SlotList(const std::set<std::int32_t>& slots) {
    std::string text;
    for (const std::int32_t slot : slots) {
        text += (text.empty() ? "" : ", ") + std::to_string(slot);
    }
    return text;
}

// Where the loaded game differs from what the file holds, so that "ok" hides nothing.
std::vector<std::string> LoadNotes(const sGameData& stored, const GameData& loaded) {
    std::vector<std::string> notes;
    // Walks the file's entries, not the layout's, so an enclosure that has no entry yields no note
    // here. One entry can yield two notes, one for its places and one for its slots.
    for (const auto& [kind, entry] : stored.enclosures) {
        const EnclosureData* enclosure = loaded.GetEnclosuresByAnimal(kind);
        if (!enclosure) {
            notes.push_back("the entry for " + AnimalKindText(kind) +
                            " is of no enclosure of the game's layout: it is ignored");
            continue;
        }
        const std::string name = "the " + AnimalKindText(kind) + " enclosure";
        if (entry.maxNumAnimals != enclosure->MaxNumAnimals()) {
            notes.push_back(name + " was saved with " + std::to_string(entry.maxNumAnimals) +
                            " places: it loads with " + std::to_string(enclosure->MaxNumAnimals()));
        }
        if (entry.enclosedAnimals != enclosure->EnclosedAnimals()) {
            notes.push_back(name + "'s animals in slots " + SlotList(entry.enclosedAnimals) +
                            " load in slots " + SlotList(enclosure->EnclosedAnimals()));
        }
    }
    return notes;
}

// Loads as the game does at start (SaveFile::Read: the codec's checks, then GameData::Load's, such as
// every species of the layout having its entry).
int Check(const std::string& file, std::ostream& out) {
    // The game's own log lines while it loads (such as analytics events dropped because the service
    // is not running here) are not the tool's output.
    struct QuietLog {
        // A member initializer runs before the constructor's body, so this holds the setting from
        // before the log is silenced. The destructor puts it back on every way out of Check.
        bool was = engine::Log::StderrEnabled();
        QuietLog() { engine::Log::SetStderrEnabled(false); }
        ~QuietLog() { engine::Log::SetStderrEnabled(was); }
    } quiet;
    std::unique_ptr<GameData> data;
    try {
        data = SaveFile::Read(file);
    } catch (const std::exception& e) {
        // The reasons go to the normal output, not the error stream, because the verdict is what
        // this command is asked for.
        out << "the game would start a new game:\n";
        for (const auto& message : ErrorMessages(e)) {
            out << "  " << message << '\n';
        }
        return 1;
    }
    // A null result is reported as a missing file, apart from the exceptions above, though both
    // exit with 1.
    if (!data) {
        out << "no save file at " << file << ": the game would start a new game\n";
        return 1;
    }
    out << "ok\n";
    try {
        // The notes own their text, so the temporary bytes and snapshot may be gone before the
        // loop prints. Notes follow "ok" and leave the exit code at 0, since the game does load
        // the file.
        for (const std::string& note : LoadNotes(DecodeSave(ReadBytes(file)), *data)) {
            out << "  " << note << '\n';
        }
    } catch (const std::exception&) {
        // Read has just loaded the same bytes: only a file changed meanwhile gets here.
    }
    return 0;
}

} // namespace

// The arguments come without the program's name: a lone "--version" has size 1, and "dump FILE"
// has size 2.
int RunSaveTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << Usage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "zoo-save (Zoo Isles) " << engine::Application::BuildVersion() << '\n';
        return 0;
    }
    // The options above count only when alone: "--help x" passes this test and ends as an unknown
    // command, while "dump" without a file stops here.
    if (args.size() != 2) {
        err << Usage;
        return 2;
    }
    const std::string& command = args[0];
    const std::string& file = args[1];
    if (command == "dump") {
        return Dump(file, out, err);
    }
    if (command == "write") {
        return Write(file, in, err);
    }
    if (command == "check") {
        return Check(file, out);
    }
    err << "zoo-save: unknown command '" << command << "'\n" << Usage;
    return 2;
}

} // namespace zoo
