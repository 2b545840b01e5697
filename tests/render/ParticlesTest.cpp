// Effect particles: what an emitter's settings make of its particles over its life, how its
// prefab fields load, and how the frame draws them: in the scene, additive or alpha, and
// inside the UI holder that shows their effect (then not in the scene).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleEmitter.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/Particles.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Root.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using engine::EmitterSettings;
using testing::GpuTarget;

// The particles are worked out afresh from settings, age and seed, with no stepping from frame to
// frame, so a test can ask for any age in any order. The fixed default seed makes two calls
// comparable.
std::vector<Particle> At(const EmitterSettings& s, float age, std::uint32_t seed = 7) {
  std::vector<Particle> out;
  EvaluateEmitter(s, age, seed, out);
  return out;
}

TEST(Particles, ABurstLivesItsLifetimeFliesOutFallsAndFades) {
  EmitterSettings s;
  s.count = 50;
  s.lifetime = {0.5f, 1.0f};
  s.speed = {2.0f, 2.0f};
  s.gravity = -4.0f;
  s.size = {0.2f, 0.1f};
  s.colorStart = {1, 0, 0, 1};
  s.colorEnd = {1, 0, 0, 0};
  EXPECT_EQ(At(s, 0.0f).size(), 50u) << "all at once";
  // Lives run from 0.5 to 1 s: at 0.25 s none has ended, at 0.75 s only those drawn longer than
  // that remain.
  const auto early = At(s, 0.25f), late = At(s, 0.75f);
  EXPECT_EQ(early.size(), 50u);
  EXPECT_LT(late.size(), 50u) << "the short-lived ones are gone";
  EXPECT_GT(late.size(), 0u);
  EXPECT_TRUE(At(s, 1.0f).empty()) << "none outlives the longest life";
  for (const Particle& p : early) {
    // The distance is 2 x 0.25 = 0.5 although gravity is set, because the drop is kept apart in
    // `fall`: 0.5 x -4 x 0.0625 = -0.125.
    EXPECT_NEAR(glm::length(p.position), 0.5f, 1e-4f) << "speed x age from the origin";
    EXPECT_NEAR(p.fall, 0.5f * -4.0f * 0.25f * 0.25f, 1e-5f);
    EXPECT_LT(p.color.a, 1.0f);
    EXPECT_GT(p.color.a, 0.0f);
  }
  EXPECT_EQ(At(s, 0.25f, 7).front().position, early.front().position) << "same seed, same look";
  EXPECT_NE(At(s, 0.25f, 8).front().position, early.front().position);
}

TEST(Particles, DirectionSpreadDragAndShapesHoldTheirBounds) {
  EmitterSettings s;
  s.count = 200;
  s.lifetime = {2.0f, 2.0f};
  s.speed = {1.0f, 3.0f};
  s.direction = {0, 0, 1};
  s.spread = 30.0f;
  s.drag = 2.0f;
  s.shape = engine::EmitterShape::Box;
  s.extent = {2.0f, 0.0f, 0.0f};
  for (const Particle& p : At(s, 1.5f)) {
    const glm::vec3 flight = p.position - glm::vec3(p.position.x, 0, 0);
    // Half the box's width, 1, plus the farthest that drag lets the fastest particle travel, 3 / 2
    // = 1.5.
    EXPECT_LE(std::abs(p.position.x), 1.0f + 3.0f / 2.0f);
    EXPECT_GT(flight.z, 0.0f) << "within 30 degrees of +z";
    // Drag slows a particle exponentially: after 1.5 s at drag 2, e^-3, or about 0.05, of its
    // speed is left, just under the 0.06 allowed.
    EXPECT_LT(glm::length(p.velocity), 3.0f * 0.06f) << "drag has nearly stopped it";
    EXPECT_LT(p.position.z, 3.0f / 2.0f + 1e-4f) << "a dragged particle never passes speed / drag";
  }
}

TEST(Particles, ARateKeepsEmittingWithinItsDurationAndTheCapKeepsTheYoungest) {
  EmitterSettings s;
  s.count = 0;
  s.rate = 10.0f;
  s.lifetime = {1.0f, 1.0f};
  s.speed = {0.0f, 0.0f};
  EXPECT_EQ(At(s, 5.0f).size(), 10u) << "a steady stream: a second's worth alive";
  s.duration = 2.0f;
  // Births stop at 2 s and each particle lives 1 s, so at 2.5 s those born between 1.5 and 2 s are
  // left: half a second at 10 per second.
  EXPECT_EQ(At(s, 2.5f).size(), 5u) << "stopped at 2 s, the last ones still fading";
  EXPECT_TRUE(At(s, 3.1f).empty());
  // Duration plus the longest life, 2 + 1. An endless emitter has no such end and reports a
  // negative span, as checked below.
  EXPECT_FLOAT_EQ(s.Span(), 3.0f);
  s.duration = 0.0f;
  EXPECT_LT(s.Span(), 0.0f) << "emits for as long as it is shown";
  s.maxParticles = 4;
  EXPECT_EQ(At(s, 5.0f).size(), 4u);
  s.delay = 6.0f;
  EXPECT_TRUE(At(s, 5.0f).empty()) << "not before its delay";
}

TEST(Particles, ThePrefabFieldsLoadAndABadOneIsNamed) {
  engine::Scene scene("P");
  // Wraps the fields as the single component of a prefab and instantiates it, so they take the
  // same path as a loaded effect. The scene owns the object returned.
  auto load = [&](nlohmann::json fields) {
    fields["type"] = "ParticleEmitter";
    const engine::Prefab prefab(nlohmann::json{{"name", "fx"}, {"components", {fields}}},
                                "Prefabs/Effects/fx");
    return &scene.Instantiate(prefab);
  };
  engine::GameObject& o = *load({{"blend", "alpha"},
                                 {"sprite", "confetti"},
                                 {"shape", "sphere"},
                                 {"radius", 0.5},
                                 {"count", 30},
                                 {"lifetime", {0.2, 0.4}},
                                 {"palette", {{1, 0, 0}, {0, 1, 0}}},
                                 {"colorStart", "#ff000080"}});
  const EmitterSettings& s = o.GetComponent<engine::ParticleEmitter>()->settings;
  EXPECT_EQ(s.blend, engine::ParticleBlend::Alpha);
  EXPECT_EQ(s.sprite, engine::ParticleSprite::Confetti);
  // The sphere's radius has no field of its own in the settings; it is stored in extent.x.
  EXPECT_FLOAT_EQ(s.extent.x, 0.5f);
  EXPECT_EQ(s.count, 30);
  EXPECT_EQ(s.palette.size(), 2u);
  EXPECT_NEAR(s.colorStart.a, 0.5f, 0.01f);

  // One wrong field per row: an unknown blend, a range whose end is below its start, a negative
  // count, an angle out of range and a misspelt key. The error has to name the field so that an
  // author can find it in the prefab.
  const struct {
    nlohmann::json fields;
    const char* named;
  } bad[] = {
      {{{"blend", "glow"}}, "blend"},      {{{"lifetime", {1.0, 0.5}}}, "lifetime"},
      {{{"count", -1}}, "count"},          {{{"spread", 200}}, "spread"},
      {{{"sprites", "round"}}, "sprites"},
  };
  for (const auto& c : bad) {
    try {
      load(c.fields);
      ADD_FAILURE() << c.fields.dump() << " loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

// A camera five units from one green burst at the origin, so without a UI holder the effect
// appears round the middle of the picture. Tests change the emitter's settings between draws and
// count the pixels that result.
class ParticleFrameTest : public ::testing::Test {
 protected:
  static constexpr int kW = 375, kH = 667;
  void SetUp() override {
    engine::GameObject& cam = scene_.CreateObject("Main Camera");
    cam.tag("MainCamera");
    cam.transform().position({0.0f, 0.0f, 5.0f});
    cam.AddComponent<engine::Camera>()->fieldOfView(40.0f);
    engine::GameObject& fx = scene_.CreateObject("fx");
    emitter_ = fx.AddComponent<engine::ParticleEmitter>();
    EmitterSettings& s = emitter_->settings;
    s.count = 60;
    s.lifetime = {1.0f, 1.0f};
    s.speed = {0.5f, 1.0f};
    s.size = {0.08f, 0.08f};
    // Equal start and end colours keep the hue and alpha constant over the whole life, so counts
    // by hue do not depend on the age.
    s.colorStart = s.colorEnd = {0.1f, 0.9f, 0.2f, 1.0f};
    s.blend = engine::ParticleBlend::Alpha;
  }
  int Green(const Image& shot) {
    // The same colour as in SetUp; change both together.
    return CountPixelsOfHue(shot, Color{0.1f, 0.9f, 0.2f}, 12.0f, 0.4f);
  }
  // Pixels an effect changed (additive light saturates towards white, so not by hue).
  int Lit(const Image& shot) {
    // The corner pixel stands for the background, so an effect must not reach the corner or the
    // count is wrong.
    const std::uint8_t* bg = shot.At(0, 0);
    return kW * kH - CountPixelsNear(shot, Color::Rgba8(bg[0], bg[1], bg[2]), 6);
  }
  Image Draw(const uikit::Root* ui = nullptr) {
    frame_.Draw(&scene_, ui, kW, kH);
    EXPECT_EQ(frame_.GetRenderer().TakeGlErrors(), "");
    return frame_.Capture();
  }

  // Members are built in this order: the GPU target has to exist before the renderer, and frame_
  // takes roots_ in its initialiser. emitter_ belongs to scene_ and must not be deleted.
  GpuTarget& gpu_ = GpuTarget::Shared(kW, kH);
  const std::filesystem::path roots_[1] = {testing::BuildAssetsDir()};
  FrameRenderer frame_{roots_};
  engine::Scene scene_{"ParticleTest"};
  engine::ParticleEmitter* emitter_ = nullptr;
};

TEST_F(ParticleFrameTest, EverySpriteDrawsAlphaOrAdditiveAndAFinishedEffectDrawsNothing) {
  for (auto sprite : {engine::ParticleSprite::Round, engine::ParticleSprite::Spark,
                      engine::ParticleSprite::Confetti}) {
    emitter_->settings.sprite = sprite;
    emitter_->settings.blend = engine::ParticleBlend::Alpha;
    const int alpha = Green(Draw());
    EXPECT_GT(alpha, 100) << static_cast<int>(sprite);
    emitter_->settings.blend = engine::ParticleBlend::Additive;
    EXPECT_GT(Lit(Draw()), 100) << static_cast<int>(sprite);
  }
  // Engine time is shared by the whole process, so it is reset before the steps and again at the
  // end, for the tests that follow.
  engine::Time::Reset();
  for (int i = 0; i < 4; ++i) {
    // 4 x 0.3 = 1.2 s, past the one-second life. BeginFrame comes first because Update takes its
    // step from the current frame's time.
    engine::Time::BeginFrame(0.3);  // a frame of 0.3 s, four times
    emitter_->Update();
  }
  EXPECT_EQ(Lit(Draw()), 0) << "past its life";
  emitter_->OnEnable();
  EXPECT_GT(Lit(Draw()), 100) << "spawned again: it starts over";
  engine::Time::Reset();
}

TEST_F(ParticleFrameTest, AnEffectShownInAUiHolderIsDrawnThereAndNotInTheScene) {
  uikit::Root root;
  root.SetScreenSize(kW, kH);
  auto made = std::make_unique<uikit::Graph>();
  // The reference is taken before the root takes ownership, since `made` is empty after the move.
  uikit::Graph& holder = *made;
  holder.SetXY(60, 100);
  holder.SetSize(0, 0);
  root.AddChild(std::move(made));
  uikit::HeldObject held;
  // The id is the address of the effect's transform; it is how the renderer matches the holder to
  // the emitter in the scene.
  held.id = reinterpret_cast<std::uintptr_t>(&emitter_->gameObject().transform());
  holder.Hold(std::move(held));
  const Image shot = Draw(&root);
  // The scene would draw it round the screen's centre; the holder sits in the top-left.
  EXPECT_GT(CountPixelsOfHue(shot, Color{0.1f, 0.9f, 0.2f}, 12.0f, 0.4f, 0, 0, 160, 220), 100);
  // This box surrounds the screen's centre, about (187, 333), where the scene would draw the
  // effect; zero pixels show it is not drawn twice.
  EXPECT_EQ(CountPixelsOfHue(shot, Color{0.1f, 0.9f, 0.2f}, 12.0f, 0.4f, 150, 250, 80, 160), 0);
  holder.ReleaseHeld();
  EXPECT_GT(CountPixelsOfHue(Draw(&root), Color{0.1f, 0.9f, 0.2f}, 12.0f, 0.4f, 150, 250, 80, 160),
            50)
      << "given back, it is a scene effect again";
}

}  // namespace
}  // namespace render
