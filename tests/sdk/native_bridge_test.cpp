// The phone's native-layer stand-in: the attach as the run config allows it, the
// plug-in class by name, installed packages by prefix in the comma-terminated
// form, and calls with wrong handles refused.
#include "sdk/native_bridge.h"

#include <gtest/gtest.h>

#include "engine/core/engine_config.h"
#include "engine/platform/device.h"

namespace native_bridge_test {

using sdk::JavaHandle;

// The density has a fraction so that a test can tell rounding from truncation.
engine::DeviceConfig Phone(std::vector<std::string> packages, bool attach = true) {
    engine::DeviceConfig c;
    c.installedPackages = std::move(packages);
    c.nativeAttach = attach;
    c.dpi = 401.6f;
    return c;
}

TEST(NativeBridge, AttachFollowsTheRunConfig) {
    engine::Device yes(Phone({})), no(Phone({}, false));
    sdk::NativeBridge a(yes), b(no);
    EXPECT_GE(a.AttachCurrentThread(), 0);
    EXPECT_LT(b.AttachCurrentThread(), 0);
    // A refused attach is still counted as a call.
    EXPECT_EQ(b.attachCalls(), 1);
}

TEST(NativeBridge, PackagesMatchByPrefixInTheirConfiguredOrder) {
    engine::Device device(Phone({"com.Marrowind.a", "com.Kestrune.b", "com.Marrowind.c", "xcom.Marrowind.d",
                                 "com.Marrowind"}));
    sdk::NativeBridge native(device);
    const JavaHandle cls = native.FindClass("com.Pellam.PackageLister.PackageLister");
    const JavaHandle activity = native.CurrentActivity();
    ASSERT_TRUE(cls);
    const struct {
        const char* search;
        const char* expected;
    } cases[] = {
        {"com.Marrowind.", "com.Marrowind.a,com.Marrowind.c,"},
        {"com.Kestrune.", "com.Kestrune.b,"},
        {"com.nobody.", ""},
        {"", "com.Marrowind.a,com.Kestrune.b,com.Marrowind.c,xcom.Marrowind.d,com.Marrowind,"},
    };
    // The search text must match from the first character: "com.Marrowind." finds neither
    // "xcom.Marrowind.d" nor "com.Marrowind", which lacks the final dot. Every name is followed by
    // a comma, the last one too, and an empty search lists all packages.
    for (const auto& c : cases) EXPECT_EQ(native.GetPackageList(cls, activity, c.search), c.expected) << c.search;
    // 401.6 is rounded to the nearest whole number; truncation would give 401.
    EXPECT_EQ(native.GetDensity(cls, activity), 402);
}

TEST(NativeBridge, UnknownClassesAndWrongHandlesAreRefused) {
    engine::Device device(Phone({"com.Marrowind.a"}));
    sdk::NativeBridge native(device);
    EXPECT_FALSE(native.FindClass("com.other.Lister"));
    const JavaHandle cls = native.FindClass("com.Pellam.PackageLister.PackageLister");
    // A refused call gives nullopt, which differs from the empty string returned when no package
    // matches.
    EXPECT_EQ(native.GetPackageList(JavaHandle{}, native.CurrentActivity(), "com."), std::nullopt);
    EXPECT_EQ(native.GetPackageList(cls, JavaHandle{}, "com."), std::nullopt);
    native.DisplayToast(JavaHandle{}, native.CurrentActivity(), "x", 5);
    native.ForceEndToast(JavaHandle{});
    EXPECT_TRUE(native.toasts().empty());
    EXPECT_EQ(native.toastCancels(), 0);
    // Two package queries, one toast and one cancel make 4. The failed FindClass is not counted,
    // as it returns an empty handle instead.
    EXPECT_EQ(native.refusedCalls(), 4);
}

}  // namespace native_bridge_test
