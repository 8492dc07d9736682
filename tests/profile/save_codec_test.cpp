/*
 * Pins the byte format of saved profiles from both ends. Writer tests compare
 * SerializeSaveDataToBytes with byte tables spelled out by hand, so a layout change shows even if
 * the reader changes along with it. Reader tests assemble streams with the Nrbf builder, which can
 * order members, references and nulls in ways the writer does not. Accepted streams go through
 * read() and are compared with an expected SaveData whose untouched fields keep their defaults;
 * refused ones go through readError(), which hands back the reason. The last tests cut streams
 * short and overwrite single bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "profile/nrbf_builder.h"
#include "profile/save/SaveStream.h"

using namespace trovanix;
using trovanix::test::MemberDecl;
using trovanix::test::Nrbf;

namespace {

// The reader finds the record by this exact class name, where '+' is the .NET mark for a nested
// class. A root class with another name is refused, as the "another class" case below shows.
constexpr std::string_view kClass = "PlayerDataManager+SaveData";

// Chosen for the edges of the encoding: texts whose length prefix takes one, two and three bytes,
// integers at the limits of their types, characters of two, three and four UTF-8 bytes, and an
// empty text in c_2_s_d. The members c_5_s_d and c_6_s_d stay unset, so the same record also
// carries nulls.
SaveData fullRecord() {
    SaveData r;
    r.l_s_d = "3,3,2,1,0,4";
    r.l_l_p_s_d = "1,0,1";
    r.c_1_s_d = "1,1";
    r.c_2_s_d = "";
    r.c_3_s_d = "0,-1";
    // A length byte carries seven bits, low bits first, with the top bit set while more bytes
    // follow: 200 becomes C8 01, and the 20000 on the next line becomes A0 9C 01.
    r.c_4_s_d = std::string(200, '7');  // length needs two varint bytes
    r.p_u_d = std::string(20000, '2');  // three varint bytes
    r.p_c_d = "5,12,3";
    r.p_s_d = "1,0,0,0,4";
    r.b_c_t = "2024-03-01 12:00:00 Zażółć 日本 😀";
    r.t_p_d = INT32_MAX;
    r.a_s = "1,0,1";
    r.e_s_d = INT32_MIN;
    r.le_s_d = -1;
    r.ca_s_d = 123456;
    r.save_version = 1;
    r.save_utc_ticks = INT64_MIN;
    r.sig_v = 1;
    r.sig = std::string(64, 'a');
    return r;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failed read the caller still gets a record and its comparison
// fails as well, with the reader's reason already printed.
SaveData read(const std::vector<std::uint8_t>& bytes) {
    SaveData out;
    std::string error;
    EXPECT_TRUE(TryDeserializeSaveData(bytes, out, error)) << error;
    return out;
}

std::string readError(const std::vector<std::uint8_t>& bytes) {
    SaveData out;
    // A sentinel that differs from the default 0, so both a partly filled and a freshly reset
    // output would be noticed.
    out.e_s_d = 42;
    std::string error;
    EXPECT_FALSE(TryDeserializeSaveData(bytes, out, error));
    EXPECT_EQ(out.e_s_d, 42) << "a failed read must leave the output alone";
    EXPECT_FALSE(error.empty());
    return error;
}

// The braces pick the vector's iterator-range constructor, since string_view iterators do not
// convert to bytes and the list constructor cannot apply.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// A stream that starts like a foreign writer's: another library name and id.
Nrbf foreign(const std::vector<MemberDecl>& members, std::int32_t rootId = 1) {
    Nrbf s;
    s.header(rootId).library(7, "Some.Other.Library, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null");
    // Only the declarations are written here; the caller appends one value per member in the order
    // of `members`, then end(). The closing 7 must match the library record above, because a class
    // that names an undeclared library is refused.
    s.classWithTypes(rootId, kClass, members, 7);
    return s;
}

}  // namespace

TEST(SaveStreamWriter, PrefixIsTheFixedLayout) {
    const SaveBytes bytes = SerializeSaveDataToBytes(SaveData{});
    // ASSERT, not EXPECT: the iterator range taken next would run past the end of a shorter
    // buffer.
    ASSERT_GE(bytes.size(), kSaveStreamPrefixSize);
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + kSaveStreamPrefixSize);

    // The same layout spelled out field by field.
    std::vector<std::uint8_t> e = {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0,
                                   0x0C, 2, 0, 0, 0, 70};
    // Its length, 70, is the last byte of the row above. Renaming the library means changing that
    // byte and shifts each offset checked below.
    const std::string library = "TrovanixProfile, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    e.insert(e.end(), library.begin(), library.end());
    // Record type 5 (a class with member types), object id 1 as announced in the header, and 26,
    // the length of the class name.
    e.insert(e.end(), {0x05, 1, 0, 0, 0, 26});
    e.insert(e.end(), kClass.begin(), kClass.end());
    e.insert(e.end(), {21, 0, 0, 0});
    // Values are written later in this same order and without names, so a swapped pair here would
    // change which member a value belongs to.
    for (const char* n : {"l_s_d", "l_l_p_s_d", "c_1_s_d", "c_2_s_d", "c_3_s_d", "c_4_s_d", "c_5_s_d", "c_6_s_d",
                          "p_u_d", "p_c_d", "p_s_d", "b_c_t", "t_p_d", "a_s", "e_s_d", "le_s_d", "ca_s_d",
                          "save_version", "save_utc_ticks", "sig_v", "sig"}) {
        // One length byte is enough as long as a name stays under 128 bytes; the longest here,
        // save_utc_ticks, has 14.
        e.push_back(static_cast<std::uint8_t>(std::strlen(n)));
        e.insert(e.end(), n, n + std::strlen(n));
    }
    // One kind per member, 1 for a string and 0 for a primitive: the first twelve are texts, then
    // t_p_d is a number, a_s a text, six numbers follow, and sig is a text.
    e.insert(e.end(), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    // Only the seven primitive members have an entry here: 8 is Int32 and 9 is Int64, so the 9 in
    // sixth place belongs to save_utc_ticks.
    e.insert(e.end(), {8, 8, 8, 8, 8, 9, 8});
    // The library id that closes the class record; it refers back to the library record with id 2.
    e.insert(e.end(), {2, 0, 0, 0});
    // Adds up as 17 header bytes, 76 for the library record, 36 up to the member count, 156 for
    // the names (135 characters and 21 length bytes), 21 kinds, 7 primitive types and 4 for the
    // library id.
    ASSERT_EQ(e.size(), 317u);
    EXPECT_EQ(prefix, e);
    EXPECT_EQ(library.size(), 70u);
    // Spot checks of single offsets, so that a shifted layout points at the first part that moved:
    // library name length, class record, member count, first member kind, library id.
    EXPECT_EQ(bytes[22], 70);
    EXPECT_EQ(bytes[93], 0x05);
    EXPECT_EQ(bytes[125], 21);
    EXPECT_EQ(bytes[285], 1);
    EXPECT_EQ(bytes[313], 2);

    const auto other = SerializeSaveDataToBytes(fullRecord());
    EXPECT_TRUE(std::equal(e.begin(), e.end(), other.begin())) << "the prefix does not depend on the record";
    // 0x0B is the end record; the reader reports a stream that lacks it as ending early.
    EXPECT_EQ(other.back(), 0x0B);
}

TEST(SaveStreamWriter, MemberValuesAreStringRecordsNullsAndRawIntegers) {
    SaveData r;
    r.l_s_d = "1,2";
    // Has to differ from the unset members, which become a bare 0x0A and use up no object id.
    r.l_l_p_s_d = "";  // empty but present: still a string record with an id
    r.p_u_d = "7";
    r.b_c_t = "t";
    r.t_p_d = -2;
    r.a_s = "1";
    r.e_s_d = 300;
    r.le_s_d = 5;
    // Four different bytes make the byte order visible: little-endian gives 4, 3, 2, 1. The
    // eight-byte tick value below does the same for 64 bits.
    r.ca_s_d = 0x01020304;
    r.save_version = 1;
    r.save_utc_ticks = 0x0102030405060708;
    r.sig_v = 1;
    r.sig = "ab";
    const SaveBytes bytes = SerializeSaveDataToBytes(r);
    // Text ids start at 3 because the record has 1 and the library 2. Nulls are not numbered, so
    // after l_s_d (3) and l_l_p_s_d (4) the next text, p_u_d, gets 5 although six nulls lie
    // between.
    const std::vector<std::uint8_t> values(bytes.begin() + kSaveStreamPrefixSize, bytes.end());
    const std::vector<std::uint8_t> expected = {
        0x06, 3, 0, 0, 0, 3, '1', ',', '2',  // l_s_d, first id 3
        0x06, 4, 0, 0, 0, 0,                  // l_l_p_s_d
        0x0A, 0x0A, 0x0A, 0x0A,               // c_1 .. c_4
        0x0A, 0x0A,                           // c_5, c_6
        0x06, 5, 0, 0, 0, 1, '7',             // p_u_d
        0x0A, 0x0A,                           // p_c_d, p_s_d
        0x06, 6, 0, 0, 0, 1, 't',             // b_c_t
        0xFE, 0xFF, 0xFF, 0xFF,               // t_p_d
        0x06, 7, 0, 0, 0, 1, '1',             // a_s
        0x2C, 0x01, 0, 0,                     // e_s_d
        5, 0, 0, 0,                           // le_s_d
        4, 3, 2, 1,                           // ca_s_d
        1, 0, 0, 0,                           // save_version
        8, 7, 6, 5, 4, 3, 2, 1,               // save_utc_ticks
        1, 0, 0, 0,                           // sig_v
        0x06, 8, 0, 0, 0, 2, 'a', 'b',        // sig
        0x0B,
    };
    EXPECT_EQ(values, expected);
}

TEST(SaveStream, RoundTripsEveryValue) {
    // The default record covers the case where each text is null and each number zero. Both entry
    // points are tried on the same bytes, the one that returns a flag and the one that throws.
    for (const SaveData& r : {SaveData{}, fullRecord()}) {
        const SaveBytes bytes = SerializeSaveDataToBytes(r);
        EXPECT_EQ(read(bytes), r);
        EXPECT_EQ(DeserializeSaveDataFromBytes(bytes), r);
    }
}

TEST(SaveStreamReader, TakesReferencesOtherOrderAndObjectsAfterTheRecord) {
    // Puts numbers before texts and leaves many members out, so the reader has to match values by
    // declared name and not by position.
    Nrbf s = foreign({test::primitive("sig_v", 8), test::primitive("ca_s_d", 8), test::stringMember("l_s_d"),
                      test::stringMember("c_1_s_d"), test::stringMember("c_2_s_d"), test::stringMember("sig"),
                      test::primitive("save_utc_ticks", 9)});
    // Object 10 is defined as l_s_d and used again for c_2_s_d, which gives both "5,5". Object 40
    // is referred to before it exists; the next line defines it after the record, so references
    // can be settled only once the whole stream has been read.
    s.i32(3).i32(77).str(10, "5,5").str(11, "9").ref(10).ref(40).i64(-5);
    s.str(40, "written later").end();
    const SaveData r = read(s.bytes());
    SaveData expected;
    expected.sig_v = 3;
    expected.ca_s_d = 77;
    expected.l_s_d = "5,5";
    expected.c_1_s_d = "9";
    expected.c_2_s_d = "5,5";
    expected.sig = "written later";
    expected.save_utc_ticks = -5;
    EXPECT_EQ(r, expected);
}

TEST(SaveStreamReader, TakesSingleAndMultipleNullRecords) {
    Nrbf s = foreign({test::stringMember("l_s_d"), test::stringMember("c_5_s_d"), test::stringMember("c_6_s_d"),
                      test::stringMember("p_u_d"), test::stringMember("unknown_text"), test::stringMember("p_c_d"),
                      test::primitive("t_p_d", 8), test::stringMember("a_s"), test::stringMember("b_c_t"),
                      test::stringMember("p_s_d")});
    // 0x0D covers c_5 and c_6; 0x0E covers p_u_d, an unknown member and p_c_d.
    s.str(3, "1").nulls256(2).nulls(3).i32(9).null().str(4, "box").nulls256(1).end();
    // Only the texts and the number that were written appear below; a run that skipped one member
    // too many or too few would put "box" in the wrong member. The final nulls256(1) shows that a
    // run of one is valid, here for p_s_d.
    SaveData expected;
    expected.l_s_d = "1";
    expected.t_p_d = 9;
    expected.b_c_t = "box";
    EXPECT_EQ(read(s.bytes()), expected);
}

TEST(SaveStreamReader, SkipsUnknownMembersOfEveryKind) {
    // An unknown member must still be read to its exact end, since one byte too many or too few
    // would garble the known members placed last. Note that e_s_d is declared as an object here,
    // not as an Int32.
    std::vector<MemberDecl> m = {
        test::primitive("u_bool", 1),   test::primitive("u_char", 3),   test::primitive("u_dec", 5),
        test::primitive("u_dbl", 6),    test::primitive("u_i16", 7),    test::primitive("u_ts", 12),
        test::primitive("u_u64", 16),   test::stringMember("u_str"),     test::objectMember("u_obj"),
        test::objectArrayMember("u_arr"), test::stringArrayMember("u_sarr"), test::primitiveArrayMember("u_parr", 8),
        {"u_cls", 4, {}},               {"u_sys", 3, {}},               test::objectMember("u_jag"),
        test::stringMember("l_s_d"),    test::primitive("ca_s_d", 8),   test::objectMember("e_s_d"),
    };
    // Class and system-class members carry their class name (and library) as extra info.
    Nrbf clsInfo;
    clsInfo.lps("Other+Thing").i32(7);
    // Index 12 is u_cls and index 13 is u_sys in the list above; adding a member before them means
    // adjusting both numbers.
    m[12].info = clsInfo.bytes();
    Nrbf sysInfo;
    sysInfo.lps("System.Collections.Generic.List`1[[System.Int32, mscorlib]]");
    m[13].info = sysInfo.bytes();

    Nrbf s = foreign(m);
    // The seven primitives in declared order. Two have no fixed width: the char is one UTF-8
    // character, here three bytes, and the decimal is a length-prefixed text.
    s.u8(1).raw({0xE6, 0x97, 0xA5}).lps("12.5").i64(0).i16(-3).i64(1).i64(2);
    s.str(20, "ignored");
    // A library record between member values, then a nested class of that library.
    s.library(8, "Third.Library");
    // Object 21 is the value of u_obj. The library record before it is not a value and must not
    // use up a member.
    s.classWithTypes(21, "Other+Thing", {test::primitive("x", 8), test::stringMember("s"), test::objectMember("o")}, 8);
    s.i32(1).str(22, "inner").null();
    // Four elements from three kinds of record: one boxed integer, a run that counts as two, and a
    // reference to the text "inner" within object 21.
    s.u8(0x10).i32(23).i32(4).typedInt32(5).nulls256(2).ref(22);                  // object array
    // Text 25 is defined here as an array element and is referred to by l_s_d further down, so
    // texts inside skipped values still have to be remembered by id.
    s.u8(0x11).i32(24).i32(3).str(25, "a").null().ref(20);                         // string array
    s.u8(0x0F).i32(26).i32(3).u8(8).i32(1).i32(2).i32(3);                          // primitive array
    s.classWithId(27, 21).i32(2).nulls256(2);                                      // reuses Other+Thing
    // Rank 2 with lengths 2 and 2 gives four elements. The value belongs to u_sys, whose declared
    // class name does not bind what is stored there.
    s.u8(0x07).i32(28).u8(2).i32(2).i32(2).i32(2).u8(0).u8(7).i16(1).i16(2).i16(3).i16(4);  // 2x2 Int16
    // Kind 4 adds a lower bound for each dimension, the 0 after the length 2. The elements are
    // Int32 arrays, and the next line supplies both: one array record and one null.
    s.u8(0x07).i32(29).u8(4).i32(1).i32(2).i32(0).u8(7).u8(8);                     // jagged with offsets
    s.u8(0x0F).i32(30).i32(1).u8(8).i32(1).null();
    // For the object member e_s_d the number comes as a record with its own type byte, while the
    // declared Int32 ca_s_d is four raw bytes.
    s.ref(25).i32(64).typedInt32(1234);                                            // the known members
    s.end();

    SaveData expected;
    expected.l_s_d = "a";  // a text that lives inside an unknown member's array
    expected.ca_s_d = 64;
    expected.e_s_d = 1234;
    EXPECT_EQ(read(s.bytes()), expected);
}

TEST(SaveStreamReader, MissingMembersKeepTheirZeroValue) {
    // An older save: the first 17 members only.
    std::vector<MemberDecl> m = test::saveMemberDecls();
    // Keeps everything up to ca_s_d and drops save_version, save_utc_ticks, sig_v and sig.
    m.resize(17);
    Nrbf s;
    s.header().library(2, "Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null").classWithTypes(1, kClass, m, 2);
    s.str(3, "4,4");
    // The eleven texts from l_l_p_s_d to b_c_t, which brings the stream to t_p_d.
    for (int i = 0; i < 11; ++i) s.null();
    s.i32(12).str(4, "1").i32(100).i32(7).i32(50);
    s.end();
    SaveData expected;
    expected.l_s_d = "4,4";
    expected.t_p_d = 12;
    expected.a_s = "1";
    expected.e_s_d = 100;
    expected.le_s_d = 7;
    expected.ca_s_d = 50;
    EXPECT_EQ(read(s.bytes()), expected);

    // The extreme case: a class without members is still a valid record and yields all defaults.
    Nrbf empty = foreign({});
    empty.end();
    EXPECT_EQ(read(empty.bytes()), SaveData{});
}

TEST(SaveStreamReader, TakesAClassRecordWithoutTypes) {
    // Written without member types, the record's int and long members are raw values with no record
    // byte (t_p_d 10 reads as the byte of a null record would); texts and unknown members are
    // records. A ClassWithId reusing the class lays its members out the same way.
    Nrbf s;
    // The record has id 9 here; the header names the root id, so it need not be 1.
    s.header(9).library(3, "L");
    s.classUntyped(9, kClass, {"l_s_d", "t_p_d", "save_utc_ticks", "mystery", "sig", "c_1_s_d", "c_2_s_d"}, 3);
    // Raw 10 is also the byte 0x0A, a null record. A reader that looked for records here would
    // lose its place.
    s.str(4, "x").i32(10).i64(99);
    // The unknown member holds a second object of the same class, whose values (11 for t_p_d, 0x0B
    // for the ticks, the byte of the end record) must not replace those of the root. Its own
    // "mystery" is a boxed double, and the run of three covers its last three texts.
    s.classWithId(10, 9).null().i32(11).i64(0x0B).u8(0x08).u8(6).i64(0).nulls256(3);  // "mystery"
    s.nulls256(2).ref(4);
    s.end().raw({0xDE, 0xAD});  // what follows the end record is not read
    SaveData expected;
    expected.l_s_d = "x";
    expected.t_p_d = 10;
    expected.save_utc_ticks = 99;
    expected.c_2_s_d = "x";
    EXPECT_EQ(read(s.bytes()), expected);

    // The whole record as such a writer lays it out: every member in the game's order.
    Nrbf all;
    std::vector<std::string> names;
    for (const test::MemberDecl& m : test::saveMemberDecls()) names.push_back(m.name);
    all.header().library(2, "L").classUntyped(1, kClass, names, 2);
    // Ids 3 to 14 carry the texts "0" to "11", so each text names its position: b_c_t, the twelfth
    // member, must read "11".
    for (int i = 0; i < 12; ++i) all.str(3 + i, std::to_string(i));
    all.i32(12).str(20, "1").i32(100).i32(7).i32(50).i32(1).i64(638448876000000000).i32(1).str(21, "sig").end();
    const SaveData r = read(all.bytes());
    EXPECT_EQ(r.l_s_d, "0");
    EXPECT_EQ(r.b_c_t, "11");
    EXPECT_EQ(r.t_p_d, 12);
    EXPECT_EQ(r.a_s, "1");
    EXPECT_EQ(r.e_s_d, 100);
    EXPECT_EQ(r.le_s_d, 7);
    EXPECT_EQ(r.ca_s_d, 50);
    EXPECT_EQ(r.save_version, 1);
    EXPECT_EQ(r.save_utc_ticks, 638448876000000000);
    EXPECT_EQ(r.sig_v, 1);
    EXPECT_EQ(r.sig, "sig");

    // A null run cannot stand for a raw integer.
    Nrbf covering;
    // Without types in the stream, only the name tells the reader that t_p_d is a raw Int32. The
    // run of two starts at l_s_d and would reach over it.
    covering.header().library(2, "L").classUntyped(1, kClass, {"l_s_d", "t_p_d"}, 2).nulls256(2).end();
    EXPECT_NE(readError(covering.bytes()).find("null run covers a primitive member"), std::string::npos);
}

TEST(SaveStreamReader, RepairsIllFormedUtf8InTexts) {
    Nrbf s = foreign({test::stringMember("b_c_t"), test::stringMember("a_s")});
    // Five bytes: 'a', then FF, which is valid nowhere in UTF-8, then E6 97, a three-byte
    // character cut off by 'b'. The broken start counts as one unit, so two replacement characters
    // result and 'b' survives.
    s.u8(0x06).i32(3).raw({5, 'a', 0xFF, 0xE6, 0x97, 'b'}).str(4, "ok \xC3\xA9").end();
    const SaveData r = read(s.bytes());
    // The literal is split because a hex escape takes as many hex digits as follow, and 'b' is
    // one.
    EXPECT_EQ(r.b_c_t, std::string("a\xEF\xBF\xBD\xEF\xBF\xBD" "b"));
    EXPECT_EQ(r.a_s, "ok \xC3\xA9");
    // ED may not be followed by A0, so none of the three bytes joins another and each is replaced
    // separately.
    EXPECT_EQ(ToValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
    EXPECT_EQ(ToValidUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
}

TEST(SaveStreamReader, RefusesMalformedStreamsWithAReason) {
    // The shared declaration for most cases below: text, Int32, text. A case's values must reach
    // the broken spot in this order, otherwise another check refuses the stream first.
    const std::vector<MemberDecl> three = {test::stringMember("l_s_d"), test::primitive("t_p_d", 8),
                                           test::stringMember("a_s")};
    auto stream = [&](auto&& values) {
        Nrbf s = foreign(three);
        values(s);
        return s.bytes();
    };
    // A hundred one-element arrays, each the element of the one before. No innermost value
    // follows, so the depth limit has to act before the data runs out, or the reason would be
    // "ends early".
    Nrbf deep = foreign({test::objectMember("u")});
    for (int i = 0; i < 100; ++i) deep.u8(0x10).i32(100 + i).i32(1);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Each stream is meant to trip one check, and `message` is the part of the reason that
    // identifies it. Some numbers: length FF FF FF FF 7F carries 35 bits, beyond 31; FF FF FF 07
    // is 16777215, a legal length with just one byte behind it; three dimensions of INT32_MAX
    // multiply to about 2^93, more than 64 bits hold.
    const std::vector<Case> cases = {
        {"empty", {}, "ends early"},
        {"no header", bytesOf("hello world, this is no save"), "does not begin with a serialization header"},
        {"root is a string", Nrbf().header().str(1, "x").end().bytes(), "does not hold a PlayerDataManager+SaveData"},
        {"another class", Nrbf().header().library(2, "L").classWithTypes(1, "PlayerDataManager+Other", {}, 2).end().bytes(),
         "does not hold a PlayerDataManager+SaveData"},
        {"system class root", Nrbf().header().classWithTypes(1, kClass, {}, -1).end().bytes(),
         "does not hold a PlayerDataManager+SaveData"},
        {"root id differs from header", Nrbf().header(5).library(2, "L").classWithTypes(1, kClass, {}, 2).end().bytes(),
         "does not hold a PlayerDataManager+SaveData"},
        {"format version 2", Nrbf().u8(0).i32(1).i32(-1).i32(2).i32(0).bytes(), "unsupported format version"},
        {"text length beyond 31 bits", stream([](Nrbf& s) { s.u8(0x06).i32(3).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); }),
         "text length is out of range"},
        {"text longer than the stream", stream([](Nrbf& s) { s.u8(0x06).i32(3).raw({0xFF, 0xFF, 0xFF, 0x07, 'a'}); }),
         "ends early"},
        {"negative member count", Nrbf().header().library(2, "L").u8(0x05).i32(1).lps(kClass).i32(-1).bytes(),
         "negative count"},
        {"member count beyond the stream", Nrbf().header().library(2, "L").u8(0x05).i32(1).lps(kClass).i32(INT32_MAX).bytes(),
         "ends early"},
        {"undeclared library", Nrbf().header().classWithTypes(1, kClass, {}, 2).end().bytes(), "undeclared library"},
        {"unknown member type", Nrbf().header().library(2, "L").u8(0x05).i32(1).lps(kClass).i32(1).lps("x").u8(8).bytes(),
         "unknown member type 8"},
        {"unknown primitive type", Nrbf().header().library(2, "L").classWithTypes(1, kClass, {test::primitive("x", 4)}, 2).bytes(),
         "unknown primitive type 4"},
        {"member declared twice", Nrbf().header().library(2, "L").classWithTypes(1, kClass, {test::stringMember("sig"), test::stringMember("sig")}, 2).bytes(),
         "member 'sig' is declared twice"},
        {"int member with another type", Nrbf().header().library(2, "L").classWithTypes(1, kClass, {test::primitive("ca_s_d", 9)}, 2).bytes(),
         "member 'ca_s_d' is declared with another type"},
        {"text member declared primitive", Nrbf().header().library(2, "L").classWithTypes(1, kClass, {test::primitive("sig", 8)}, 2).bytes(),
         "member 'sig' is declared with another type"},
        {"duplicate object id", stream([](Nrbf& s) { s.str(3, "a").i32(0).str(3, "b").end(); }), "object id 3 appears twice"},
        {"reference to nothing", stream([](Nrbf& s) { s.ref(50).i32(0).null().end(); }),
         "member 'l_s_d' refers to an object that is not in the stream"},
        {"reference to the record itself", stream([](Nrbf& s) { s.null().i32(0).ref(1).end(); }),
         "member 'a_s' refers to an object that is not a text"},
        {"reference to id 0", stream([](Nrbf& s) { s.ref(0); }), "non-positive"},
        {"null run over a primitive", stream([](Nrbf& s) { s.nulls256(2).i32(0).null().end(); }), "covers a primitive member"},
        {"null run past the end", stream([](Nrbf& s) { s.null().i32(0).nulls(2).end(); }), "goes past the last member"},
        {"empty null run", stream([](Nrbf& s) { s.nulls256(0); }), "empty null run"},
        {"negative null run", stream([](Nrbf& s) { s.nulls(-4); }), "empty null run"},
        {"text member holding an object", stream([](Nrbf& s) { s.u8(0x10).i32(9).i32(0).i32(0).null().end(); }),
         "member 'l_s_d' does not hold a text"},
        {"unknown record type", stream([](Nrbf& s) { s.u8(0x12); }), "unexpected record type 0x12"},
        {"header record among the values", stream([](Nrbf& s) { s.u8(0x00); }), "unexpected record type 0x00"},
        {"reference after the record", stream([](Nrbf& s) { s.null().i32(0).null().ref(3).end(); }),
         "unexpected record after the save record"},
        {"nested too deeply", deep.bytes(), "nested too deeply"},
        {"array of 2^93 elements", stream([](Nrbf& s) { s.u8(0x07).i32(9).u8(2).i32(3).i32(INT32_MAX).i32(INT32_MAX).i32(INT32_MAX).u8(2); }),
         "array too large"},
        {"primitive array longer than the stream", stream([](Nrbf& s) { s.u8(0x0F).i32(9).i32(INT32_MAX).u8(9).i64(1); }),
         "ends early"},
        {"class record with unknown metadata", stream([](Nrbf& s) { s.classWithId(9, 77); }), "unknown metadata"},
        {"no end record", stream([](Nrbf& s) { s.null().i32(0).null(); }), "ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = readError(c.bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("Save stream ", 0), 0u) << error;
    }

    // An object member may carry an integer, as the test of unknown members shows, but a text of
    // digits is not converted.
    Nrbf typedInt = foreign({test::objectMember("e_s_d")});
    typedInt.str(3, "12").end();
    EXPECT_NE(readError(typedInt.bytes()).find("member 'e_s_d' does not hold an integer"), std::string::npos);
    Nrbf nullInt = foreign({test::objectMember("t_p_d")});
    nullInt.null().end();
    EXPECT_NE(readError(nullInt.bytes()).find("member 't_p_d' holds a null"), std::string::npos);

    // One byte over the limit. The content would be refused too, so the check on the message shows
    // that the size is what was reported.
    const std::vector<std::uint8_t> huge(kMaxSaveStreamSize + 1, 0);
    EXPECT_NE(readError(huge).find("too large"), std::string::npos);
    EXPECT_THROW(DeserializeSaveDataFromBytes(huge), SaveFormatError);
}

TEST(SaveStreamReader, RefusesEveryTruncation) {
    // Adds a stream in which l_s_d refers forward to text 12, so some cuts fall between the
    // finished record and the text it needs.
    Nrbf forward = foreign({test::stringMember("l_s_d"), test::stringMember("sig"), test::primitive("save_utc_ticks", 9)});
    forward.ref(12).nulls256(1).i64(3).str(12, "later").end();
    for (const auto& bytes : {SerializeSaveDataToBytes(fullRecord()), SerializeSaveDataToBytes(SaveData{}), forward.bytes()}) {
        // Every cut up to the long texts, then a stride through them; the end is always covered.
        for (std::size_t n = 0; n < bytes.size(); n += (n < 600 || n + 600 > bytes.size()) ? 1 : 53) {
            // Steps by one below 600 and in the last 600 bytes, by 53 between. The loop stops
            // before the full length, so the longest cut lacks nothing but the end record.
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            SaveData out;
            std::string error;
            ASSERT_FALSE(TryDeserializeSaveData(cut, out, error)) << "length " << n;
            // A missing end has to win over other complaints: with the forward reference cut off,
            // the reason must not be that the object is not in the stream.
            ASSERT_NE(error.find("ends early"), std::string::npos) << "length " << n << ": " << error;
        }
    }
}

TEST(SaveStreamReader, SurvivesEverySingleByteCorruption) {
    const SaveBytes good = SerializeSaveDataToBytes(fullRecord());
    std::size_t refused = 0;
    // Visits each of the first 400 bytes, which covers the 317-byte prefix and the first values,
    // then samples the long texts.
    for (std::size_t i = 0; i < good.size(); i += (i < 400 ? 1 : 97)) {
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            SaveBytes bad = good;
            if (bad[i] == value) continue;
            bad[i] = value;
            SaveData out;
            std::string error;
            // Acceptance is fine here, since a changed character in a text still gives a
            // well-formed stream. What counts is that no exception escapes and that a refusal
            // comes with a reason.
            if (!TryDeserializeSaveData(bad, out, error)) {
                ++refused;
                EXPECT_FALSE(error.empty());
            }
        }
    }
    // Keeps the loop from passing with nothing refused, in which case the check above would not
    // have run at all.
    EXPECT_GT(refused, 0u);
}
