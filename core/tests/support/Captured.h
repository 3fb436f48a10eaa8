#pragma once
// What a piece of code writes to standard error (the console log channel),
// for tests of the log lines that bad input gets.

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace testsupport {

template <class Fn>
std::string CapturedStderr(Fn fn)
{
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace testsupport
}  // namespace qx
