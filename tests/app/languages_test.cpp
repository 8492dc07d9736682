// The language of a run: the desktop's locale picks a new profile's language, --language names one
// for the run (over the stored setting), and the names it accepts.

#include <gtest/gtest.h>

#include <cstdlib>

#include "AppContext.h"
#include "Languages.h"
#include "core/Settings.h"
#include "platform/ui/Localization.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::app;

TEST(Languages, TheLocaleGivesTheDeviceLanguage) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *device;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "German"},
        {"ru_RU.UTF-8", nullptr, "de_DE.UTF-8", "Russian"},  // LC_ALL first
        {"", "ja_JP.UTF-8", "de_DE.UTF-8", "Japanese"},      // an empty value is unset
        {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
        {nullptr, nullptr, "uk_UA", "Ukrainian"},
        {nullptr, nullptr, "id_ID.UTF-8", "Indonesian"},
        {nullptr, nullptr, "in_ID", "Indonesian"},
        {nullptr, nullptr, "cs", "Czech"},
        {nullptr, nullptr, "zh_CN.UTF-8", "Chinese (Simplified)"},
        {nullptr, nullptr, "zh_SG", "Chinese (Simplified)"},
        {nullptr, nullptr, "zh_TW.UTF-8", "Chinese (Traditional)"},
        {nullptr, nullptr, "zh_HK", "Chinese (Traditional)"},
        {nullptr, nullptr, "zh@Hant", "Chinese (Traditional)"},
        {nullptr, nullptr, "tr_TR.ISO-8859-9@euro", "Turkish"},
        {nullptr, nullptr, "sv_SE.UTF-8", "English"},
        {nullptr, nullptr, "C.UTF-8", "English"},
        {"POSIX", nullptr, "fr_FR", "English"},
        {nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "deu", "English"},  // not a two-letter code
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceLanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.device)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(Languages, ALanguageIsNamedByItsColumnItsEnglishNameOrItsCode) {
    for (const char* name : {"Deutsch", "deutsch", "German", "GERMAN", "de", "DE"}) {
        const auto found = FindLanguage(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->column, "Deutsch") << name;
    }
    EXPECT_EQ(FindLanguage("日本語")->column, "日本語");
    EXPECT_EQ(FindLanguage("Chinese (Simplified)")->column, "简体中文");
    EXPECT_EQ(FindLanguage("uk")->column, "Українець");
    for (const char* name : {"", "Klingon", "deu", "Deutsch ", "zh_CN"}) EXPECT_FALSE(FindLanguage(name)) << name;
    // The list in help and errors names every column of the shipped table, in its order.
    Localization table;
    ASSERT_TRUE(table.loadFile(std::string(TROVANIX_DATA_DIR) + "/localisation/Localization.csv"));
    std::string columns;
    for (const std::string& l : table.languages()) columns += (columns.empty() ? "" : ", ") + l;
    EXPECT_EQ(LanguageColumnList(), columns);
}

// A fresh profile takes the locale; --language then shows its language for the run over the
// stored one, and a fresh profile started with it begins in it.
TEST(Languages, ARunsLanguageComesFromTheLocaleOrTheOption) {
    trovanix::testing::TempDir dir;
    AppContext context;
    context.options.logLevel = "error";
    context.options.dataDir = (dir.path() / "data").string();
    ::setenv("LC_ALL", "pl_PL.UTF-8", 1);
    {
        auto engine = context.makeEngine();
        EXPECT_EQ(engine->device().language, "Polish");
        EXPECT_EQ(PlayerDataManager::Instance(*engine)->GetPlayerSettings(settings::kLanguage), 1);
    }
    ::unsetenv("LC_ALL");
    context.options.language = "Deutsch";
    {
        auto engine = context.makeEngine();
        EXPECT_EQ(Localization::of(*engine).language(), "Deutsch");
        EXPECT_EQ(PlayerDataManager::Instance(*engine)->GetPlayerSettings(settings::kLanguage), 3) << "the run's language";
    }
    context.options.dataDir = (dir.path() / "fresh").string();
    auto engine = context.makeEngine();
    EXPECT_EQ(PlayerDataManager::Instance(*engine)->GetPlayerSettings(settings::kLanguage), 3) << "a new profile";
}
