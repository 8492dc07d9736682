// The localisation table: its file format, languages and fall-backs, and labels that follow it.

#include <fstream>
#include <set>

#include "platform/ui/Localization.h"
#include "ui_fixture.h"

using namespace trovanix;
using trovanix::testing::UiTest;

TEST(Localization, ReadsQuotedCellsAndFallsBackToTheFirstLanguage) {
    Localization loc;
    std::string error;
    // The table mixes what real files contain: a byte-order mark, both kinds of line ending,
    // doubled quotes, line breaks inside quoted cells, empty cells and a blank last line.
    ASSERT_TRUE(loc.loadCsv("\xEF\xBB\xBFKEY,English,Polski\r\n"
                            "Plain,Deliver the pallets,Dostarcz palety\r\n"
                            "Quoted,\"Yes, \"\"now\"\"\",\r\n"
                            "Lines,\"one\ntwo\",\"jeden\ndwa\"\n"
                            "Pattern,{0} of {1} ({0}),\n"
                            "\n",
                            &error))
        << error;
    EXPECT_EQ(loc.languages(), (std::vector<std::string>{"English", "Polski"}));
    EXPECT_EQ(loc.language(), "English");
    EXPECT_EQ(loc.Get("Quoted"), "Yes, \"now\"");
    EXPECT_EQ(loc.Get("Lines"), "one\ntwo");
    // A missing key comes back as its own text, so only Exists() can tell it from a translation.
    EXPECT_EQ(loc.Get("Missing"), "Missing");
    EXPECT_FALSE(loc.Exists("Missing"));
    // Each occurrence of {0} is filled. With too few arguments, as in the next check, the unfilled
    // placeholder stays visible.
    EXPECT_EQ(loc.Format("Pattern", {"3", "5"}), "3 of 5 (3)");
    EXPECT_EQ(loc.Format("Pattern", {"3"}), "3 of {1} (3)");

    // The revision moves when the language really changes; a refused language leaves both as they
    // were.
    const auto before = loc.revision();
    EXPECT_FALSE(loc.setLanguage("Klingon"));
    EXPECT_EQ(loc.revision(), before);
    EXPECT_TRUE(loc.setLanguage("Polski"));
    EXPECT_NE(loc.revision(), before);
    EXPECT_EQ(loc.Get("Plain"), "Dostarcz palety");
    EXPECT_EQ(loc.Get("Lines"), "jeden\ndwa");
    EXPECT_EQ(loc.Get("Quoted"), "Yes, \"now\"");  // empty cell: the first language
}

TEST(Localization, RejectsTablesThatAreNotTables) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Rows are counted with the header as row 1, so the first row of texts is reported as row 2.
    const Case cases[] = {
        {"Key,English\nA,a\n", "the first row must be KEY"},
        {"KEY,English\nA,a\nA,b\n", "the key 'A' appears twice"},
        {"KEY,English\nA,a,b\n", "row 2 ('A') has more texts than languages"},
        {"KEY,English\nA,\"open\n", "never ends"},
        {"KEY,English\n,a\n", "row 2 has no key"},
    };
    for (const Case& c : cases) {
        Localization loc;
        // A good table is loaded first, so that the failed load has something it could damage.
        ASSERT_TRUE(loc.loadCsv("KEY,English\nKept,kept\n"));
        std::string error;
        EXPECT_FALSE(loc.loadCsv(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(loc.Get("Kept"), "kept");  // a bad table changes nothing
    }
}

TEST_F(UiTest, LabelsFollowTheirKeyAndTheLanguage) {
    Localization& loc = Localization::of(*e);
    ASSERT_TRUE(loc.loadCsv("KEY,English,Deutsch\nHello,Hello,Hallo\nBye,Bye,\n"));
    // "L" takes its text from a key. "Done" has a fixed text and no key, and its markup stays in
    // `text` as written.
    loadJson(R"({"objects": [{"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "L", "components": [{"type": "Label", "key": "Hello"}]},
        {"name": "Done", "components": [{"type": "Label", "text": "[s]Deliver[/s]"}]}]}]})");
    auto& label = widget<Label>("L");
    EXPECT_EQ(label.text, "Hello");
    loc.setLanguage("Deutsch");
    // A label picks up the new language during a step, not inside setLanguage().
    e->Step(0.02);
    EXPECT_EQ(label.text, "Hallo");
    // A new key takes effect at once, without a step. "Bye" has no German text, so the English one
    // shows.
    label.SetKey("Bye");
    EXPECT_EQ(label.text, "Bye");
    // Setting a text directly detaches the label from its key; otherwise the language change below
    // would overwrite "12/30".
    label.SetText("12/30");
    loc.setLanguage("English");
    e->Step(0.02);
    EXPECT_EQ(label.text, "12/30");
    EXPECT_EQ(widget<Label>("Done").text, "[s]Deliver[/s]");
}

TEST_F(UiTest, ShippedTableHasTheLanguagesAndEveryKeyTheInterfaceUses) {
    Localization& loc = Localization::of(*e);
    EXPECT_FALSE(e.logSink->contains(LogLevel::Error, "Localisation table not loaded"));
    // The order is compared too, and it matters: the first language is the one that empty cells
    // fall back to.
    const std::vector<std::string> languages{"English", "Polski", "Français", "Deutsch", "Português", "Русский",
                                             "Nederlandse", "Italiano", "Español", "Română", "Magyar", "日本語",
                                             "简体中文", "Český", "Türk", "Indonesia", "Українець"};
    EXPECT_EQ(loc.languages(), languages);

    e->LoadScene("Ingame_UI");
    // A set, so a key shared by several labels is checked once.
    std::set<std::string> used;
    for (auto* label : e->FindObjectsOfType<Label>(true))
        if (!label->key.empty()) used.insert(label->key);
    // Without this lower bound the loop below would pass on a scene where no labels were found.
    EXPECT_GE(used.size(), 10u);
    for (const auto& key : used) {
        EXPECT_TRUE(loc.Exists(key)) << key;
        EXPECT_FALSE(loc.Get(key).empty()) << key;
    }
}
