#include "cloud/cloud_test_support.h"

#include "profile/nrbf_builder.h"

namespace trovanix::cloudtest {

Bytes olderSaveWithoutVersion(std::int32_t experience, std::int32_t pallets) {
    using namespace trovanix::test;
    std::vector<MemberDecl> members = saveMemberDecls();
    members.resize(17);  // up to ca_s_d: the stream of a game from before versions and signatures
    Nrbf s;
    s.header().library(2, kSaveLibraryName).classWithTypes(1, kSaveDataClassName, members, 2);
    const std::string levels = "1,2,3";
    s.str(3, levels).null().null().null().null().null().null().null().null().null().null().null();
    s.i32(pallets).null().i32(experience).i32(0).i32(0).end();
    return s.bytes();
}

}  // namespace trovanix::cloudtest
