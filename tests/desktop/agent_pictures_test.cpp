// Pictures in the agent's answers: the window program's renderer draws the camera's view offscreen,
// the same state gives the same pixels, and drawing leaves the game's answers as the headless
// session gives them.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AgentPictures.h"
#include "AppContext.h"
#include "agent/AgentSession.h"

namespace trovanix::testing {
namespace {

using Json = nlohmann::json;

// Collects six bits per character and emits a byte whenever at least eight are waiting. "TWFu"
// carries 24 bits and gives the three bytes of "Man". Decoding ends at the first character outside
// the alphabet.
std::vector<std::uint8_t> decodeBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else break;  // the padding
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        // The waiting bits go 6, 12, 10, 8 over four characters, so a byte leaves on the second,
        // third and fourth. Older bits remain above count and are masked off.
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Sessions in a test share this context and renderer. They are locals of the test body, so they
// end before these members do.
class AgentPicturesTest : public ::testing::Test {
protected:
    AgentPicturesTest() { context_.options.logLevel = "error"; }

    // Sends the request as text and parses the reply, as an outside client would. An error is
    // recorded as a failure but the answer is still returned, so the test carries on.
    Json ask(app::AgentSession& session, const Json& request) {
        bool quit = false;
        Json answer = Json::parse(session.handle(request.dump(), quit));
        EXPECT_FALSE(answer.contains("error")) << request.dump() << ": " << answer.dump();
        return answer;
    }
    // Asks with "observe", which does not advance the game, so several pictures can be taken of
    // one state.
    std::vector<std::uint8_t> picture(app::AgentSession& session, int w, int h, const char* format) {
        const Json a = ask(session, {{"op", "observe"}, {"image", {{"width", w}, {"height", h}, {"format", format}}}});
        EXPECT_EQ(a["image"]["width"], w);
        EXPECT_EQ(a["image"]["height"], h);
        EXPECT_EQ(a["image"]["format"], format);
        return decodeBase64(a["image"]["data"].get<std::string>());
    }

    app::AppContext context_;
    desktop::AgentPictures pictures_;
};

// These three go in this order: begin the level, press the popup's start button, then drive. The
// fixed seed makes a second run repeat the first.
const Json kPlay = {{"op", "play"}, {"level", "1"}, {"seed", 3}};
const Json kStart = {{"op", "press"}, {"widget", "UI Root/LevelStartPopup/StartButton"}};
const Json kDrive = {{"op", "step"}, {"frames", 40}, {"controls", {{"forward", true}, {"pedal", 70}, {"wheel", 30}}}};

TEST_F(AgentPicturesTest, PicturesShowTheForkliftAndTheSameStateGivesTheSamePixels) {
    app::AgentSession session(context_, &pictures_);
    ask(session, kPlay);
    ask(session, kStart);
    ask(session, kDrive);
    const int w = 96, h = 64;
    const std::vector<std::uint8_t> rgb = picture(session, w, h, "rgb");
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(w * h * 3));
    std::set<std::uint32_t> colours;
    int yellow = 0;  // the forklift's body, which the level's camera follows
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // Packs a pixel into one number, 0xRRGGBB, so that the set counts distinct colours.
        colours.insert((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
        // Strong red and green with little blue is yellow. The limits are loose enough to let
        // shaded parts of the body count.
        if (rgb[i] > 150 && rgb[i + 1] > 110 && rgb[i + 2] < 80) ++yellow;
    }
    EXPECT_GT(colours.size(), 8u) << "a drawn level, not a cleared screen";
    EXPECT_GT(yellow, 20);

    // The PNG holds the same pixels; drawing again gives the same bytes.
    const std::vector<std::uint8_t> png = picture(session, w, h, "png");
    int pw = 0, ph = 0, channels = 0;
    // The last argument asks for three channels whatever the file holds, so the decoded bytes line
    // up with the rgb picture.
    stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &pw, &ph, &channels, 3);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), decoded));
    stbi_image_free(decoded);
    EXPECT_EQ(picture(session, w, h, "rgb"), rgb);

    // Another size, then a fresh game from the same seed: the renderer forgets the last engine's
    // objects and draws the same picture again.
    EXPECT_EQ(picture(session, 32, 24, "rgb").size(), 32u * 24u * 3u);
    ask(session, kPlay);
    ask(session, kStart);
    ask(session, kDrive);
    EXPECT_EQ(picture(session, w, h, "rgb"), rgb);
}

TEST_F(AgentPicturesTest, DrawingLeavesTheAnswersThoseOfTheHeadlessSession) {
    app::AgentSession withPictures(context_, &pictures_);
    app::AgentSession headless(context_);
    const Json image = {{"width", 80}, {"height", 60}};
    // The second round starts a new game in both sessions, by which time the renderer has already
    // drawn an earlier engine.
    for (int round = 0; round < 2; ++round) {
        // Each request is a copy, as the image is added to it below and the shared constants must
        // stay as they are.
        for (Json request : {kPlay, kStart, kDrive, kDrive}) {
            const Json plain = ask(headless, request);
            if (request["op"] == "step") request["image"] = image;
            Json drawn = ask(withPictures, request);
            if (request["op"] == "step") {
                ASSERT_TRUE(drawn.contains("image"));
                // The picture is the one permitted difference. With it removed, the rest of the
                // answer must match exactly.
                drawn.erase("image");
            }
            EXPECT_EQ(drawn, plain) << request.dump();
        }
    }
    // A bad picture request is refused before any frame runs, and the game goes on.
    bool quit = false;
    const Json bad = Json::parse(withPictures.handle(R"({"op":"step","frames":5,"image":{"width":10}})", quit));
    EXPECT_NE(bad.value("error", "").find("'height'"), std::string::npos) << bad.dump();
    // Had the refused step run its 5 frames, this session would now be ahead of the headless one.
    EXPECT_EQ(ask(withPictures, {{"op", "observe"}})["observation"]["frame"],
              ask(headless, {{"op", "observe"}})["observation"]["frame"]);
}

TEST(AgentPicturesProgram, TheWindowProgramServesPicturesOverItsStandardStreams) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("trovanix-agent-pictures-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    {
        // The stream closes at the end of this block, so the requests are fully written before the
        // program reads them.
        std::ofstream in(dir / "in.txt");
        in << R"({"op":"play","level":"1","seed":2})" << '\n'
           << R"({"op":"step","frames":10,"image":{"width":64,"height":48}})" << '\n'
           << R"({"op":"observe","image":{"width":64,"height":48,"format":"bmp"}})" << '\n'
           << R"({"op":"quit"})" << '\n';
    }
    const std::string command = std::string(TROVANIX_DESKTOP_PROGRAM) + " agent --log-level error --data-dir " +
                                (dir / "data").string() + " < " + (dir / "in.txt").string() + " > " +
                                (dir / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream out(dir / "out.txt");
    std::vector<Json> answers;
    for (std::string line; std::getline(out, line);) answers.push_back(Json::parse(line));
    // Removed before the answers are judged, so a wrong answer does not leave the folder behind.
    std::filesystem::remove_all(dir);
    // One line of answer per request, the refused "bmp" included: after that error the program
    // still goes on to serve "quit".
    ASSERT_EQ(answers.size(), 4u);
    const std::vector<std::uint8_t> png = decodeBase64(answers[1]["image"]["data"].get<std::string>());
    ASSERT_GT(png.size(), 8u);
    // A PNG file begins with one non-text byte followed by these three letters.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(answers[1]["frames"], 10);
    EXPECT_NE(answers[2].value("error", "").find("'format'"), std::string::npos) << answers[2].dump();
    EXPECT_EQ(answers[3], Json({{"ok", true}}));
}

}  // namespace
}  // namespace trovanix::testing
