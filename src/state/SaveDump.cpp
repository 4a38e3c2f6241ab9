/*
 * Turns a snapshot into the JSON dump and back. ToDumpJson builds the tree without checking the
 * values; FromDumpJson walks it with small typed readers that are handed the path of the value
 * they read, so the first mismatch throws a SaveFormatError naming that field. Members checks the
 * keys of an object before its values are fetched. Date kinds and species numbers outside the
 * enumeration get a text form that the readers turn back into the same bits, and ValidateSnapshot
 * runs last, on the finished snapshot.
 */
#include "state/SaveDump.h"

#include "state/SaveCodec.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

namespace zoo {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::Json;

// By the stored kind bits: the last is a Local time in the repeated hour of a change from summer
// time, which .NET reports as Local but keeps apart.
constexpr std::string_view KindNames[] = {"Unspecified", "Utc", "Local", "LocalAmbiguousDst"};

// The kind sits in the top two bits of the raw value, so the shift leaves an index from 0 to 3 and
// each result has a name: with only the higher bit set it is 2, Local.
Json DateJson(DateTime t) {
    Json j = Json::MakeObject();
    j.Set("ticks", t.Ticks());
    j.Set("kind", std::string(KindNames[t.ToBinaryRaw() >> 62]));
    return j;
}

// Null and empty are kept apart: an absent member leaves its Json as constructed, which goes into
// the dump as null, while a present one without elements becomes an empty array. Enclosure reads
// the same difference back.
Json EnclosureJson(const sEnclosureData& e) {
    Json j = Json::MakeObject();
    j.Set("animalIndex", e.animalIndex);
    j.Set("animalKind", AnimalKindText(e.animalKind));
    Json slots;
    // Absence is a flag of its own here because a plain set cannot tell null from empty; the two
    // arrays below are optionals instead.
    if (!e.enclosedAnimalsAbsent) {
        slots = Json::MakeArray();
        for (const auto slot : e.enclosedAnimals) {
            slots.Push(slot);
        }
    }
    j.Set("enclosedAnimals", std::move(slots));
    j.Set("maxNumAnimals", e.maxNumAnimals);
    Json times;
    if (e.animalLifeExpiration) {
        times = Json::MakeArray();
        for (const auto& t : *e.animalLifeExpiration) {
            times.Push(DateJson(t));
        }
    }
    j.Set("animalLifeExpiration", std::move(times));
    Json flags;
    if (e.deadAnimalTrackSent) {
        flags = Json::MakeArray();
        for (const bool sent : *e.deadAnimalTrackSent) {
            flags.Push(sent);
        }
    }
    j.Set("deadAnimalTrackSent", std::move(flags));
    return j;
}

// --- reading ------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw SaveFormatError(path + ": " + message);
}

// Extends a path by a member: "enclosures[1].value" and "maxNumAnimals" give
// "enclosures[1].value.maxNumAnimals". At the root the path is empty and the key stands alone,
// without a leading dot.
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

void Expect(const Json& j, Json::Type type, const std::string& path) {
    if (j.GetType() != type) {
        Fail(path, "expected " + std::string(Json::KindName(type)) + ", found " +
                       std::string(Json::KindName(j.GetType())));
    }
}

// An object with exactly the given keys; `optional` ones may be left out.
void Members(const Json& j, const std::string& path, std::initializer_list<std::string_view> required,
             std::initializer_list<std::string_view> optional = {}) {
    Expect(j, Json::Type::Object, path.empty() ? "the dump" : path);
    // Unknown keys are looked for before missing ones, so a misspelt key is reported under the
    // spelling in the dump and not as the absence of the right one.
    for (const auto& [key, value] : j.AsObject()) {
        if (std::find(required.begin(), required.end(), key) == required.end() &&
            std::find(optional.begin(), optional.end(), key) == optional.end()) {
            Fail(Join(path, key), "unknown field");
        }
    }
    // Once this loop has passed, callers can fetch the required keys with Get; optional ones still
    // have to go through Find.
    for (const auto key : required) {
        if (!j.Find(key)) {
            Fail(Join(path, key), "missing field");
        }
    }
}

std::int32_t Int32(const Json& j, const std::string& path) {
    Expect(j, Json::Type::Int, path);
    const std::int64_t v = j.AsInt();
    // The range is tested on the 64-bit value, before the narrowing cast: 2147483648 is refused
    // and does not turn into a negative number.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        Fail(path, std::to_string(v) + " does not fit in 32 bits");
    }
    return static_cast<std::int32_t>(v);
}

bool Bool(const Json& j, const std::string& path) {
    Expect(j, Json::Type::Bool, path);
    return j.AsBool();
}

AnimalKind Kind(const Json& j, const std::string& path) {
    Expect(j, Json::Type::String, path);
    const std::string& text = j.AsString();
    if (const auto kind = ParseAnimalKind(text)) {
        return *kind;
    }
    // A number that is no species, written as the dump writes it.
    const std::size_t digits = text.starts_with('-') ? 1 : 0;
    // Ten digits are as many as the longest Int32 has, and the limit also keeps std::stoll from
    // overflowing. A lone minus sign or an empty text has no digit and is refused.
    if (text.size() > digits && text.size() <= digits + 10 &&
        std::all_of(text.begin() + static_cast<long>(digits), text.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const long long number = std::stoll(text);
        // Ten digits can still exceed Int32, as 9999999999 does. Comparing with the printed number
        // leaves one spelling for each value: "14" is taken, "014" and "-0" are not.
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max() && std::to_string(number) == text) {
            return static_cast<AnimalKind>(number);
        }
    }
    Fail(path, "\"" + text + "\" is not an AnimalKind");
}

DateTime Date(const Json& j, const std::string& path) {
    Members(j, path, {"ticks", "kind"});
    const Json& ticks = j.Get("ticks");
    Expect(ticks, Json::Type::Int, Join(path, "ticks"));
    // The ticks share one 64-bit word with the kind bits. A negative number would set those bits,
    // so the range must be checked before the two are combined below.
    if (ticks.AsInt() < 0 || ticks.AsInt() > DateTime::MaxTicks) {
        Fail(Join(path, "ticks"),
             std::to_string(ticks.AsInt()) + " is outside 0-" + std::to_string(DateTime::MaxTicks));
    }
    const Json& kind = j.Get("kind");
    Expect(kind, Json::Type::String, Join(path, "kind"));
    const auto found = std::find(std::begin(KindNames), std::end(KindNames), kind.AsString());
    if (found == std::end(KindNames)) {
        Fail(Join(path, "kind"),
             "\"" + kind.AsString() + "\" is not Unspecified, Utc, Local or LocalAmbiguousDst");
    }
    // The position in KindNames is the stored kind itself, so the order of that table must not
    // change. For "Utc" with 5 ticks the result is 5 with bit 62 set.
    const auto kindBits = static_cast<std::uint64_t>(found - std::begin(KindNames));
    return DateTime::FromBinaryRaw(static_cast<std::uint64_t>(ticks.AsInt()) | (kindBits << 62));
}

// A present, non-null array member; nullptr for null or a missing member.
const Json* OptionalArray(const Json& owner, std::string_view key, const std::string& path) {
    const Json* j = owner.Find(key);
    if (!j || j->IsNull()) {
        return nullptr;
    }
    Expect(*j, Json::Type::Array, path);
    return j;
}

sEnclosureData Enclosure(const Json& j, const std::string& path) {
    Members(j, path, {"animalIndex", "animalKind", "enclosedAnimals", "maxNumAnimals"},
            {"animalLifeExpiration", "deadAnimalTrackSent"});
    sEnclosureData e;
    e.animalIndex = Int32(j.Get("animalIndex"), Join(path, "animalIndex"));
    e.animalKind = Kind(j.Get("animalKind"), Join(path, "animalKind"));
    const std::string slotsPath = Join(path, "enclosedAnimals");
    const Json& slots = j.Get("enclosedAnimals");
    // The key is required but its value may be null, which is remembered apart from an empty list:
    // the encoder writes a null member for the first and a set without elements for the second.
    e.enclosedAnimalsAbsent = slots.IsNull();
    if (!e.enclosedAnimalsAbsent) {
        Expect(slots, Json::Type::Array, slotsPath);
    }
    for (std::size_t i = 0; !e.enclosedAnimalsAbsent && i < slots.Size(); ++i) {
        const std::int32_t slot = Int32(slots.At(i), Index(slotsPath, i));
        // The set would drop a repeated slot silently, so the result of the insertion is what
        // reveals it. This is stricter than DecodeSave, which takes a slot listed twice as one.
        if (!e.enclosedAnimals.insert(slot).second) {
            Fail(Index(slotsPath, i), "slot " + std::to_string(slot) + " is listed twice");
        }
    }
    e.maxNumAnimals = Int32(j.Get("maxNumAnimals"), Join(path, "maxNumAnimals"));
    const std::string timesPath = Join(path, "animalLifeExpiration");
    if (const Json* times = OptionalArray(j, "animalLifeExpiration", timesPath)) {
        // Made present before the loop, so that an empty array is read as an empty list and not as
        // an absent one.
        e.animalLifeExpiration.emplace();
        for (std::size_t i = 0; i < times->Size(); ++i) {
            e.animalLifeExpiration->push_back(Date(times->At(i), Index(timesPath, i)));
        }
    }
    const std::string flagsPath = Join(path, "deadAnimalTrackSent");
    if (const Json* flags = OptionalArray(j, "deadAnimalTrackSent", flagsPath)) {
        e.deadAnimalTrackSent.emplace();
        for (std::size_t i = 0; i < flags->Size(); ++i) {
            e.deadAnimalTrackSent->push_back(Bool(flags->At(i), Index(flagsPath, i)));
        }
    }
    return e;
}

} // namespace

Json ToDumpJson(const sGameData& data) {
    Json j = Json::MakeObject();
    j.Set("waitingReward", data.waitingReward);
    j.Set("rewardOnTime", DateJson(data.rewardOnTime));
    j.Set("fillUpTime", DateJson(data.fillUpTime));
    j.Set("remainingBoxes", data.remainingBoxes);
    j.Set("currentIslandId", data.currentIslandId);
    Json entries = Json::MakeArray();
    // Entries keep the order of the snapshot, and the key is written apart from the animalKind
    // inside the value, so a dump can show the two disagreeing.
    for (const auto& [kind, enclosure] : data.enclosures) {
        Json entry = Json::MakeObject();
        entry.Set("key", AnimalKindText(kind));
        entry.Set("value", EnclosureJson(enclosure));
        entries.Push(std::move(entry));
    }
    j.Set("enclosures", std::move(entries));
    j.Set("tutorialStep", data.tutorialStep);
    j.Set("foodCount", data.foodCount);
    return j;
}

sGameData FromDumpJson(const Json& json) {
    Members(json, "",
            {"waitingReward", "rewardOnTime", "fillUpTime", "remainingBoxes", "currentIslandId", "enclosures",
             "tutorialStep", "foodCount"});
    sGameData data;
    data.waitingReward = Bool(json.Get("waitingReward"), "waitingReward");
    data.rewardOnTime = Date(json.Get("rewardOnTime"), "rewardOnTime");
    data.fillUpTime = Date(json.Get("fillUpTime"), "fillUpTime");
    data.remainingBoxes = Int32(json.Get("remainingBoxes"), "remainingBoxes");
    data.currentIslandId = Int32(json.Get("currentIslandId"), "currentIslandId");
    const Json& entries = json.Get("enclosures");
    Expect(entries, Json::Type::Array, "enclosures");
    for (std::size_t i = 0; i < entries.Size(); ++i) {
        const std::string path = Index("enclosures", i);
        const Json& entry = entries.At(i);
        Members(entry, path, {"key", "value"});
        const AnimalKind kind = Kind(entry.Get("key"), Join(path, "key"));
        // Appending accepts a species that is already there; the second entry is left for
        // ValidateSnapshot to refuse.
        data.enclosures.emplace_back(kind, Enclosure(entry.Get("value"), Join(path, "value")));
    }
    data.tutorialStep = Int32(json.Get("tutorialStep"), "tutorialStep");
    data.foodCount = Int32(json.Get("foodCount"), "foodCount");
    // Needs the complete list of entries, since it compares them with each other and each key with
    // the species inside its value.
    ValidateSnapshot(data);
    return data;
}

} // namespace zoo
