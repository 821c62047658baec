// Test programs on the whole skin engine start as the program does: every
// slot of acHooks filled, forms left to the tests.
#include "frames/acEngineHooks.h"

#include <gtest/gtest.h>

namespace {

class TEngineHooks : public ::testing::Environment {
public:
  void SetUp() override { InstallSkinEngineHooks(false); }
};

const auto* Env = ::testing::AddGlobalTestEnvironment(new TEngineHooks);

}  // namespace
