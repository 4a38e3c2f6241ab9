#include "state/SaveCodec.h"

#include "nrbf/ByteSink.h"
#include "nrbf/Reader.h"
#include "state/SaveTypeNames.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>

namespace zoo {
namespace {

using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::ClassObject;
using nrbf::Graph;
using nrbf::ObjectId;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;
using namespace savenames;

// --- encoding ------------------------------------------------------------------------------------

std::shared_ptr<const ClassInfo> MakeClass(std::string name, std::string library,
                                           std::vector<nrbf::MemberInfo> members) {
    return std::make_shared<const ClassInfo>(
        ClassInfo{std::move(name), std::move(library), std::move(members)});
}

// The class records the writer emits, the same for every save: built once.
struct SaveClasses {
    TypeNames names;
    TypeInfo pairType = TypeInfo::SystemClass(names.pair);
    std::shared_ptr<const ClassInfo> gameInfo =
        MakeClass("sGameData", names.library,
                  {{"waitingReward", TypeInfo::Primitive(PrimitiveType::Boolean)},
                   {"rewardOnTime", TypeInfo::Primitive(PrimitiveType::DateTime)},
                   {"fillUpTime", TypeInfo::Primitive(PrimitiveType::DateTime)},
                   {"remainingBoxes", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"currentIslandId", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"enclosures", TypeInfo::SystemClass(names.dictionary)},
                   {"tutorialStep", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"foodCount", TypeInfo::Primitive(PrimitiveType::Int32)}});
    std::shared_ptr<const ClassInfo> emptyDictionaryInfo =
        MakeClass(names.dictionary, "",
                  {{"Version", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"Comparer", TypeInfo::SystemClass(names.enumComparer)},
                   {"HashSize", TypeInfo::Primitive(PrimitiveType::Int32)}});
    std::shared_ptr<const ClassInfo> dictionaryInfo =
        MakeClass(names.dictionary, "",
                  {{"Version", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"Comparer", TypeInfo::SystemClass(names.enumComparer)},
                   {"HashSize", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"KeyValuePairs", TypeInfo::SystemClass(names.pair + "[]")}});
    std::shared_ptr<const ClassInfo> enumComparerInfo = MakeClass(names.enumComparer, "", {});
    std::shared_ptr<const ClassInfo> pairInfo =
        MakeClass(names.pair, "",
                  {{"key", TypeInfo::Class("AnimalKind", names.library)},
                   {"value", TypeInfo::Class("sEnclosureData", names.library)}});
    std::shared_ptr<const ClassInfo> kindInfo =
        MakeClass("AnimalKind", names.library, {{"value__", TypeInfo::Primitive(PrimitiveType::Int32)}});
    std::shared_ptr<const ClassInfo> enclosureInfo =
        MakeClass("sEnclosureData", names.library,
                  {{"animalIndex", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"animalKind", TypeInfo::Class("AnimalKind", names.library)},
                   {"enclosedAnimals", TypeInfo::Class(names.hashSet, SystemCoreLibrary)},
                   {"maxNumAnimals", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"animalLifeExpiration", TypeInfo::SystemClass("System.DateTime[]")},
                   {"deadAnimalTrackSent", TypeInfo::PrimitiveArray(PrimitiveType::Boolean)}});
    std::shared_ptr<const ClassInfo> emptySetInfo =
        MakeClass(names.hashSet, SystemCoreLibrary,
                  {{"Version", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"Comparer", TypeInfo::SystemClass(names.intComparer)},
                   {"Capacity", TypeInfo::Primitive(PrimitiveType::Int32)}});
    std::shared_ptr<const ClassInfo> setInfo =
        MakeClass(names.hashSet, SystemCoreLibrary,
                  {{"Version", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"Comparer", TypeInfo::SystemClass(names.intComparer)},
                   {"Capacity", TypeInfo::Primitive(PrimitiveType::Int32)},
                   {"Elements", TypeInfo::PrimitiveArray(PrimitiveType::Int32)}});
    std::shared_ptr<const ClassInfo> intComparerInfo = MakeClass(names.intComparer, "", {});
};

const SaveClasses& Classes() {
    static const SaveClasses classes;
    return classes;
}

// Writes the snapshot's stream as the formatter's ObjectWriter does, straight from the snapshot:
// records in the writer's order (referenced objects queued behind their referrer, value types
// inline), its id numbering, and a class's first record in full, later ones of the same shape as
// ClassWithId. A graph read from this stream is written back by nrbf::Writer byte for byte.
class Encoder {
public:
    explicit Encoder(const sGameData& data) : data(data), out(ExpectedSize(data)) {
        queue.reserve(4 * data.enclosures.size() + 4);
    }

    std::vector<std::uint8_t> Run() {
        const std::int32_t rootId = Lookup(Referenced::Other);
        out.U8(Code(nrbf::RecordType::SerializationHeader));
        out.I32(rootId);
        out.I32(-1); // the header id: no remoting headers
        out.I32(1);  // format version 1.0
        out.I32(0);
        gameLibrary = NewLibrary(c.names.library);
        Root(rootId);
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const Pending pending = queue[next]; // a copy: writing it queues more
            TopLevel(pending);
        }
        out.U8(Code(nrbf::RecordType::MessageEnd));
        return out.Take();
    }

private:
    // The objects written after their referrer, with what they are written from.
    enum class Part { Dictionary, EnumComparer, Pairs, Set, Expirations, Deaths, IntComparer, SetElements };
    struct Pending {
        Part part;
        std::int32_t id;
        const sEnclosureData* enclosure = nullptr;
    };

    // The first record of a class name, whose shape later records of that name may refer to.
    struct Shape {
        const ClassInfo* info = nullptr;
        std::int32_t id = 0;
    };

    // The one object referenced more than once: every set shares the int comparer.
    enum class Referenced { IntComparer, Other };

    static std::uint8_t Code(nrbf::RecordType type) { return static_cast<std::uint8_t>(type); }

    static std::size_t ExpectedSize(const sGameData& data) {
        // The class records of the first enclosure, then a few hundred bytes for each further one.
        return 2048 + 512 * data.enclosures.size();
    }

    // --- ids ---------------------------------------------------------------------------------
    // Every look-up of a referenced object moves the counter on, unless it is the object looked
    // up just before; value types take the counter negated; new libraries take it too and break
    // the run of look-ups.

    std::int32_t NextId() { return counter++; }

    std::int32_t Lookup(Referenced object) {
        if (object == Referenced::IntComparer && previousWasIntComparer) {
            return intComparerId;
        }
        const std::int32_t fresh = NextId();
        previousWasIntComparer = object == Referenced::IntComparer;
        if (object != Referenced::IntComparer) {
            return fresh;
        }
        if (intComparerId == 0) {
            intComparerId = fresh;
            queue.push_back({Part::IntComparer, fresh});
        }
        return intComparerId;
    }

    void Refer(Part part, const sEnclosureData* enclosure = nullptr) {
        const std::int32_t id = Lookup(Referenced::Other);
        queue.push_back({part, id, enclosure});
        Reference(id);
    }

    void Reference(std::int32_t id) {
        out.U8(Code(nrbf::RecordType::MemberReference));
        out.I32(id);
    }

    std::int32_t NewLibrary(const std::string& name) {
        const std::int32_t id = NextId();
        previousWasIntComparer = false;
        out.U8(Code(nrbf::RecordType::BinaryLibrary));
        out.I32(id);
        out.String(name);
        return id;
    }

    std::int32_t LibraryId(const std::string& name) const {
        return name == SystemCoreLibrary ? coreLibrary : gameLibrary;
    }

    // --- records -----------------------------------------------------------------------------

    void ClassRecord(const ClassInfo& info, std::int32_t id, Shape& shape) {
        if (shape.info == &info) {
            out.U8(Code(nrbf::RecordType::ClassWithId));
            out.I32(id);
            out.I32(shape.id);
            return;
        }
        if (!shape.info) {
            shape = {&info, id};
        }
        const bool system = info.libraryName.empty();
        out.U8(Code(system ? nrbf::RecordType::SystemClassWithMembersAndTypes
                           : nrbf::RecordType::ClassWithMembersAndTypes));
        out.I32(id);
        out.String(info.name);
        out.I32(static_cast<std::int32_t>(info.members.size()));
        for (const auto& member : info.members) {
            out.String(member.name);
        }
        for (const auto& member : info.members) {
            out.U8(static_cast<std::uint8_t>(member.type.binaryType));
        }
        for (const auto& member : info.members) {
            const TypeInfo& type = member.type;
            if (type.binaryType == BinaryType::Primitive || type.binaryType == BinaryType::PrimitiveArray) {
                out.U8(static_cast<std::uint8_t>(type.primitiveType));
            } else if (type.binaryType == BinaryType::SystemClass || type.binaryType == BinaryType::Class) {
                out.String(type.className);
            }
            if (type.binaryType == BinaryType::Class) {
                out.I32(LibraryId(type.libraryName));
            }
        }
        if (!system) {
            out.I32(LibraryId(info.libraryName));
        }
    }

    void Int32(std::int32_t v) { out.I32(v); }
    void DateTime(const engine::DateTime& t) { out.Little(t.ToBinaryRaw(), 8); }

    void Root(std::int32_t id) {
        ClassRecord(*c.gameInfo, id, gameShape);
        out.U8(data.waitingReward ? 1 : 0);
        DateTime(data.rewardOnTime);
        DateTime(data.fillUpTime);
        Int32(data.remainingBoxes);
        Int32(data.currentIslandId);
        Refer(Part::Dictionary);
        Int32(data.tutorialStep);
        Int32(data.foodCount);
    }

    void TopLevel(const Pending& pending) {
        switch (pending.part) {
        case Part::Dictionary:
            return Dictionary(pending.id);
        case Part::EnumComparer:
            return ClassRecord(*c.enumComparerInfo, pending.id, enumComparerShape);
        case Part::Pairs:
            return Pairs(pending.id);
        case Part::Set:
            return Set(pending.id, *pending.enclosure);
        case Part::Expirations:
            return PrimitiveArray(pending.id, PrimitiveType::DateTime,
                                  *pending.enclosure->animalLifeExpiration,
                                  [&](const engine::DateTime& t) { DateTime(t); });
        case Part::Deaths:
            return PrimitiveArray(pending.id, PrimitiveType::Boolean, *pending.enclosure->deadAnimalTrackSent,
                                  [&](bool sent) { out.U8(sent ? 1 : 0); });
        case Part::IntComparer:
            return ClassRecord(*c.intComparerInfo, pending.id, intComparerShape);
        case Part::SetElements:
            return PrimitiveArray(pending.id, PrimitiveType::Int32, pending.enclosure->enclosedAnimals,
                                  [&](std::int32_t slot) { Int32(slot); });
        }
    }

    void Dictionary(std::int32_t id) {
        const auto& entries = data.enclosures;
        ClassRecord(entries.empty() ? *c.emptyDictionaryInfo : *c.dictionaryInfo, id, dictionaryShape);
        Int32(static_cast<std::int32_t>(entries.size()));
        Refer(Part::EnumComparer);
        Int32(HashSize(entries.size()));
        if (!entries.empty()) {
            Refer(Part::Pairs);
        }
    }

    void Pairs(std::int32_t id) {
        out.U8(Code(nrbf::RecordType::BinaryArray));
        out.I32(id);
        out.U8(static_cast<std::uint8_t>(nrbf::BinaryArrayType::Single));
        out.I32(1); // rank
        out.I32(static_cast<std::int32_t>(data.enclosures.size()));
        out.U8(static_cast<std::uint8_t>(c.pairType.binaryType));
        out.String(c.pairType.className);
        for (const auto& [kind, enclosure] : data.enclosures) {
            ClassRecord(*c.pairInfo, -NextId(), pairShape);
            Kind(kind);
            Enclosure(enclosure);
        }
    }

    void Kind(AnimalKind kind) {
        ClassRecord(*c.kindInfo, -NextId(), kindShape);
        Int32(static_cast<std::int32_t>(kind));
    }

    void Enclosure(const sEnclosureData& e) {
        const std::int32_t id = -NextId();
        // Its set's type is the first to need System.Core, even when the set itself is null.
        if (coreLibrary == 0) {
            coreLibrary = NewLibrary(SystemCoreLibrary);
        }
        ClassRecord(*c.enclosureInfo, id, enclosureShape);
        Int32(e.animalIndex);
        Kind(e.animalKind);
        OrNull(!e.enclosedAnimalsAbsent, Part::Set, e);
        Int32(e.maxNumAnimals);
        OrNull(e.animalLifeExpiration.has_value(), Part::Expirations, e);
        OrNull(e.deadAnimalTrackSent.has_value(), Part::Deaths, e);
    }

    void OrNull(bool present, Part part, const sEnclosureData& e) {
        if (present) {
            Refer(part, &e);
        } else {
            out.U8(Code(nrbf::RecordType::ObjectNull));
        }
    }

    void Set(std::int32_t id, const sEnclosureData& e) {
        const std::set<std::int32_t>& slots = e.enclosedAnimals;
        ClassRecord(slots.empty() ? *c.emptySetInfo : *c.setInfo, id, setShape);
        Int32(static_cast<std::int32_t>(slots.size()));
        Reference(Lookup(Referenced::IntComparer));
        Int32(HashSize(slots.size()));
        if (!slots.empty()) {
            Refer(Part::SetElements, &e);
        }
    }

    template <class Elements, class WriteElement>
    void PrimitiveArray(std::int32_t id, PrimitiveType type, const Elements& elements, WriteElement write) {
        out.U8(Code(nrbf::RecordType::ArraySinglePrimitive));
        out.I32(id);
        out.I32(static_cast<std::int32_t>(elements.size()));
        out.U8(static_cast<std::uint8_t>(type));
        for (const auto& element : elements) {
            write(element);
        }
    }

    const SaveClasses& c = Classes();
    const sGameData& data;
    nrbf::ByteSink out;
    std::vector<Pending> queue;
    std::int32_t counter = 1;
    std::int32_t gameLibrary = 0;
    std::int32_t coreLibrary = 0;
    std::int32_t intComparerId = 0;
    bool previousWasIntComparer = false;
    Shape gameShape, dictionaryShape, enumComparerShape, pairShape, kindShape, enclosureShape, setShape,
        intComparerShape;
};

// --- the game's own streams ----------------------------------------------------------------------

// Reads a stream in the records and shapes EncodeSave writes, taking each value where it puts it,
// without a graph. Its result is used only when encoding it gives back the stream's bytes, so it
// never reads a stream otherwise than the graph path does; that lets it check little on the way.
// nullopt for any other stream: the formatter's, another writer's, a damaged one.
class OwnStreamReader {
public:
    explicit OwnStreamReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::optional<sGameData> Run() {
        try {
            sGameData data = Read();
            if (pos != bytes.size() || !std::ranges::equal(EncodeSave(data), bytes)) {
                return std::nullopt;
            }
            return data;
        } catch (const NotOurs&) {
            return std::nullopt;
        }
    }

private:
    struct NotOurs {};

    static void Expect(bool holds) {
        if (!holds) {
            throw NotOurs{};
        }
    }

    // --- bytes ---------------------------------------------------------------------------------

    std::uint64_t Little(std::size_t n) {
        Expect(bytes.size() - pos >= n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= std::uint64_t{bytes[pos + i]} << (8 * i);
        }
        pos += n;
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Little(4))); }
    engine::DateTime DateTime() {
        const std::uint64_t raw = Little(8);
        Expect((raw & ~(std::uint64_t{3} << 62)) <= nrbf::MaxDateTimeTicks);
        return engine::DateTime::FromBinaryRaw(raw);
    }
    void Skip(std::size_t n) {
        Expect(bytes.size() - pos >= n);
        pos += n;
    }
    void SkipString() {
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            Expect(shift < 35);
            const std::uint8_t b = U8();
            length |= static_cast<std::size_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                break;
            }
        }
        Skip(length);
    }
    // The next record is of this type.
    void Record(nrbf::RecordType type) { Expect(U8() == static_cast<std::uint8_t>(type)); }
    // A member reference or a null: whether the object is there.
    bool ReferenceOrNull() {
        const std::uint8_t code = U8();
        if (code == static_cast<std::uint8_t>(nrbf::RecordType::ObjectNull)) {
            return false;
        }
        Expect(code == static_cast<std::uint8_t>(nrbf::RecordType::MemberReference));
        Skip(4);
        return true;
    }

    // --- records -------------------------------------------------------------------------------

    // Passes over the libraries and the class record that follows; the members of its shape, the
    // shape of a ClassWithId being that of the first full record of its name (`first`).
    int ClassRecord(int& first) {
        std::uint8_t code = U8();
        while (code == static_cast<std::uint8_t>(nrbf::RecordType::BinaryLibrary)) {
            Skip(4);
            SkipString();
            code = U8();
        }
        if (code == static_cast<std::uint8_t>(nrbf::RecordType::ClassWithId)) {
            Expect(first >= 0);
            Skip(8);
            return first;
        }
        const bool system =
            code == static_cast<std::uint8_t>(nrbf::RecordType::SystemClassWithMembersAndTypes);
        Expect(system || code == static_cast<std::uint8_t>(nrbf::RecordType::ClassWithMembersAndTypes));
        Skip(4);
        SkipString();
        const std::int32_t members = I32();
        Expect(members >= 0 && members <= 8);
        for (std::int32_t i = 0; i < members; ++i) {
            SkipString();
        }
        std::array<std::uint8_t, 8> types{};
        for (std::int32_t i = 0; i < members; ++i) {
            types[static_cast<std::size_t>(i)] = U8();
        }
        for (std::int32_t i = 0; i < members; ++i) {
            switch (static_cast<BinaryType>(types[static_cast<std::size_t>(i)])) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Skip(1);
                break;
            case BinaryType::SystemClass:
                SkipString();
                break;
            case BinaryType::Class:
                SkipString();
                Skip(4);
                break;
            default:
                break;
            }
        }
        if (!system) {
            Skip(4);
        }
        if (first < 0) {
            first = members;
        }
        return members;
    }

    // An ArraySinglePrimitive record of this element type: its length.
    std::int32_t PrimitiveArray(PrimitiveType type) {
        Record(nrbf::RecordType::ArraySinglePrimitive);
        Skip(4);
        const std::int32_t length = I32();
        Expect(length >= 0 && static_cast<std::size_t>(length) <= bytes.size() - pos);
        Expect(U8() == static_cast<std::uint8_t>(type));
        return length;
    }

    sGameData Read() {
        Record(nrbf::RecordType::SerializationHeader);
        Skip(16);
        sGameData data;
        ClassRecord(gameShape);
        const std::uint8_t waiting = U8();
        Expect(waiting <= 1);
        data.waitingReward = waiting == 1;
        data.rewardOnTime = DateTime();
        data.fillUpTime = DateTime();
        data.remainingBoxes = I32();
        data.currentIslandId = I32();
        Expect(ReferenceOrNull());
        data.tutorialStep = I32();
        data.foodCount = I32();

        const bool entries = ClassRecord(dictionaryShape) == 4;
        const std::int32_t count = I32();
        Expect(ReferenceOrNull());
        Skip(4); // HashSize
        Expect(!entries || ReferenceOrNull());
        ClassRecord(enumComparerShape);
        if (!entries) {
            Record(nrbf::RecordType::MessageEnd);
            return data;
        }
        Record(nrbf::RecordType::BinaryArray);
        Skip(9); // id, array type, rank
        Expect(I32() == count && count > 0 && static_cast<std::size_t>(count) <= bytes.size() - pos);
        Skip(1);
        SkipString();
        Entries(data, count);
        Record(nrbf::RecordType::MessageEnd);
        return data;
    }

    void Entries(sGameData& data, std::int32_t count) {
        // What each enclosure refers to, written after all the pairs in this order.
        struct Parts {
            bool set, expirations, deaths;
        };
        std::vector<Parts> parts;
        parts.reserve(static_cast<std::size_t>(count));
        data.enclosures.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            ClassRecord(pairShape);
            const AnimalKind key = Kind();
            sEnclosureData& e = data.enclosures.emplace_back(key, sEnclosureData()).second;
            ClassRecord(enclosureShape);
            e.animalIndex = I32();
            e.animalKind = Kind();
            const bool set = ReferenceOrNull();
            e.enclosedAnimalsAbsent = !set;
            e.maxNumAnimals = I32();
            const bool expirations = ReferenceOrNull();
            const bool deaths = ReferenceOrNull();
            parts.push_back({set, expirations, deaths});
        }
        std::vector<std::size_t> withSlots; // the enclosures whose set has elements, in order
        withSlots.reserve(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            sEnclosureData& e = data.enclosures[i].second;
            if (parts[i].set) {
                const bool full = ClassRecord(setShape) == 4;
                Skip(4); // Version
                Skip(5); // the comparer's reference
                Skip(4); // Capacity
                Expect(!full || ReferenceOrNull());
                if (full) {
                    withSlots.push_back(i);
                }
            }
            if (parts[i].expirations) {
                const std::int32_t length = PrimitiveArray(PrimitiveType::DateTime);
                auto& times = e.animalLifeExpiration.emplace();
                times.reserve(static_cast<std::size_t>(length));
                for (std::int32_t t = 0; t < length; ++t) {
                    times.push_back(DateTime());
                }
            }
            if (parts[i].deaths) {
                const std::int32_t length = PrimitiveArray(PrimitiveType::Boolean);
                auto& sent = e.deadAnimalTrackSent.emplace();
                sent.reserve(static_cast<std::size_t>(length));
                for (std::int32_t t = 0; t < length; ++t) {
                    const std::uint8_t b = U8();
                    Expect(b <= 1);
                    sent.push_back(b == 1);
                }
            }
        }
        if (std::any_of(parts.begin(), parts.end(), [](const Parts& p) { return p.set; })) {
            ClassRecord(intComparerShape);
        }
        for (const std::size_t i : withSlots) {
            std::set<std::int32_t>& slots = data.enclosures[i].second.enclosedAnimals;
            const std::int32_t length = PrimitiveArray(PrimitiveType::Int32);
            for (std::int32_t s = 0; s < length; ++s) {
                slots.insert(slots.end(), I32());
            }
        }
    }

    AnimalKind Kind() {
        ClassRecord(kindShape);
        return static_cast<AnimalKind>(I32());
    }

    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    // The member count of the first full record of each class name; -1 before it.
    int gameShape = -1, dictionaryShape = -1, enumComparerShape = -1, pairShape = -1, kindShape = -1,
        enclosureShape = -1, setShape = -1, intComparerShape = -1;
};

// --- decoding ------------------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw SaveFormatError(path + ": " + message);
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Join(const std::string& path, std::string_view member) {
    return path.empty() ? std::string(member) : path + "." + std::string(member);
}

// Where the decoder stands, e.g. enclosures[2].value.animalKind: a chain on the stack, put into
// words only when something fails, since nearly every read succeeds.
struct Path {
    const Path* parent = nullptr; // nullptr for the root
    std::string_view member;
    std::optional<std::size_t> index; // an element of parent rather than a member

    Path Member(std::string_view name) const { return Path{this, name, std::nullopt}; }
    Path Index(std::size_t i) const { return Path{this, {}, i}; }

    std::string Text() const {
        if (!parent) {
            return std::string(member);
        }
        const std::string owner = parent->Text();
        return index ? zoo::Index(owner, *index) : Join(owner, member);
    }
};

[[noreturn]] void Fail(const Path& path, const std::string& message) {
    Fail(path.Text(), message);
}

class Decoder {
public:
    explicit Decoder(const Graph& graph) : graph(graph) {}

    sGameData Run() {
        const ClassObject* root = graph.AsClass(graph.Root());
        if (!root || root->TypeName() != "sGameData") {
            throw SaveFormatError("the save file's root is " + Describe(graph.Root()) + ", not an sGameData");
        }
        // Members that a later version of the game added are passed over, as the .NET formatter
        // does: the reader has already checked that they are well formed.
        const Path path; // the root's members are named as in the dump
        sGameData data;
        const auto waiting = Scalar(*root, "waitingReward", PrimitiveType::Boolean, path);
        data.waitingReward = waiting && waiting->AsBoolean();
        data.rewardOnTime = DateTimeMember(*root, "rewardOnTime", path);
        data.fillUpTime = DateTimeMember(*root, "fillUpTime", path);
        data.remainingBoxes = Int32Member(*root, "remainingBoxes", path);
        data.currentIslandId = Int32Member(*root, "currentIslandId", path);
        if (const auto dictionary = Reference(*root, "enclosures", ClassTypes, path)) {
            data.enclosures = Enclosures(*dictionary, path.Member("enclosures"));
        }
        data.tutorialStep = Int32Member(*root, "tutorialStep", path);
        data.foodCount = Int32Member(*root, "foodCount", path);
        return data;
    }

private:
    static constexpr std::array ClassTypes = {BinaryType::SystemClass, BinaryType::Class, BinaryType::Object};
    static constexpr std::array ArrayTypes = {BinaryType::SystemClass, BinaryType::PrimitiveArray,
                                              BinaryType::Object};

    // The class checks that depend on the class record alone; objects of one record share it.
    enum Role { PairRole, KindRole, EnclosureRole, SetRole, RoleCount };

    bool Accepted(const ClassObject& object, Role role) const { return accepted[role] == object.info.get(); }
    void Accept(const ClassObject& object, Role role) { accepted[role] = object.info.get(); }

    std::string Describe(ObjectId id) const {
        if (const auto* c = graph.AsClass(id)) {
            return "a " + c->TypeName();
        }
        return graph.AsArray(id) ? "an array" : "a string";
    }

    std::string Describe(const Value& v) const {
        if (v.IsNull()) {
            return "null";
        }
        if (v.IsPrimitive()) {
            return "a " + v.AsPrimitive().Describe();
        }
        return Describe(v.AsObject());
    }

    static void KnownMembers(const ClassObject& object, const Path& path,
                             std::initializer_list<std::string_view> known) {
        for (const auto& member : object.info->members) {
            if (std::find(known.begin(), known.end(), member.name) == known.end()) {
                Fail(path.Member(member.name), "an unknown member of " + object.TypeName());
            }
        }
    }

    // A primitive member as .NET sets a field of `type` from it: declared Primitive or Object (a boxed
    // value), and for an Int32 field any integral kind that widens to Int32 implicitly. nullopt when
    // the class lacks the member or it holds null, which leaves the field at its default.
    std::optional<Primitive> Scalar(const ClassObject& object, std::string_view name, PrimitiveType type,
                                    const Path& path) const {
        const auto index = object.info->IndexOf(name);
        if (!index) {
            return std::nullopt;
        }
        const TypeInfo& declared = object.info->members[*index].type;
        const Value& v = object.values.at(*index);
        const std::string wanted(nrbf::PrimitiveTypeName(type));
        if (declared.binaryType == BinaryType::Object) {
            if (v.IsNull()) {
                return std::nullopt;
            }
            if (!v.IsPrimitive()) {
                Fail(path.Member(name), "expected a boxed " + wanted + ", found " + Describe(v));
            }
            if (auto converted = Widened(v.AsPrimitive(), type)) {
                return converted;
            }
            Fail(path.Member(name), "a boxed " + v.AsPrimitive().Describe() + " cannot be read as " + wanted);
        }
        if (declared.binaryType == BinaryType::Primitive) {
            if (auto converted = Widened(v.AsPrimitive(), type)) {
                return converted;
            }
        }
        Fail(path.Member(name),
             "member type " + declared.Describe() + ", expected " + TypeInfo::Primitive(type).Describe());
    }

    // The value as a field of `type` takes it, or nullopt when .NET would refuse the conversion.
    static std::optional<Primitive> Widened(const Primitive& value, PrimitiveType type) {
        if (value.Type() == type) {
            return value;
        }
        if (type != PrimitiveType::Int32) {
            return std::nullopt;
        }
        switch (value.Type()) {
        case PrimitiveType::Byte:
            return Primitive::Int32(value.AsByte());
        case PrimitiveType::SByte:
            return Primitive::Int32(value.AsSByte());
        case PrimitiveType::Int16:
            return Primitive::Int32(value.AsInt16());
        case PrimitiveType::UInt16:
            return Primitive::Int32(value.AsUInt16());
        case PrimitiveType::Char:
            // A .NET char is one UTF-16 unit: a code point past it is not a char at all.
            if (value.AsChar() <= 0xFFFF) {
                return Primitive::Int32(static_cast<std::int32_t>(value.AsChar()));
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::int32_t Int32Member(const ClassObject& object, std::string_view name, const Path& path) const {
        const auto v = Scalar(object, name, PrimitiveType::Int32, path);
        return v ? v->AsInt32() : 0;
    }

    engine::DateTime DateTimeMember(const ClassObject& object, std::string_view name,
                                    const Path& path) const {
        const auto v = Scalar(object, name, PrimitiveType::DateTime, path);
        return v ? engine::DateTime::FromBinaryRaw(v->AsDateTimeRaw()) : engine::DateTime();
    }

    // The object a member refers to (inline or by reference); nullopt when absent or null.
    template <std::size_t N>
    std::optional<ObjectId> Reference(const ClassObject& object, std::string_view name,
                                      const std::array<BinaryType, N>& allowed, const Path& owner) const {
        const auto index = object.info->IndexOf(name);
        if (!index) {
            return std::nullopt;
        }
        const nrbf::MemberInfo& member = object.info->members[*index];
        if (std::find(allowed.begin(), allowed.end(), member.type.binaryType) == allowed.end()) {
            Fail(owner.Member(name), "member type " + member.type.Describe() + " cannot hold this member");
        }
        const Value& v = object.values.at(*index);
        if (v.IsNull()) {
            return std::nullopt;
        }
        if (!v.IsObject()) {
            Fail(owner.Member(name), "expected an object, found " + Describe(v));
        }
        return v.AsObject();
    }

    const ClassObject& Class(ObjectId id, const Path& path, std::string_view expected) const {
        const ClassObject* object = graph.AsClass(id);
        if (!object) {
            Fail(path, "expected " + std::string(expected) + ", found " + Describe(id));
        }
        return *object;
    }

    const nrbf::ArrayObject& PrimitiveArray(ObjectId id, PrimitiveType type, const Path& path) const {
        const nrbf::ArrayObject* array = graph.AsArray(id);
        const auto expected = [&] { return "an array of " + std::string(nrbf::PrimitiveTypeName(type)); };
        if (!array) {
            Fail(path, "expected " + expected() + ", found " + Describe(id));
        }
        if (array->arrayType != nrbf::BinaryArrayType::Single ||
            array->elementType.binaryType != BinaryType::Primitive ||
            array->elementType.primitiveType != type) {
            Fail(path, "expected " + expected() + ", found an array of " + array->elementType.Describe());
        }
        return *array;
    }

    std::vector<std::pair<AnimalKind, sEnclosureData>> Enclosures(ObjectId id, const Path& path) {
        const ClassObject& dictionary = Class(id, path, "a Dictionary");
        if (!IsGeneric(dictionary.TypeName(), DictionaryBase, {"AnimalKind", "sEnclosureData"})) {
            Fail(path,
                 "expected a Dictionary from AnimalKind to sEnclosureData, found a " + dictionary.TypeName());
        }
        const auto pairsId = Reference(dictionary, "KeyValuePairs", ArrayTypes, path);
        if (!pairsId) {
            return {};
        }
        const nrbf::ArrayObject* pairs = graph.AsArray(*pairsId);
        if (!pairs || pairs->arrayType != nrbf::BinaryArrayType::Single ||
            pairs->elementType.binaryType == BinaryType::Primitive) {
            Fail(path.Member("KeyValuePairs"),
                 "expected an array of key/value pairs, found " + Describe(*pairsId));
        }
        std::vector<std::pair<AnimalKind, sEnclosureData>> entries;
        entries.reserve(pairs->elements.size());
        for (std::size_t i = 0; i < pairs->elements.size(); ++i) {
            const Path entryPath = path.Index(i);
            const Value& element = pairs->elements[i];
            if (!element.IsObject()) {
                Fail(entryPath, "expected a key/value pair, found " + Describe(element));
            }
            const ClassObject& pair = Class(element.AsObject(), entryPath, "a key/value pair");
            if (!Accepted(pair, PairRole)) {
                if (!IsGeneric(pair.TypeName(), PairBase, {"AnimalKind", "sEnclosureData"})) {
                    Fail(entryPath, "expected a KeyValuePair of AnimalKind and sEnclosureData, found a " +
                                        pair.TypeName());
                }
                KnownMembers(pair, entryPath, {"key", "value"});
                Accept(pair, PairRole);
            }
            const auto key = KindMember(pair, "key", entryPath);
            if (!key) {
                Fail(entryPath.Member("key"), "the key is missing");
            }
            const auto value = Reference(pair, "value", ClassTypes, entryPath);
            if (!value) {
                Fail(entryPath.Member("value"), "the value is missing");
            }
            entries.emplace_back(*key, Enclosure(*value, entryPath.Member("value")));
        }
        return entries;
    }

    // An AnimalKind member: the enumeration's own record or, in a member declared Object, its number
    // boxed, which .NET sets into an enumeration field as well. nullopt when absent or null.
    std::optional<AnimalKind> KindMember(const ClassObject& owner, std::string_view name, const Path& path) {
        const auto index = owner.info->IndexOf(name);
        if (index && owner.info->members[*index].type.binaryType == BinaryType::Object &&
            owner.values.at(*index).IsPrimitive()) {
            const Primitive& boxed = owner.values.at(*index).AsPrimitive();
            if (const auto number = Widened(boxed, PrimitiveType::Int32)) {
                return static_cast<AnimalKind>(number->AsInt32());
            }
            Fail(path.Member(name), "a boxed " + boxed.Describe() + " cannot be read as an AnimalKind");
        }
        if (const auto id = Reference(owner, name, ClassTypes, path)) {
            return Kind(*id, path.Member(name));
        }
        return std::nullopt;
    }

    AnimalKind Kind(ObjectId id, const Path& path) {
        const ClassObject& object = Class(id, path, "an AnimalKind");
        if (!Accepted(object, KindRole)) {
            if (object.TypeName() != "AnimalKind") {
                Fail(path, "expected an AnimalKind, found a " + object.TypeName());
            }
            KnownMembers(object, path, {"value__"});
            Accept(object, KindRole);
        }
        // A number outside the enumeration is a valid .NET enumeration value all the same.
        return static_cast<AnimalKind>(Int32Member(object, "value__", path));
    }

    sEnclosureData Enclosure(ObjectId id, const Path& path) {
        const ClassObject& object = Class(id, path, "an sEnclosureData");
        if (!Accepted(object, EnclosureRole)) {
            // Unknown members are passed over, as on the root.
            if (object.TypeName() != "sEnclosureData") {
                Fail(path, "expected an sEnclosureData, found a " + object.TypeName());
            }
            Accept(object, EnclosureRole);
        }
        sEnclosureData e;
        e.animalIndex = Int32Member(object, "animalIndex", path);
        e.maxNumAnimals = Int32Member(object, "maxNumAnimals", path);
        if (const auto kind = KindMember(object, "animalKind", path)) {
            e.animalKind = *kind;
        }
        if (const auto set = Reference(object, "enclosedAnimals", ClassTypes, path)) {
            e.enclosedAnimals = Slots(*set, path.Member("enclosedAnimals"));
        } else {
            e.enclosedAnimalsAbsent = true;
        }
        if (const auto array = Reference(object, "animalLifeExpiration", ArrayTypes, path)) {
            const auto& elements =
                PrimitiveArray(*array, PrimitiveType::DateTime, path.Member("animalLifeExpiration")).elements;
            std::vector<engine::DateTime> times;
            times.reserve(elements.size());
            for (const auto& v : elements) {
                times.push_back(engine::DateTime::FromBinaryRaw(v.AsPrimitive().AsDateTimeRaw()));
            }
            e.animalLifeExpiration = std::move(times);
        }
        if (const auto array = Reference(object, "deadAnimalTrackSent", ArrayTypes, path)) {
            const auto& elements =
                PrimitiveArray(*array, PrimitiveType::Boolean, path.Member("deadAnimalTrackSent")).elements;
            std::vector<bool> flags;
            flags.reserve(elements.size());
            for (const auto& v : elements) {
                flags.push_back(v.AsPrimitive().AsBoolean());
            }
            e.deadAnimalTrackSent = std::move(flags);
        }
        return e;
    }

    std::set<std::int32_t> Slots(ObjectId id, const Path& path) {
        const ClassObject& set = Class(id, path, "a HashSet");
        // An empty set and a full one have records of their own, often one per set: the name
        // alone decides here, so compare it with the last accepted before parsing it.
        if (!Accepted(set, SetRole) && !(accepted[SetRole] && accepted[SetRole]->name == set.TypeName())) {
            if (!IsGeneric(set.TypeName(), HashSetBase, {"System.Int32"})) {
                Fail(path, "expected a HashSet of Int32, found a " + set.TypeName());
            }
            Accept(set, SetRole);
        }
        std::set<std::int32_t> slots;
        const auto elements = Reference(set, "Elements", ArrayTypes, path);
        if (!elements) {
            return slots;
        }
        // A slot listed twice is one slot, as the .NET set takes it.
        for (const auto& v :
             PrimitiveArray(*elements, PrimitiveType::Int32, path.Member("Elements")).elements) {
            slots.insert(v.AsPrimitive().AsInt32());
        }
        return slots;
    }

    const Graph& graph;
    std::array<const ClassInfo*, RoleCount> accepted{};
};

// The member types of the snapshot's own classes, for streams whose class records carry none
// (FormatterTypeStyle.TypesWhenNeeded): the same as the writer records, matched by type name.
std::optional<std::vector<TypeInfo>> KnownMemberTypes(const ClassInfo& record) {
    const SaveClasses& c = Classes();
    const ClassInfo* known = nullptr;
    if (record.name == "sGameData") {
        known = c.gameInfo.get();
    } else if (record.name == "sEnclosureData") {
        known = c.enclosureInfo.get();
    } else if (record.name == "AnimalKind") {
        known = c.kindInfo.get();
    } else if (IsGeneric(record.name, PairBase, {"AnimalKind", "sEnclosureData"})) {
        known = c.pairInfo.get();
    } else if (IsGeneric(record.name, DictionaryBase, {"AnimalKind", "sEnclosureData"})) {
        known = c.dictionaryInfo.get();
    } else if (IsGeneric(record.name, HashSetBase, {"System.Int32"})) {
        known = c.setInfo.get();
    } else {
        return std::nullopt;
    }
    std::vector<TypeInfo> types;
    types.reserve(record.members.size());
    for (const auto& member : record.members) {
        const auto index = known->IndexOf(member.name);
        if (!index) {
            return std::nullopt;
        }
        types.push_back(known->members[*index].type);
    }
    return types;
}

void CollectMessages(const std::exception& error, std::vector<std::string>& out) {
    out.emplace_back(error.what());
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        CollectMessages(inner, out);
    } catch (...) {
        out.emplace_back("an error that is not a std::exception");
    }
}

constexpr std::size_t KeptObjects = 4096;
constexpr std::size_t KeptValues = 16384;

// The values a graph's objects have room for: a null run may make one array huge.
std::size_t HeldValues(const Graph& graph) {
    std::size_t held = 0;
    for (std::uint32_t i = 0; i < graph.Size(); ++i) {
        const nrbf::Object& object = graph.Get(ObjectId{i});
        if (const auto* c = std::get_if<ClassObject>(&object)) {
            held += c->values.capacity();
        } else if (const auto* a = std::get_if<nrbf::ArrayObject>(&object)) {
            held += a->elements.capacity();
        }
    }
    return held;
}

} // namespace

std::vector<std::uint8_t> EncodeSave(const sGameData& data) {
    return Encoder(data).Run();
}

sGameData DecodeSave(std::span<const std::uint8_t> bytes) {
    // The game's own saves, nearly every one it reads, need no graph.
    if (std::optional<sGameData> own = OwnStreamReader(bytes).Run()) {
        ValidateSnapshot(*own);
        return std::move(*own);
    }
    // One graph read into again and again, so that past the first save its objects' storage is
    // reused; a graph grown far past a full zoo's is let go rather than kept for the process's life.
    thread_local Graph graph;
    struct Trim {
        ~Trim() {
            if (graph.Size() > KeptObjects || HeldValues(graph) > KeptValues) {
                graph = Graph();
            }
        }
    } trim;
    try {
        nrbf::Reader({}, KnownMemberTypes).ReadInto(bytes, graph);
    } catch (const nrbf::FormatError&) {
        std::throw_with_nested(SaveFormatError("the save file is not a readable MS-NRBF stream"));
    }
    sGameData data = Decoder(graph).Run();
    ValidateSnapshot(data);
    return data;
}

void ValidateSnapshot(const sGameData& data) {
    // The game's species numbers are small: a bit each; the others a stream may hold go to the set.
    std::bitset<64> seenSmall;
    std::set<std::int32_t> seenOthers;
    const auto firstTime = [&](std::int32_t number) {
        if (number < 0 || number >= static_cast<std::int32_t>(seenSmall.size())) {
            return seenOthers.insert(number).second;
        }
        const bool first = !seenSmall.test(static_cast<std::size_t>(number));
        seenSmall.set(static_cast<std::size_t>(number));
        return first;
    };
    const Path root;
    const Path enclosures = root.Member("enclosures");
    for (std::size_t i = 0; i < data.enclosures.size(); ++i) {
        const auto& [kind, enclosure] = data.enclosures[i];
        const Path path = enclosures.Index(i);
        const auto number = static_cast<std::int32_t>(kind);
        // As the .NET dictionary refuses a key added twice.
        if (!firstTime(number)) {
            Fail(path.Member("key"), AnimalKindText(kind) + " has a second entry");
        }
        if (IsAnimalKind(number) && enclosure.animalKind != kind) {
            Fail(path.Member("value").Member("animalKind"),
                 AnimalKindText(enclosure.animalKind) + " in the entry of " + AnimalKindText(kind));
        }
    }
}

std::vector<std::string> ErrorMessages(const std::exception& error) {
    std::vector<std::string> messages;
    CollectMessages(error, messages);
    return messages;
}

} // namespace zoo
