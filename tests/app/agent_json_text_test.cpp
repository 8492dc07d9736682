// The agent's answer writer: what it writes must read back as the same JSON, whatever the text.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "agent/JsonText.h"

namespace trovanix::app {
namespace {

// Runs the callback on a writer bound to an empty string and returns that string; no finishing
// call is made, so the callback must close whatever it opens.
std::string written(const std::function<void(JsonText&)>& write) {
    std::string out;
    JsonText json(out);
    write(json);
    return out;
}

TEST(AgentJsonText, NestedValuesGetTheirSeparatorsAndReadBack) {
    // Covers the places where a comma is easily misplaced: none after a key or an opening bracket,
    // one after a closed container, as between [] and "d".
    const std::string text = written([](JsonText& j) {
        j.beginObject().field("a", 1).key("b").beginArray().value(true).null().beginObject().endObject().endArray();
        j.key("c").beginArray().endArray().field("d", "x").endObject();
    });
    EXPECT_EQ(text, R"({"a":1,"b":[true,null,{}],"c":[],"d":"x"})");
}

TEST(AgentJsonText, NumbersAreTheShortestTextOfTheirValueAndKeepTheirKind) {
    struct Case {
        std::string got, want;
    };
    // 0.02f widened to double would print as 0.0199999995..., so its case needs the float's own
    // shortest form. 2.0 keeps its fraction so that it reads back as a float, the int8_t must come
    // out as a number and not a character, and NaN and infinity become null because JSON has no
    // text for them.
    const std::vector<Case> cases = {
        {written([](JsonText& j) { j.value(0.02f); }), "0.02"},
        {written([](JsonText& j) { j.value(0.1); }), "0.1"},
        {written([](JsonText& j) { j.value(2.0f); }), "2.0"},
        {written([](JsonText& j) { j.value(-0.0); }), "-0.0"},
        {written([](JsonText& j) { j.value(1e21); }), "1e+21"},
        {written([](JsonText& j) { j.value(std::nan("")); }), "null"},
        {written([](JsonText& j) { j.value(-std::numeric_limits<float>::infinity()); }), "null"},
        {written([](JsonText& j) { j.value(std::int8_t{-100}); }), "-100"},
        {written([](JsonText& j) { j.value(std::numeric_limits<std::uint64_t>::max()); }), "18446744073709551615"},
        {written([](JsonText& j) { j.value(false); }), "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // A float reads back as the same float.
    const float f = 1.8180575e-07f;
    EXPECT_EQ(nlohmann::json::parse(written([&](JsonText& j) { j.value(f); })).get<float>(), f);
}

TEST(AgentJsonText, TextIsEscapedAndBrokenUtf8BecomesReplacementCharacters) {
    // The NUL is appended as a char because a string built from a literal would stop at it. The
    // rest covers UTF-8 characters of two, three and four bytes.
    const std::string raw = std::string("quote\" back\\ tab\t nul") + '\0' + "\x01 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82";
    const std::string text = written([&](JsonText& j) { j.value(raw); });
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), raw);
    EXPECT_NE(text.find("\\u0000\\u0001"), std::string::npos);
    // A lone continuation byte, a cut sequence, an overlong form and a surrogate.
    for (const std::string bad : {"\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xFF"}) {
        // The letters on both sides show that only the broken bytes are replaced: the cut \xE2\x82
        // must not swallow the b after it. The check below asks for at least one replacement
        // character, not for a certain number.
        const std::string out = written([&](JsonText& j) { j.value("a" + bad + "b"); });
        const std::string back = nlohmann::json::parse(out).get<std::string>();  // throws on invalid UTF-8
        EXPECT_EQ(back.front(), 'a');
        EXPECT_EQ(back.back(), 'b');
        EXPECT_NE(back.find("\xEF\xBF\xBD"), std::string::npos) << out;
    }
}

TEST(AgentJsonText, Base64OfEveryTailLength) {
    // The lengths leave tails of zero, one and two bytes. Five bytes make one full group, TWFu,
    // and the tail FF 00, whose bits 111111 110000 0000 give /wA and one pad; the slash also fixes
    // the standard alphabet over the URL one.
    const std::vector<std::uint8_t> bytes = {'M', 'a', 'n', 0xFF, 0x00};
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, R"("")"}, {1, R"("TQ==")"}, {2, R"("TWE=")"}, {3, R"("TWFu")"}, {5, R"("TWFu/wA=")"}};
    for (const auto& [length, want] : cases) {
        const std::size_t n = length;  // a plain name for the lambda: clang refuses a capture of a structured binding
        EXPECT_EQ(written([&](JsonText& j) { j.base64({bytes.data(), n}); }), want) << n;
    }
}

}  // namespace
}  // namespace trovanix::app
