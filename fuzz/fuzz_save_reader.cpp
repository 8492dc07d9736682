// Feeds arbitrary bytes to the save stream reader and the byte-level save checks. Besides crashes
// and sanitizer reports it checks that whatever the reader accepts is written back and read again
// unchanged, and that the checks agree with the reader about what is readable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "profile/save/SaveRecord.h"

using namespace trovanix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SaveSecret secret("|fuzz-secret-012345678");
    const std::span<const std::uint8_t> bytes(data, size);

    SaveData record;
    std::string error;
    const bool readable = TryDeserializeSaveData(bytes, record, error);
    if (!readable && error.empty()) __builtin_trap();

    std::string reason;
    if (IsSaveBytesValid(bytes, reason, secret) != readable) __builtin_trap();
    std::int32_t version = 0, experience = 0, pallets = 0;
    std::int64_t ticks = 0;
    if (TryReadSaveComparisonData(bytes, version, ticks, experience, pallets, secret) != readable) __builtin_trap();
    if (readable && (experience < 0 || pallets < 0 || experience > kSaveValueCap || pallets > kSaveValueCap)) __builtin_trap();

    ProfileData profile;
    if (ImportSaveBytes(bytes, profile, secret) != readable) __builtin_trap();
    if (!readable) return 0;
    if (profile.playerCash < 0 || profile.playerLetters < 0) __builtin_trap();

    const SaveBytes again = SerializeSaveDataToBytes(record);
    SaveData second;
    if (!TryDeserializeSaveData(again, second, error) || !(second == record)) __builtin_trap();
    return 0;
}
