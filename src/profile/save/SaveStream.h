#pragma once
// The binary stream of a save record: one class instance in the .NET remoting binary format, the
// layout that save files and cloud slots have always used. The writer emits one fixed layout; the
// reader takes any layout a conforming writer may produce for this class and refuses the rest with
// a message, never reading past the input or allocating more than the input can justify.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "profile/save/SaveData.h"

namespace trovanix {

// The serialized type name of the record.
inline constexpr std::string_view kSaveDataClassName = "PlayerDataManager+SaveData";
// Our library name in the stream. Its length is fixed at 15 so the prefix keeps its layout.
inline constexpr std::string_view kSaveLibraryShortName = "TrovanixProfile";
inline constexpr std::string_view kSaveLibraryName =
    "TrovanixProfile, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Every stream the writer produces begins with these many identical bytes.
inline constexpr std::size_t kSaveStreamPrefixSize = 317;
// Streams above this size are refused before parsing; a real save is a few kilobytes.
inline constexpr std::size_t kMaxSaveStreamSize = 16u * 1024u * 1024u;

// A stream that cannot be read as a save record.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 317 bytes every written stream starts with (header, library, class metadata).
std::span<const std::uint8_t> SaveStreamPrefix();

SaveBytes SerializeSaveDataToBytes(const SaveData& record);

// Reads a stream into `out` (fully replaced). On failure returns false, leaves `out` untouched
// and puts the reason into `error`. Never throws except for std::bad_alloc on exhausted memory.
bool TryDeserializeSaveData(std::span<const std::uint8_t> bytes, SaveData& out, std::string& error);

// The same, throwing SaveFormatError with the reason on a stream it cannot read.
SaveData DeserializeSaveDataFromBytes(std::span<const std::uint8_t> bytes);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, as a UTF-8 decoder would read it.
std::string ToValidUtf8(std::string_view text);

}  // namespace trovanix
