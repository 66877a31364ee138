// Cameras: switched on and off by their registered operation, and the main
// camera the renderer draws through.
#include "engine/ui/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"

namespace {

using engine::Camera;
using engine::GameObject;

TEST(Camera, SetEnabledOperationSwitchesViews) {
    engine::Engine eng;
    auto a = GameObject::Create("Cam1");
    auto b = GameObject::Create("Cam2");
    auto* camA = a->AddComponent<Camera>();
    auto* camB = b->AddComponent<Camera>();
    const auto& type = Camera::StaticType();
    ASSERT_TRUE(engine::InvokeOp(*b, type, *type.Op("SetEnabled"), false));
    EXPECT_FALSE(camB->enabled());
    EXPECT_EQ(engine::DescribeComponent(camB)["enabled"], false);
    // Both cameras start enabled and neither is tagged. With the second switched off, the first is
    // the only one left to be the main camera.
    EXPECT_EQ(Camera::main(), camA);

    ASSERT_TRUE(engine::InvokeOp(*a, type, *type.Op("SetEnabled"), false));
    ASSERT_TRUE(engine::InvokeOp(*b, type, *type.Op("SetEnabled"), true));
    // The switch works in the other direction too, so being created first gives no lasting claim.
    EXPECT_EQ(Camera::main(), camB);
    EXPECT_EQ(engine::DescribeComponent(camB)["enabled"], true);
}

TEST(Camera, MainPrefersTheTaggedCameraAndForgetsGoneOnes) {
    engine::Engine eng;
    auto a = GameObject::Create("Side");
    auto b = GameObject::Create("Main");
    b->SetTag("MainCamera");
    auto* camA = a->AddComponent<Camera>();
    auto* camB = b->AddComponent<Camera>();
    // The tagged camera was added second, so the tag decides here and not the order of creation.
    EXPECT_EQ(Camera::main(), camB);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    b->SetActive(false);
    // An inactive object takes its camera out of the choice, tag or not, and the untagged one
    // steps in.
    EXPECT_EQ(Camera::main(), camA);
    engine::Destroy(a.Get());
    // Destroy is deferred, so a frame must run before the camera is gone.
    eng.Frame(1.0 / 60);
    EXPECT_EQ(Camera::main(), nullptr);
    // The tagged camera still exists, but its object is inactive, so the list leaves it out as
    // well.
    EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
