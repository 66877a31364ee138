// The test program's entry: Google Test, then the leak check before the exit
// handlers (see engine/platform/early_leak_check.h).
#include <gtest/gtest.h>

#include "engine/platform/early_leak_check.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    engine::CheckLeaksBeforeExit();
    return result;
}
