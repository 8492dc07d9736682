#pragma once
// The names the content uses for things on screen (meshes, materials, sprites) that the window
// has no look of its own for: each would be drawn as a plain stand-in (a box, light grey, a
// neutral panel). `trovanix-desktop --missing-looks` prints them; a test keeps the list empty.

#include <filesystem>
#include <string>
#include <vector>

namespace trovanix::desktop {

// "mesh NAME", "material NAME" and "sprite NAME" lines, sorted, each with the first file that
// uses the name; the content's JSON files are read from `contentDir` (scenes, templates, config).
std::vector<std::string> MissingLooks(const std::filesystem::path& contentDir);

}  // namespace trovanix::desktop
