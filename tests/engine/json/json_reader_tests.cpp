#include "engine/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::json::Parse;
using engine::json::ParseObject;
using engine::json::ValueAsText;

std::string Nested(std::size_t depth, char open, char close, std::string_view inner = "") {
    std::string text(depth, open);
    text += inner;
    text.append(depth, close);
    return text;
}

TEST(JsonParse, AcceptsValidDocumentsOfAnyTopLevelType) {
    for (const char* text :
         {R"({"a": [1, 2.5, "x", true, null]})", "[]", "42", R"("text")", "null", " \n{ } \t"}) {
        const auto result = Parse(text);
        EXPECT_TRUE(result.value.has_value()) << text;
        EXPECT_EQ(result.error, "") << text;
    }
    EXPECT_EQ(Parse(R"({"a": {"b": [7]}})").value->at("a").at("b").at(0), 7);
}

TEST(JsonParse, RefusesBrokenTextWithoutThrowing) {
    for (const char* text : {"", "   ", "{", R"({"a": })", "[1, 2,]", "{} trailing", "nul",
                             "\"unterminated", "{'single': 1}", "\"\xff\xfe\""}) {
        const auto result = Parse(text);
        EXPECT_FALSE(result.value.has_value()) << text;
        EXPECT_EQ(result.error, "invalid JSON") << text;
    }
    // An embedded NUL is part of the text, not its end.
    for (const std::string_view text :
         {std::string_view("{}\0junk", 7), std::string_view("{}\0", 3),
          std::string_view("\"a\0b\"", 5)}) {
        EXPECT_EQ(Parse(text).error, "invalid JSON") << text.size();
    }
}

TEST(JsonParse, NestingUpToTheLimitIsAcceptedAndOneMoreIsRefused) {
    struct Case {
        int maxDepth;
        std::size_t depth;
        bool accepted;
    };
    for (const Case& c : {Case{64, 64, true}, Case{64, 65, false}, Case{1, 1, true},
                          Case{1, 2, false}, Case{0, 1, false}}) {
        for (const auto& text : {Nested(c.depth, '[', ']'), Nested(c.depth - 1, '[', ']', "{}")}) {
            const auto result = Parse(text, c.maxDepth);
            EXPECT_EQ(result.value.has_value(), c.accepted) << c.maxDepth << " " << text;
            EXPECT_EQ(result.error,
                      c.accepted ? "" : "nesting deeper than " + std::to_string(c.maxDepth))
                << text;
        }
    }
    // Scalars have no nesting, so even a zero limit takes them.
    EXPECT_TRUE(Parse("5", 0).value.has_value());
}

TEST(JsonParse, MillionDeepInputIsRefusedWithoutRecursing) {
    // Deep enough to overflow any stack if the parser, a copy, dump() or the destructor
    // recursed over it.
    constexpr std::size_t kDepth = 1'000'000;
    EXPECT_EQ(Parse(Nested(kDepth, '[', ']')).error, "nesting deeper than 64");

    std::string objects;
    for (std::size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
    objects += "1";
    objects.append(kDepth, '}');
    EXPECT_EQ(Parse(objects).error, "nesting deeper than 64");

    // Unterminated, as a truncated download would be.
    EXPECT_EQ(Parse(std::string(kDepth, '[')).error, "nesting deeper than 64");
}

TEST(JsonParseObject, RefusesNonObjectsAndPassesParseErrorsOn) {
    std::string error = "stale";
    const auto object = ParseObject(R"({"name": "roof"})", 64, &error);
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->at("name"), "roof");
    EXPECT_EQ(error, "");

    for (const char* text : {"[1]", "3", R"("x")", "null"}) {
        EXPECT_FALSE(ParseObject(text, 64, &error).has_value()) << text;
        EXPECT_EQ(error, "not a JSON object") << text;
    }
    EXPECT_FALSE(ParseObject("{", 64, &error).has_value());
    EXPECT_EQ(error, "invalid JSON");
    EXPECT_FALSE(ParseObject(Nested(3, '[', ']', "{}"), 2, &error).has_value());
    EXPECT_EQ(error, "nesting deeper than 2");
    EXPECT_FALSE(ParseObject("").has_value());  // no error pointer is fine
}

TEST(JsonValueAsText, ReadsEachKindOfValueAsText) {
    const auto object = Parse(R"({"s": "hi", "empty": "", "i": 3, "neg": -12, "f": 2.5,
        "t": true, "no": false, "null": null, "arr": [1, "a"], "obj": {"k": 1}})")
                            .value.value();
    struct Case {
        const char* key;
        const char* text;
        bool present;
    };
    for (const Case& c :
         {Case{"s", "hi", true}, Case{"empty", "", true}, Case{"i", "3", true},
          Case{"neg", "-12", true}, Case{"f", "2.5", true}, Case{"t", "true", true},
          Case{"no", "false", true}, Case{"null", "", true}, Case{"arr", R"([1,"a"])", true},
          Case{"obj", R"({"k":1})", true}, Case{"missing", "", false}}) {
        bool present = !c.present;
        EXPECT_EQ(ValueAsText(object, c.key, &present), c.text) << c.key;
        EXPECT_EQ(present, c.present) << c.key;
    }
}

TEST(JsonValueAsText, NeverThrowsOnNonObjectsOrBadText) {
    bool present = true;
    for (const auto& value : {nlohmann::json(), nlohmann::json(5), nlohmann::json::array({1})}) {
        EXPECT_EQ(ValueAsText(value, "a", &present), "");
        EXPECT_FALSE(present);
    }
    // A value built in code with broken UTF-8 inside an array would make dump() throw.
    nlohmann::json object = {{"bad", nlohmann::json::array({std::string("\xff")})}};
    EXPECT_NO_THROW(ValueAsText(object, "bad"));
    EXPECT_EQ(ValueAsText(object, "bad", &present), "[\"\xEF\xBF\xBD\"]");
    EXPECT_TRUE(present);
}

}  // namespace
