// The window in every script: the glyph atlas holds the current language's characters (a language
// change rebuilds it, a character a label brings joins it), and the main menu, the career screen and
// a level's start popup draw every text they show in Deutsch, Русский, 日本語 and 简体中文 with a
// glyph for each character. With TROVANIX_SCREENSHOT_DIR set, the test writes its pictures there
// (docs/ keeps a few).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TextMetrics.h"
#include "WidgetPainter.h"
#include "core/Settings.h"
#include "desktop_rig.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::testing {
namespace {

// Every shown label's text: each character in a font file and in the atlas.
void expectShownTextsDrawn(DesktopRig& rig, const std::string& where) {
    const desktop::WidgetPainter& painter = rig.app().painter();
    int labels = 0;
    for (const Widget* w : UISystem::of(rig.engine()).widgets()) {
        const auto* label = dynamic_cast<const Label*>(w);
        if (!label || !w->visible() || label->text.empty()) continue;
        std::string text;
        bool strike = false;
        app::CleanLabelText(label->text, text, strike);
        EXPECT_EQ(painter.missingGlyphs(text), "") << where << ": " << text;
        EXPECT_TRUE(painter.inAtlas(text)) << where << ": " << text;
        ++labels;
    }
    EXPECT_GT(labels, 3) << where;
}

void picture(DesktopRig& rig, const std::string& name) {
    if (const char* dir = std::getenv("TROVANIX_SCREENSHOT_DIR")) rig.app().saveScreenshot(std::string(dir) + "/" + name + ".png");
}

}  // namespace

TEST(DesktopLanguages, TheAtlasHoldsTheCurrentLanguageOnly) {
    DesktopRig rig("");
    rig.frames(2);
    const desktop::WidgetPainter& painter = rig.app().painter();
    Localization& texts = Localization::of(rig.engine());
    const std::size_t english = painter.atlasGlyphs();
    EXPECT_LT(english, 300u) << "ASCII, Latin-1 and the English texts";
    EXPECT_FALSE(painter.inAtlas("日本語"));
    for (const char* language : {"日本語", "简体中文", "Русский", "Magyar"}) {
        ASSERT_TRUE(texts.setLanguage(language));
        rig.frames(1);
        for (const std::string& key : texts.keys()) EXPECT_TRUE(painter.inAtlas(texts.Get(key))) << language << " " << key;
    }
    ASSERT_TRUE(texts.setLanguage("English"));
    rig.frames(1);
    EXPECT_EQ(painter.atlasGlyphs(), english) << "another language's characters leave with it";

    // A text from outside the table: its new characters are drawn from the next frame.
    Label* shown = nullptr;
    for (Widget* w : UISystem::of(rig.engine()).widgets())
        if (auto* label = dynamic_cast<Label*>(w); label && w->visible()) shown = label;
    ASSERT_NE(shown, nullptr);
    shown->SetText("Ωμέγα 12:30");
    EXPECT_FALSE(painter.inAtlas("Ωμέγα"));
    rig.frames(2);
    EXPECT_TRUE(painter.inAtlas("Ωμέγα"));
    EXPECT_EQ(painter.missingGlyphs("Ωμέγα \xE2\x98\x83"), "") << "both in DejaVu Sans";
}

TEST(DesktopLanguages, TheMenuTheCareerScreenAndAStartPopupInFourScripts) {
    const std::pair<const char*, int> languages[] = {{"Deutsch", 3}, {"Русский", 5}, {"日本語", 11}, {"简体中文", 12}};
    const char* codes[] = {"de", "ru", "ja", "zh"};
    for (std::size_t i = 0; i < std::size(languages); ++i) {
        const auto& [language, setting] = languages[i];
        SCOPED_TRACE(language);
        {
            // A returning player who chose the language on the settings screen.
            DesktopRig rig("");
            ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600));
            PlayerDataManager* profile = PlayerDataManager::Instance(rig.engine());
            ASSERT_NE(profile, nullptr);
            profile->ChangePlayerSettings(settings::kLanguage, setting);
            profile->SaveUserData();
            rig.restart();
            ASSERT_TRUE(rig.framesUntil([&] { return rig.active("Button_Career"); }, 600));
            rig.frames(60);
            EXPECT_EQ(Localization::of(rig.engine()).language(), language);
            expectShownTextsDrawn(rig, "main menu");
            picture(rig, std::string("menu-") + codes[i]);
            rig.click(rig.centreOf("Button_Career"));
            ASSERT_TRUE(rig.framesUntil([&] { return rig.active("_CareerScreen"); }, 120));
            rig.frames(60);
            expectShownTextsDrawn(rig, "career screen");
            picture(rig, std::string("career-") + codes[i]);
        }
        DesktopRig level("1");
        ASSERT_TRUE(Localization::of(level.engine()).setLanguage(language));
        ASSERT_TRUE(level.framesUntil([&] { return level.active("StartButton"); }, 200));
        level.frames(30);
        expectShownTextsDrawn(level, "level 1's start popup");
        picture(level, std::string("start-") + codes[i]);
    }
}

}  // namespace trovanix::testing
