#include "job/job_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravel {
namespace {

// The progress line is read beside the findings: an unnamed panel must be
// named there as the findings name it, not by the conversion log's number.
TEST(JobRun, ProgressNamesAnUnnamedPanelAsTheFindingsDo) {
    const std::string job =
        R"(<?xml version="1.0" encoding="utf-8"?><patchs><patch><plates>)"
        R"(<plate platenickname="左侧板" width="600" depth="300" height="18" numbercode="A1"/>)"
        R"(<plate width="600" depth="300" height="18" numbercode="A2"/>)"
        R"(</plates></patch></patchs>)";
    std::vector<std::string> names;
    tool::JobRequest request;
    request.progress = [&](std::uint64_t, std::uint64_t, std::string_view name) {
        names.emplace_back(name);
    };
    auto ran = tool::run_job(job, request);
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(names, (std::vector<std::string>{"左侧板", "（无名称）"}));
}

}  // namespace
}  // namespace dravel
