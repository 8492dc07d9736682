/*
 * Writes scene and template JSON into a temporary content folder, loads it through the engine and
 * checks the resulting objects or the error text. Registered field names link JSON keys to
 * component members, including references to other objects and lists of structs. The fixture
 * builds an engine over that folder, and files must be written before the load that reads them.
 * The tests also cover what stays loaded after a failed, replacing or additive load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {
struct Axle {
    float width = 0;
    bool motor = false;
    // Gives the struct its own field table, so a list of Axle can be read from JSON objects and an
    // error can name the key inside an item, as in "item 0: 'width'".
    static void describeFields(FieldTable<Axle>& t) {
        t.add("width", &Axle::width);
        t.add("motor", &Axle::motor);
    }
};

class Configured : public Component {
    TROVANIX_COMPONENT(Configured)
public:
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    GameObject* target = nullptr;
    Configured* peer = nullptr;
    std::vector<GameObject*> markers;
    std::vector<Axle> axles;
    // Not registered as a field, so a scene file cannot set it; it holds what Awake observed.
    bool peerSeenInAwake = false;
    // Captures the state at Awake itself. Checking peer after the load could not tell whether it
    // had been filled in before or after Awake ran.
    void Awake() override { peerSeenInAwake = peer != nullptr; }
};
}  // namespace

// The quoted names are the keys a scene file must use. A key that is not listed here, such as the
// misspelt "cuont" below, is refused as an unknown field.
TROVANIX_REGISTER_COMPONENT(Configured) {
    fields.add("count", &Configured::count);
    fields.add("speed", &Configured::speed);
    fields.add("label", &Configured::label);
    fields.add("offset", &Configured::offset);
    fields.add("tint", &Configured::tint);
    fields.add("target", &Configured::target);
    fields.add("peer", &Configured::peer);
    fields.add("markers", &Configured::markers);
    fields.add("axles", &Configured::axles);
}

namespace {
struct SceneFileTest : ::testing::Test {
    TestEngine e;
    std::filesystem::path content;
    // The folders must exist before write is used, because an ofstream creates a file but not its
    // directory. The replacement engine has its own log, so the sink is attached again.
    SceneFileTest() {
        content = e.dir.path() / "content";
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
        EngineOptions o;
        o.dataDir = e.dir.path() / "data";
        o.contentDir = content;
        e.engine = std::make_unique<Engine>(o);  // an engine whose content is this test's folder
        e.engine->log().addSink(e.logSink);
    }
    void write(const std::string& relative, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a following LoadScene.
        std::ofstream(content / relative) << text;
    }
    // Overwrites the same bad.json on each call and returns the SceneLoadError text, or "(loaded)"
    // when nothing was thrown. Other exception types pass through and fail the test.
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
}  // namespace

TEST_F(SceneFileTest, BuildsHierarchyFieldsReferencesAndTemplates) {
    // The template's count of 1 is the base value: M1 overrides it with 7, while M2 has no
    // override and keeps 1.
    write("templates/Marker.json", R"({"name": "Marker", "tag": "Marker", "components": [{"type": "Configured", "count": 1}]})");
    write("scenes/good.json", R"({
      "templates": {"Box": {"name": "Box", "scale": [2, 2, 2]}},
      "objects": [
        {"name": "Level", "position": [1, 0, 0], "components": [
          {"type": "Configured", "count": 3, "speed": 2.5, "label": "hi", "offset": [0, 1, 2],
           "tint": "#FF000080", "target": "Level/Child", "peer": "Other", "markers": ["M1", "M2"],
           "axles": [{"width": 1.5, "motor": true}, {"width": 2}]}],
         "children": [{"name": "Child", "position": [0, 0, 5], "rotation": [0, 90, 0], "active": false}]},
        {"name": "Other", "components": [{"type": "Configured", "enabled": false}]},
        {"template": "Marker", "name": "M1", "overrides": {"Configured": {"count": 7}}},
        {"template": "Marker", "name": "M2"},
        {"template": "Box", "name": "B"}
      ]})");
    e->LoadScene("good");
    GameObject* level = e->Find("Level");
    ASSERT_NE(level, nullptr);
    auto* c = level->GetComponent<Configured>();
    EXPECT_EQ(c->count, 3);
    EXPECT_FLOAT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->label, "hi");
    EXPECT_EQ(c->offset, (Vector3{0, 1, 2}));
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so 128/255 is about
    // 0.502.
    EXPECT_NEAR(c->tint.a, 128 / 255.0f, 1e-6);
    ASSERT_NE(c->target, nullptr);
    EXPECT_EQ(c->target->name(), "Child");
    EXPECT_FALSE(c->target->activeInHierarchy());
    // World position is the parent's (1, 0, 0) plus the local (0, 0, 5). The child's own 90 degree
    // turn does not move it.
    EXPECT_NEAR(c->target->transform().position().z, 5, 1e-5);
    EXPECT_NEAR(c->target->transform().position().x, 1, 1e-5);
    EXPECT_TRUE(c->peerSeenInAwake);  // references are resolved before any Awake
    // The reference "Other" names an object, and the field's type selects the Configured component
    // on it. Being disabled does not stop that component from being found.
    EXPECT_FALSE(c->peer->enabled());
    ASSERT_EQ(c->markers.size(), 2u);
    EXPECT_EQ(c->markers[1]->name(), "M2");
    EXPECT_EQ(c->markers[0]->GetComponent<Configured>()->count, 7);
    EXPECT_EQ(c->markers[1]->GetComponent<Configured>()->count, 1);
    EXPECT_EQ(c->markers[1]->tag(), "Marker");
    ASSERT_EQ(c->axles.size(), 2u);
    EXPECT_TRUE(c->axles[0].motor);
    // The JSON value is the whole number 2, which a float field accepts.
    EXPECT_FLOAT_EQ(c->axles[1].width, 2);
    EXPECT_EQ(e->Find("B")->transform().localScale(), (Vector3{2, 2, 2}));
}

TEST_F(SceneFileTest, BadFilesNameTheFileObjectAndField) {
    struct Case { const char* json; const char* expected; };
    // Expected texts are fragments, so a case pins only the part that matters. Objects are named
    // where possible and numbered otherwise: an entry without a name is reported as "object 0". A
    // template name containing a path, "../scenes/x", is reported as unknown just like a missing
    // one.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A" )", "not valid JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "object 'A': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Configured", "cuont": 1}]}]})",
         "object 'A': component 'Configured': field 'cuont': unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Configured", "count": "x"}]}]})",
         "object 'A': component 'Configured': field 'count': expected a whole number, got a text"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Configured", "target": "Ghost"}]}]})",
         "object 'A': component 'Configured': field 'target': no object 'Ghost' in the scene"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Configured", "axles": [{"width": true}]}]}]})",
         "field 'axles': item 0: 'width': expected a number"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "object 'A': 'colour': unknown key"},
        {R"({"objects": [{"tag": "x"}]})", "object 0: an object needs a \"name\" text"},
        {R"({"objects": [{"template": "Missing", "name": "A"}]})", "unknown template 'Missing'"},
        {R"({"objects": [{"template": "../scenes/x", "name": "A"}]})", "unknown template '../scenes/x'"},
    };
    for (const auto& c : cases) {
        const std::string message = loadError(c.json);
        EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    EXPECT_NE(loadError("{}").find("needs an \"objects\" list"), std::string::npos);
}

TEST_F(SceneFileTest, AFailedLoadKeepsTheLoadedScenes) {
    write("scenes/good.json", R"({"objects": [{"name": "Keep"}]})");
    e->LoadScene("good");
    // The returned text is not needed here. The call matters for its failed load and for leaving
    // bad.json on disk, which the Loader component loads again below.
    loadError(R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    EXPECT_TRUE(e->IsSceneLoaded("good"));
    EXPECT_NE(e->Find("Keep"), nullptr);
    EXPECT_EQ(e->activeSceneName(), "good");
    // Inside a frame the failure is logged and the frame goes on.
    struct Loader : Component {
        TROVANIX_COMPONENT(Loader)
    public:
        void Update() override { engine().LoadScene("bad"); }
    };
    e->Find("Keep")->AddComponent<Loader>();
    // Step runs Loader's Update, which asks for the broken scene. Unlike the direct call in
    // loadError, nothing is thrown to the caller; the message is kept in lastSceneLoadError
    // instead.
    EXPECT_NO_THROW(e->Step(0.01));
    EXPECT_NE(e->lastSceneLoadError().find("unknown component type 'Nope'"), std::string::npos);
    EXPECT_TRUE(e->IsSceneLoaded("good"));
}

TEST_F(SceneFileTest, ReplacingAndAdditiveLoads) {
    write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
    write("scenes/b.json", R"({"objects": [{"name": "InB"}]})");
    e->LoadScene("a");
    e->LoadScene("b", LoadSceneMode::Additive);
    // An additive load adds its objects but leaves the first scene active.
    EXPECT_EQ(e->activeSceneName(), "a");
    EXPECT_EQ(e->firstLoadedSceneName(), "a");
    EXPECT_TRUE(e->IsSceneLoaded("b"));
    EXPECT_NE(e->Find("InB"), nullptr);
    GameObject& kept = e->CreateObject("Kept");
    // Must come before the next load, which replaces the scenes present at that point.
    e->DontDestroyOnLoad(kept);
    // Scene b is already loaded additively. Loading it in the default mode still replaces
    // everything, leaving one b rather than two; the surviving "Kept" object does not add to the
    // scene count.
    e->LoadScene("b");
    EXPECT_FALSE(e->IsSceneLoaded("a"));
    EXPECT_EQ(e->Find("InA"), nullptr);
    EXPECT_NE(e->Find("Kept"), nullptr);
    EXPECT_EQ(e->loadedScenes().size(), 1u);
}
