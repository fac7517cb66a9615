/*
 * Checks that a Result holds either a value or an error with text and kind, and that an error
 * survives being moved from one Result into another.
 */
#include "base/result.h"

#include <gtest/gtest.h>

namespace dravel {
namespace {

TEST(Result, CarriesValueOrErrorText) {
    Result<int> good = 7;
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 7);

    Result<int> bad = fail("无法读取");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "无法读取");
}

TEST(Result, VoidCarriesOnlySuccessOrErrorText) {
    Result<void> good = success();
    EXPECT_TRUE(good.ok());

    Result<void> bad = fail("无法写入");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "无法写入");
    // The move comes last, after the checks that still read the error in place.
    EXPECT_EQ(std::move(bad).take_error().text, "无法写入");
}

TEST(Result, CarriesTheKindBesideTheTextUnchanged) {
    Result<int> plain = fail("无法读取");
    EXPECT_EQ(plain.error_kind(), ErrorKind::unspecified);

    Result<int> kinded = fail(ErrorKind::input_output, "无法读取 a.xml");
    EXPECT_EQ(kinded.error(), "无法读取 a.xml");
    EXPECT_EQ(kinded.error_kind(), ErrorKind::input_output);
    EXPECT_EQ(kinded.failure().kind, ErrorKind::input_output);

    // Handed on, the error keeps its kind.
    Result<void> passed = std::move(kinded).take_error();
    // The error left a Result<int> and entered a Result<void>: the value type plays no part in it.
    EXPECT_EQ(passed.error_kind(), ErrorKind::input_output);
    EXPECT_EQ(passed.failure().text, "无法读取 a.xml");
}

}  // namespace
}  // namespace dravel
