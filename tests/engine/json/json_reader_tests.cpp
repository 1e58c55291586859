/*
 * Checks that JSON text becomes either a value or a short, one-line error, without an exception
 * and without recursing into deep nesting. Parse returns a value, an error text and a failure
 * kind, and these have to agree: None goes with an empty error, Invalid with a reason, TooDeep
 * with the limit that was passed. ParseObject reduces this to an optional object and an error
 * string, and ValueAsText reads one member as text. Small helpers build nested input and examine
 * the messages.
 */
#include "engine/json_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::json::Parse;
using engine::json::ParseFailure;
using engine::json::ParseObject;
using engine::json::ValueAsText;

// Puts `depth` pairs of brackets around `inner`, which may add levels of its own: Nested(2, '[',
// ']', "{}") is "[[{}]]", three deep.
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
        EXPECT_EQ(result.failure, ParseFailure::None) << text;
    }
    EXPECT_EQ(Parse(R"({"a": {"b": [7]}})").value->at("a").at("b").at(0), 7);
}

// As much of the start of `text` as `lead` is long, so that a mismatch shows both.
std::string_view StartOf(std::string_view text, std::string_view lead) {
    // substr shortens the count to what is there, so a message shorter than `lead` gives a
    // mismatch and not an exception.
    return text.substr(0, lead.size());
}

bool IsOneLineOfPlainText(std::string_view text) {
    // Accepts the space up to '~'. This holds whether or not char is signed: a byte such as 0xff
    // is either negative and fails the first test, or large and fails the second.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

TEST(JsonParse, RefusesBrokenTextSayingWhereAndWhyWithoutThrowing) {
    using namespace std::string_view_literals;
    struct Case {
        // A view carries its own length, which the cases with NUL bytes need: read as a C string,
        // their text would end at the NUL.
        std::string_view text;
        const char* where;  // after "invalid JSON: "
        const char* why;    // a part of what follows
    };
    const Case cases[] = {
        {"", "parse error at line 1, column 1: ", "unexpected end of input"},
        {"   ", "parse error at line 1, column 4: ", "unexpected end of input"},
        {"{", "parse error at line 1, column 2: ", "unexpected end of input"},
        {R"({"a": })", "parse error at line 1, column 7: ", "unexpected '}'"},
        {"[1, 2,]", "parse error at line 1, column 7: ", "unexpected ']'"},
        {"{} trailing", "parse error at line 1, column 6: ", "expected end of input"},
        {"nul", "parse error at line 1, column 4: ", "invalid literal"},
        {"\"unterminated", "parse error at line 1, column 14: ", "missing closing quote"},
        {"{'single': 1}", "parse error at line 1, column 2: ", "invalid literal"},
        {"[\n\n  1,\n  x]", "parse error at line 4, column 3: ", "invalid literal"},
        // Bytes that are not plain text are quoted back as '?', so the log line stays one line.
        {"\"\xff\xfe\"",
         "parse error at line 1, column 2: ", "ill-formed UTF-8 byte; last read: '\"?'"},
        {"[\"\x7f\" x]", "parse error at line 1, column 6: ", "last read: '\"?\" x'"},
        {"[\"\xc3\xa9\x01\"]", "parse error at line 1, column 5: ", "last read: '\"?\?<U+0001>'"},
        // An embedded NUL is part of the text, not its end; it is placed like any other byte.
        {"{}\0junk"sv, "parse error at line 1, column 3: ", "unexpected NUL byte"},
        {"{}\0"sv, "parse error at line 1, column 3: ", "unexpected NUL byte"},
        {"\"a\0b\""sv, "parse error at line 1, column 3: ", "unexpected NUL byte"},
        {"[\n\n  1,\n  \0]"sv, "parse error at line 4, column 3: ", "unexpected NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const auto result = Parse(c.text);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_EQ(result.failure, ParseFailure::Invalid);
        const std::string lead = std::string("invalid JSON: ") + c.where;
        EXPECT_EQ(StartOf(result.error, lead), lead) << result.error;
        EXPECT_NE(result.error.find(c.why, lead.size()), std::string::npos) << result.error;
        EXPECT_TRUE(IsOneLineOfPlainText(result.error)) << result.error;
        EXPECT_EQ(result.Reason(), result.error.substr(std::string_view("invalid JSON: ").size()));
    }
    // A number too large for a double has no position to give, but still says what it was.
    const auto overflow = Parse("[1e400]");
    EXPECT_FALSE(overflow.value.has_value());
    EXPECT_EQ(overflow.failure, ParseFailure::Invalid);
    EXPECT_EQ(overflow.error, "invalid JSON: number overflow parsing '1e400'");
    EXPECT_EQ(overflow.Reason(), "number overflow parsing '1e400'");
}

TEST(JsonParse, ErrorAboutAHugeUnterminatedStringStaysShort) {
    // The string never closes, so the parser takes in over a million characters before it fails. A
    // message quoting all of them would flood the log.
    const std::string text = "{\"version\": \"" + std::string(1 << 20, 'x');
    const auto result = Parse(text);
    EXPECT_FALSE(result.value);
    EXPECT_EQ(result.error.rfind("invalid JSON: parse error at line 1", 0), 0u) << result.error;
    EXPECT_LE(result.error.size(), 243u);
}

TEST(JsonParse, ParsesIntoOtherJsonTypesWithTheSameGuarantees) {
    // Single-precision numbers, as a save file that holds floats would use.
    using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                           std::uint64_t, float>;
    const auto read = Parse<FloatJson>(R"({"speed": 0.1, "coins": 12})");
    ASSERT_TRUE(read.value.has_value());
    EXPECT_EQ(read.failure, ParseFailure::None);
    EXPECT_EQ(read.value->at("speed").get<float>(), 0.1f);
    EXPECT_EQ(read.value->at("coins").get<int>(), 12);

    // Fine for a double, too large for a float.
    const auto overflow = Parse<FloatJson>(R"({"speed": 1e39})");
    EXPECT_FALSE(overflow.value.has_value());
    EXPECT_EQ(overflow.error, "invalid JSON: number overflow parsing '1e39'");

    const std::string_view where = "invalid JSON: parse error at line 1, column 7: ";
    // StartOf returns a view into the error of a temporary result. The temporary lives until the
    // whole comparison is done, so the view is valid here but must not be stored for later.
    EXPECT_EQ(StartOf(Parse<FloatJson>("{\"a\": x}").error, where), where);
    EXPECT_EQ(Parse<FloatJson>(std::string_view("{}\0", 3)).failure, ParseFailure::Invalid);
    const auto deep = Parse<FloatJson>(Nested(1'000'000, '[', ']'), 3);
    EXPECT_EQ(deep.failure, ParseFailure::TooDeep);
    EXPECT_EQ(deep.error, "nesting deeper than 3");
}

TEST(JsonParse, NestingUpToTheLimitIsAcceptedAndOneMoreIsRefused) {
    struct Case {
        int maxDepth;
        std::size_t depth;
        bool accepted;
    };
    for (const Case& c : {Case{64, 64, true}, Case{64, 65, false}, Case{1, 1, true},
                          Case{1, 2, false}, Case{0, 1, false}}) {
        // Both texts are equally deep, one built of arrays alone and one with an object innermost,
        // so the two kinds must count alike. At depth 1 the second text is just "{}". A case with
        // depth 0 would wrap the unsigned subtraction to a huge count.
        for (const auto& text : {Nested(c.depth, '[', ']'), Nested(c.depth - 1, '[', ']', "{}")}) {
            const auto result = Parse(text, c.maxDepth);
            EXPECT_EQ(result.value.has_value(), c.accepted) << c.maxDepth << " " << text;
            EXPECT_EQ(result.error,
                      c.accepted ? "" : "nesting deeper than " + std::to_string(c.maxDepth))
                << text;
            EXPECT_EQ(result.failure, c.accepted ? ParseFailure::None : ParseFailure::TooDeep)
                << text;
            // Reason is kept for text that is not valid JSON. Text that is merely too deep leaves
            // it empty, as accepted text does.
            EXPECT_EQ(result.Reason(), "") << text;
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
    // Starts with leftover text to show that success clears the string.
    std::string error = "stale";
    const auto object = ParseObject(R"({"name": "roof"})", 64, &error);
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->at("name"), "roof");
    EXPECT_EQ(error, "");

    // These all parse, so ParseObject has to refuse them itself, with a message of its own.
    for (const char* text : {"[1]", "3", R"("x")", "null"}) {
        EXPECT_FALSE(ParseObject(text, 64, &error).has_value()) << text;
        EXPECT_EQ(error, "not a JSON object") << text;
    }
    EXPECT_FALSE(ParseObject("{", 64, &error).has_value());
    EXPECT_EQ(error, Parse("{").error);
    const std::string_view where = "invalid JSON: parse error at line 1, column 2: ";
    EXPECT_EQ(StartOf(error, where), where);
    // This text is four levels deep and also not an object. The depth error comes out, since
    // parsing is refused before there is a value whose type could be checked.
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
    // A null member and a missing one both read as empty text, and the flag alone tells them
    // apart. Strings come back without quotes, arrays and objects as compact JSON: [1, "a"] loses
    // its space.
    for (const Case& c :
         {Case{"s", "hi", true}, Case{"empty", "", true}, Case{"i", "3", true},
          Case{"neg", "-12", true}, Case{"f", "2.5", true}, Case{"t", "true", true},
          Case{"no", "false", true}, Case{"null", "", true}, Case{"arr", R"([1,"a"])", true},
          Case{"obj", R"({"k":1})", true}, Case{"missing", "", false}}) {
        // Starts as the opposite of what is expected, so a call that never wrote the flag would
        // fail.
        bool present = !c.present;
        EXPECT_EQ(ValueAsText(object, c.key, &present), c.text) << c.key;
        EXPECT_EQ(present, c.present) << c.key;
    }
}

TEST(JsonValueAsText, NeverThrowsOnNonObjectsOrBadText) {
    bool present = true;
    // None of these has members. Looking up a key with nlohmann's own at() would throw on them,
    // where ValueAsText has to report the key as absent.
    for (const auto& value : {nlohmann::json(), nlohmann::json(5), nlohmann::json::array({1})}) {
        EXPECT_EQ(ValueAsText(value, "a", &present), "");
        EXPECT_FALSE(present);
    }
    // A value built in code with broken UTF-8 inside an array would make dump() throw.
    nlohmann::json object = {{"bad", nlohmann::json::array({std::string("\xff")})}};
    EXPECT_NO_THROW(ValueAsText(object, "bad"));
    // The bad byte is replaced by U+FFFD, whose UTF-8 form is the three bytes EF BF BD, and the
    // rest of the array text is kept.
    EXPECT_EQ(ValueAsText(object, "bad", &present), "[\"\xEF\xBF\xBD\"]");
    EXPECT_TRUE(present);
}

}  // namespace
