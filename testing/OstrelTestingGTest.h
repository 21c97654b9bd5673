// GoogleTest helpers for the testing kit: a TTestResult as an assertion, so
// that a failure prints the kit's message (which names the files a failed
// comparison wrote). Needs only GoogleTest itself (GTest::gtest).
//
//   OSTREL_ASSERT_OK(View.Drag(100, 100, 200, 100));
//   OSTREL_EXPECT_OK(View.MatchesBaseline("turned"));
//   EXPECT_TRUE(Passed(View.Key('A')));
//   EXPECT_FALSE(Passed(View.Key('A')));   // prints why it passed when it did
#pragma once

#include <gtest/gtest.h>

#include "OstrelTesting.h"

// The result as an assertion: success or failure, with its message.
inline ::testing::AssertionResult Passed(const TTestResult& Result) {
  if (Result.Passed) return ::testing::AssertionSuccess() << Result.Message;
  return ::testing::AssertionFailure() << Result.Message;
}
inline ::testing::AssertionResult Passed(const TFrameResult& Frame) { return Passed(Frame.Result); }

// Whether Image matches the baseline Name (CompareWithBaseline).
inline ::testing::AssertionResult MatchesBaseline(const TOstrelImage& Image, const std::string& Name,
                                                  const TCompareOptions& Options = {}) {
  return Passed(CompareWithBaseline(Image, Name, Options));
}

#define OSTREL_EXPECT_OK(call) EXPECT_TRUE(::Passed(call))
#define OSTREL_ASSERT_OK(call) ASSERT_TRUE(::Passed(call))
