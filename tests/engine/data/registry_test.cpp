// The registry builds a type's reflection on its first lookup, once, whichever
// way it is first asked for; until then the type is only declared.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/component.h"
#include "engine/data/reflection.h"

namespace registrytest {

// A component that nothing but this test looks up.
class LateProbe : public engine::Component {
    CRADLE_COMPONENT(LateProbe)
public:
    static inline int reflections = 0;
    int value = 3;
};

CRADLE_REGISTER(LateProbe)

void LateProbe::reflect(engine::Reflection<LateProbe>& r) {
    ++reflections;
    r.field("value", &LateProbe::value);
}

TEST(Registry, ADeclaredTypeIsBuiltOnItsFirstLookupOnly) {
    auto& registry = engine::Registry::Get();
    EXPECT_EQ(LateProbe::reflections, 0) << "declared at start-up, not yet built";

    const engine::TypeInfo* found = registry.Find("LateProbe");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(LateProbe::reflections, 1);
    EXPECT_EQ(found->name, "LateProbe");
    ASSERT_NE(found->Field("value"), nullptr);
    ASSERT_TRUE(found->factory);
    auto made = found->factory();
    EXPECT_EQ(&made->Type(), found);

    EXPECT_EQ(registry.Find("LateProbe"), found);
    EXPECT_EQ(&LateProbe::StaticType(), found);
    const auto& all = registry.All();
    EXPECT_NE(std::find(all.begin(), all.end(), found), all.end());
    EXPECT_EQ(LateProbe::reflections, 1) << "built once";

    EXPECT_EQ(registry.Find("LateProbee"), nullptr);
}

}  // namespace registrytest
