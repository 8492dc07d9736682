/*
 * Builds a stream by appending to one byte vector; the record methods return the builder itself,
 * so a chain of calls reads in stream order. A usual stream is a header, a library, a class
 * record, the member values in declared order and the end record. Nothing is checked: matching
 * ids, counts and order are up to the caller, which also allows streams that break the rules.
 */
#pragma once
// Writes remoting-format byte streams record by record, so tests can lay out streams the way other
// writers do (references, null runs, other member orders, unknown members) and see how the save
// reader takes them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix::test {

// One member declaration of a class record with types: its name, binary type and extra info bytes.
struct MemberDecl {
    std::string name;
    std::uint8_t binaryType;
    // Written only after the type bytes of all members; empty for types that need no further
    // detail.
    std::vector<std::uint8_t> info;
};

// The info byte names the primitive type, with the same codes as the typed values below: 8 for a
// 32-bit and 9 for a 64-bit integer.
inline MemberDecl primitive(std::string name, std::uint8_t type) { return {std::move(name), 0, {type}}; }
inline MemberDecl stringMember(std::string name) { return {std::move(name), 1, {}}; }
inline MemberDecl objectMember(std::string name) { return {std::move(name), 2, {}}; }
inline MemberDecl objectArrayMember(std::string name) { return {std::move(name), 5, {}}; }
inline MemberDecl stringArrayMember(std::string name) { return {std::move(name), 6, {}}; }
inline MemberDecl primitiveArrayMember(std::string name, std::uint8_t type) { return {std::move(name), 7, {type}}; }

class Nrbf {
public:
    Nrbf& u8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Nrbf& raw(std::initializer_list<std::uint8_t> v) {
        bytes_.insert(bytes_.end(), v);
        return *this;
    }
    Nrbf& i16(std::int16_t v) { return le(static_cast<std::uint16_t>(v), 2); }
    Nrbf& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    Nrbf& i64(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 8); }
    // The length counts bytes and is stored seven bits at a time, lowest first, with the high bit
    // set while more follow. A length of 300 becomes AC 02; an empty text is a single 0.
    Nrbf& lps(std::string_view s) {
        std::size_t n = s.size();
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }

    // After the root id come the header id -1 and the format version 1.0. The root id must equal
    // the id of the record that is meant as the result.
    Nrbf& header(std::int32_t rootId = 1) { return u8(0x00).i32(rootId).i32(-1).i32(1).i32(0); }
    Nrbf& library(std::int32_t id, std::string_view name) { return u8(0x0C).i32(id).lps(name); }
    // ClassWithMembersAndTypes (0x05), or SystemClassWithMembersAndTypes (0x04) with libraryId < 0.
    Nrbf& classWithTypes(std::int32_t id, std::string_view name, const std::vector<MemberDecl>& members,
                         std::int32_t libraryId) {
        u8(libraryId < 0 ? 0x04 : 0x05).i32(id).lps(name).i32(static_cast<std::int32_t>(members.size()));
        // The three loops cannot be merged, because the format groups all names, then all types,
        // then all infos. For a string member followed by an int32 the types are 01 00 and the
        // infos just 08.
        for (const auto& m : members) lps(m.name);
        for (const auto& m : members) u8(m.binaryType);
        for (const auto& m : members) bytes_.insert(bytes_.end(), m.info.begin(), m.info.end());
        if (libraryId >= 0) i32(libraryId);
        return *this;
    }
    // ClassWithMembers (0x03): names only, every value a full record.
    Nrbf& classUntyped(std::int32_t id, std::string_view name, const std::vector<std::string>& members,
                       std::int32_t libraryId) {
        u8(0x03).i32(id).lps(name).i32(static_cast<std::int32_t>(members.size()));
        for (const auto& m : members) lps(m);
        return i32(libraryId);
    }
    // Reuses the layout of the earlier class record whose id is metadataId, so only the values
    // follow.
    Nrbf& classWithId(std::int32_t id, std::int32_t metadataId) { return u8(0x01).i32(id).i32(metadataId); }
    Nrbf& str(std::int32_t id, std::string_view text) { return u8(0x06).i32(id).lps(text); }
    Nrbf& ref(std::int32_t id) { return u8(0x09).i32(id); }
    Nrbf& null() { return u8(0x0A); }
    // The run length is one byte here, so longer runs need nulls() with its four-byte count.
    Nrbf& nulls256(std::uint8_t count) { return u8(0x0D).u8(count); }
    Nrbf& nulls(std::int32_t count) { return u8(0x0E).i32(count); }
    // The first 8 is the record type and the second the primitive type, so the value 5 gives 08 08
    // 05 00 00 00.
    Nrbf& typedInt32(std::int32_t v) { return u8(0x08).u8(8).i32(v); }
    Nrbf& typedInt64(std::int64_t v) { return u8(0x08).u8(9).i64(v); }
    Nrbf& end() { return u8(0x0B); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    // Lowest byte first: i32(258) gives 02 01 00 00, and i32(-1) gives four FF bytes.
    Nrbf& le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// The record's 21 member declarations as the game's own writer declares them.
inline std::vector<MemberDecl> saveMemberDecls() {
    // Values in a class record carry no names, so they must be written in exactly this order.
    std::vector<MemberDecl> m;
    for (const char* n : {"l_s_d", "l_l_p_s_d", "c_1_s_d", "c_2_s_d", "c_3_s_d", "c_4_s_d", "c_5_s_d", "c_6_s_d",
                          "p_u_d", "p_c_d", "p_s_d", "b_c_t"})
        m.push_back(stringMember(n));
    m.push_back(primitive("t_p_d", 8));
    m.push_back(stringMember("a_s"));
    for (const char* n : {"e_s_d", "le_s_d", "ca_s_d", "save_version"}) m.push_back(primitive(n, 8));
    m.push_back(primitive("save_utc_ticks", 9));
    m.push_back(primitive("sig_v", 8));
    m.push_back(stringMember("sig"));
    return m;
}

}  // namespace trovanix::test
