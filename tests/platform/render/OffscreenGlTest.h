// A test fixture with one offscreen GL context of W x H pixels per test suite; every test skips
// when no GL context can be had (no Mesa, no driver).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/runtime/GlSurface.h"

namespace platform {

template <int W, int H>
class OffscreenGlTest : public ::testing::Test {
 protected:
  static std::unique_ptr<GlSurface>& Surface() {
    static std::unique_ptr<GlSurface> s;
    return s;
  }
  static void SetUpTestSuite() {
    std::string error;
    Surface() = GlSurface::CreateOffscreen(W, H, &error);
    if (!Surface()) std::fprintf(stderr, "no GL context: %s\n", error.c_str());
  }
  static void TearDownTestSuite() { Surface().reset(); }
  void SetUp() override {
    if (!Surface()) GTEST_SKIP() << "no OpenGL context available";
  }
};

}  // namespace platform
