// Images: the fill amount stays within 0..1 whichever way it is written (the
// setter operation, plain assignment, scene data), and the driver values of
// images and raw images.
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/ui/raw_image.h"

namespace {

using engine::GameObject;
using engine::Image;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ClampCase {
    float in, out;
};
// Values beyond either end go to the nearer end, and so do the infinities. NaN has no nearer end
// and becomes 0.
const std::vector<ClampCase> kClampCases = {
    {-1, 0}, {0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1, 1}, {2, 1}, {kNaN, 0}, {kInf, 1}, {-kInf, 0},
};

class ImageTest : public ::testing::Test {
protected:
    engine::Engine eng;
    GameObject* go = GameObject::Create("LoadingBar").Get();
    Image* image = go->AddComponent<Image>();
};

TEST_F(ImageTest, SetFillAmountClamps) {
    for (const auto& c : kClampCases) {
        // 0.75 is none of the expected results, so a setter that ignored its input would leave it
        // behind and fail.
        image->SetFillAmount(0.75f);
        image->SetFillAmount(c.in);
        // fillAmount is not a bare float but a type that converts to one, hence the cast before
        // comparing.
        EXPECT_EQ(static_cast<float>(image->fillAmount), c.out) << "SetFillAmount(" << c.in << ")";
    }
}

TEST_F(ImageTest, TheOperationClamps) {
    const auto& type = Image::StaticType();
    for (const auto& c : kClampCases) {
        // The same cases go through the registered operation, whose float argument must meet the
        // same limits as a direct call.
        ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetFillAmount"), c.in));
        EXPECT_EQ(static_cast<float>(image->fillAmount), c.out) << "SetFillAmount(" << c.in << ")";
    }
}

TEST_F(ImageTest, AssignmentAndArithmeticClamp) {
    for (const auto& c : kClampCases) {
        // Plain assignment bypasses the setter, so the clamping has to be done by the field's own
        // type.
        image->fillAmount = c.in;
        EXPECT_EQ(static_cast<float>(image->fillAmount), c.out) << "= " << c.in;
    }
    // A loading bar adds a little every frame and must stop at full.
    image->fillAmount = 0.9f;
    // Unclamped, ten steps would reach about 1.4. Each sum is clamped as it is stored, so the bar
    // stops at exactly 1, and the subtraction below ends at 0 and not at -2.
    for (int i = 0; i < 10; ++i) image->fillAmount += 0.05f;
    EXPECT_EQ(static_cast<float>(image->fillAmount), 1.0f);
    image->fillAmount -= 3;
    EXPECT_EQ(static_cast<float>(image->fillAmount), 0.0f);
    EXPECT_EQ(image->fillAmount == 0, true);
}

TEST_F(ImageTest, SceneDataIsClampedWhenLoaded) {
    const auto* field = Image::StaticType().Field("fillAmount");
    ASSERT_NE(field, nullptr);
    // To scene data the field is an ordinary float; the clamping type does not show in its
    // description.
    EXPECT_EQ(field->type.kind, engine::FieldKind::Float);
    const std::vector<std::pair<engine::json, float>> cases = {{-1, 0.0f}, {0.5, 0.5f}, {2, 1.0f}, {1e30, 1.0f}};
    for (const auto& [in, out] : cases) {
        engine::LoadContext ctx;
        std::string err;
        ASSERT_TRUE(field->load(image, in, ctx, err)) << in;
        EXPECT_EQ(static_cast<float>(image->fillAmount), out) << in;
        // Reading through the field gives the stored, clamped value, not the number from the
        // scene: 2 and 1e30 both come back as 1.
        EXPECT_EQ(field->get(image), out);
    }
    engine::LoadContext ctx;
    std::string err;
    // A number out of range is corrected and the load succeeds, but a value of the wrong type
    // makes the load fail.
    EXPECT_FALSE(field->load(image, "full", ctx, err)) << "a string is no fill amount";
}

TEST_F(ImageTest, DriverValue) {
    engine::json v = engine::DescribeComponent(image);
    // The defaults of a new image: no sprite, shown as null, opaque white and a full fill.
    EXPECT_TRUE(v["sprite"].is_null());
    EXPECT_EQ(v["color"], engine::json::array({1, 1, 1, 1}));
    EXPECT_EQ(v["fill"], 1.0);

    const auto& type = Image::StaticType();
    ASSERT_TRUE(engine::InvokeOp(*go, type, *type.Op("SetSprite"), std::string("ui/bar_fill")));
    image->color = {1, 0, 0, 0.5f};
    image->SetFillAmount(0.25f);
    v = engine::DescribeComponent(image);
    EXPECT_EQ(v["sprite"], "ui/bar_fill");
    EXPECT_EQ(v["color"], engine::json::array({1, 0, 0, 0.5}));
    EXPECT_EQ(v["fill"], 0.25);
    EXPECT_EQ(v["type"], "Image");

    image->SetSprite("");
    // Setting an empty name removes the sprite, and the driver value is null again, as for a new
    // image.
    EXPECT_TRUE(engine::DescribeComponent(image)["sprite"].is_null());
}

TEST_F(ImageTest, EnumsReadByName) {
    engine::LoadContext ctx;
    std::string err;
    const auto& type = Image::StaticType();
    ASSERT_TRUE(type.Field("imageType")->load(image, "Filled", ctx, err));
    ASSERT_TRUE(type.Field("fillMethod")->load(image, "Radial360", ctx, err));
    EXPECT_EQ(image->imageType, engine::ImageType::Filled);
    EXPECT_EQ(image->fillMethod, engine::FillMethod::Radial360);
    // A name that is not in the enum fails the load and is not replaced by a default.
    EXPECT_FALSE(type.Field("fillMethod")->load(image, "Diagonal", ctx, err));
}

TEST(RawImage, DriverValueShowsTheTextureOrNull) {
    engine::Engine eng;
    auto go = GameObject::Create("Banner");
    auto* raw = go->AddComponent<engine::RawImage>();
    engine::json v = engine::DescribeComponent(raw);
    EXPECT_TRUE(v["texture"].is_null());
    EXPECT_EQ(v["color"], engine::json::array({1, 1, 1, 1}));

    raw->SetTexture(engine::MakeBlankTexture(4, 2));
    raw->SetColor({1, 1, 1, 0});
    v = engine::DescribeComponent(raw);
    // The texture is described by its source and size. The width comes first in MakeBlankTexture,
    // so 4 by 2 would show the two being swapped.
    EXPECT_EQ(v["texture"], (engine::json{{"source", "blank"}, {"width", 4}, {"height", 2}}));
    EXPECT_EQ(v["color"], engine::json::array({1, 1, 1, 0}));
}

}  // namespace
