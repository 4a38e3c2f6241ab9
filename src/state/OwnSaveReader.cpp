/*
 * Reads a save straight from its bytes into an sGameData in one forward pass, without building
 * objects for the records on the way. One position moves through the stream, and the small readers
 * that advance it first check how much is left. The snapshot reader calls them in the exact order
 * of the records: game, dictionary, pairs, then the sets and arrays the pairs refer to. Anything
 * unexpected is thrown as a refusal from whatever depth and becomes nullopt at the top, where
 * DecodeSave turns to its graph reader. Ids and several counts are passed over unread, because the
 * final comparison of bytes judges them.
 */
#include "state/OwnSaveReader.h"

#include "nrbf/Types.h"
#include "state/SaveCodec.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace zoo {
namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;

// Takes each value where EncodeSave puts it. Run's check against the bytes encoded again lets the
// reading itself check little more than that it stays within the stream.
class OwnStreamReader {
public:
    explicit OwnStreamReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    // The four-iterator std::equal compares lengths too, so bytes left after MessageEnd also lead
    // to nullopt. Use a reader for one Run only: the position and the shapes are not reset.
    std::optional<sGameData> Run() {
        try {
            sGameData data = Read();
            const std::vector<std::uint8_t> again = EncodeSave(data);
            if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
                return std::nullopt;
            }
            return data;
        } catch (const NotOurs&) {
            return std::nullopt;
        }
    }

private:
    // A private type of its own, so that Run turns only this reader's refusals into nullopt; other
    // exceptions, such as std::bad_alloc, pass through to the caller.
    struct NotOurs {};

    static void Expect(bool holds) {
        if (!holds) {
            throw NotOurs{};
        }
    }

    // --- bytes ---------------------------------------------------------------------------------

    std::uint64_t Little(std::size_t n) {
        // Compares with what is left instead of adding n to pos, which could wrap for a huge n.
        // The subtraction cannot wrap because pos never passes the end.
        Expect(bytes.size() - pos >= n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Lowest byte first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300.
            v |= std::uint64_t{bytes[pos + i]} << (8 * i);
        }
        pos += n;
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Little(4))); }
    engine::DateTime DateTime() {
        const std::uint64_t raw = Little(8);
        // The top two bits hold the kind, so only the 62 bits below them are compared with the
        // largest tick count. FromBinaryRaw still gets all 64.
        Expect((raw & ~(std::uint64_t{3} << 62)) <= nrbf::MaxDateTimeTicks);
        return engine::DateTime::FromBinaryRaw(raw);
    }
    void Skip(std::size_t n) {
        Expect(bytes.size() - pos >= n);
        pos += n;
    }
    // The length comes in groups of seven bits, lowest first, and a set high bit means another
    // byte follows: AC 02 gives 0x2C + (2 << 7) = 300. Shifts run 0, 7, 14, 21, 28, so a sixth
    // byte is refused.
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
        // The id referred to is not looked at. Objects are taken by their place in the stream, and
        // a different id shows up when the bytes are compared.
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
            // The object's id and the id of the record whose layout it shares. No names or types
            // follow, so the count has to come from `first`.
            Skip(8);
            return first;
        }
        const bool system =
            code == static_cast<std::uint8_t>(nrbf::RecordType::SystemClassWithMembersAndTypes);
        Expect(system || code == static_cast<std::uint8_t>(nrbf::RecordType::ClassWithMembersAndTypes));
        Skip(4);
        SkipString();
        const std::int32_t members = I32();
        // Eight is the size of `types` below and the member count of sGameData, the largest class
        // here.
        Expect(members >= 0 && members <= 8);
        for (std::int32_t i = 0; i < members; ++i) {
            SkipString();
        }
        // The type bytes of all members come before the extra details of any, so they are kept
        // until the second loop knows what to pass over.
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
            // The library id, which a system class record does not have.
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
        // An element takes at least one byte, so a length beyond the bytes left is refused before
        // a caller reserves memory for it.
        Expect(length >= 0 && static_cast<std::size_t>(length) <= bytes.size() - pos);
        Expect(U8() == static_cast<std::uint8_t>(type));
        return length;
    }

    sGameData Read() {
        Record(nrbf::RecordType::SerializationHeader);
        // Four Int32 values: root id, header id, major and minor version.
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
        // The dictionary itself comes after the game's last member; only its reference stands
        // here, between currentIslandId and tutorialStep.
        Expect(ReferenceOrNull());
        data.tutorialStep = I32();
        data.foodCount = I32();

        // Four members include KeyValuePairs; an empty dictionary is written with three and has no
        // array of pairs.
        const bool entries = ClassRecord(dictionaryShape) == 4;
        // This is the Version member, which must equal the length of the pair array below. For an
        // empty dictionary only the comparison in Run judges it.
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

    // Works in two passes, since a pair holds its key and enclosure inline but only references to
    // the set and arrays. The first pass notes which references are not null; the second reads
    // those objects in the same order, with the set's elements last of all.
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
            // The key and the enclosure's own animalKind are read separately; ValidateSnapshot
            // compares them later.
            sEnclosureData& e = data.enclosures.emplace_back(key, sEnclosureData()).second;
            ClassRecord(enclosureShape);
            e.animalIndex = I32();
            e.animalKind = Kind();
            const bool set = ReferenceOrNull();
            // A null set and an empty one both leave enclosedAnimals empty; this flag tells them
            // apart.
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
                const bool hasElements = ClassRecord(setShape) == 4;
                Skip(4); // Version
                Skip(5); // the comparer's reference
                Skip(4); // Capacity
                Expect(!hasElements || ReferenceOrNull());
                if (hasElements) {
                    withSlots.push_back(i);
                }
            }
            if (parts[i].expirations) {
                const std::int32_t length = PrimitiveArray(PrimitiveType::DateTime);
                // Emplaced even for length 0, so an empty array stays distinct from a null
                // reference, which leaves the optional unset.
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
        // The sets share one comparer object, which follows the last enclosure's parts and is
        // there only if some enclosure has a set, even an empty one.
        if (std::any_of(parts.begin(), parts.end(), [](const Parts& p) { return p.set; })) {
            ClassRecord(intComparerShape);
        }
        for (const std::size_t i : withSlots) {
            std::set<std::int32_t>& slots = data.enclosures[i].second.enclosedAnimals;
            const std::int32_t length = PrimitiveArray(PrimitiveType::Int32);
            for (std::int32_t s = 0; s < length; ++s) {
                // The hint at the end makes ascending slots cheap to insert; a slot out of order
                // still lands in its place, and a repeated one is dropped.
                slots.insert(slots.end(), I32());
            }
        }
    }

    // The number is not checked against the enumeration.
    AnimalKind Kind() {
        ClassRecord(kindShape);
        return static_cast<AnimalKind>(I32());
    }

    std::span<const std::uint8_t> bytes;
    // Never greater than bytes.size(); the length checks rely on it.
    std::size_t pos = 0;
    // The member count of the first full record of each class name; -1 before it.
    int gameShape = -1, dictionaryShape = -1, enumComparerShape = -1, pairShape = -1, kindShape = -1,
        enclosureShape = -1, setShape = -1, intComparerShape = -1;
};

} // namespace

std::optional<sGameData> ReadOwnSave(std::span<const std::uint8_t> bytes) {
    return OwnStreamReader(bytes).Run();
}

} // namespace zoo
