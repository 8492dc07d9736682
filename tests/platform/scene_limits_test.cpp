// Scene files that cannot crash the program: cycles, runaway nesting and multiplying templates,
// numbers that do not fit and shapes physics cannot use are refused with the place named.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with its own temporary
// folder, empty scene and template folders and its own engine.
struct SceneLimitsTest : ::testing::Test {
    TestEngine e;
    std::filesystem::path content;
    SceneLimitsTest() {
        content = e.dir.path() / "content";
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
        EngineOptions o;
        o.dataDir = e.dir.path() / "data";
        o.contentDir = content;
        e.engine = std::make_unique<Engine>(o);
        // The engine made above takes the place of whatever e.engine held before, so the capturing
        // sink has to be attached to the new engine's log for it to receive that log's entries.
        e.engine->log().addSink(e.logSink);
    }
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file. The engine can therefore read the complete text as soon as this returns.
    void write(const std::string& relative, const std::string& text) { std::ofstream(content / relative) << text; }
    // Each call overwrites the same scenes/bad.json, so cases in a loop do not see one another's
    // scene. A refusal comes back as its message and a success as "(loaded)", which lets one
    // helper serve both kinds of check. Exceptions of other types pass through and fail the test.
    std::string loadError(const std::string& sceneJson) {
        write("scenes/bad.json", sceneJson);
        try {
            e->LoadScene("bad");
        } catch (const SceneLoadError& err) {
            return err.what();
        }
        return "(loaded)";
    }
};

// With levels = 2 this gives {"objects": [{"name": "n", "children": [{"name": "n", "children":
// []}]}]}: the innermost object has an empty child list. Every level opens two brackets, an object
// and an array, so the text nests 2 * levels + 2 deep.
std::string nestedChildren(int levels) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s + "]}";
}

// The nesting sits inside one field value, not in the objects: levels = 3 makes the size [[[]]].
// The string constructor takes the count first and the character second; swapped, it would still
// compile and build a different text.
std::string deepField(int levels) {
    std::string s = R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": )";
    s += std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
    return s + "}]}]}";
}

// 21 templates, each using the next one twice: 2^21 leaves.
std::string doublingTemplates() {
    std::string s = R"({"templates": {)";
    // T0 to T20 refer onward and T21 ends the chain, so there is no cycle. Fully expanded, the
    // objects are just 22 levels deep, well under the depth limit of 100, which leaves the total
    // number of objects as the limit that has to stop this scene.
    for (int i = 0; i < 21; ++i)
        s += "\"T" + std::to_string(i) + "\": {\"name\": \"T" + std::to_string(i) + "\", \"children\": [{\"template\": \"T" +
             std::to_string(i + 1) + "\"}, {\"template\": \"T" + std::to_string(i + 1) + "\"}]},";
    return s + R"("T21": {"name": "Leaf"}}, "objects": [{"template": "T0", "name": "Root"}]})";
}

// The crowded object sits one level down, so the expected message also has to show the path
// Yard/Crowded. The comma goes in front of every component but the first, which keeps the array
// valid JSON for any count.
std::string crowdedObject(int components) {
    std::string s = R"({"objects": [{"name": "Yard", "children": [{"name": "Crowded", "components": [)";
    for (int i = 0; i < components; ++i) s += std::string(i ? "," : "") + R"({"type": "BoxCollider"})";
    return s + "]}]}]}";
}

// Each template holds the next one as its child, 150 deep.
std::string templateChain() {
    std::string s = R"({"templates": {)";
    // No template's own text nests more than one child deep and none repeats, so neither the
    // parser's depth limit nor the cycle check applies. The depth of 151 objects, C0 to C150,
    // appears only when the references are followed.
    for (int i = 0; i < 150; ++i)
        s += "\"C" + std::to_string(i) + "\": {\"name\": \"C\", \"children\": [{\"template\": \"C" + std::to_string(i + 1) + "\"}]},";
    return s + R"("C150": {"name": "End"}}, "objects": [{"template": "C0"}]})";
}

}  // namespace

TEST_F(SceneLimitsTest, TemplatesThatUseThemselvesAreRefused) {
    // Crate reaches Pallet through the nested child Lid, so the search for cycles has to look
    // below a template's direct children.
    write("templates/Crate.json", R"({"name": "Crate", "children": [{"name": "Lid", "children": [{"template": "Pallet"}]}]})");
    write("templates/Pallet.json", R"({"name": "Pallet", "children": [{"template": "Crate"}]})");
    struct Case { std::string json, expected; };
    // The cases cover a cycle across template files, a template that holds itself directly, and a
    // cycle between two templates inside the scene. The second scene has an empty object list, so
    // the cycle must be reported even though nothing uses the template.
    const Case cases[] = {
        {R"({"objects": [{"name": "Yard", "children": [{"template": "Crate"}]}]})",
         "template 'Crate' uses itself (Crate -> Pallet -> Crate)"},
        {R"({"templates": {"Loop": {"name": "Loop", "children": [{"template": "Loop"}]}}, "objects": []})",
         "template 'Loop' uses itself (Loop -> Loop)"},
        {R"({"templates": {"A": {"name": "A", "children": [{"template": "B"}]}, "B": {"name": "B", "children": [{"template": "A"}]}},
            "objects": [{"template": "A"}]})",
         "uses itself (A -> B -> A)"},
    };
    for (const auto& c : cases) {
        const std::string message = loadError(c.json);
        EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    // The cycle through the files names the file and object it was found in.
    const std::string message = loadError(R"({"objects": [{"template": "Crate"}]})");
    EXPECT_NE(message.find("templates/Pallet.json: object 'Pallet': child 0"), std::string::npos) << message;
}

TEST_F(SceneLimitsTest, RunawayFilesAreRefusedWithThePlaceNamed) {
    struct Case { std::string json, expected; };
    // Several inputs sit next to a boundary. nestedChildren(101) is one object too deep yet opens
    // only 204 brackets, under the file limit of 256, so the object limit must answer. 1e309
    // exceeds even a double and fails as JSON, whereas 1e39 fits a double but not a float, whose
    // maximum is about 3.4e38, and gets the range message. The zero scale is on the parent Flat,
    // but the error names the child that has the collider.
    const Case cases[] = {
        {nestedChildren(100000), "object 'n/n/n/.../n/n/child 0': objects nest deeper than 100 levels"},
        {nestedChildren(101), "objects nest deeper than 100 levels"},
        {deepField(100000), "object 'Box': component 'BoxCollider': field 'size': the value nests deeper than 16 levels"},
        {R"({"description": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "objects": []})",
         "the file nests deeper than 256 levels"},
        {doublingTemplates(), "the scene makes more than 20000 objects"},
        {templateChain(), "nests objects deeper than 100 levels"},
        {crowdedObject(32000), "object 'Yard/Crowded': the object has more than 1024 components"},
        {crowdedObject(1025), "object 'Yard/Crowded': the object has more than 1024 components"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 1e309, 1]}]}]})",
         "object 'Box': component 'BoxCollider': field 'size': not valid JSON"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "SphereCollider", "radius": NaN}]}]})",
         "object 'Box': component 'SphereCollider': field 'radius': not valid JSON"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "SphereCollider", "radius": 1e39}]}]})",
         "object 'Box': component 'SphereCollider': field 'radius': expected a number that fits a float, got a number 1e+39"},
        {R"({"objects": [{"name": "Box", "position": [0, -1e39, 0]}]})", "object 'Box': 'position': expected a number that fits"},
        {R"({"objects": [{"name": "Flat", "scale": [1, 0, 1], "children": [{"name": "Box", "components": [{"type": "BoxCollider"}]}]}]})",
         "object 'Flat/Box': component 'BoxCollider': 'scale': a scale of 0 on this object or one above it flattens the collider"},
        {R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "size": [1, -2, 1]}]}]})",
         "object 'Box': component 'BoxCollider': field 'size': a size cannot be negative"},
        {R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider", "radius": -0.5}]}]})",
         "object 'Ball': component 'SphereCollider': field 'radius': a radius cannot be negative"},
    };
    for (const auto& c : cases) {
        const std::string message = loadError(c.json);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the message begins with the scene's path.
        EXPECT_EQ(message.rfind((content / "scenes" / "bad.json").string(), 0), 0u) << message.substr(0, 300);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message.substr(0, 300);
        EXPECT_EQ(message.find('\n'), std::string::npos) << message.substr(0, 300);
        // The path of an object 100000 levels down would run to some 200000 characters if written
        // out, so this bound holds only while long paths are shortened in the middle, as in
        // n/n/n/.../n/n/child 0.
        EXPECT_LT(message.size(), 400u) << message.substr(0, 300);
    }
    // Exactly 1024 components still load; together with the refusal of 1025 above this pins the
    // limit to the exact count.
    EXPECT_EQ(loadError(crowdedObject(1024)), "(loaded)");
    // A scale of 0 on objects without colliders is allowed.
    EXPECT_EQ(loadError(R"({"objects": [{"name": "Hidden", "scale": [0, 0, 0], "components": [{"type": "Renderer"}]}]})"), "(loaded)");
}

// A scene or template path that is no regular file is refused at once by what it is: a FIFO
// without a writer is never waited on.
TEST_F(SceneLimitsTest, AScenePathOrTemplatePathThatIsNoFileSaysWhatItIs) {
    // The folder carries the .json ending so that loading the scene "folder" resolves to this path
    // and finds a directory there.
    std::filesystem::create_directories(content / "scenes" / "folder.json");
    ASSERT_EQ(::mkfifo((content / "scenes" / "pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((content / "templates" / "Pipe.json").c_str(), 0600), 0);
    struct Case { std::string scene, expected; };
    const Case cases[] = {
        {"folder", (content / "scenes" / "folder.json").string() + "': it is a folder, not a regular file"},
        {"pipe", (content / "scenes" / "pipe.json").string() + "': it is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            e->LoadScene(c.scene);
            // This records the failure without leaving the test, so the remaining case still runs.
            ADD_FAILURE() << c.scene << " loaded";
        } catch (const SceneLoadError& err) {
            EXPECT_NE(std::string(err.what()).find(c.expected), std::string::npos) << err.what();
        }
    }
    // Here the scene itself is a regular file and the FIFO is met only when its template is looked
    // up, so the message must give the referring object first and then the path that cannot be
    // read.
    const std::string message = loadError(R"({"objects": [{"template": "Pipe", "name": "P"}]})");
    EXPECT_NE(message.find("object 0: template 'Pipe': cannot read '" + (content / "templates" / "Pipe.json").string() +
                           "': it is a FIFO, not a regular file"),
              std::string::npos)
        << message;
}
