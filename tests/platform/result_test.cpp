#include <gtest/gtest.h>

#include <string>

#include "platform/result.h"

namespace platform {
namespace {

// A failure whose reason could not be put into words (an empty system text, say)
// is still a failure: it must never read as success.
TEST(Result, AFailureWithoutAReasonIsStillAFailure) {
  EXPECT_FALSE(Result<void>::failure("").ok());
  EXPECT_FALSE(Result<int>::failure("").ok());
  EXPECT_TRUE(Result<void>::success().ok());
  EXPECT_TRUE(Result<void>::success().error().empty());
  const auto value = Result<std::string>::success("kept");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, "kept");
  EXPECT_EQ(value->size(), 4u);
}

}  // namespace
}  // namespace platform
