/*
 * Writes a SaveData record as a tagged binary stream and reads such streams back. The table
 * kMembers drives both directions: the writer emits a constant prefix that declares the members,
 * then their values in table order, while the reader matches members by name and so accepts other
 * orders, unknown members and missing ones. StreamReader walks the bytes once, noting object ids
 * and what each known member held. Only after the end record does it resolve references between
 * objects, since a text may follow the record that refers to it. Malformed input surfaces as
 * SaveFormatError, which TryDeserializeSaveData turns into false and a message.
 */
#include "profile/save/SaveStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trovanix {

namespace {

// Record type codes.
enum : std::uint8_t {
    kRecHeader = 0x00,
    // Carries no names or types of its own; it names an earlier class record by id and reuses that
    // layout.
    kRecClassWithId = 0x01,
    // The system variants carry no library id, and the variants without types leave out the member
    // type codes; readClass branches on both differences.
    kRecSystemClassWithMembers = 0x02,
    kRecClassWithMembers = 0x03,
    kRecSystemClassWithMembersAndTypes = 0x04,
    kRecClassWithMembersAndTypes = 0x05,
    kRecString = 0x06,
    kRecBinaryArray = 0x07,
    kRecMemberPrimitiveTyped = 0x08,
    kRecMemberReference = 0x09,
    kRecNull = 0x0A,
    kRecMessageEnd = 0x0B,
    kRecLibrary = 0x0C,
    // The two null runs differ in the width of their count: one byte here, a 32-bit integer in the
    // next.
    kRecNullMultiple256 = 0x0D,
    kRecNullMultiple = 0x0E,
    kRecArraySinglePrimitive = 0x0F,
    kRecArraySingleObject = 0x10,
    kRecArraySingleString = 0x11,
};

// Member (binary) type codes.
enum : std::uint8_t {
    // A member of this type is stored as a bare value without a record code. For the other types
    // the reader expects a record in the member's place.
    kBtPrimitive = 0,
    kBtString = 1,
    kBtObject = 2,
    kBtSystemClass = 3,
    kBtClass = 4,
    kBtObjectArray = 5,
    kBtStringArray = 6,
    kBtPrimitiveArray = 7,
};

// Primitive type codes.
enum : std::uint8_t {
    kPtBoolean = 1,
    kPtByte = 2,
    kPtChar = 3,
    // Code 4 has no entry, so primitiveSize answers -1 for it and the stream is refused.
    kPtDecimal = 5,
    kPtDouble = 6,
    kPtInt16 = 7,
    kPtInt32 = 8,
    kPtInt64 = 9,
    kPtSByte = 10,
    kPtSingle = 11,
    kPtTimeSpan = 12,
    kPtDateTime = 13,
    kPtUInt16 = 14,
    kPtUInt32 = 15,
    kPtUInt64 = 16,
};

// Ids the writer gives out: the record is 1, its library 2, and the non-null texts count up from
// 3. The reader does not rely on these values; it takes the root id from the header.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstStringId = 3;
// Bounds the recursion from readValue through readClass or readArray and back, so deeply nested
// input ends in a format error instead of exhausting the call stack.
constexpr int kMaxNesting = 64;
constexpr std::int32_t kMaxArrayRank = 32;

// Decides how a member is stored: a text as a record of its own, the two integer kinds as bare
// values of four and eight bytes.
enum class MemberKind : std::uint8_t { Text, Int32, Int64 };

// Ties a stream name to a field of SaveData. Only the member pointer that matches `kind` is set
// and the other two are null, so code must switch on `kind` before using one.
struct KnownMember {
    std::string_view name;
    MemberKind kind;
    SaveText SaveData::*text;
    std::int32_t SaveData::*int32;
    std::int64_t SaveData::*int64;
};

// This helper and the two after it set kind and pointer together, so a table entry cannot pair an
// integer kind with a text field.
constexpr KnownMember text(std::string_view name, SaveText SaveData::*m) {
    return {name, MemberKind::Text, m, nullptr, nullptr};
}
constexpr KnownMember int32(std::string_view name, std::int32_t SaveData::*m) {
    return {name, MemberKind::Int32, nullptr, m, nullptr};
}
constexpr KnownMember int64(std::string_view name, std::int64_t SaveData::*m) {
    return {name, MemberKind::Int64, nullptr, nullptr, m};
}

// The record's members in stream order.
constexpr std::array<KnownMember, 21> kMembers = {{
    text("l_s_d", &SaveData::l_s_d),
    text("l_l_p_s_d", &SaveData::l_l_p_s_d),
    text("c_1_s_d", &SaveData::c_1_s_d),
    text("c_2_s_d", &SaveData::c_2_s_d),
    text("c_3_s_d", &SaveData::c_3_s_d),
    text("c_4_s_d", &SaveData::c_4_s_d),
    text("c_5_s_d", &SaveData::c_5_s_d),
    text("c_6_s_d", &SaveData::c_6_s_d),
    text("p_u_d", &SaveData::p_u_d),
    text("p_c_d", &SaveData::p_c_d),
    text("p_s_d", &SaveData::p_s_d),
    text("b_c_t", &SaveData::b_c_t),
    int32("t_p_d", &SaveData::t_p_d),
    text("a_s", &SaveData::a_s),
    int32("e_s_d", &SaveData::e_s_d),
    int32("le_s_d", &SaveData::le_s_d),
    int32("ca_s_d", &SaveData::ca_s_d),
    int32("save_version", &SaveData::save_version),
    int64("save_utc_ticks", &SaveData::save_utc_ticks),
    int32("sig_v", &SaveData::sig_v),
    text("sig", &SaveData::sig),
}};
// Also serves in the reader as the index that means "not a known member", so it has to fit in a
// byte and must be tested before indexing kMembers.
constexpr std::size_t kMemberCount = kMembers.size();

// Gives the Int32 code for a text as well, so callers rule out MemberKind::Text first.
constexpr std::uint8_t primitiveOf(MemberKind kind) { return kind == MemberKind::Int64 ? kPtInt64 : kPtInt32; }

// ---------------------------------------------------------------------------------------------
// Writer

constexpr std::array<std::uint8_t, kSaveStreamPrefixSize> makePrefix() {
    std::array<std::uint8_t, kSaveStreamPrefixSize> out{};
    std::size_t n = 0;
    auto put = [&](std::uint8_t b) { out[n++] = b; };  // out of range fails compilation
    auto put32 = [&](std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) put(static_cast<std::uint8_t>(u >> shift));
    };
    auto putText = [&](std::string_view s) {  // every text here is shorter than 128 bytes
        // A length below 128 is a single byte in the variable-length form that StreamReader::text
        // reads, so no continuation bit is needed.
        put(static_cast<std::uint8_t>(s.size()));
        for (char c : s) put(static_cast<std::uint8_t>(c));
    };
    // The 17-byte header: record code, root id, a header id the reader ignores, then major version
    // 1 and minor version 0, which the reader insists on.
    put(kRecHeader);
    put32(kRootId);
    put32(-1);
    put32(1);
    put32(0);
    // The library has to be declared before the class record, because checkLibrary refuses a class
    // whose library id has not been seen.
    put(kRecLibrary);
    put32(kLibraryId);
    putText(kSaveLibraryName);
    put(kRecClassWithMembersAndTypes);
    put32(kRootId);
    putText(kSaveDataClassName);
    put32(static_cast<std::int32_t>(kMemberCount));
    // Three separate runs over the members: all names, all type codes, then the primitive codes of
    // the seven integer members only. readMemberTypes depends on this grouping, and the library id
    // closes the declaration.
    for (const auto& m : kMembers) putText(m.name);
    for (const auto& m : kMembers) put(m.kind == MemberKind::Text ? kBtString : kBtPrimitive);
    for (const auto& m : kMembers)
        if (m.kind != MemberKind::Text) put(primitiveOf(m.kind));
    put32(kLibraryId);
    // A throw reached during constant evaluation is a compile error, so adding or renaming a
    // member without adjusting kSaveStreamPrefixSize stops the build.
    if (n != out.size()) throw "the stream prefix does not have its fixed size";
    return out;
}

// Nothing in the prefix depends on a record's values, so it is built once at compile time and
// copied in front of every serialized record.
constexpr std::array<std::uint8_t, kSaveStreamPrefixSize> kPrefix = makePrefix();
static_assert(kSaveLibraryShortName.size() == 15);
// Changing the length of this name would shift the bytes after it, and 70 also keeps it within the
// one-byte length that putText writes.
static_assert(kSaveLibraryName.size() == 70 && kSaveLibraryName.starts_with(kSaveLibraryShortName));

// Counts seven payload bits per byte: 127 needs one byte, 128 needs two and 16384 needs three. It
// must agree with putVarint, since the output buffer is sized from it.
std::size_t varintSize(std::size_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes the low seven bits first and sets the high bit while more follow: 300 becomes 0xAC 0x02.
// Returns the position after the last byte, as put32 and put64 do; none of them checks for room,
// so the caller must have sized the buffer.
std::uint8_t* putVarint(std::uint8_t* p, std::size_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(v);
    return p;
}

std::uint8_t* put32(std::uint8_t* p, std::int32_t v) {
    // Shifting an unsigned copy writes the low byte first whatever the byte order of the machine,
    // and keeps the bit pattern of negative numbers.
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
    return p + 4;
}

std::uint8_t* put64(std::uint8_t* p, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return p + 8;
}

// ---------------------------------------------------------------------------------------------
// Reader

std::int32_t get32(const std::uint8_t* p) {
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
}

std::int64_t get64(const std::uint8_t* p) {
    std::uint64_t u = 0;
    // Starts at the highest byte, so the byte at p[0] ends up lowest, the reverse of put64.
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    return static_cast<std::int64_t>(u);
}

// Byte size of a primitive value, 0 for the two of variable size (Char, Decimal), -1 if invalid.
int primitiveSize(std::uint8_t type) {
    switch (type) {
        case kPtBoolean: case kPtByte: case kPtSByte: return 1;
        case kPtInt16: case kPtUInt16: return 2;
        case kPtInt32: case kPtUInt32: case kPtSingle: return 4;
        case kPtInt64: case kPtUInt64: case kPtDouble: case kPtTimeSpan: case kPtDateTime: return 8;
        case kPtChar: case kPtDecimal: return 0;
        default: return -1;
    }
}

// `primitive` has meaning only for the primitive and primitive-array codes. For an array member it
// is merely consumed, because the value itself is then a record that states its own type.
struct MemberType {
    std::uint8_t binary = kBtObject;
    std::uint8_t primitive = 0;
};

// What a class record declares about its members; kept so later ClassWithId records can reuse it.
struct ClassMeta {
    std::int32_t memberCount = 0;
    // When false, readMembers expects a record for every member and does not look at the two
    // vectors, which are then empty.
    bool typed = false;  // member types known: from the stream, or from the save record's names
    std::vector<MemberType> types;          // known-type classes only
    // Holds one entry more than there are members. For Text, Int32, Text it is 0, 0, 1, 1, so a
    // null run covers no primitive exactly when the entries at its start and its end are equal.
    std::vector<std::uint32_t> primitiveRun;  // primitiveRun[i]: primitive members before member i
};

// Objects other than strings are listed too, so that duplicate ids are noticed and a text member
// that refers to a non-text gets its own message.
enum class ObjectKind : std::uint8_t { String, Other };

// One object id met in the stream. `text` is filled for strings only and points into the input
// bytes.
struct ObjectEntry {
    std::int32_t id;
    ObjectKind kind;
    std::string_view text;
};

// One value in a position that holds a record.
struct Value {
    // Nulls can stand for several positions at once, counted in `nulls`. Object means that a class
    // or array was read past and nothing of it was kept. `integer` is filled only for Int32 and
    // Int64 primitives.
    enum class Kind : std::uint8_t { Text, Reference, Nulls, Primitive, Object } kind = Kind::Object;
    std::string_view text;
    std::int32_t reference = 0;
    std::int64_t nulls = 0;
    std::uint8_t primitive = 0;
    std::int64_t integer = 0;
};

// What the root record held for one known member, kept until the whole stream is read because a
// Reference may point to a text that comes later. Absent and Null are distinct states, though both
// leave a text field at its default.
struct Capture {
    enum class State : std::uint8_t { Absent, Null, Text, Reference, Integer } state = State::Absent;
    std::string_view text;
    std::int32_t reference = 0;
    std::int64_t integer = 0;
};

// Single-use reader: read() moves p_ forward from start to end, and the id tables fill along the
// way. The texts it collects are views into the caller's bytes, so these must stay alive until
// read() returns; the SaveData it returns holds copies.
class StreamReader {
public:
    explicit StreamReader(std::span<const std::uint8_t> bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    SaveData read();

private:
    // Reports the current position, so a caller that has just consumed an unexpected record code
    // steps back one byte first.
    [[noreturn]] void fail(std::string_view what) const {
        throw SaveFormatError("Save stream is malformed at byte " + std::to_string(p_ - begin_) + ": " +
                              std::string(what) + ".");
    }
    // Reports the total size instead of the read position, as the missing bytes would begin there.
    [[noreturn]] void truncated() const {
        throw SaveFormatError("Save stream ends early at byte " + std::to_string(end_ - begin_) + ".");
    }
    [[noreturn]] static void notARecord() {
        throw SaveFormatError("Save stream does not hold a PlayerDataManager+SaveData record.");
    }
    [[noreturn]] void memberFail(std::size_t known, std::string_view what) const {
        fail("member '" + std::string(kMembers[known].name) + "' " + std::string(what));
    }

    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    void need(std::size_t n) const {
        // Compares against the bytes left instead of computing p_ + n, which could run past the
        // buffer for a large n.
        if (remaining() < n) truncated();
    }
    void skip(std::size_t n) {
        need(n);
        p_ += n;
    }
    std::uint8_t u8() {
        need(1);
        return *p_++;
    }
    std::int32_t i32() {
        need(4);
        const std::int32_t v = get32(p_);
        p_ += 4;
        return v;
    }
    std::int64_t i64() {
        need(8);
        const std::int64_t v = get64(p_);
        p_ += 8;
        return v;
    }
    std::string_view text();
    std::int32_t count();
    std::uint8_t primitiveType();
    void skipPrimitive(std::uint8_t type);
    void skipPrimitives(std::uint64_t count, std::uint8_t type);
    MemberType memberTypeInfo(std::uint8_t binary);
    void readMemberTypes(ClassMeta& meta);
    static void layoutFromNames(ClassMeta& meta, const std::vector<std::uint8_t>& known);
    static std::uint8_t knownMemberIndex(std::string_view name);

    void readLibrary();
    void checkLibrary(std::int32_t id) const {
        if (!libraries_.contains(id)) fail("class refers to an undeclared library");
    }
    // Duplicate ids are not searched for here; read() sorts the list at the end and finds them as
    // neighbours.
    void addObject(std::int32_t id, ObjectKind kind, std::string_view value = {}) {
        if (id == 0) fail("object id 0");
        objects_.push_back({id, kind, value});
    }
    std::size_t addClass(std::int32_t id, ClassMeta&& meta);

    Value readValue(int depth);
    Value readValueBody(std::uint8_t code, int depth);
    void readClass(std::uint8_t code, int depth);
    void readMembers(const ClassMeta& meta, int depth);
    void readArray(std::uint8_t code, int depth);
    void readElements(std::uint64_t count, int depth, bool textsOnly);
    void readRoot(std::uint8_t code, std::int32_t rootId);
    void assign(std::size_t known, const Value& value);
    void assignNull(std::size_t known);

    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::unordered_set<std::int32_t> libraries_;
    std::vector<ObjectEntry> objects_;
    std::deque<ClassMeta> metas_;  // deque: references stay valid while nested classes are added
    std::unordered_map<std::int32_t, std::size_t> metaById_;
    std::array<Capture, kMemberCount> captures_{};
};

// Reads a length in groups of seven bits, low group first, then returns a view of that many bytes
// without copying: 0xAC 0x02 gives 44 + 2 * 128 = 300. The bytes need not be valid UTF-8; read()
// repairs those it keeps.
std::string_view StreamReader::text() {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
        const std::uint8_t b = u8();
        // Four bytes have supplied 28 bits, so the fifth may add three more, for a maximum of 2^31
        // - 1. The test also refuses a continuation bit here, which ends the loop after five bytes
        // at most.
        if (i == 4 && b > 0x07) fail("text length is out of range");
        length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    need(length);
    std::string_view value(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    return value;
}

// Counts are signed in the stream; refusing negative ones here lets callers cast to unsigned types
// freely.
std::int32_t StreamReader::count() {
    const std::int32_t n = i32();
    if (n < 0) fail("negative count");
    return n;
}

// The gate for primitive codes from the stream: later calls of primitiveSize on a stored code
// cannot get -1, which skipPrimitive would cast to a huge size.
std::uint8_t StreamReader::primitiveType() {
    const std::uint8_t t = u8();
    if (primitiveSize(t) < 0) fail("unknown primitive type " + std::to_string(t));
    return t;
}

void StreamReader::skipPrimitive(std::uint8_t type) {
    switch (type) {
        case kPtChar: {  // one UTF-8 encoded character
            const std::uint8_t lead = u8();
            std::size_t extra = 0;
            // The lead byte alone tells how many bytes follow. Values that cannot start a
            // character, such as 0x80 or 0xC1, fail because no length can be derived from them.
            if (lead < 0x80) extra = 0;
            else if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
            else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
            else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
            else fail("invalid character value");
            skip(extra);
            return;
        }
        // A decimal is stored as text with a length in front, so reading and dropping a text moves
        // past it.
        case kPtDecimal: text(); return;
        default: skip(static_cast<std::size_t>(primitiveSize(type)));
    }
}

void StreamReader::skipPrimitives(std::uint64_t n, std::uint8_t type) {
    const int size = primitiveSize(type);
    if (size > 0) {
        // Divides the bytes left instead of multiplying the count, which could overflow: with 10
        // bytes left and size 4, at most 2 values fit and a count of 3 is refused.
        if (n > remaining() / static_cast<std::uint64_t>(size)) truncated();
        p_ += n * static_cast<std::uint64_t>(size);
        return;
    }
    if (n > remaining()) truncated();  // each value takes at least one byte
    for (std::uint64_t i = 0; i < n; ++i) skipPrimitive(type);
}

// Reads the extra information that follows some type codes. Class names and library ids are not
// used, but they must be consumed or the next member's information would be read from the wrong
// place.
MemberType StreamReader::memberTypeInfo(std::uint8_t binary) {
    MemberType type{binary, 0};
    switch (binary) {
        case kBtPrimitive:
        case kBtPrimitiveArray: type.primitive = primitiveType(); break;
        case kBtSystemClass: text(); break;
        case kBtClass:
            text();
            i32();
            break;
        case kBtString: case kBtObject: case kBtObjectArray: case kBtStringArray: break;
        default: fail("unknown member type " + std::to_string(binary));
    }
    return type;
}

void StreamReader::readMemberTypes(ClassMeta& meta) {
    const auto n = static_cast<std::size_t>(meta.memberCount);
    // Checked before the vectors are sized, so a false member count cannot ask for more entries
    // than the stream has bytes.
    need(n);
    meta.types.resize(n);
    // The codes of all members come before any extra information, so they are stored first and
    // completed in the second loop.
    for (std::size_t i = 0; i < n; ++i) meta.types[i].binary = p_[i];
    p_ += n;
    meta.primitiveRun.resize(n + 1);
    meta.primitiveRun[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meta.types[i] = memberTypeInfo(meta.types[i].binary);
        meta.primitiveRun[i + 1] = meta.primitiveRun[i] + (meta.types[i].binary == kBtPrimitive ? 1u : 0u);
    }
}

// A class record without member types holds its primitive members as raw values, so their types
// must come from the class the reader expects: for the save record, its int and long members by
// name. Every other member (a text, an unknown member) is a record.
void StreamReader::layoutFromNames(ClassMeta& meta, const std::vector<std::uint8_t>& known) {
    const std::size_t n = known.size();
    meta.types.assign(n, MemberType{kBtObject, 0});
    meta.primitiveRun.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // The range test comes first because an unknown member carries kMemberCount, which is no
        // valid index into kMembers.
        if (known[i] < kMemberCount && kMembers[known[i]].kind != MemberKind::Text)
            meta.types[i] = {kBtPrimitive, primitiveOf(kMembers[known[i]].kind)};
        meta.primitiveRun[i + 1] = meta.primitiveRun[i] + (meta.types[i].binary == kBtPrimitive ? 1u : 0u);
    }
    // From here on readMembers and later ClassWithId records treat this class as if the stream had
    // declared its types.
    meta.typed = true;
}

std::uint8_t StreamReader::knownMemberIndex(std::string_view name) {
    for (std::size_t k = 0; k < kMemberCount; ++k)
        if (kMembers[k].name == name) return static_cast<std::uint8_t>(k);
    return static_cast<std::uint8_t>(kMemberCount);
}

// The name is read past and only the id is kept, as classes refer to libraries by id.
void StreamReader::readLibrary() {
    const std::int32_t id = i32();
    text();
    if (!libraries_.insert(id).second) fail("library id " + std::to_string(id) + " declared twice");
}

// Registers the class before its members are read, so a nested record can already reuse its
// layout. It returns an index into metas_, which later additions do not change.
std::size_t StreamReader::addClass(std::int32_t id, ClassMeta&& meta) {
    addObject(id, ObjectKind::Other);
    metas_.push_back(std::move(meta));
    const std::size_t index = metas_.size() - 1;
    if (!metaById_.emplace(id, index).second) fail("object id " + std::to_string(id) + " appears twice");
    return index;
}

Value StreamReader::readValue(int depth) {
    std::uint8_t code = u8();
    // Library declarations may stand in front of a value. They take up no member or element
    // position, so they are absorbed here.
    while (code == kRecLibrary) {
        readLibrary();
        code = u8();
    }
    return readValueBody(code, depth);
}

// Reads the rest of a record whose code is already consumed. readValue uses it for members and
// elements, and read() for the objects after the root.
Value StreamReader::readValueBody(std::uint8_t code, int depth) {
    Value v;
    switch (code) {
        case kRecString: {
            const std::int32_t id = i32();
            v.kind = Value::Kind::Text;
            v.text = text();
            // The text goes into the object list as well as the result, so a member elsewhere can
            // refer to the same string by id.
            addObject(id, ObjectKind::String, v.text);
            return v;
        }
        case kRecMemberReference:
            v.kind = Value::Kind::Reference;
            v.reference = i32();
            if (v.reference <= 0) fail("reference to a non-positive object id");
            return v;
        case kRecNull:
            v.kind = Value::Kind::Nulls;
            v.nulls = 1;
            return v;
        case kRecNullMultiple256:
            v.kind = Value::Kind::Nulls;
            v.nulls = u8();
            // A run of zero must fail, because readRoot assigns one null for the current member
            // before it counts the remainder.
            if (v.nulls == 0) fail("empty null run");
            return v;
        case kRecNullMultiple:
            v.kind = Value::Kind::Nulls;
            v.nulls = i32();
            if (v.nulls <= 0) fail("empty null run");
            return v;
        case kRecMemberPrimitiveTyped:
            v.kind = Value::Kind::Primitive;
            v.primitive = primitiveType();
            // Only the two integer types that a known member can have are kept; other primitives
            // are skipped at their proper size.
            if (v.primitive == kPtInt32) v.integer = i32();
            else if (v.primitive == kPtInt64) v.integer = i64();
            else skipPrimitive(v.primitive);
            return v;
        case kRecClassWithId:
        case kRecSystemClassWithMembers:
        case kRecClassWithMembers:
        case kRecSystemClassWithMembersAndTypes:
        case kRecClassWithMembersAndTypes:
            // Returns the default kind, Object; the class has been read past and its ids noted,
            // but its contents are dropped.
            readClass(code, depth + 1);
            return v;
        case kRecBinaryArray:
        case kRecArraySinglePrimitive:
        case kRecArraySingleObject:
        case kRecArraySingleString:
            readArray(code, depth + 1);
            return v;
        default: {
            // Steps back so that the reported offset is that of the record code itself.
            --p_;
            static constexpr char hex[] = "0123456789ABCDEF";
            fail(std::string("unexpected record type 0x") + hex[code >> 4] + hex[code & 15]);
        }
    }
}

// Reads past a class other than the root, keeping its layout for later records. The parts must be
// consumed in stream order: id, name, member names, types if present, library id if present, then
// the values.
void StreamReader::readClass(std::uint8_t code, int depth) {
    if (depth > kMaxNesting) fail("objects are nested too deeply");
    const std::int32_t id = i32();
    if (code == kRecClassWithId) {
        const std::int32_t metaId = i32();
        const auto it = metaById_.find(metaId);
        if (it == metaById_.end()) fail("class record refers to unknown metadata");
        const std::size_t index = it->second;
        addObject(id, ObjectKind::Other);
        // The new id is mapped to the same layout, so a later record may name this object instead
        // of the one that first declared the class.
        if (!metaById_.emplace(id, index).second) fail("object id " + std::to_string(id) + " appears twice");
        readMembers(metas_[index], depth);
        return;
    }
    ClassMeta meta;
    const bool saveRecord = text() == kSaveDataClassName;
    meta.memberCount = count();
    // Bounds the reservation and the name loop below by the size of the stream.
    if (static_cast<std::size_t>(meta.memberCount) > remaining()) truncated();  // a name takes a byte at least
    meta.typed = code == kRecClassWithMembersAndTypes || code == kRecSystemClassWithMembersAndTypes;
    // Another save record nested in the stream, written without types: its known members' types.
    std::vector<std::uint8_t> known;
    if (!meta.typed && saveRecord) known.reserve(static_cast<std::size_t>(meta.memberCount));
    for (std::int32_t i = 0; i < meta.memberCount; ++i) {
        const std::string_view name = text();
        if (!meta.typed && saveRecord) known.push_back(knownMemberIndex(name));
    }
    if (meta.typed) readMemberTypes(meta);
    // Only these two codes carry a library id, and it stands after the type information, so it
    // cannot be read earlier.
    if (code == kRecClassWithMembers || code == kRecClassWithMembersAndTypes) checkLibrary(i32());
    if (!meta.typed && saveRecord) layoutFromNames(meta, known);
    const std::size_t index = addClass(id, std::move(meta));
    readMembers(metas_[index], depth);
}

// Moves past the values of a class without keeping them. A bare primitive is skipped by its
// declared type; anything else is a record, which may be a null run that covers several members.
void StreamReader::readMembers(const ClassMeta& meta, int depth) {
    const auto n = static_cast<std::int64_t>(meta.memberCount);
    std::int64_t i = 0;
    while (i < n) {
        const auto at = static_cast<std::size_t>(i);
        if (meta.typed && meta.types[at].binary == kBtPrimitive) {
            skipPrimitive(meta.types[at].primitive);
            ++i;
            continue;
        }
        const Value v = readValue(depth);
        if (v.kind != Value::Kind::Nulls) {
            ++i;
            continue;
        }
        if (v.nulls > n - i) fail("null run goes past the last member");
        const auto next = static_cast<std::size_t>(i + v.nulls);
        // Primitive members are stored as bare values and cannot be null. With Text, Int32, Text a
        // run of 2 from the first member compares entries 0 and 1 of primitiveRun's counts, which
        // differ, so it fails.
        if (meta.typed && meta.primitiveRun[next] != meta.primitiveRun[at]) fail("null run covers a primitive member");
        i += v.nulls;
    }
}

// The count may far exceed what the stream could hold, but each pass consumes at least one byte,
// so the loop ends in truncated() at the latest. A null run uses up several elements in one pass.
void StreamReader::readElements(std::uint64_t n, int depth, bool textsOnly) {
    while (n > 0) {
        const Value v = readValue(depth);
        if (v.kind == Value::Kind::Nulls) {
            if (static_cast<std::uint64_t>(v.nulls) > n) fail("null run goes past the end of the array");
            n -= static_cast<std::uint64_t>(v.nulls);
            continue;
        }
        if (textsOnly && v.kind != Value::Kind::Text && v.kind != Value::Kind::Reference)
            fail("text array holds something other than a text");
        --n;
    }
}

void StreamReader::readArray(std::uint8_t code, int depth) {
    if (depth > kMaxNesting) fail("objects are nested too deeply");
    const std::int32_t id = i32();
    addObject(id, ObjectKind::Other);
    switch (code) {
        case kRecArraySinglePrimitive: {
            // Read in a statement of its own because the count precedes the type in the stream,
            // and the order in which call arguments are evaluated is not fixed.
            const std::int32_t n = count();
            skipPrimitives(static_cast<std::uint64_t>(n), primitiveType());
            return;
        }
        case kRecArraySingleObject: readElements(static_cast<std::uint64_t>(count()), depth, false); return;
        case kRecArraySingleString: readElements(static_cast<std::uint64_t>(count()), depth, true); return;
        default: break;
    }
    const std::uint8_t arrayType = u8();
    if (arrayType > 5) fail("unknown array type");
    const std::int32_t rank = i32();
    if (rank < 1 || rank > kMaxArrayRank) fail("array rank out of range");
    // Multiplies the lengths of all dimensions: 3 and 4 give 12 elements. A length of 0 makes the
    // total 0, and it stays 0 for the dimensions that follow.
    std::uint64_t total = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
        const auto length = static_cast<std::uint64_t>(count());
        // No stream of the size limit can hold more elements than this, so the product never overflows.
        if (length != 0 && total > (std::uint64_t{1} << 62) / length) fail("array too large");
        total *= length;
    }
    if (arrayType >= 3) skip(static_cast<std::size_t>(rank) * 4);  // lower bounds
    const MemberType element = memberTypeInfo(u8());
    // Primitive elements lie back to back as bare values, while other elements are records and may
    // include null runs.
    if (element.binary == kBtPrimitive) skipPrimitives(total, element.primitive);
    else readElements(total, depth, false);
}

void StreamReader::assignNull(std::size_t known) {
    // Reached for an integer member when the stream declares it with a non-primitive type, so that
    // its value is a record and may be null.
    if (kMembers[known].kind != MemberKind::Text) memberFail(known, "holds a null instead of an integer");
    captures_[known].state = Capture::State::Null;
}

// Stores the value of a known member that was held as a record. A text may be given directly or by
// reference; the reference is only noted here and looked up in read().
void StreamReader::assign(std::size_t known, const Value& v) {
    Capture& c = captures_[known];
    if (kMembers[known].kind == MemberKind::Text) {
        switch (v.kind) {
            case Value::Kind::Text:
                c.state = Capture::State::Text;
                c.text = v.text;
                return;
            case Value::Kind::Reference:
                c.state = Capture::State::Reference;
                c.reference = v.reference;
                return;
            default: memberFail(known, "does not hold a text");
        }
    }
    // The type must match exactly: an Int64 value in an Int32 member is refused, not narrowed.
    if (v.kind != Value::Kind::Primitive || v.primitive != primitiveOf(kMembers[known].kind))
        memberFail(known, "does not hold an integer of its type");
    c.state = Capture::State::Integer;
    c.integer = v.integer;
}

// Reads the record that the header points to, matching its members by name so that their order in
// the stream does not matter. A wrong id or class name is reported as "not a save record", unlike
// damage further in.
void StreamReader::readRoot(std::uint8_t code, std::int32_t rootId) {
    const std::int32_t id = i32();
    if (id != rootId) notARecord();
    if (text() != kSaveDataClassName) notARecord();
    ClassMeta meta;
    meta.memberCount = count();
    if (static_cast<std::size_t>(meta.memberCount) > remaining()) truncated();
    const auto n = static_cast<std::size_t>(meta.memberCount);
    // Which known member each stream member is (kMemberCount for an unknown one).
    std::vector<std::uint8_t> known(n, static_cast<std::uint8_t>(kMemberCount));
    std::array<bool, kMemberCount> declared{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = text();
        for (std::size_t k = 0; k < kMemberCount; ++k) {
            if (kMembers[k].name != name) continue;
            // Two members of one name would write to the same capture, and the later would
            // silently replace the earlier.
            if (declared[k]) memberFail(k, "is declared twice");
            declared[k] = true;
            known[i] = static_cast<std::uint8_t>(k);
            break;
        }
    }
    meta.typed = code == kRecClassWithMembersAndTypes;
    if (meta.typed) readMemberTypes(meta);
    // Read without a condition, since read() admits only the two class codes that carry a library
    // id.
    checkLibrary(i32());
    for (std::size_t i = 0; i < n; ++i) {
        if (known[i] == kMemberCount || !meta.typed) continue;
        const KnownMember& m = kMembers[known[i]];
        const MemberType& t = meta.types[i];
        const bool primitive = t.binary == kBtPrimitive;
        // A text must not be declared primitive, and an integer declared primitive must have its
        // own width, because its bytes are read directly below. An integer declared with a
        // non-primitive type passes here; assign checks the value.
        if (m.kind == MemberKind::Text ? primitive : (primitive && t.primitive != primitiveOf(m.kind)))
            memberFail(known[i], "is declared with another type");
    }
    if (!meta.typed) layoutFromNames(meta, known);
    const std::size_t index = addClass(id, std::move(meta));
    const ClassMeta& root = metas_[index];

    // Members still covered by the last null run. A run of 3 marks the current member null and
    // leaves 2 here, so that each known member it covers goes through assignNull.
    std::int64_t pendingNulls = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = known[i];
        if (root.typed && root.types[i].binary == kBtPrimitive) {
            if (pendingNulls > 0) fail("null run covers a primitive member");
            if (k == kMemberCount) {
                skipPrimitive(root.types[i].primitive);
            } else if (kMembers[k].kind == MemberKind::Int64) {
                captures_[k].state = Capture::State::Integer;
                // Read straight from the stream without a record code; the declared type has been
                // checked above, so eight bytes are right here and four in the other branch.
                captures_[k].integer = i64();
            } else {
                captures_[k].state = Capture::State::Integer;
                captures_[k].integer = i32();
            }
            continue;
        }
        if (pendingNulls > 0) {
            --pendingNulls;
            if (k != kMemberCount) assignNull(k);
            continue;
        }
        const Value v = readValue(1);
        if (v.kind == Value::Kind::Nulls) {
            // Counts from the current member, so a run that passes this test is used up by the
            // time the loop ends.
            if (static_cast<std::uint64_t>(v.nulls) > n - i) fail("null run goes past the last member");
            pendingNulls = v.nulls - 1;
            if (k != kMemberCount) assignNull(k);
            continue;
        }
        if (k != kMemberCount) assign(k, v);
    }
}

// Runs the whole read in order: header, library declarations, the root record, further objects up
// to the end record, the check for duplicate ids, and last the resolving of references into a
// SaveData.
SaveData StreamReader::read() {
    if (remaining() > kMaxSaveStreamSize)
        throw SaveFormatError("Save stream is too large (" + std::to_string(remaining()) + " bytes).");
    if (remaining() == 0) truncated();
    if (u8() != kRecHeader) {
        --p_;
        fail("the stream does not begin with a serialization header");
    }
    const std::int32_t rootId = i32();
    i32();  // header id, unused
    const std::int32_t major = i32();
    const std::int32_t minor = i32();
    if (major != 1 || minor != 0) fail("unsupported format version");
    objects_.reserve(16);

    std::uint8_t code = u8();
    while (code == kRecLibrary) {
        readLibrary();
        code = u8();
    }
    // The root has to be the first record after the libraries and must be a class with a library;
    // other objects may only follow it.
    if (code != kRecClassWithMembersAndTypes && code != kRecClassWithMembers) notARecord();
    readRoot(code, rootId);

    // Objects the members refer to may follow the record itself.
    for (;;) {
        code = u8();
        if (code == kRecMessageEnd) break;
        if (code == kRecLibrary) {
            readLibrary();
            continue;
        }
        switch (code) {
            case kRecString: case kRecClassWithId: case kRecSystemClassWithMembers: case kRecClassWithMembers:
            case kRecSystemClassWithMembersAndTypes: case kRecClassWithMembersAndTypes: case kRecBinaryArray:
            case kRecArraySinglePrimitive: case kRecArraySingleObject: case kRecArraySingleString:
                // Depth starts at 0 again, as these objects are not nested in the root. Their
                // contents are dropped except for texts, which enter the object list and may be
                // what a member refers to.
                readValueBody(code, 0);
                break;
            default:
                --p_;
                fail("unexpected record after the save record");
        }
    }

    // Objects arrive in stream order. Sorting by id puts duplicates next to each other for the
    // loop below and allows the binary search that resolves references.
    std::sort(objects_.begin(), objects_.end(),
              [](const ObjectEntry& a, const ObjectEntry& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < objects_.size(); ++i)
        if (objects_[i].id == objects_[i - 1].id) fail("object id " + std::to_string(objects_[i].id) + " appears twice");

    SaveData record;
    for (std::size_t k = 0; k < kMemberCount; ++k) {
        const KnownMember& m = kMembers[k];
        Capture& c = captures_[k];
        if (c.state == Capture::State::Reference) {
            const auto it = std::lower_bound(objects_.begin(), objects_.end(), c.reference,
                                             [](const ObjectEntry& e, std::int32_t id) { return e.id < id; });
            if (it == objects_.end() || it->id != c.reference) memberFail(k, "refers to an object that is not in the stream");
            if (it->kind != ObjectKind::String) memberFail(k, "refers to an object that is not a text");
            // Rewrites the capture as a plain text, so the switch below treats direct and
            // referenced texts alike.
            c.state = Capture::State::Text;
            c.text = it->text;
        }
        switch (m.kind) {
            case MemberKind::Text:
                // Absent and null texts leave the field as SaveData initializes it. This copy also
                // detaches the record from the input bytes.
                if (c.state == Capture::State::Text) record.*m.text = ToValidUtf8(c.text);
                break;
            // The cast loses nothing, since an Int32 member is captured only from a 32-bit read.
            // An integer that is absent from the stream becomes 0, the initial value of the
            // capture.
            case MemberKind::Int32: record.*m.int32 = static_cast<std::int32_t>(c.integer); break;
            case MemberKind::Int64: record.*m.int64 = c.integer; break;
        }
    }
    return record;
}

}  // namespace

std::span<const std::uint8_t> SaveStreamPrefix() { return kPrefix; }

// Works in two passes over kMembers: the first adds up the exact size, the second writes through a
// bare pointer into a buffer of that size. Both must treat each kind alike, or the writing would
// miss the end of the buffer.
SaveBytes SerializeSaveDataToBytes(const SaveData& record) {
    // The extra byte is for the end record.
    std::size_t size = kSaveStreamPrefixSize + 1;
    for (const auto& m : kMembers) {
        switch (m.kind) {
            case MemberKind::Text: {
                const SaveText& t = record.*m.text;
                if (!t) {
                    size += 1;
                    break;
                }
                // The reader's text() accepts lengths up to 2^31 - 1, so a longer text is refused
                // with std::length_error.
                if (t->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                    throw std::length_error("save text member too long");
                // Five bytes are the record code and the 32-bit object id. The text "abc" takes 5
                // + 1 + 3 = 9 bytes, while a null text takes 1.
                size += 5 + varintSize(t->size()) + t->size();
                break;
            }
            case MemberKind::Int32: size += 4; break;
            case MemberKind::Int64: size += 8; break;
        }
    }
    SaveBytes out;
    // Reserving the full size first means the resize after copying the prefix does not move the
    // buffer.
    out.reserve(size);
    out.assign(kPrefix.begin(), kPrefix.end());
    out.resize(size);
    std::uint8_t* p = out.data() + kPrefix.size();
    std::int32_t nextId = kFirstStringId;
    for (const auto& m : kMembers) {
        switch (m.kind) {
            case MemberKind::Text: {
                const SaveText& t = record.*m.text;
                if (!t) {
                    *p++ = kRecNull;
                    break;
                }
                *p++ = kRecString;
                // Only non-null texts use up an id, so with the first text null the second one
                // gets id 3. An empty text is still a string record, which keeps it distinct from
                // null.
                p = put32(p, nextId++);
                p = putVarint(p, t->size());
                // An empty text has nothing to copy; its record ends with the length byte 0.
                if (!t->empty()) std::memcpy(p, t->data(), t->size());
                p += t->size();
                break;
            }
            case MemberKind::Int32: p = put32(p, record.*m.int32); break;
            case MemberKind::Int64: p = put64(p, record.*m.int64); break;
        }
    }
    *p++ = kRecMessageEnd;
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

bool TryDeserializeSaveData(std::span<const std::uint8_t> bytes, SaveData& out, std::string& error) {
    try {
        // The assignment happens only after read() has returned, so `out` keeps its old value on
        // failure. Only SaveFormatError is caught; other exceptions, such as a failed allocation,
        // reach the caller.
        out = StreamReader(bytes).read();
        return true;
    } catch (const SaveFormatError& e) {
        error = e.what();
        return false;
    }
}

SaveData DeserializeSaveDataFromBytes(std::span<const std::uint8_t> bytes) { return StreamReader(bytes).read(); }

// Copies the text, replacing each malformed part with the replacement character U+FFFD and keeping
// well-formed sequences byte for byte. Plain ASCII returns early; otherwise the loop examines one
// sequence at a time.
std::string ToValidUtf8(std::string_view in) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    // Plain ASCII is the usual case: test eight bytes at a time for a high bit.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // Copying into the word avoids an unaligned read. The mask is the same for each byte, so
        // the byte order of the machine does not matter.
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (i < n && s[i] < 0x80) ++i;
    if (i == n) return std::string(in);

    std::string out;
    out.reserve(n + 8);
    // The ASCII run before the first high byte is taken over in one piece, and `i` now stands on
    // that byte.
    out.append(in.data(), i);
    while (i < n) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte, per the well-formed UTF-8 table.
        std::size_t length = 0;
        // The second byte's range is narrowed after four lead bytes: E0 and F0 raise the lower
        // bound to refuse overlong forms, ED lowers the upper bound to refuse surrogates, and F4
        // does so to stay within U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b == 0xE0) { length = 3; low = 0xA0; }
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) length = 3;
        else if (b == 0xED) { length = 3; high = 0x9F; }
        else if (b == 0xF0) { length = 4; low = 0x90; }
        else if (b >= 0xF1 && b <= 0xF3) length = 4;
        else if (b == 0xF4) { length = 4; high = 0x8F; }
        // A length of 0 means the byte cannot start a sequence; the scan is then skipped and that
        // byte alone is replaced.
        std::size_t good = length == 0 ? 0 : 1;  // bytes of the sequence seen to be valid so far
        while (good != 0 && good < length && i + good < n) {
            const std::uint8_t c = s[i + good];
            const bool ok = good == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
            if (!ok) break;
            ++good;
        }
        if (good == length && length != 0) {
            out.append(in.data() + i, length);
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");  // one replacement per maximal invalid subpart
            // Moves past the valid beginning only, so the byte that broke the sequence is examined
            // afresh: E2 82 41 gives one replacement for the first two bytes and then keeps the
            // "A". At least one byte is consumed, so the loop always advances.
            i += good == 0 ? 1 : good;
        }
    }
    return out;
}

}  // namespace trovanix
