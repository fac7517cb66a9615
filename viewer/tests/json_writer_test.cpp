/*
 * Drives the writer through one nested document and compares the complete output, so a missing or
 * extra comma at any level fails.
 */
#include "json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel::view {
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
    // Expected as 1000000000: a value this large is cut to 1e9 and written without an exponent.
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

}  // namespace
}  // namespace dravel::view
