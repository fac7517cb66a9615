/*
 * Checks the JSON writer by the exact bytes it appends to the caller's string. One test drives
 * nested objects and arrays through a fixed run of calls; the other takes append_json_string as
 * the reference for keys and string values.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel {
namespace {

TEST(JsonWriter, SeparatesMembersWithCommasAndNothingElse) {
    // The writer appends to what the page holds already, without a comma.
    std::string out = "<script>";
    JsonWriter json(out);
    json.begin_object();
    json.key("a");
    json.begin_array();
    json.end_array();
    json.key("b");
    json.begin_array();
    json.integer(12);
    json.begin_array();
    json.number(-0.5);
    // The value comes out as 1000000000: large numbers are pinned to that limit and no exponent is
    // written.
    json.number(1e20);
    json.end_array();
    json.text("</script>");
    json.begin_object();
    json.end_object();
    json.end_array();
    json.key("c");
    json.text("面");
    json.end_object();
    EXPECT_EQ(out,
              "<script>{\"a\":[],\"b\":[12,[-0.5,1000000000],\"\\u003c/script>\",{}],"
              "\"c\":\"\\u9762\"}");
}

TEST(JsonWriter, WritesEveryTextAsAppendJsonStringDoes) {
    // Short plain texts take a quicker way; the page must not tell.
    const std::string texts[] = {
        "",
        "12.5",
        std::string(60, 'a'),
        std::string(61, 'a'),
        std::string(59, 'a') + "<",
        "a<b",
        "</script>",
        "a\"b",
        "a\\b",
        "a\nb",
        std::string("\x7f"),
        std::string("\x1f"),
        "面板",
    };
    // Each text is written after an array element, as a key and as a member value, since different
    // separators surround it there.
    for (const std::string& text : texts) {
        std::string out;
        JsonWriter json(out);
        json.begin_array();
        json.integer(1);
        json.text(text);
        json.end_array();
        json.begin_object();
        json.key(text);
        json.text(text);
        json.end_object();
        std::string quoted;
        append_json_string(quoted, text);
        std::string expected = "[1,";
        expected += quoted;
        expected += "],{";
        expected += quoted;
        expected += ':';
        expected += quoted;
        expected += '}';
        EXPECT_EQ(out, expected) << text;
    }
}

}  // namespace
}  // namespace dravel
