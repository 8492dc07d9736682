/*
 * Checks how the save secret is read from config/save.json in a folder: which texts are accepted
 * and what the error says otherwise. The fixture gives each test its own temporary folder, where a
 * file is written and then loaded. Failing loads go through one helper that turns the exception
 * into its text, so many bad files can be compared in one loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "profile/save/SaveSecret.h"
#include "support/TestEngine.h"

using namespace trovanix;
namespace fs = std::filesystem;

namespace {

class SaveSecretFile : public ::testing::Test {
protected:
    // An ofstream does not create folders, so without this step write() would leave no file behind
    // and report nothing.
    void SetUp() override { fs::create_directories(dir_ / "config"); }
    void write(const std::string& content) { std::ofstream(dir_ / "config" / "save.json") << content; }
    // The loader's message for this folder's file; it must name the file and the key, never the value.
    std::string failure() {
        try {
            LoadSaveSecret(dir_);
        } catch (const SaveConfigError& e) {
            return e.what();
        }
        ADD_FAILURE() << "loading did not fail";
        return {};
    }
    trovanix::testing::TempDir temp_;
    // Built from temp_, so it must stay declared after it.
    fs::path dir_ = temp_.path();
};

}  // namespace

TEST_F(SaveSecretFile, TheShippedSettingIsWellFormed) {
    const SaveSecret secret = LoadSaveSecret();
    EXPECT_EQ(secret.value().size(), 22u);
    EXPECT_EQ(secret.value().front(), '|');
}

TEST_F(SaveSecretFile, ReadsTheKey) {
    write(R"({"other": 1, "save_secret": "|abcdefghijklmnopqrstu"})");
    EXPECT_EQ(LoadSaveSecret(dir_).value(), "|abcdefghijklmnopqrstu");
    // The bar, 18 two-byte letters and three digits make 22 characters in 40 UTF-8 bytes, so a
    // check on the byte count would refuse this text.
    write(R"({"save_secret": "|ąęśćżźńółĄĘŚĆŻŹŃÓŁ123"})");  // characters, not bytes
    EXPECT_EQ(LoadSaveSecret(dir_).value(), "|ąęśćżźńółĄĘŚĆŻŹŃÓŁ123");
}

TEST_F(SaveSecretFile, ExplainsWhatIsWrong) {
    const std::string file = (dir_ / "config" / "save.json").string();
    // Nothing has been written yet, so this first message is the one for an absent file.
    std::string message = failure();
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("save_secret"), std::string::npos) << message;

    struct Case { const char* content; const char* says; };
    const Case cases[] = {
        {"not json", "is not a JSON object"},
        {"[1, 2]", "is not a JSON object"},
        {R"({"secret": "|abcdefghijklmnopqrstu"})", "Missing key \"save_secret\""},
        {R"({"save_secret": 42})", "must be a text"},
        {R"({"save_secret": "|short"})", "must be 22 characters"},
        {R"({"save_secret": "xabcdefghijklmnopqrstu"})", "beginning with \"|\""},
        {R"({"save_secret": "|abcdefghijklmnopqrstuv"})", "must be 22 characters"},
    };
    for (const Case& c : cases) {
        write(c.content);
        message = failure();
        EXPECT_NE(message.find(c.says), std::string::npos) << c.content << " -> " << message;
        EXPECT_NE(message.find(file), std::string::npos) << message;
        // Searching for the 21 letters without their first character also catches a leak of the
        // value that starts with x and of the one that is 23 characters long.
        EXPECT_EQ(message.find("abcdefghijklmnopqrstu"), std::string::npos) << "the value must not be shown";
    }
    EXPECT_THROW(SaveSecret("|too short"), SaveConfigError);
}
