/*
 * Checks the reader of .NET binary serialization streams (MS-NRBF) from three sides: what a
 * well-formed stream turns into, how a broken one is refused, and whether a reused graph keeps
 * anything from before. Streams are saved fixtures or are put together with the Bytes builder,
 * whose chained calls stand in the order of the records. The checks walk from the root by looking
 * up a member and following its object id. Refusals must be FormatErrors whose text is compared in
 * part, so rewording a message in the reader can break a case here.
 */
#include "nrbf/Reader.h"

#include "nrbf/StreamBuilder.h"
#include "nrbf/Writer.h"

#include <cctype>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nrbf::test {
namespace {

// A root class "R" with one Object member holding the given value records, then MessageEnd.
Bytes RootWith(const Bytes& value) {
    Bytes b;
    b.Header().Class(1, "R", {ObjectMember("m")}).Add(value).End();
    return b;
}

TEST(Reader, ReadsTheFixturesShapes) {
    const Graph graph = ReadGraph(ReadFile(FixturePath("mid-game.bin")));
    const ClassObject* root = graph.AsClass(graph.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->TypeName(), "sGameData");
    EXPECT_EQ(root->info->libraryName, "ZooSave, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(root->Find("remainingBoxes")->AsPrimitive().AsInt32(), 17);
    EXPECT_TRUE(root->Find("waitingReward")->AsPrimitive().AsBoolean());
    // Forward reference to the dictionary, then to the pair array with its inline value types.
    const ClassObject* dictionary = graph.AsClass(root->Find("enclosures")->AsObject());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_TRUE(dictionary->info->libraryName.empty()); // a system class
    const ArrayObject* pairs = graph.AsArray(dictionary->Find("KeyValuePairs")->AsObject());
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->elements.size(), 13u);
    const ClassObject* tiger = graph.AsClass(pairs->elements[1].AsObject());
    EXPECT_TRUE(tiger->valueType);
    // A .NET enum is stored as an object with the single field value__, hence the extra step to
    // reach the number 13.
    const ClassObject* key = graph.AsClass(tiger->Find("key")->AsObject());
    EXPECT_EQ(key->Find("value__")->AsPrimitive().AsInt32(), 13);
    // The set's class lives in System.Core, declared mid-stream; its elements come last.
    const ClassObject* enclosure = graph.AsClass(tiger->Find("value")->AsObject());
    const ClassObject* set = graph.AsClass(enclosure->Find("enclosedAnimals")->AsObject());
    EXPECT_EQ(set->info->libraryName.rfind("System.Core", 0), 0u);
    const ArrayObject* elements = graph.AsArray(set->Find("Elements")->AsObject());
    ASSERT_EQ(elements->elements.size(), 1u);
    EXPECT_EQ(elements->elements[0].AsPrimitive().AsInt32(), 0);
    // Every set shares one comparer object.
    const ClassObject* first =
        graph.AsClass(graph.AsClass(graph.AsClass(pairs->elements[0].AsObject())->Find("value")->AsObject())
                          ->Find("enclosedAnimals")
                          ->AsObject());
    EXPECT_EQ(first->Find("Comparer")->AsObject(), set->Find("Comparer")->AsObject());
}

TEST(Reader, AcceptsLibrariesWhereverARecordMayStand) {
    // Member a gets the inline value type V with x = 7, after a library record has come in
    // between. Member b refers ahead to array 4, whose two elements are W and null. Negative ids
    // mark value types, which stand in place and are not referenced.
    Bytes b;
    b.Header()
        .Class(1, "R", {ObjectMember("a"), ObjectMember("b")})
        .Library(2, "LibA") // in the middle of the values
        .Class(-3, "V", {Int32Member("x")}, 2)
        .I32(7)
        .Reference(4)
        .SingleObject(4, 2)
        .Library(5, "LibB") // between the array's header and its first element
        .Class(-6, "W", {}, 5)
        .Null()
        .End();
    const Graph graph = ReadGraph(b.data);
    const ClassObject* root = graph.AsClass(graph.Root());
    const ClassObject* v = graph.AsClass(root->Find("a")->AsObject());
    EXPECT_EQ(v->info->libraryName, "LibA");
    EXPECT_EQ(v->Find("x")->AsPrimitive().AsInt32(), 7);
    const ArrayObject* array = graph.AsArray(root->Find("b")->AsObject());
    ASSERT_EQ(array->elements.size(), 2u);
    EXPECT_EQ(graph.AsClass(array->elements[0].AsObject())->info->libraryName, "LibB");
    EXPECT_TRUE(array->elements[1].IsNull());
}

TEST(Reader, ReadsNullRunsStringsAndTypedPrimitives) {
    // The 600 elements come from 200 + 399 nulls and one string, so index 598 is the last null and
    // 599 holds the text. The first run has a one-byte count, the second a four-byte one. String 3
    // is written once and referred to again, so both members must give the same object.
    Bytes b;
    b.Header()
        .Class(1, "R", {ObjectMember("array"), StringMember("s"), StringMember("again"), ObjectMember("p")})
        .Reference(2)
        .String(3, "h\xC3\xA9llo")
        .Reference(3)
        .Typed(PrimitiveType::Int64)
        .U64(1234567890123ULL)
        .SingleObject(2, 600)
        .Nulls256(200)
        .Nulls(399)
        .String(4, "last")
        .End();
    const Graph graph = ReadGraph(b.data);
    const ClassObject* root = graph.AsClass(graph.Root());
    EXPECT_EQ(graph.AsString(root->Find("s")->AsObject())->value, "h\xC3\xA9llo");
    EXPECT_EQ(root->Find("s")->AsObject(), root->Find("again")->AsObject());
    EXPECT_EQ(root->Find("p")->AsPrimitive().AsInt64(), 1234567890123LL);
    const ArrayObject* array = graph.AsArray(root->Find("array")->AsObject());
    ASSERT_EQ(array->elements.size(), 600u);
    EXPECT_TRUE(array->elements[598].IsNull());
    EXPECT_EQ(graph.AsString(array->elements[599].AsObject())->value, "last");
}

// Records 2 and 3 carry only member names: the values are laid out by the types the caller knows,
// and a class it does not know is refused.
TEST(Reader, ReadsClassesWithoutMemberTypesThroughTheResolver) {
    Bytes b;
    b.Header()
        .Library(2, "Lib")
        .U8(3)
        .I32(1)
        .Str("R")
        .I32(2)
        .Str("n")
        .Str("s")
        .I32(2)            // ClassWithMembers
        .I32(41)           // n, raw
        .String(3, "text") // s
        .End();
    const MemberTypeResolver resolver = [](const ClassInfo& info) -> std::optional<std::vector<TypeInfo>> {
        if (info.name != "R") {
            return std::nullopt;
        }
        // The types must follow the order of the member names, n and then s, as the values are
        // read in that order.
        return std::vector<TypeInfo>{TypeInfo::Primitive(PrimitiveType::Int32), TypeInfo::String()};
    };
    const Graph graph = ReadGraph(b.data, {}, resolver);
    const ClassObject* root = graph.AsClass(graph.Root());
    EXPECT_EQ(root->info->libraryName, "Lib");
    EXPECT_EQ(root->Find("n")->AsPrimitive().AsInt32(), 41);
    EXPECT_EQ(root->FindMember("n")->type, TypeInfo::Primitive(PrimitiveType::Int32));
    EXPECT_EQ(graph.AsString(root->Find("s")->AsObject())->value, "text");

    Bytes unknown;
    // Record type 2 has no library id. Without a type for n the reader cannot tell how many bytes
    // its value takes, so it has to stop.
    unknown.Header().U8(2).I32(1).Str("Q").I32(1).Str("n").I32(41).End();
    // A plain EXPECT_THROW would not look at the message, which must name the class.
    try {
        ReadGraph(unknown.data, {}, resolver);
        FAIL() << "a class without member types that the resolver does not know was read";
    } catch (const FormatError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("does not know every member of class Q"));
    }
}

TEST(Reader, FollowsNoReferenceSoCyclesAreFine) {
    Bytes b;
    // Object 1 points to 2 and 2 back to 1, the second reusing the first's class layout.
    // References stay ids, so reading ends and the test can follow the cycle back to the root.
    b.Header().Class(1, "Node", {ObjectMember("next")}).Reference(2).ClassWithId(2, 1).Reference(1).End();
    const Graph graph = ReadGraph(b.data);
    const ClassObject* a = graph.AsClass(graph.Root());
    const ClassObject* c = graph.AsClass(a->Find("next")->AsObject());
    EXPECT_EQ(c->Find("next")->AsObject(), graph.Root());
}

// One broken stream with a piece of the message it must cause. The name also becomes part of the
// test's name.
struct Hostile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message; // a part of the error message
};

// GoogleTest finds this overload through the type's namespace and prints the name on a failure
// instead of dumping the struct.
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

// Nests inline classes, each the member m of the one before. Class -2 defines the layout and the
// rest reuse it. Deep(5) writes objects 1, -2, -3 and -4 and then a null; the 5000 used below go
// far past the limit of 64.
Bytes Deep(int levels) {
    Bytes b;
    b.Header().Class(1, "R", {ObjectMember("m")}).Class(-2, "N", {ObjectMember("m")}, 0);
    for (int i = 3; i < levels; ++i) {
        b.ClassWithId(-i, -2);
    }
    b.Null().End();
    return b;
}

// Does the same with one-element arrays, each holding the next: DeepArrays(5) gives the root and
// arrays 2, 3 and 4.
Bytes DeepArrays(int levels) {
    Bytes b;
    b.Header().Class(1, "R", {ObjectMember("m")});
    for (int i = 2; i < levels; ++i) {
        b.SingleObject(i, 1);
    }
    b.Null().End();
    return b;
}

std::vector<Hostile> HostileStreams() {
    const auto bool2 = [] {
        Bytes b;
        b.Header().Class(1, "R", {PrimitiveMember("flag", PrimitiveType::Boolean)}).U8(2).End();
        return b.data;
    };
    // One tick past the largest .NET DateTime, which is 3155378975999999999 ticks.
    const auto lateDate = [] {
        Bytes b;
        b.Header()
            .Class(1, "R", {PrimitiveMember("t", PrimitiveType::DateTime)})
            .U64(3155378976000000000ULL)
            .End();
        return b.data;
    };
    // The builder writes the length, so just the encoding is at fault. The cases are C0 AF, a
    // slash spelled in two bytes; ED A0 80, the surrogate U+D800; E2 82, a three-byte character
    // cut short; and F4 90 80 80, which would be U+110000.
    const auto withString = [](std::string_view text) {
        Bytes s;
        s.String(2, text);
        return RootWith(s).data;
    };
    const auto record = [](std::initializer_list<int> raw) {
        Bytes b;
        for (int v : raw) {
            b.U8(v);
        }
        return b;
    };
    // 2147483647 elements of 4 bytes make the 8589934588 bytes named in the expected message.
    Bytes hugeArray;
    hugeArray.Header().SinglePrimitive(1, 0x7FFFFFFF, PrimitiveType::Int32).End();
    // The length is written seven bits per byte, low bits first: four bytes FF give 28 ones and 07
    // gives three more, 2147483647 in all, the largest 31-bit value.
    Bytes hugeString;
    hugeString.Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07).End();
    Bytes hugeClass;
    hugeClass.Header().U8(4).I32(1).Str("R").I32(0x7FFFFFFF).End();
    Bytes nullFlood; // a few bytes standing for 2^31-1 nulls
    nullFlood.Header().Class(1, "R", {ObjectMember("m")}).SingleObject(2, 0x7FFFFFFF).Nulls(0x7FFFFFFF).End();
    Bytes duplicate;
    duplicate.Header()
        .Class(1, "R", {StringMember("a"), StringMember("b")})
        .String(2, "x")
        .String(2, "y")
        .End();
    // Libraries and objects share one range of ids, so class 1 clashes with library 1.
    Bytes libraryClash;
    libraryClash.Header().Library(1, "L").Class(1, "R", {}, 1).End();
    Bytes unknownRef;
    unknownRef.Header().Class(1, "R", {ObjectMember("m")}).Reference(99).End();
    Bytes negativeRef;
    negativeRef.Header().Class(1, "R", {ObjectMember("m")}).Reference(-4).End();
    Bytes libraryRef;
    libraryRef.Header().Library(2, "L").Class(1, "R", {ObjectMember("m")}).Reference(2).End();
    // The reference comes before its target, so the wrong type can show only once record 2 has
    // been read.
    Bytes classForString;
    classForString.Header().Class(1, "R", {StringMember("s")}).Reference(2).Class(2, "X", {}).End();
    Bytes noRoot;
    noRoot.Header(5).Class(1, "R", {}).End();
    Bytes badMetadata;
    badMetadata.Header().ClassWithId(1, 7).End();
    Bytes badLibrary;
    badLibrary.Header().Class(1, "R", {}, 3).End();
    Bytes overrun;
    overrun.Header().Class(1, "R", {ObjectMember("m")}).SingleObject(2, 2).Nulls256(3).End();
    Bytes nullRunInMember;
    nullRunInMember.Header().Class(1, "R", {ObjectMember("m")}).Nulls256(2).End();
    Bytes typedWhereString;
    typedWhereString.Header().Class(1, "R", {StringMember("s")}).Typed(PrimitiveType::Int32).I32(1).End();
    // Record type 7 is the general array. Its kind is 0, a single-dimension array, which
    // contradicts the rank of 2; two lengths of 1, the element type Int32 and one value follow.
    // The next stream differs in its kind, 2, which means rectangular.
    Bytes rank2;
    rank2.Header().U8(7).I32(1).U8(0).I32(2).I32(1).I32(1).U8(0).U8(8).I32(0).End();
    Bytes rectangular;
    rectangular.Header().U8(7).I32(1).U8(2).I32(2).I32(1).I32(1).U8(0).U8(8).I32(0).End();
    Bytes badBinaryType;
    badBinaryType.Header().Class(1, "R", {{"m", static_cast<BinaryType>(8), {}}}).End();
    Bytes badPrimitive;
    badPrimitive.Header().Class(1, "R", {PrimitiveMember("m", static_cast<PrimitiveType>(18))}).End();
    Bytes negativeLength;
    negativeLength.Header().SinglePrimitive(1, -1, PrimitiveType::Int32).End();
    Bytes duplicateMember;
    duplicateMember.Header().Class(1, "R", {Int32Member("a"), Int32Member("a")}).I32(1).I32(2).End();
    // The same encoding as in hugeString, but 10 in the fifth byte sets bit 32, which makes
    // 4294967296.
    Bytes longLength;
    longLength.Header().U8(6).I32(1).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x10).End();
    Bytes topLevelValueType;
    topLevelValueType.Header().Class(-1, "V", {}).End();

    std::vector<std::uint8_t> empty;
    Bytes version2;
    version2.Header(1, 2, 0).End();
    Bytes notHeader = record({12, 1, 0, 0, 0, 0});
    Bytes noEnd;
    noEnd.Header().Class(1, "R", {});
    Bytes secondHeader;
    secondHeader.Header().Header();
    // The test reads these streams without a resolver, so a class that gives names alone cannot be
    // laid out.
    Bytes withoutTypes;
    withoutTypes.Header().U8(2).I32(1).Str("R").I32(1).Str("a").I32(5).End();
    Bytes remoting;
    remoting.Header().U8(21).End();
    Bytes undefinedRecord;
    undefinedRecord.Header().U8(99).End();
    Bytes referenceAtTop;
    referenceAtTop.Header().Reference(1).End();

    // Names must still differ once spaces and punctuation have become underscores, because they
    // end up as test names.
    return {
        {"huge array length, no data", hugeArray.data, "needs at least 8589934588 bytes"},
        {"huge string length, no data", hugeString.data, "announces 2147483647 bytes"},
        {"huge member count, no data", hugeClass.data, "announces 2147483647 members"},
        {"a null run standing for too many values", nullFlood.data, "more than"},
        {"nesting of inline classes", Deep(5000).data, "nested more than 64 deep"},
        {"nesting of inline arrays", DeepArrays(5000).data, "nested more than 64 deep"},
        {"duplicate id", duplicate.data, "id 2 is used a second time"},
        {"object id equal to a library id", libraryClash.data, "id 1 is used a second time"},
        {"reference to an unknown id", unknownRef.data, "reference to id 99, which no record defines"},
        {"reference to a value type", negativeRef.data, "value types (negative ids) are never referenced"},
        {"reference to a library", libraryRef.data, "is a library"},
        {"reference to a class where a string is expected", classForString.data,
         "where a string is expected"},
        {"root id without a record", noRoot.data, "root id 5"},
        {"ClassWithId without metadata", badMetadata.data, "metadata id 7"},
        {"unknown library id", badLibrary.data, "library id 3 names no earlier BinaryLibrary"},
        {"null run overrunning its array", overrun.data, "overruns the array"},
        {"null run as a member", nullRunInMember.data, "cannot stand as a member value"},
        {"typed primitive where a string is expected", typedWhereString.data, "cannot stand where a String"},
        {"array of rank 2", rank2.data, "rank 2"},
        {"rectangular array", rectangular.data, "rectangular arrays"},
        {"undefined binary type", badBinaryType.data, "undefined binary type 8"},
        {"String as a primitive type", badPrimitive.data, "primitive type 18 is not valid"},
        {"negative array length", negativeLength.data, "negative array length"},
        {"member listed twice", duplicateMember.data, "lists member a twice"},
        {"length prefix beyond 31 bits", longLength.data, "does not fit in 31 bits"},
        {"value type at the top level", topLevelValueType.data, "negative id -1 at the top level"},
        {"overlong UTF-8", withString("\xC0\xAF"), "invalid UTF-8"},
        {"UTF-8 surrogate", withString("a\xED\xA0\x80"), "invalid UTF-8"},
        {"truncated UTF-8", withString("\xE2\x82"), "invalid UTF-8"},
        {"UTF-8 beyond U+10FFFF", withString("\xF4\x90\x80\x80"), "invalid UTF-8"},
        {"bool other than 0 or 1", bool2(), "not 0 or 1"},
        {"date-time beyond the maximum", lateDate(), "beyond the maximum"},
        {"empty stream", empty, "the stream is empty"},
        {"format version 2.0", version2.data, "format version 2.0"},
        {"no header", notHeader.data, "not an MS-NRBF stream"},
        {"no MessageEnd", noEnd.data, "without a MessageEnd"},
        {"second header", secondHeader.data, "second SerializationHeader"},
        {"class without member types", withoutTypes.data, "gives no member types"},
        {"remoting record", remoting.data, "remoting record"},
        {"undefined record type", undefinedRecord.data, "undefined record type 99"},
        {"reference at the top level", referenceAtTop.data, "cannot stand at the top level"},
    };
}

class HostileStream : public testing::TestWithParam<Hostile> {};

TEST_P(HostileStream, GivesAFormatErrorWithItsOffset) {
    const Hostile& h = GetParam();
    try {
        ReadGraph(h.bytes);
        FAIL() << "no error for " << h.name;
    } catch (const FormatError& e) {
        const std::string message = e.what();
        // A search with rfind from position 0 can match only at the start, so the message has to
        // begin with its offset.
        EXPECT_EQ(message.rfind("offset ", 0), 0u) << message;
        EXPECT_NE(message.find(h.message), std::string::npos) << message;
        EXPECT_LE(e.Offset(), h.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, HostileStream, testing::ValuesIn(HostileStreams()),
                         [](const testing::TestParamInfo<Hostile>& info) {
                             std::string name;
                             // Turns "overlong UTF-8" into overlong_UTF_8, for example. The cast
                             // is needed because isalnum is undefined for a negative char.
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// One fixture (every record shape but the non-empty set is in it) keeps the sanitizer build quick;
// the fuzz target covers the rest.
TEST(Reader, EveryTruncationOfAFixtureIsAFormatError) {
    const auto bytes = ReadFile(FixturePath("new-game.bin"));
    // An empty fixture would give the loop nothing to do, and the test would pass without
    // checking.
    ASSERT_FALSE(bytes.empty());
    // The full size is left out, as the whole stream is valid; size 0 is the empty stream.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_THROW(ReadGraph(std::span(bytes.data(), size)), FormatError) << "cut at " << size;
    }
}

TEST(Reader, EveryFlippedByteOfAFixtureReadsOrGivesAFormatError) {
    auto bytes = ReadFile(FixturePath("new-game.bin"));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Inverts one byte. The same operation after the read restores it, so each round differs
        // from the fixture in a single byte.
        bytes[i] ^= 0xFF;
        try {
            ReadGraph(bytes);
        } catch (const FormatError&) {
            // the expected outcome for most bytes; anything else fails the test
        }
        bytes[i] ^= 0xFF;
    }
}

TEST(Reader, BytesAfterMessageEndAreIgnored) {
    Bytes b;
    b.Header().Class(1, "R", {}).End().U8(0xAB).U8(0xCD);
    // The graph numbers its objects from 0, so the class with stream id 1 is found at 0.
    EXPECT_EQ(ReadGraph(b.data).AsClass(ObjectId{0})->TypeName(), "R");
}

// A graph read into again holds only the new stream, whatever it held before: another stream's
// objects of other kinds in the same slots, or a stream that failed half-way.
TEST(Reader, ReadsIntoAGraphThatHeldAnotherStream) {
    const auto mid = ReadFile(FixturePath("mid-game.bin"));
    const auto fresh = ReadFile(FixturePath("new-game.bin"));
    const auto noArrays = ReadFile(FixturePath("no-arrays.bin"));
    const Reader reader;
    Graph graph;
    // Mid-game stands at both ends of the list, so it is read once into a new graph and once into
    // one that another stream has filled.
    for (const auto* bytes : {&mid, &fresh, &noArrays, &mid}) {
        reader.ReadInto(*bytes, graph);
        const Graph alone = ReadGraph(*bytes);
        EXPECT_EQ(graph.Size(), alone.Size());
        EXPECT_EQ(WriteGraph(graph), WriteGraph(alone));
    }
    // Half a stream leaves the graph in whatever state the failure found it, and the next read
    // must show no trace of that.
    EXPECT_THROW(reader.ReadInto(std::span(mid.data(), mid.size() / 2), graph), FormatError);
    reader.ReadInto(fresh, graph);
    EXPECT_EQ(WriteGraph(graph), WriteGraph(ReadGraph(fresh)));
}

} // namespace
} // namespace nrbf::test
