#pragma once
// Where the game's content (scenes, templates, localisation, configuration) is read from.

#include <filesystem>

namespace trovanix {

// TROVANIX_CONTENT_DIR when it is set and not empty, else the data/ folder of the source tree the
// program was built from. Every default content folder (the engine's, the save secret's, the
// program's commands) is this one.
std::filesystem::path DefaultContentDir();

}  // namespace trovanix
