/// \file
/// GoogleTest helpers for the testing kit: a TTestResult as an assertion, so
/// that a failure prints the kit's message (which names the files a failed
/// comparison wrote). Needs only GoogleTest itself (GTest::gtest).
///
/// \code
///   OSTREL_ASSERT_OK(View.Drag(100, 100, 200, 100));
///   OSTREL_EXPECT_OK(View.MatchesBaseline("turned"));
///   EXPECT_TRUE(Passed(View.Key('A')));
///   EXPECT_FALSE(Passed(View.Key('A')));   // prints why it passed when it did
/// \endcode
#pragma once

#include <gtest/gtest.h>

#include "OstrelTesting.h"

/// The result as an assertion: success or failure, with its message.
/// \param Result a call's result
/// \return an AssertionResult carrying Result.Message either way
inline ::testing::AssertionResult Passed(const TTestResult& Result) {
  if (Result.Passed) return ::testing::AssertionSuccess() << Result.Message;
  return ::testing::AssertionFailure() << Result.Message;
}
/// A capture's result as an assertion, as Passed(const TTestResult&).
/// \param Frame a capture's result
/// \return an AssertionResult carrying Frame.Result.Message either way
inline ::testing::AssertionResult Passed(const TFrameResult& Frame) { return Passed(Frame.Result); }

/// Whether Image matches the baseline Name (CompareWithBaseline).
/// \param Image the frame
/// \param Name the baseline's name (see CompareWithBaseline)
/// \param Options the tolerance, the share and the folders
/// \return the comparison as an assertion, with its message
inline ::testing::AssertionResult MatchesBaseline(const TOstrelImage& Image, const std::string& Name,
                                                  const TCompareOptions& Options = {}) {
  return Passed(CompareWithBaseline(Image, Name, Options));
}

/// EXPECT_TRUE on a call of the kit: a failure prints its message, and the
/// test goes on.
/// \param call an expression giving a TTestResult or a TFrameResult
#define OSTREL_EXPECT_OK(call) EXPECT_TRUE(::Passed(call))
/// ASSERT_TRUE on a call of the kit: a failure prints its message and ends
/// the test.
/// \param call an expression giving a TTestResult or a TFrameResult
#define OSTREL_ASSERT_OK(call) ASSERT_TRUE(::Passed(call))
