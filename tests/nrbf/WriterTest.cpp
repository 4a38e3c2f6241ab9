/*
 * Checks the graph writer byte for byte. Each test builds a Graph by hand or reads one from a
 * fixture, passes it to WriteGraph and compares the result with the fixture's bytes or with a
 * stream spelled out through Bytes. Objects refer to one another by the ObjectId that graph.Add
 * returns, so an object is normally added before its owner. Those ids are not the ones in the
 * stream: a root added last is still written as 1. The last test holds graphs that must be refused
 * instead.
 */
#include "nrbf/Writer.h"

#include "nrbf/Reader.h"
#include "nrbf/StreamBuilder.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace nrbf::test {
namespace {

// The description is const and shared, so several objects, even in different graphs, can point to
// the same one.
std::shared_ptr<const ClassInfo> Info(std::string name, std::string library,
                                      std::vector<MemberInfo> members) {
    return std::make_shared<const ClassInfo>(
        ClassInfo{std::move(name), std::move(library), std::move(members)});
}

// With valueType set, the tests expect the object inline where its owner holds it and under a
// negative id, not as a separate record behind a reference.
ObjectId AddClass(Graph& graph, std::shared_ptr<const ClassInfo> info, std::vector<Value> values,
                  bool valueType = false) {
    ClassObject object;
    object.info = std::move(info);
    object.values = std::move(values);
    object.valueType = valueType;
    return graph.Add(std::move(object));
}

TEST(Writer, WritesEveryFixtureBackByteForByte) {
    for (const auto& name : FixtureNames()) {
        const auto bytes = ReadFile(FixturePath(name + ".bin"));
        EXPECT_EQ(WriteGraph(ReadGraph(bytes)), bytes) << name;
    }
}

// Stream ids come from one sequence shared by objects and libraries: Root 1, Lib 2, the two Points
// -3 and -4, the string 5 and the array 6. The string stands inline at its first use and is a
// reference at its second, while the array is only referenced inside Root and follows it.
TEST(Writer, WritesTheFormattersRecordsForAHandBuiltGraph) {
    Graph graph;
    const auto point = Info("Point", "Lib", {{"x", TypeInfo::Primitive(PrimitiveType::Int32)}});
    const ObjectId text = graph.Add(StringObject{"shared"});
    ArrayObject numbers;
    numbers.elementType = TypeInfo::Primitive(PrimitiveType::Double);
    numbers.elements = {Primitive::Double(0.5), Primitive::Double(-2)};
    const ObjectId array = graph.Add(std::move(numbers));
    const auto root = Info("Root", "Lib",
                           {{"a", TypeInfo::Class("Point", "Lib")},
                            {"b", TypeInfo::Class("Point", "Lib")},
                            {"s", TypeInfo::String()},
                            {"t", TypeInfo::String()},
                            {"d", TypeInfo::PrimitiveArray(PrimitiveType::Double)},
                            {"o", TypeInfo::Object()}});
    const ObjectId p1 = AddClass(graph, point, {Primitive::Int32(1)}, true);
    const ObjectId p2 = AddClass(graph, point, {Primitive::Int32(2)}, true);
    graph.SetRoot(AddClass(graph, root, {p1, p2, text, text, array, Primitive::Int16(-3)}));

    Bytes expected;
    expected.Header().Library(2, "Lib");
    expected.U8(5).I32(1).Str("Root").I32(6).Str("a").Str("b").Str("s").Str("t").Str("d").Str("o");
    expected.U8(4).U8(4).U8(1).U8(1).U8(7).U8(2); // the binary types, then their additional infos:
    // Only a, b and d have additional info: class name and library id for each Point, then the
    // type byte 6 for Double.
    expected.Str("Point").I32(2).Str("Point").I32(2).U8(6);
    expected.I32(2); // Root's library
    expected.Class(-3, "Point", {Int32Member("x")}, 2).I32(1);
    // The second Point names the first as its metadata, so the class name and members are not
    // repeated.
    expected.ClassWithId(-4, -3).I32(2);
    expected.String(5, "shared").Reference(5);
    expected.Reference(6);
    // An Object member fixes no type, so the value brings its own type byte; -3 is 0xFFFD, low
    // byte first.
    expected.Typed(PrimitiveType::Int16).U8(0xFD).U8(0xFF);
    expected.SinglePrimitive(6, 2, PrimitiveType::Double)
        .U64(0x3FE0000000000000ULL)
        .U64(0xC000000000000000ULL);
    expected.End();
    EXPECT_EQ(WriteGraph(graph), expected.data);
}

TEST(Writer, CoalescesNullRunsAsTheFormatterDoes) {
    Graph graph;
    ArrayObject array;
    array.elementType = TypeInfo::Object();
    const ObjectId text = graph.Add(StringObject{"x"});
    array.elements.emplace_back(); // 1 null
    array.elements.emplace_back(text);
    // resize appends default Values, which are written as nulls.
    array.elements.resize(array.elements.size() + 3); // 3 nulls
    array.elements.emplace_back(Primitive::Boolean(true));
    array.elements.resize(array.elements.size() + 300); // 300 nulls
    graph.SetRoot(graph.Add(std::move(array)));

    Bytes expected;
    // The length 306 is 1 + 1 + 3 + 1 + 300. A lone null has its own record, a run of 3 fits the
    // one-byte count, and 300 is past 255 and takes the four-byte count.
    expected.Header().SingleObject(1, 306).Null().String(2, "x").Nulls256(3);
    expected.Typed(PrimitiveType::Boolean).U8(1).Nulls(300).End();
    const auto bytes = WriteGraph(graph);
    EXPECT_EQ(bytes, expected.data);
    const Graph back = ReadGraph(bytes);
    EXPECT_EQ(back.AsArray(back.Root())->elements.size(), 306u);
}

TEST(Writer, WritesCyclesOfReferencesOnce) {
    Graph graph;
    const auto node = Info("Node", "", {{"next", TypeInfo::Object()}});
    ClassObject a;
    a.info = node;
    // The second node has no id yet, so a null holds the place until both exist and the cycle can
    // be closed.
    a.values = {Value()};
    const ObjectId first = graph.Add(std::move(a));
    const ObjectId second = AddClass(graph, node, {first});
    std::get<ClassObject>(graph.Get(first)).values[0] = second;
    graph.SetRoot(first);

    Bytes expected;
    expected.Header()
        .Class(1, "Node", {ObjectMember("next")})
        .Reference(2)
        .ClassWithId(2, 1)
        .Reference(1)
        .End();
    EXPECT_EQ(WriteGraph(graph), expected.data);
}

// The array is 1, its element library 2 and the inline item -3. The library record must precede
// the array, whose header already names it.
TEST(Writer, WritesBinaryArraysWithTheirElementLibraryFirst) {
    Graph graph;
    const auto item = Info("Item", "ItemLib", {});
    ArrayObject array;
    array.elementType = TypeInfo::Class("Item", "ItemLib");
    array.elements = {AddClass(graph, item, {}, true), Value()};
    graph.SetRoot(graph.Add(std::move(array)));

    Bytes expected;
    expected.Header().Library(2, "ItemLib");
    expected.U8(7).I32(1).U8(0).I32(1).I32(2).U8(4).Str("Item").I32(
        2); // BinaryArray: single, rank 1, length 2
    expected.Class(-3, "Item", {}, 2).Null().End();
    const auto bytes = WriteGraph(graph);
    EXPECT_EQ(bytes, expected.data);
    EXPECT_EQ(WriteGraph(ReadGraph(bytes)), bytes);
}

TEST(Writer, RefusesGraphsTheFormatCannotExpress) {
    const auto single = Info("S", "", {{"v", TypeInfo::Object()}});
    const auto typed = Info("T", "", {{"n", TypeInfo::Primitive(PrimitiveType::Int32)}});
    const auto text = Info("U", "", {{"s", TypeInfo::String()}});

    Graph selfContaining; // a value type inside itself would be written forever
    const ObjectId v = AddClass(selfContaining, single, {Value()}, true);
    std::get<ClassObject>(selfContaining.Get(v)).values[0] = v;
    selfContaining.SetRoot(AddClass(selfContaining, single, {v}));

    Graph wrongPrimitive;
    wrongPrimitive.SetRoot(AddClass(wrongPrimitive, typed, {Primitive::Int64(1)}));

    Graph missingValue;
    missingValue.SetRoot(AddClass(missingValue, typed, {}));

    Graph notAString;
    const ObjectId other = AddClass(notAString, single, {Value()});
    notAString.SetRoot(AddClass(notAString, text, {other}));

    Graph empty;

    // In order: endless nesting, an Int64 in an Int32 member, one member but no value, a class
    // object in a String member, and no root at all.
    for (const Graph* graph : {&selfContaining, &wrongPrimitive, &missingValue, &notAString, &empty}) {
        EXPECT_THROW(WriteGraph(*graph), std::invalid_argument);
    }
}

} // namespace
} // namespace nrbf::test
