/*
 * Writes a snapshot as an MS-NRBF byte stream in a single pass. Run emits the header, the game
 * library and the root, then works through a queue: writing one object puts a reference in place
 * and queues the objects it refers to, while value types are written inline. Ids come from one
 * counter at the moment an object is referred to, so the order of the calls decides the numbers in
 * the stream and must not be changed. Shapes remembered from earlier class records let later ones
 * be short.
 */
#include "nrbf/ByteSink.h"
#include "state/SaveClasses.h"
#include "state/SaveCodec.h"

#include <cstdint>
#include <set>
#include <vector>

namespace zoo {
namespace {

using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using namespace savenames;

// Writes the snapshot's stream as the formatter's ObjectWriter does, straight from the snapshot:
// records in the writer's order (referenced objects queued behind their referrer, value types
// inline), its id numbering, and a class's first record in full, later ones of the same shape as
// ClassWithId. A graph read from this stream is written back by nrbf::Writer byte for byte.
class Encoder {
public:
    explicit Encoder(const sGameData& data) : data(data), out(ExpectedSize(data)) {
        // The most that can be queued: a set, its elements and two arrays for each enclosure, plus
        // the dictionary, its comparer, the pairs and the shared int comparer. Two enclosures give
        // at most 12.
        queue.reserve(4 * data.enclosures.size() + 4);
    }

    std::vector<std::uint8_t> Run() {
        // The root takes its id before the library does, so the root is 1 and the library 2.
        const std::int32_t rootId = Lookup(Referenced::Other);
        out.U8(Code(nrbf::RecordType::SerializationHeader));
        out.I32(rootId);
        out.I32(-1); // the header id: no remoting headers
        out.I32(1);  // format version 1.0
        out.I32(0);
        gameLibrary = NewLibrary(c.names.library);
        Root(rootId);
        // Goes by index because writing an object can append to the queue and move its storage.
        // Objects come out in the order in which they were first referred to.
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
        // Points into the snapshot, which must therefore stay unchanged until Run returns. Null
        // for the parts that belong to no single enclosure.
        const sEnclosureData* enclosure = nullptr;
    };

    // The first record of a class name, whose shape later records of that name may refer to.
    struct Shape {
        // Compared by address, so two equal descriptions at different addresses count as different
        // shapes.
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

    // A repeated look-up of the int comparer can use up a number that no object gets. If the first
    // set takes 21 for the comparer and 22 for its elements, the next set draws 23 but still
    // refers to 21. Had the first set been empty, no look-up would lie between the two and 23
    // would not be drawn.
    std::int32_t Lookup(Referenced object) {
        if (object == Referenced::IntComparer && previousWasIntComparer) {
            return intComparerId;
        }
        const std::int32_t fresh = NextId();
        previousWasIntComparer = object == Referenced::IntComparer;
        if (object != Referenced::IntComparer) {
            return fresh;
        }
        // Zero means not yet seen, which works because the counter starts at 1. The comparer is
        // queued only on this first look-up.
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

    // A name other than the System.Core one counts as the game's library. The library must have
    // been written before, otherwise the id is still 0.
    std::int32_t LibraryId(const std::string& name) const {
        return name == SystemCoreLibrary ? coreLibrary : gameLibrary;
    }

    // --- records -----------------------------------------------------------------------------

    void ClassRecord(const ClassInfo& info, std::int32_t id, Shape& shape) {
        // The short record holds only its own id and that of the first record; names and types are
        // taken from there. For inline values both ids are negative.
        if (shape.info == &info) {
            out.U8(Code(nrbf::RecordType::ClassWithId));
            out.I32(id);
            out.I32(shape.id);
            return;
        }
        // Only the first shape of a name is kept. If an empty set comes first, each set with
        // elements is written in full, and a later empty one is short again.
        if (!shape.info) {
            shape = {&info, id};
        }
        const bool system = info.libraryName.empty();
        out.U8(Code(system ? nrbf::RecordType::SystemClassWithMembersAndTypes
                           : nrbf::RecordType::ClassWithMembersAndTypes));
        out.I32(id);
        out.String(info.name);
        out.I32(static_cast<std::int32_t>(info.members.size()));
        // The format groups the description by kind: first the names, then the type codes, then
        // the extra details for those types that have any. That is why the members are walked
        // three times.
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
        // System classes belong to no library record, so nothing follows their member types.
        if (!system) {
            out.I32(LibraryId(info.libraryName));
        }
    }

    void Int32(std::int32_t v) { out.I32(v); }
    // The raw form carries the ticks and both kind bits, so an ambiguous local time survives as
    // such.
    void DateTime(const engine::DateTime& t) { out.Little(t.ToBinaryRaw(), 8); }

    // Values carry no names in the stream, so they must follow the member order of the class
    // description exactly. The dictionary appears here only as a reference.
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

    // The pointers and optionals followed here are set, because OrNull and Set queue these parts
    // with their enclosure, and the two arrays only when they are present.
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
        // An empty dictionary has a description of its own, without the pairs member, so the
        // choice here must agree with the test at the end that leaves out the reference.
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
        // Only the class name follows the type code, which is the form for a system class; a class
        // from a library would need the library id as well.
        out.U8(static_cast<std::uint8_t>(c.pairType.binaryType));
        out.String(c.pairType.className);
        for (const auto& [kind, enclosure] : data.enclosures) {
            // Pairs are value types, so each is written in place as an array element. With ids 6
            // and 14 drawn for the first two, the second is a short record -14 that refers to -6.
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
        // Drawn before the library below takes its number: if this is 8, System.Core becomes 9 and
        // the species inside gets -10.
        const std::int32_t id = -NextId();
        // Its set's type is the first to need System.Core, even when the set itself is null.
        if (coreLibrary == 0) {
            // Has to be in the stream before the class record, which names this library by id in
            // the type of the set.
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

    // An absent member draws no id, so the numbers of later objects depend on which members are
    // present.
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
        // The look-up comes before that of the elements, so the comparer is numbered and queued
        // ahead of them in the first set that has any.
        Reference(Lookup(Referenced::IntComparer));
        Int32(HashSize(slots.size()));
        if (!slots.empty()) {
            Refer(Part::SetElements, &e);
        }
    }

    // The elements follow the header as bare values without ids. Slots come out ascending, as
    // std::set iterates them.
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
    // True only while the latest look-up was for the int comparer; another look-up or a new
    // library clears it.
    bool previousWasIntComparer = false;
    Shape gameShape, dictionaryShape, enumComparerShape, pairShape, kindShape, enclosureShape, setShape,
        intComparerShape;
};

} // namespace

// Each call needs a fresh Encoder, because the counter, queue and shapes are not reset after a
// run.
std::vector<std::uint8_t> EncodeSave(const sGameData& data) {
    return Encoder(data).Run();
}

} // namespace zoo
