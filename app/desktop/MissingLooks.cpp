/*
 * Walks each .json file under the content folder and lists the mesh, material and sprite names
 * that have no look, each with the first file that uses it. visit() recurses through a document,
 * kindOf() judges from a field's name what its text stands for, and hasLook() asks the matching
 * look table. Findings gather in one map across the files, which sorts them and drops repeats. An
 * empty list means that every name checked has a look.
 */
#include "MissingLooks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "ItemPictures.h"
#include "MaterialLooks.h"
#include "MeshLooks.h"
#include "SpriteLooks.h"

namespace trovanix::desktop {

namespace {

namespace fs = std::filesystem;

// The order matches kNames in visit(), which is indexed by these values; None has no entry there
// and must be ruled out first.
enum class Kind { Mesh, Material, Sprite, SpriteOrPath, None };

// What a field's name says its text names.
Kind kindOf(std::string_view key) {
    if (key == "mesh") return Kind::Mesh;
    if (key == "material" || key == "_lockedMaterial" || key == "_normalForkliftMaterials") return Kind::Material;
    // "_Ficon" itself is the icon's object; "_FiconYellow" and "_FiconGrey" the sprites it shows.
    if (key == "spriteName" || (key.size() > 6 && key.substr(0, 6) == "_Ficon")) return Kind::Sprite;
    // A component's sprite fields ("_lockedChallengeSprite", "_challengeIconSprites"); a value
    // with a slash among them is an object's path, not a sprite.
    if (key.size() > 7 && (key.ends_with("Sprite") || key.ends_with("Sprites"))) return Kind::SpriteOrPath;
    return Kind::None;
}

bool hasLook(Kind kind, const std::string& name) {
    bool known = false;
    switch (kind) {
        case Kind::Mesh: return HasMeshLook(name);
        case Kind::Material: MaterialColor(name, &known); return known;
        case Kind::SpriteOrPath:
            if (name.find('/') != std::string::npos) return true;
            [[fallthrough]];
        case Kind::Sprite: LookOf(name, &known); return known || HasItemPicture(name);
        case Kind::None: break;
    }
    return true;
}

void visit(const nlohmann::json& j, Kind inherited, const std::string& file, std::map<std::string, std::string>& missing) {
    static const char* kNames[] = {"mesh", "material", "sprite", "sprite"};
    if (j.is_string() && inherited != Kind::None) {
        const std::string name = j.get<std::string>();
        // emplace() keeps the first entry for a name, so the file reported is the first in path
        // order.
        if (!name.empty() && !hasLook(inherited, name))
            missing.emplace(std::string(kNames[static_cast<int>(inherited)]) + " " + name, file);
        return;
    }
    // An array passes its field's kind on to its elements, while an object's fields are judged
    // afresh by their own names.
    if (j.is_array())
        for (const auto& e : j) visit(e, inherited, file, missing);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) visit(it.value(), kindOf(it.key()), file, missing);
}

}  // namespace

std::vector<std::string> MissingLooks(const fs::path& contentDir) {
    if (!fs::is_directory(contentDir)) throw std::runtime_error("no content folder at '" + contentDir.string() + "'");
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(contentDir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the report repeatable.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> missing;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        // The false turns exceptions off, so a parse error yields a discarded value and the
        // message below can name the file.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) throw std::runtime_error("'" + f.string() + "' is not JSON");
        visit(j, Kind::None, fs::relative(f, contentDir).string(), missing);
    }
    // Sprites the game's components show from their own defaults, which no content file names.
    for (const char* name : {"coin_gold", "coin_grey", "coin_red", "coin_violet", "coin_survival", "box_gold", "box_grey",
                             "box_survival", "tree_gold", "tree_grey", "challenge_easy", "challenge_hard", "challenge_locked"})
        if (!hasLook(Kind::Sprite, name)) missing.emplace(std::string("sprite ") + name, "a component's default");
    std::vector<std::string> lines;
    for (const auto& [what, file] : missing) lines.push_back(what + " (" + file + ")");
    return lines;
}

}  // namespace trovanix::desktop
