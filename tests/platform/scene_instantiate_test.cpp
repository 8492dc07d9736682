// Copies of objects at run time (Engine::Instantiate) and of templates by name.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/EventBinding.h"
#include "platform/ui/Widget.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// Null unless an InstantiateTest is running, and note() then records nothing, so Linked can also
// be used in the TemplateTest cases.
std::vector<std::string>* gCalls = nullptr;  // the running test's record of callbacks

// A plain struct that lists its own fields through describeFields, so a vector of it can be a
// registered field of Linked. It puts an object reference one level deeper, inside an element of a
// list.
struct Wiring {
    GameObject* object = nullptr;
    float weight = 0;
    static void describeFields(FieldTable<Wiring>& t) {
        t.add("object", &Wiring::object);
        t.add("weight", &Wiring::weight);
    }
};

// Carries a reference in each shape the tests check: a single object, a component, a list of
// objects and a list of structs. The plain values beside them show what is copied as it stands.
class Linked : public Component {
    TROVANIX_COMPONENT(Linked)
public:
    int count = 0;
    std::string label;
    GameObject* target = nullptr;
    Linked* peer = nullptr;
    std::vector<GameObject*> markers;
    std::vector<Wiring> wiring;
    std::string unregistered = "default";  // not a field: a copy starts from the default

    // The count shows which instance a binding reached: one call raises it by 1 on that component
    // only.
    void Bump() { ++count; }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void OnDestroy() override { note("OnDestroy"); }

private:
    // Writes the callback, the object's path and the label as they are at the moment of the call,
    // for example "Awake Box a". A label in an Awake entry therefore proves that the field was
    // filled before the component woke.
    void note(const char* what) {
        if (gCalls) gCalls->push_back(std::string(what) + " " + gameObject().path() + " " + label);
    }
};

// A type that scene files do not know.
class CodeOnlyPart : public Component {
    // This names the type but does not register it. No TROVANIX_REGISTER_COMPONENT block exists
    // for it here, and that is what makes Instantiate leave it out and log a warning.
    TROVANIX_COMPONENT(CodeOnlyPart)
};

}  // namespace

// These names are the keys the scene and template texts below use, and the listed members are the
// ones a copy takes over. A new member of Linked that is missing here keeps its default in a copy,
// as unregistered does.
TROVANIX_REGISTER_COMPONENT(Linked) {
    fields.add("count", &Linked::count);
    fields.add("label", &Linked::label);
    fields.add("target", &Linked::target);
    fields.add("peer", &Linked::peer);
    fields.add("markers", &Linked::markers);
    fields.add("wiring", &Linked::wiring);
}

// Makes the method reachable by the text name that EventBinding::to is given in the binding test.
TROVANIX_REGISTER_HANDLERS(Linked) { handlers.add("Bump", &Linked::Bump); }

namespace {

// Points gCalls at its own list for the length of one test. Members are destroyed in reverse
// order, calls before the engine, so the destructor must clear the pointer first: an OnDestroy run
// while the engine is torn down would otherwise write into a dead vector.
struct InstantiateTest : ::testing::Test {
    TestEngine e;
    std::vector<std::string> calls;
    InstantiateTest() { gCalls = &calls; }
    ~InstantiateTest() override { gCalls = nullptr; }
};

}  // namespace

// Builds a three-level tree, Crate with Lid with Hinge, whose references point down, up, at the
// root itself and out of the tree, then compares the copy member by member.
TEST_F(InstantiateTest, CopiesFieldsAndPointsReferencesInsideTheCopyAtTheCopy) {
    GameObject& outside = e->CreateObject("Outside");
    GameObject& holder = e->CreateObject("Holder");
    GameObject& source = e->CreateObject("Crate");
    source.setTag("Crate");
    source.transform().setLocalPosition({1, 2, 3});
    source.transform().setLocalRotation(Quaternion::euler(0, 33, 0));
    source.transform().setLocalScale({2, 2, 2});
    GameObject& lid = e->activeScene()->CreateObject("Lid", &source);
    GameObject& hinge = e->activeScene()->CreateObject("Hinge", &lid);
    // An inactive object here and a disabled component further down are separate states, and the
    // copy has to keep both.
    hinge.SetActive(false);
    auto& inner = lid.AddComponent<Linked>();
    inner.label = "inner";
    auto& rootLink = source.AddComponent<Linked>();
    rootLink.count = 7;
    rootLink.label = "root";
    rootLink.target = &lid;            // a sibling inside the copy
    rootLink.peer = &inner;            // a component inside the copy
    // One entry inside the tree, one outside and one null. The copy must keep all three in their
    // places: the first redirected, the second unchanged, the third still null.
    rootLink.markers = {&hinge, &outside, nullptr};
    // The first element refers to the root being copied, so in the copy it has to name the copy's
    // root.
    rootLink.wiring = {{&source, 0.5f}, {&outside, 2}};
    rootLink.unregistered = "changed";
    auto& far = hinge.AddComponent<Linked>();
    far.label = "far";
    far.target = &outside;             // an object outside the copy
    // Points up the tree while rootLink.target points down it. Whichever object is built first,
    // one of these references has a target that does not exist yet, so they can only be settled
    // once the objects are there.
    far.peer = &rootLink;
    far.setEnabled(false);
    source.AddComponent<CodeOnlyPart>();

    GameObject& copy = e->Instantiate(source, &holder);

    EXPECT_EQ(copy.name(), "Crate");
    EXPECT_EQ(copy.tag(), "Crate");
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_EQ(copy.transform().localPosition(), source.transform().localPosition());
    EXPECT_EQ(copy.transform().localRotation(), source.transform().localRotation());
    EXPECT_EQ(copy.transform().localScale(), source.transform().localScale());
    GameObject* copyLid = copy.findChild("Lid");
    GameObject* copyHinge = copy.findChild("Lid/Hinge");
    ASSERT_NE(copyLid, nullptr);
    ASSERT_NE(copyHinge, nullptr);
    EXPECT_NE(copyLid, &lid);
    EXPECT_FALSE(copyHinge->activeSelf());

    auto* c = copy.GetComponent<Linked>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, &rootLink);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->label, "root");
    // The source holds "changed", so the default here proves that the component was built anew and
    // filled from its registered fields alone.
    EXPECT_EQ(c->unregistered, "default");
    EXPECT_EQ(c->target, copyLid);
    EXPECT_EQ(c->peer, copyLid->GetComponent<Linked>());
    ASSERT_EQ(c->markers.size(), 3u);
    EXPECT_EQ(c->markers[0], copyHinge);
    EXPECT_EQ(c->markers[1], &outside);
    EXPECT_EQ(c->markers[2], nullptr);
    ASSERT_EQ(c->wiring.size(), 2u);
    EXPECT_EQ(c->wiring[0].object, &copy);
    EXPECT_EQ(c->wiring[1].object, &outside);
    EXPECT_FLOAT_EQ(c->wiring[0].weight, 0.5f);

    auto* copyFar = copyHinge->GetComponent<Linked>();
    ASSERT_NE(copyFar, nullptr);
    EXPECT_EQ(copyFar->target, &outside);  // outside the copy: kept
    EXPECT_EQ(copyFar->peer, c);
    EXPECT_FALSE(copyFar->enabled());
    EXPECT_EQ(copy.GetComponent<CodeOnlyPart>(), nullptr);  // left out, with a warning
    EXPECT_TRUE(e.logSink->contains(
        LogLevel::Warning, "Instantiate 'Crate': component 'CodeOnlyPart' of 'Crate' is not a registered type and is not copied"));

    // The source is untouched.
    EXPECT_EQ(rootLink.target, &lid);
    EXPECT_EQ(far.target, &outside);
    EXPECT_EQ(source.parent(), nullptr);
}

TEST_F(InstantiateTest, TheCopyWakesInOrderOnceCompleteAndStartsBeforeItsFirstUpdate) {
    GameObject& source = e->CreateObject("Box");
    GameObject& child = e->activeScene()->CreateObject("Child", &source);
    GameObject& sleeping = e->activeScene()->CreateObject("Sleeping", &source);
    sleeping.SetActive(false);
    // The label is set after AddComponent has already run Awake, so the source's own Awake entry
    // has an empty label. The copy's entries carry "a", because its fields are in place before it
    // wakes.
    source.AddComponent<Linked>().label = "a";
    source.AddComponent<Linked>().label = "b";
    child.AddComponent<Linked>().label = "c";
    sleeping.AddComponent<Linked>().label = "d";
    // Lets the source's components start now. Otherwise their Start entries would turn up in the
    // later step, mixed with those of the copy.
    e->Step(0.01);
    calls.clear();

    GameObject& copy = e->Instantiate(source);
    // Awake and OnEnable component by component, parents before children; an inactive child's
    // components wait for its activation; Start waits for the next frame.
    const std::vector<std::string> woken = {
        "Awake Box a", "OnEnable Box a", "Awake Box b", "OnEnable Box b", "Awake Box/Child c", "OnEnable Box/Child c",
    };
    // The copy is a root of the active scene named like the source: its path is the source's.
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(calls, woken);
    calls.clear();
    e->Step(0.01);
    // The components labelled "d" are missing in both the source and the copy, since their object
    // is inactive.
    EXPECT_EQ(calls, (std::vector<std::string>{"Start Box a", "Start Box b", "Start Box/Child c"}));

    // A copy made under an inactive parent wakes when the parent is activated.
    GameObject& shelf = e->CreateObject("Shelf");
    shelf.SetActive(false);
    calls.clear();
    // Copies a child alone, without its parent Box. The copy is active itself but its parent is
    // not, so nothing wakes yet.
    GameObject& stored = e->Instantiate(child, &shelf);
    EXPECT_TRUE(calls.empty());
    shelf.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake Shelf/Child c", "OnEnable Shelf/Child c"}));
    EXPECT_EQ(stored.parent(), &shelf);
}

TEST_F(InstantiateTest, DestroyingTheCopyLeavesTheSource) {
    GameObject& source = e->CreateObject("Box");
    GameObject& child = e->activeScene()->CreateObject("Child", &source);
    source.AddComponent<Linked>().label = "src";
    child.AddComponent<Linked>().label = "srcChild";
    GameObject& copy = e->Instantiate(source);
    // Copy and source have the same names, paths and labels, so new labels are needed to tell from
    // the OnDestroy entries which of them was destroyed.
    copy.GetComponent<Linked>()->label = "copy";
    copy.findChild("Child")->GetComponent<Linked>()->label = "copyChild";
    calls.clear();

    // Called between frames, so it takes effect at once and the entries can be checked without a
    // step. The parent's OnDestroy comes before the child's.
    e->Destroy(copy);
    EXPECT_EQ(calls, (std::vector<std::string>{"OnDestroy Box copy", "OnDestroy Box/Child copyChild"}));
    EXPECT_FALSE(source.destroyed());
    EXPECT_FALSE(child.destroyed());
    ASSERT_NE(source.GetComponent<Linked>(), nullptr);
    EXPECT_EQ(source.GetComponent<Linked>()->label, "src");
    EXPECT_EQ(e->activeScene()->find("Box/Child"), &child);
    // Looks again after a whole frame, in case anything left over from the destruction reaches the
    // source late.
    e->Step(0.01);
    EXPECT_NE(source.findChild("Child"), nullptr);
}

TEST_F(InstantiateTest, AnEventBindingAndAnAnchorInsideTheCopyFollowIt) {
    GameObject& outside = e->CreateObject("Outside");
    GameObject& button = e->CreateObject("Button");
    GameObject& label = e->activeScene()->CreateObject("Caption", &button);
    auto& target = label.AddComponent<Linked>();
    target.label = "caption";
    auto& widget = button.AddComponent<Widget>();
    widget.onClick.push_back(EventBinding::to(label, "Bump"));
    // Resolves the source's binding before the copy is made, so what gets copied is a binding that
    // has already found its handler. The counts below show that the copy still calls its own
    // Caption.
    ASSERT_TRUE(widget.onClick[0].resolve());
    widget.onPress.push_back(EventBinding::to(outside, "Bump"));
    widget.anchor.target = &label;
    GameObject& copy = e->Instantiate(button);
    auto* w = copy.GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->onClick.size(), 1u);
    EXPECT_EQ(w->onClick[0].target, copy.findChild("Caption"));
    EXPECT_EQ(w->onPress[0].target, &outside);
    // The copy's binding calls the copy's handler.
    EXPECT_TRUE(w->onClick[0].invoke(&copy));
    EXPECT_EQ(copy.findChild("Caption")->GetComponent<Linked>()->count, 1);
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(w->anchor.target, copy.findChild("Caption"));
}

namespace {
// Replaces the engine of TestEngine with one that reads scenes and templates from a temporary
// folder, so each test writes its content as text first and loads it afterwards.
struct TemplateTest : ::testing::Test {
    TestEngine e;
    std::filesystem::path content;
    TemplateTest() {
        content = e.dir.path() / "content";
        // The folders must exist before write() is used, because an ofstream does not create them.
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
        EngineOptions o;
        o.dataDir = e.dir.path() / "data";
        o.contentDir = content;
        e.engine = std::make_unique<Engine>(o);
        // The sink was attached to the engine just replaced, so the new one needs it added again.
        e.engine->log().addSink(e.logSink);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before a scene is loaded. A file that cannot be opened is not reported here.
    void write(const std::string& relative, const std::string& text) { std::ofstream(content / relative) << text; }
};
}  // namespace

TEST_F(TemplateTest, TemplatesByNameAreCopiesThatReferToThemselves) {
    // Paths inside a template name its own root: every copy refers to its own parts, whatever
    // name the scene gives it.
    write("templates/Cart.json", R"({"name": "Cart", "components": [{"type": "Linked", "target": "Cart/Wheel", "peer": "Wheel"}],
      "children": [{"name": "Wheel", "components": [{"type": "Linked", "label": "wheel"}]}]})");
    // Sign is defined in the scene but not placed by it, and its target is its own root. The
    // override on Left names Post, an object of the scene outside the template.
    write("scenes/yard.json", R"({
      "templates": {"Sign": {"name": "Sign", "tag": "Sign", "components": [{"type": "Linked", "label": "sign", "target": "Sign"}]}},
      "objects": [
        {"name": "Post"},
        {"template": "Cart", "name": "Left", "position": [-1, 0, 0],
         "overrides": {"Linked": {"markers": ["Post"]}}, "children": [{"name": "Load"}]},
        {"template": "Cart", "name": "Right"}
      ]})");
    e->LoadScene("yard");
    GameObject* left = e->Find("Left");
    GameObject* right = e->Find("Right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetComponent<Linked>()->target, left->findChild("Wheel"));
    EXPECT_EQ(right->GetComponent<Linked>()->target, right->findChild("Wheel"));
    EXPECT_EQ(right->GetComponent<Linked>()->peer, right->findChild("Wheel")->GetComponent<Linked>());
    EXPECT_EQ(left->GetComponent<Linked>()->markers, (std::vector<GameObject*>{e->Find("Post")}));
    // Left's override must not leak into the other copy of the same template.
    EXPECT_TRUE(right->GetComponent<Linked>()->markers.empty());
    EXPECT_NE(left->findChild("Load"), nullptr);  // an entry's children join the template's
    EXPECT_EQ(left->transform().localPosition(), (Vector3{-1, 0, 0}));

    // At run time: the scene's own templates, then the template files.
    GameObject& sign = e->InstantiateTemplate("Sign", left);
    EXPECT_EQ(sign.parent(), left);
    EXPECT_EQ(sign.tag(), "Sign");
    EXPECT_EQ(sign.GetComponent<Linked>()->target, &sign);
    GameObject& cart = e->InstantiateTemplate("Cart");
    EXPECT_EQ(cart.GetComponent<Linked>()->target, cart.findChild("Wheel"));
    EXPECT_NE(&cart, left);
    // An unknown name throws instead of giving back an empty object.
    EXPECT_THROW(e->InstantiateTemplate("Nope"), SceneLoadError);
}

TEST_F(TemplateTest, ATemplatePlacedOnceIsBuiltInPlaceAndACopyAtRunTimeStillFindsIt) {
    write("templates/Cart.json", R"({"name": "Cart", "components": [{"type": "Linked", "target": "Cart/Wheel", "peer": "Wheel"}],
      "children": [{"name": "Wheel", "components": [{"type": "Linked", "label": "wheel"}]}]})");
    write("templates/Crate.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})");
    // Cart is placed once, below Shed and under another name, while Crate is placed twice. That
    // difference decides whether a prototype is kept.
    write("scenes/yard.json", R"({"objects": [
        {"name": "Post"},
        {"name": "Shed", "children": [{"template": "Cart", "name": "Only", "overrides": {"Linked": {"markers": ["Post"]}},
                                       "children": [{"name": "Load"}]}]},
        {"template": "Crate", "name": "A"}, {"template": "Crate", "name": "B"}
      ]})");
    e->LoadScene("yard");
    Scene& scene = *e->activeScene();
    // Placed once: no prototype is kept for it; placed twice: both copies come from one.
    EXPECT_EQ(scene.templates().find("Cart"), nullptr);
    // The prototype is not part of the scene's object list: the count of 9 below is 1 + 1 + 2 + 1
    // + 4, with no room for a third crate and its lid.
    EXPECT_NE(scene.templates().find("Crate"), nullptr);
    GameObject* only = e->Find("Shed/Only");
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->GetComponent<Linked>()->target, only->findChild("Wheel"));
    EXPECT_EQ(only->GetComponent<Linked>()->peer, only->findChild("Wheel")->GetComponent<Linked>());
    EXPECT_EQ(only->GetComponent<Linked>()->markers, (std::vector<GameObject*>{e->Find("Post")}));
    EXPECT_NE(only->findChild("Load"), nullptr);
    EXPECT_NE(e->Find("A/Lid"), nullptr);
    EXPECT_NE(e->Find("B/Lid"), nullptr);
    // Every object once: the post, the shed, the cart's two and the entry's child, two crates of two.
    EXPECT_EQ(scene.objects().size(), 9u);

    // The scene kept no prototype of Cart, so this copy cannot come from one. Its empty markers
    // show that it was not taken from Only either.
    GameObject& cart = e->InstantiateTemplate("Cart");
    EXPECT_EQ(cart.GetComponent<Linked>()->target, cart.findChild("Wheel"));
    EXPECT_TRUE(cart.GetComponent<Linked>()->markers.empty()) << "the scene's override stays with its entry";
}
