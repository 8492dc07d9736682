// A component made of parts: the parts' fields and handlers are the component's, under their own
// names, for scene files, widget bindings and run-time copies alike.

#include <gtest/gtest.h>

#include <fstream>

#include "core/ComponentParts.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// A part with its own wiring struct, as the in-level controller's parts have.
class Gauge {
public:
    // Describes its own fields, so the part that holds it can include them without knowing their
    // names.
    struct Widgets {
        GameObject* needle = nullptr;
        float scale = 1;
        static void describeFields(FieldTable<Widgets>& t) {
            t.add("needle", &Widgets::needle);
            // Scene files use the name in the table, not the member's: the key is "gaugeScale"
            // although the member is scale.
            t.add("gaugeScale", &Widgets::scale);
        }
    };
    const Widgets& widgets() const { return w_; }
    int reading() const { return reading_; }
    int presses() const { return presses_; }
    void Set(int value) { reading_ = value; }
    void Press() { ++presses_; }

    // Inclusion nests: the wiring's fields go into the part's table, and the part's into the
    // component's. A scene therefore writes "needle" directly on the Dashboard, with no path
    // through the gauge.
    static void describeFields(FieldTable<Gauge>& t) {
        t.add("startReading", &Gauge::reading_);
        includePartFields(t, &Gauge::w_);
    }
    // The registered names are the only ones a binding can use. Set takes an int, which the
    // binding supplies from its intArg; Press takes nothing.
    static void describeHandlers(PartHandlerTable<Gauge>& h) {
        h.add("SetGauge", &Gauge::Set);
        h.add("PressGauge", &Gauge::Press);
    }

private:
    Widgets w_;
    int reading_ = 0;
    int presses_ = 0;
};

class Dashboard : public Component {
    TROVANIX_COMPONENT(Dashboard)
public:
    std::string title;
    Gauge& gauge() { return gauge_; }
    // The two describe overloads are told apart by the table type. Being members, they can name
    // the private gauge_, which code outside the class cannot.
    static void describe(FieldTable<Dashboard>& f) {
        f.add("title", &Dashboard::title);
        includePartFields(f, &Dashboard::gauge_);
    }
    static void describe(HandlerTable<Dashboard>& h) { includePartHandlers(h, &Dashboard::gauge_); }

private:
    Gauge gauge_;
};

}  // namespace

// Registration only forwards to the static member, since the member pointer to gauge_ is not
// accessible from here.
TROVANIX_REGISTER_COMPONENT(Dashboard) { Dashboard::describe(fields); }
TROVANIX_REGISTER_HANDLERS(Dashboard) { Dashboard::describe(handlers); }

namespace {

struct ComponentParts : ::testing::Test {
    TestEngine e;
    std::filesystem::path content;
    // Replaces the engine that TestEngine made with one whose content folder lies in the same
    // temporary directory, so LoadScene finds the files that write puts there.
    ComponentParts() {
        content = e.dir.path() / "content";
        std::filesystem::create_directories(content / "scenes");
        EngineOptions o;
        o.dataDir = e.dir.path() / "data";
        o.contentDir = content;
        e.engine = std::make_unique<Engine>(o);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a test loads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(content / "scenes" / name) << text; }
};

}  // namespace

TEST_F(ComponentParts, SceneFieldsOfAPartAndItsWiringAreTheComponentsOwn) {
    write("dash.json", R"({"objects": [
        {"name": "Dash", "components": [{"type": "Dashboard", "title": "fuel", "startReading": 4,
                                          "needle": "Dash/Needle", "gaugeScale": 2.5}],
         "children": [{"name": "Needle"}]}]})");
    e->LoadScene("dash");
    auto* dash = e->Find("Dash")->GetComponent<Dashboard>();
    EXPECT_EQ(dash->title, "fuel");
    EXPECT_EQ(dash->gauge().reading(), 4);
    // The path "Dash/Needle" names a child that the scene lists after the component, so this also
    // checks that references are resolved once the children exist.
    ASSERT_NE(dash->gauge().widgets().needle, nullptr);
    EXPECT_EQ(dash->gauge().widgets().needle->name(), "Needle");
    EXPECT_FLOAT_EQ(dash->gauge().widgets().scale, 2.5f);

    write("bad.json", R"({"objects": [{"name": "D", "components": [{"type": "Dashboard", "gaugeScael": 1}]}]})");
    try {
        e->LoadScene("bad");
        FAIL() << "an unknown field loaded";
    } catch (const SceneLoadError& err) {
        // The message has to quote the misspelt key, so that whoever wrote the scene can find it.
        EXPECT_NE(std::string(err.what()).find("field 'gaugeScael': unknown field"), std::string::npos) << err.what();
    }
}

TEST_F(ComponentParts, BindingsCallThePartsHandlersWithTheirArguments) {
    write("dash.json", R"({"objects": [{"name": "Dash", "components": [{"type": "Dashboard"}]}]})");
    e->LoadScene("dash");
    GameObject& dash = *e->Find("Dash");
    // One binding gives just the handler name, the other the component type too; both must reach
    // the same gauge. The argument 7 arrives in Set, and invoking press twice counts 2.
    EventBinding set = EventBinding::to(dash, "SetGauge");
    set.intArg = 7;
    EventBinding press = EventBinding::to(dash, "PressGauge", "Dashboard");
    ASSERT_TRUE(set.invoke(nullptr));
    ASSERT_TRUE(press.invoke(nullptr));
    ASSERT_TRUE(press.invoke(nullptr));
    EXPECT_EQ(dash.GetComponent<Dashboard>()->gauge().reading(), 7);
    EXPECT_EQ(dash.GetComponent<Dashboard>()->gauge().presses(), 2);
    // Set is the C++ method's name, but it was registered as "SetGauge", so this binding finds
    // nothing.
    EventBinding none = EventBinding::to(dash, "Set");
    EXPECT_FALSE(none.resolve()) << "only the registered names are handlers";
}

TEST_F(ComponentParts, ACopyTakesThePartsFieldsWithReferencesIntoTheCopyRemapped) {
    write("dash.json", R"({"objects": [
        {"name": "Dash", "components": [{"type": "Dashboard", "startReading": 3, "needle": "Dash/Needle"}],
         "children": [{"name": "Needle"}]}]})");
    e->LoadScene("dash");
    GameObject& source = *e->Find("Dash");
    GameObject& copy = e->Instantiate(source);
    auto* copied = copy.GetComponent<Dashboard>();
    EXPECT_EQ(copied->gauge().reading(), 3);
    ASSERT_NE(copied->gauge().widgets().needle, nullptr);
    // A pointer copied as it stands would still lead to the source's child. Comparing the parents
    // tells the two needles apart, as both have the same name.
    EXPECT_EQ(copied->gauge().widgets().needle->parent(), &copy) << "the copy's own needle";
    EXPECT_EQ(source.GetComponent<Dashboard>()->gauge().widgets().needle->parent(), &source);
}

TEST(ComponentPartsNames, APartsNameAlreadyInTheTableIsRefused) {
    // A local component that is never registered; its tables are filled by hand to provoke the
    // clash.
    struct Clash : Component {
        TROVANIX_COMPONENT(Clash)
    public:
        Gauge gauge;
    };
    FieldTable<Clash> fields;
    fields.add("startReading", &Clash::gauge);  // any member under the part's name
    // Gauge brings its own "startReading", which the table already holds, so the inclusion throws
    // instead of replacing the entry.
    EXPECT_THROW(includePartFields(fields, &Clash::gauge), std::logic_error);

    HandlerTable<Clash> handlers;
    // The first inclusion adds "SetGauge" and "PressGauge"; the second meets both names again.
    includePartHandlers(handlers, &Clash::gauge);
    EXPECT_THROW(includePartHandlers(handlers, &Clash::gauge), std::logic_error) << "the same names twice";
}
