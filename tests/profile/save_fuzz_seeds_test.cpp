// The seed corpus of the save reader's fuzzer: a few small streams of the layouts the reader has to
// take. This test checks that the committed files are the ones generated here and still read;
// TROVANIX_WRITE_FUZZ_SEEDS=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "profile/nrbf_builder.h"
#include "profile/save/SaveRecord.h"

using namespace trovanix;
using namespace trovanix::test;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kClass = "PlayerDataManager+SaveData";

// Each pair is a file stem and its stream. The inputs are constants, the time and the secret
// included, so a rebuild gives the same bytes and the test can compare them with the committed
// files.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;

    SaveData small;
    small.l_s_d = "3,2,1";
    small.p_s_d = "1,0,0,0,4";
    small.b_c_t = "3/1/2024 12:15:00 PM";
    small.a_s = "1,0";
    small.e_s_d = 500;
    small.ca_s_d = 120;
    small.save_version = 1;
    small.save_utc_ticks = 638448876000000000;
    small.sig_v = 1;
    // As long as a hex SHA-256 but not computed from the record; the test only deserializes and
    // checks no signature.
    small.sig = std::string(64, 'f');
    out.emplace_back("own_small", SerializeSaveDataToBytes(small));

    ProfileData profile;
    profile.levelsSaveDataTable[1] = 3;
    profile.playerCash = 1000;
    profile.playerExperience = 2500;
    const SaveSecret secret("|fuzz-secret-012345678");
    out.emplace_back("own_profile", ExportCurrentSaveBytes(profile, secret));

    Nrbf refs;
    refs.header().library(7, "Other.Library, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    refs.classWithTypes(1, kClass, {primitive("sig_v", 8), stringMember("l_s_d"), stringMember("c_1_s_d"),
                                    stringMember("sig"), primitive("save_utc_ticks", 9)}, 7);
    // Values follow the declared order: sig_v 1, l_s_d as string 3, c_1_s_d pointing back to
    // string 3, sig pointing ahead to string 9, then the time. String 9 comes after the class
    // record, so sig can be resolved only once that record has been read.
    refs.i32(1).str(3, "1,1").ref(3).ref(9).i64(5).str(9, "later").end();
    out.emplace_back("references", refs.bytes());

    Nrbf nullRuns;
    nullRuns.header().library(2, "L");
    nullRuns.classWithTypes(1, kClass, {stringMember("l_s_d"), stringMember("c_5_s_d"), stringMember("c_6_s_d"),
                                        stringMember("p_u_d"), stringMember("p_c_d"), primitive("t_p_d", 8)}, 2);
    // One text, two nulls in the short run form, two in the long form and one int fill the six
    // members, so a single run has to cover c_5_s_d and c_6_s_d, the next p_u_d and p_c_d.
    nullRuns.str(3, "1").nulls256(2).nulls(2).i32(4).end();
    out.emplace_back("null_runs", nullRuns.bytes());

    Nrbf unknown;
    unknown.header().library(2, "L");
    // The six u_ members come before a_s, so a reader has to consume each of them at its exact
    // size or it looks for a_s in the wrong place.
    unknown.classWithTypes(1, kClass, {primitive("u_char", 3), primitive("u_dec", 5), objectMember("u_obj"),
                                       objectArrayMember("u_arr"), primitiveArrayMember("u_parr", 7),
                                       objectMember("u_bin"), stringMember("a_s")}, 2);
    unknown.raw({0xC3, 0xA9}).lps("1.5");
    unknown.classWithTypes(5, "Other+Thing", {primitive("x", 8), stringMember("s")}, 2).i32(1).str(6, "in");
    // An object array of three: an object reusing the layout of class 5, a null run of one, and
    // string 6 again.
    unknown.u8(0x10).i32(7).i32(3).classWithId(8, 5).i32(2).null().nulls256(1).ref(6);
    unknown.u8(0x0F).i32(9).i32(2).u8(7).i16(1).i16(2);
    unknown.u8(0x07).i32(10).u8(2).i32(2).i32(1).i32(2).u8(0).u8(8).i32(1).i32(2);
    unknown.ref(6).end();
    out.emplace_back("unknown_members", unknown.bytes());

    Nrbf untyped;
    untyped.header().library(2, "L").classUntyped(1, kClass, {"l_s_d", "t_p_d", "save_utc_ticks", "sig"}, 2);
    untyped.str(3, "2").i32(4).i64(99).null().end();
    out.emplace_back("untyped", untyped.bytes());

    std::vector<MemberDecl> older = saveMemberDecls();
    // Keeps the members up to ca_s_d and drops version, time, sig_v and sig. The values match
    // that: one text and 11 nulls for the 12 leading texts, t_p_d 3, a null a_s, then 40, 2 and 9.
    older.resize(17);
    Nrbf legacy;
    legacy.header().library(2, "L").classWithTypes(1, kClass, older, 2).str(3, "1").nulls(11);
    legacy.i32(3).null().i32(40).i32(2).i32(9).end();
    out.emplace_back("legacy", legacy.bytes());
    return out;
}

fs::path corpusDir() { return fs::path(TROVANIX_DATA_DIR).parent_path() / "fuzz" / "corpus" / "fuzz_save_reader"; }

}  // namespace

TEST(SaveFuzzSeeds, CommittedSeedsAreCurrentAndReadable) {
    // Only presence counts: even the value 0 turns writing on.
    const bool write = std::getenv("TROVANIX_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds()) {
        SCOPED_TRACE(name);
        SaveData record;
        std::string error;
        EXPECT_TRUE(TryDeserializeSaveData(bytes, record, error)) << error;
        const fs::path file = corpusDir() / (name + ".bin");
        if (write) {
            fs::create_directories(file.parent_path());
            // The temporary stream closes at the end of this statement, so the bytes are flushed
            // before the file is opened again below.
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file << " is missing; run the tests with TROVANIX_WRITE_FUZZ_SEEDS=1";
        const std::vector<std::uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(committed, bytes) << file << " is out of date; run the tests with TROVANIX_WRITE_FUZZ_SEEDS=1";
    }
}
