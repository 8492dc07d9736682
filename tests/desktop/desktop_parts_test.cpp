// The window program's pieces on their own: the sprite table, the font, the mixer, the program's
// command line.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "SceneRenderer.h"
#include "Sound.h"
#include "SpriteLooks.h"
#include "WidgetPainter.h"
#include "desktop_rig.h"
#include "platform/render/Camera.h"
#include "platform/scene/ContentDir.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"


namespace trovanix::testing {

namespace {

// Reads bytes unchanged, which the PNG checks need. A file that cannot be opened gives an empty
// string, so the caller's check on the content is what fails.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gathers sprite names at any depth: string values under "spriteName" or under a longer key ending
// in "Sprite", such as "hoverSprite", where rfind gives 5 and 11 - 6 is 5. The length test comes
// first because size() - 6 would wrap for short keys: for a five-letter key it equals npos, which
// is also what rfind returns when nothing is found.
void collectSprites(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k == "spriteName" && v.is_string()) out.insert(v.get<std::string>());
            else if (k.size() > 7 && k.rfind("Sprite") == k.size() - 6 && v.is_string()) out.insert(v.get<std::string>());
            else collectSprites(v, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) collectSprites(v, out);
    }
}

// The period of a sound (in samples): the shortest lag at which it matches itself nearly as well
// as at its best.
int period(const std::vector<float>& stereo, int minLag, int maxLag) {
    // Autocorrelation of the left channel. Each sum is divided by its number of terms, n - lag, so
    // that long lags are not marked down for having fewer. The sound must be longer than maxLag +
    // 1 frames, or that divisor reaches zero.
    const int n = static_cast<int>(stereo.size() / 2);
    std::vector<double> score(static_cast<std::size_t>(maxLag + 2), 0.0);
    double best = -1e30;
    // Scores one lag past maxLag, so that the peak test below has a right-hand neighbour for
    // maxLag itself. That extra lag does not count towards best.
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double s = 0;
        for (int i = 0; i + lag < n; ++i) s += stereo[2 * i] * stereo[2 * (i + lag)];
        score[static_cast<std::size_t>(lag)] = s / (n - lag);
        if (lag <= maxLag) best = std::max(best, score[static_cast<std::size_t>(lag)]);
    }
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        const auto at = static_cast<std::size_t>(lag);
        // A sound also matches itself at two or three times its period, about as well as at one,
        // so taking the highest score could return a multiple. The first local peak within 85% of
        // the best is the period itself. If none qualifies, maxLag is returned.
        if (score[at] >= 0.85 * best && score[at] >= score[at - 1] && score[at] >= score[at + 1]) return lag;
    }
    return maxLag;
}

// The largest magnitude over both channels; 0 means complete silence.
float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST(DesktopSprites, EverySpriteTheContentNamesHasALookOfItsOwn) {
    std::set<std::string> names;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(TROVANIX_DATA_DIR) / folder))
            if (f.path().extension() == ".json") collectSprites(nlohmann::json::parse(readAll(f.path())), names);
    // Sprites the in-level controller switches to at run time.
    for (const char* n : {"coin_gold", "box_gold", "tree_grey", "tree_gold", "challenge_locked", "challenge_hard"}) names.insert(n);
    // Guards the loop below, which would pass without checking anything if the content yielded no
    // names.
    ASSERT_GT(names.size(), 40u);
    std::set<std::uint32_t> fills;
    for (const std::string& n : names) {
        bool known = false;
        const desktop::SpriteLook look = desktop::LookOf(n, &known);
        EXPECT_TRUE(known) << "sprite '" << n << "' has no look in app/desktop/SpriteLooks.cpp";
        fills.insert(look.fill);
    }
    // Flat and distinct, not one colour for all.
    EXPECT_GT(fills.size(), 15u);
    // Starts as true, so the check after the call shows that LookOf really cleared it.
    bool known = true;
    const desktop::SpriteLook unknown = desktop::LookOf("no_such_sprite", &known);
    EXPECT_FALSE(known);
    EXPECT_EQ(unknown, desktop::LookOf("another_unknown_sprite")) << "every unknown name gets the same neutral look";
    // Numbered families share a look; paints differ by number, the same number the same colour.
    EXPECT_TRUE((desktop::LookOf("drivers_3", &known), known));
    EXPECT_EQ(desktop::LookOf("drivers_3"), desktop::LookOf("drivers_41"));
    EXPECT_NE(desktop::LookOf("paints_1").fill, desktop::LookOf("paints_2").fill);
    EXPECT_EQ(desktop::LookOf("paints_2"), desktop::LookOf("paints_2"));
    // The comma runs LookOf first and then yields the flag it has just written, so the check sees
    // this call's answer.
    EXPECT_FALSE((desktop::LookOf("paints_x", &known), known)) << "a family needs a number";
    EXPECT_EQ(desktop::LookOf("").shape, desktop::SpriteShape::None) << "no sprite name: nothing drawn";
}

TEST(DesktopFont, CoversEveryTextOfTheLocalisationTable) {
    DesktopRig rig("");
    const desktop::WidgetPainter& painter = rig.app().painter();
    ASSERT_TRUE(painter.hasFont()) << "DejaVu Sans is missing (fonts-dejavu-core)";
    // The whole file goes in as one string, keys and separators included, so every language is
    // checked at once.
    std::string table = readAll(std::filesystem::path(TROVANIX_DATA_DIR) / "localisation" / "Localization.csv");
    std::string missing = painter.missingGlyphs(table);
    // Without a CJK font only the Japanese and Chinese languages' own names go without glyphs.
    if (!painter.hasCjkFont()) {
        std::string others;
        for (std::size_t i = 0; i < missing.size();) {
            const auto b = static_cast<unsigned char>(missing[i]);
            // Steps through UTF-8 by the lead byte: below 0x80 is one byte, 110xxxxx two, 1110xxxx
            // three, anything else four. Stepping by single bytes would cut characters apart.
            const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            // Forgives three-byte characters with a lead byte above 0xE2, which covers kana and
            // Chinese characters: 日 is E6 97 A5 and is dropped. Lead byte 0xE2 holds punctuation
            // and symbols, such as € (E2 82 AC), which must still be reported.
            if (!(n == 3 && b >= 0xE2 && b != 0xE2)) others.append(missing.substr(i, n));
            i += n;
        }
        missing = others;
    }
    EXPECT_EQ(missing, "") << "characters of the table the font cannot draw";
    // Checked apart from the table, so these letters stay covered even if no text in it uses them.
    EXPECT_EQ(painter.missingGlyphs("Ąą Łł Śś Żż Őő Ğğ Ăă Țț Ёё Її Ñ ç"), "");
}

// Material names: renderers' "material", and fields naming materials to switch to ("_lockedMaterial",
// "_normalForkliftMaterials": one name or a list).
void collectMaterials(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            const bool names = k == "material" || k.find("Material") != std::string::npos;
            if (names && v.is_string()) out.insert(v.get<std::string>());
            else if (names && v.is_array())
                for (const auto& e : v)
                    if (e.is_string()) out.insert(e.get<std::string>());
            // Recurses even when the key has matched, so objects inside a list of materials are
            // searched too. A plain string has no children and adds nothing more.
            collectMaterials(v, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) collectMaterials(v, out);
    }
}

TEST(DesktopScene, EveryMaterialTheContentNamesHasAColourOfItsOwn) {
    std::set<std::string> names;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(TROVANIX_DATA_DIR) / folder))
            if (f.path().extension() == ".json") collectMaterials(nlohmann::json::parse(readAll(f.path())), names);
    // As with the sprites, too few names would leave the loop below with little to check.
    ASSERT_GT(names.size(), 60u);
    std::set<std::tuple<float, float, float>> colours;
    for (const std::string& n : names) {
        bool known = false;
        const Color c = desktop::MaterialColor(n, &known);
        EXPECT_TRUE(known) << "material '" << n << "' has no colour in app/desktop/MaterialLooks.cpp";
        colours.insert({c.r, c.g, c.b});
    }
    // Counts distinct colours and does not demand one for each name, so a few materials may share
    // a colour.
    EXPECT_GT(colours.size(), 60u) << "distinct colours, not one for all";
    // Each level's look tells its floor, walls and racks apart.
    for (const auto& [floor, wall, rack] : {std::tuple{"floor_snow", "wall_timber", "rack_frosted"},
                                            std::tuple{"floor_sand", "wall_beach_hut", "rack_bamboo"},
                                            std::tuple{"warehouse_floor", "warehouse_wall", "rack_steel"}}) {
        EXPECT_NE(desktop::MaterialColor(floor), desktop::MaterialColor(wall)) << floor;
        EXPECT_NE(desktop::MaterialColor(wall), desktop::MaterialColor(rack)) << wall;
    }
    // Numbered families: paint_0 is the forklift's yellow, numbers differ, the same number is the same.
    EXPECT_EQ(desktop::MaterialColor("paint_0"), desktop::MaterialColor("forklift"));
    EXPECT_NE(desktop::MaterialColor("paint_1"), desktop::MaterialColor("paint_2"));
    EXPECT_NE(desktop::MaterialColor("paint_1"), desktop::MaterialColor("paint_13")) << "past the palette: darker";
    EXPECT_NE(desktop::MaterialColor("driver_4"), desktop::MaterialColor("driver_5"));
    bool known = true;
    // The part after the underscore must be a number to its very end: these names have nothing
    // there, a letter, a sign, and digits followed by a letter. The last belongs to no family.
    for (const char* bad : {"paint_", "paint_x", "paint_-1", "driver_3a", "no_such_material"}) {
        desktop::MaterialColor(bad, &known);
        EXPECT_FALSE(known) << bad;
    }
}

TEST(DesktopScene, MaterialsHaveColoursAndUnknownOnesAreLightGrey) {
    const Color floor = desktop::MaterialColor("warehouse_floor");
    const Color marking = desktop::MaterialColor("delivery_marking");
    EXPECT_NE(floor, marking);
    EXPECT_GT(marking.g, marking.r) << "delivery markings are green";
    const Color unknown = desktop::MaterialColor("no_such_material");
    // Two unrelated unknown names must agree, so the fallback does not depend on the name.
    EXPECT_EQ(unknown, desktop::MaterialColor("another"));
    EXPECT_GT(unknown.r, 0.8f);
}

TEST(DesktopScene, TheViewOfACameraPutsPointsWhereTheCameraSaysTheyAre) {
    // Perspective and orthographic, turned, in a part of the screen: the window draws a point
    // where the engine's own conversion puts it.
    Engine engine;
    // Must match the size given to ViewOf below, since the two conversions are compared in pixels.
    UISystem::of(engine).screenSize = {1280, 720};
    GameObject& o = engine.CreateObject("Camera");
    o.transform().setPosition({3, 4, -9});
    o.transform().setRotation(Quaternion::euler(25, -30, 5));
    Camera& cam = o.AddComponent<Camera>();
    cam.nearClipPlane = 0.3f;
    cam.farClipPlane = 200;
    struct Case {
        bool ortho;
        ViewportRect rect;
        float aspect;
    };
    // The third case confines the camera to part of the screen, which shows up an offset that a
    // full-screen view would hide. The last sets an aspect of 1.2, unlike the window's 1280/720,
    // about 1.78.
    for (const Case& c : {Case{false, {0, 0, 1, 1}, 0}, Case{true, {0, 0, 1, 1}, 0}, Case{false, {0.5f, 0.25f, 0.5f, 0.5f}, 0},
                          Case{false, {0, 0, 1, 1}, 1.2f}}) {
        cam.orthographic = c.ortho;
        cam.orthographicSize = 6;
        cam.fieldOfView = 50;
        cam.rect = c.rect;
        cam.aspect = c.aspect;
        const desktop::View v = desktop::ViewOf(cam, 1280, 720);
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{2, 1, 3}, Vector3{-4, 0.5f, 8}, Vector3{1, 6, -2}}) {
            const Vector3 expected = cam.WorldToScreenPoint(p);
            const Vector3 got = v.worldToScreen(p);
            EXPECT_NEAR(got.x, expected.x, 0.05f) << (c.ortho ? "orthographic" : "perspective");
            EXPECT_NEAR(got.y, expected.y, 0.05f) << (c.ortho ? "orthographic" : "perspective");
            // Depth is not compared with the camera's own z. It need only lie strictly between 0
            // and 1, so that the point is not clipped by the near or far plane.
            EXPECT_GT(got.z, 0.0f);
            EXPECT_LT(got.z, 1.0f);
        }
    }
}

TEST(DesktopSound, ClipNamesBecomeTheirSounds) {
    using desktop::Voice;
    EXPECT_EQ(desktop::VoiceOf("forklift_engine_loop"), Voice::Engine);
    EXPECT_EQ(desktop::VoiceOf("forklift_fork_loop"), Voice::ForkMotor);
    EXPECT_EQ(desktop::VoiceOf("forklift_reverse_beep"), Voice::Beeper);
    EXPECT_EQ(desktop::VoiceOf("ui_click"), Voice::Click);
    EXPECT_EQ(desktop::VoiceOf("star"), Voice::Star);
    EXPECT_EQ(desktop::VoiceOf("crash"), Voice::Crash);
    EXPECT_EQ(desktop::VoiceOf("menu_theme"), Voice::Music);
    // A name that matches nothing still gets a voice, so a new clip is not silently lost.
    EXPECT_EQ(desktop::VoiceOf("something_new"), Voice::Blip);
}

TEST(DesktopSound, TheMixerIsSilentAloneTheEngineHumFollowsThePitchAndOneShotsEnd) {
    // Samples are interleaved left and right, so this holds kRate / 2 frames, half a second of
    // sound.
    std::vector<float> buf(2 * desktop::Mixer::kRate / 2);
    const int frames = static_cast<int>(buf.size() / 2);
    desktop::Mixer quiet;
    quiet.mix(buf.data(), frames);
    EXPECT_EQ(peak(buf), 0.0f);

    // The same engine at twice the pitch repeats twice as fast.
    int periods[2] = {};
    for (int k = 0; k < 2; ++k) {
        // A fresh mixer each round, so that the first pitch's loop is not heard in the second
        // measurement.
        desktop::Mixer m;
        int key = 0;
        m.hold(&key, desktop::Voice::Engine, 1.0f, k == 0 ? 1.0f : 2.0f);
        m.mix(buf.data(), frames);  // eases in
        m.mix(buf.data(), frames);
        EXPECT_GT(peak(buf), 0.05f);
        // Searches lags for 100 Hz down to 12 Hz. Both pitches must fall inside: a hum of 20 Hz at
        // pitch 1 gives kRate / 20 samples and at pitch 2 gives kRate / 40, a ratio of 2. The
        // buffer's kRate / 2 frames are well over the longest lag.
        periods[k] = period(buf, desktop::Mixer::kRate / 100, desktop::Mixer::kRate / 12);
    }
    EXPECT_NEAR(static_cast<double>(periods[0]) / periods[1], 2.0, 0.2) << periods[0] << " and " << periods[1] << " samples";

    // A click ends by itself; a held loop fades out once let go.
    desktop::Mixer m;
    m.playOnce(desktop::Voice::Click, 1.0f);
    EXPECT_EQ(m.activeVoices(), 1u);
    // Half a second is longer than the click, so the mixer must have dropped the voice by the end
    // of this call.
    m.mix(buf.data(), frames);
    EXPECT_EQ(m.activeVoices(), 0u);
    int key = 0;
    m.hold(&key, desktop::Voice::Beeper, 1.0f, 1.0f);
    m.mix(buf.data(), frames);
    // An empty list keeps no loop. The voice is not required to vanish at once: two further
    // buffers, one second in all, are allowed for the fade.
    m.releaseAllBut({});
    m.mix(buf.data(), frames);
    m.mix(buf.data(), frames);
    EXPECT_EQ(m.activeVoices(), 0u);
}

TEST(DesktopSound, TheForkliftsEngineIsHeardOnceTheLevelRuns) {
    DesktopRig rig("1", "bot");
    rig.frames(200);
    // At least one voice, not exactly one, because other sounds may be playing at that moment.
    EXPECT_GE(rig.app().sound().mixer().activeVoices(), 1u) << "the engine's loop";
}

TEST(DesktopProgram, WritesAScreenshotAndRefusesBadArguments) {
    // A folder of this run's own: parallel runs on the machine never share it.
    std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-desktop-program-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in pattern itself, so dir must be built from it
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // Offscreen video, dummy audio and software OpenGL let the program run on a machine without
    // display, sound card or graphics hardware.
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 ";
    const std::string program = std::string(TROVANIX_DESKTOP_PROGRAM) + " --data-dir " + (dir / "data").string();
    const std::string shot = (dir / "shot.png").string();
    ASSERT_EQ(std::system((env + program + " --size 320x200 --frames 30 --screenshot " + shot + " play 1 > " +
                           (dir / "out.txt").string() + " 2>&1").c_str()),
              0)
        << readAll(dir / "out.txt");
    const std::string png = readAll(shot);
    // Besides ruling out an empty picture, this makes the fixed offsets read below valid; the last
    // byte used is number 23.
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The picture is the window's size (the header's width and height).
    auto be32 = [&](std::size_t at) {
        // PNG stores numbers with the highest byte first: 320 is 00 00 01 40, that is 256 + 64.
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // so it starts at 16, and the height comes 4 bytes later.
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 200);

    struct Bad {
        std::string args;
        int status;
        std::string message;
    };
    // Each message is only a fragment that the output must contain. 18446744073709551616 is 2^64,
    // one past the largest seed, and must be refused, not wrapped round to 0.
    for (const Bad& b : {Bad{"--size 12", 2, "--size: '12' is not WIDTHxHEIGHT"},
                         Bad{"--screenshot x.png play 1", 2, "--screenshot needs --frames N"},
                         Bad{"--frames 1 play 999", 2, "level 999"},
                         Bad{"--frames 1 play 1 --difficulty wild", 2, "--difficulty: 'wild'"},
                         Bad{"--frames 1 play 1 --driver robot", 2, "--driver: 'robot'"},
                         Bad{"--frames many play 1", 2, "--frames"},
                         // The seed as the headless program reads it: 0 to 2^64-1, digits only.
                         Bad{"--seed -1 --frames 1 play 1", 2, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
                         Bad{"--seed 18446744073709551616 --frames 1 play 1", 2, "'18446744073709551616' is not a whole number"},
                         Bad{"--seed 1.5 --frames 1 play 1", 2, "'1.5' is not a whole number"},
                         Bad{"--seed 0x10 --frames 1 play 1", 2, "'0x10' is not a whole number"}}) {
        const int raw = std::system((env + program + " " + b.args + " > " + (dir / "out.txt").string() + " 2>&1").c_str());
        // system() returns a wait status and not the exit code itself: on Linux an exit with 2
        // comes back as 512, so it has to be unpacked.
        EXPECT_EQ(WEXITSTATUS(raw), b.status) << b.args;
        EXPECT_NE(readAll(dir / "out.txt").find(b.message), std::string::npos) << b.args << ": " << readAll(dir / "out.txt");
    }
    // Reached only when no ASSERT has failed, as a failed one returns from the test; the folder
    // and its output then stay behind for a look.
    std::filesystem::remove_all(dir);
}

TEST(DesktopProgram, TakesTheGlobalOptionsOfTheHeadlessProgramAndABrokenMenuEndsInOneLine) {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-desktop-options-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 ";
    const std::string program = std::string(TROVANIX_DESKTOP_PROGRAM) + " --data-dir " + (dir / "data").string();
    const std::string out = (dir / "out.txt").string();
    // The prefix holds environment settings for this run alone and must end in a space. Each run
    // overwrites the output file, so its text has to be read before the next run.
    auto run = [&](const std::string& prefix, const std::string& args) {
        return WEXITSTATUS(std::system((prefix + program + " " + args + " > " + out + " 2>&1").c_str()));
    };
    EXPECT_EQ(run(env, "--lock-wait 0 --service-outcome adverts.rewarded.show=closed --frames 2"), 0) << readAll(out);
    EXPECT_EQ(run(env, "--frames 2 --lock-wait soon"), 2) << readAll(out);
    EXPECT_NE(readAll(out).find("--lock-wait"), std::string::npos) << readAll(out);

    // A menu scene that is not JSON: one line naming the file, status 1, no blank window left running.
    std::filesystem::copy(DefaultContentDir(), dir / "content",
                          std::filesystem::copy_options::recursive);
    {
        // The copy is otherwise complete, so this scene alone can cause the failure, and the real
        // content stays untouched. The enclosing block closes the stream, which flushes the text
        // before the program reads it.
        std::ofstream broken(dir / "content" / "scenes" / "mainMenu.json", std::ios::trunc);
        broken << "{\"objects\": [ {\"name\": ";
    }
    EXPECT_EQ(run(env + "TROVANIX_CONTENT_DIR=" + (dir / "content").string() + " ", "--frames 30"), 1) << readAll(out);
    const std::string said = readAll(out);
    // Exactly one newline means one message line: neither silence nor a second report of the same
    // failure.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("mainMenu.json"), std::string::npos) << said;

    // Without a sound device the game is silent with one line, not the sound library's own chatter.
    EXPECT_EQ(run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa LIBGL_ALWAYS_SOFTWARE=1 ", "--frames 2"), 0);
    EXPECT_EQ(readAll(out).find("ALSA lib"), std::string::npos) << readAll(out);
    std::filesystem::remove_all(dir);
}

}  // namespace trovanix::testing
