// Rivals: the six templates' structure, the alive figure, the kill (once), the gray figure and the
// ragdoll that takes over and falls believably.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "content/rivals/Rivals.h"
#include "projectiles/ProjectileScenes.h"
#include "ui/UiSceneFixture.h"

namespace trubelix::testing {
namespace {

// Spawns rivals from their templates and follows them from standing alive, through the kill, to
// the fallen ragdoll. The tests call killingRival() directly, so no bullet or collision takes
// part. ProjectileScene resets the class-wide game values when it is built and when it goes, which
// is why coin totals can be checked as absolute numbers. RivalKillSignals runs on UiScene instead,
// because pop-ups and vibration need the interface. Figure() depends on the child order of the
// templates: skeleton first, skinned mesh second.
platform::SkinnedMeshRenderer& Figure(GameObject& rival) {
  return *rival.child(1)->GetComponent<platform::SkinnedMeshRenderer>();
}

TEST(RivalTemplates, SixKindsWithTheStructureTheGameRelieson) {
  ProjectileScene s;
  const auto prefabs = content::RivalPrefabs();
  ASSERT_EQ(prefabs.size(), 6u);
  int agents = 0;
  for (size_t k = 0; k < prefabs.size(); ++k) {
    GameObject& rival = s.Rival(int(k), Vec3(float(k) * 3, 0, 0));
    const bool agent = IsAgentName(rival.name());
    agents += agent;
    EXPECT_NE(rival.GetComponent<RivalController>(), nullptr);
    EXPECT_NE(rival.GetComponent<platform::Rigidbody>(), nullptr);
    EXPECT_NE(rival.GetComponent<platform::CapsuleCollider>(), nullptr);
    EXPECT_NE(rival.GetComponent<platform::Animator>(), nullptr);
    // Figure() takes child 1 without a check, so a rival with fewer than two children has to end
    // the test here.
    ASSERT_GE(rival.childCount(), 2u);
    EXPECT_EQ(Figure(rival).materials().size(), agent ? 3u : 1u) << rival.name();
    int parts = 0, heads = 0;
    rival.child(0)->transform();  // the skeleton
    for (platform::Rigidbody* body : rival.GetComponentsInChildren<platform::Rigidbody>()) {
      GameObject& o = body->gameObject();
      // The search includes the rival itself, whose own body is not a body part and must not be
      // counted or held to the body-part layer.
      if (&o == &rival) continue;
      ++parts;
      EXPECT_EQ(o.layer(), layers::kRivalBody) << o.name();
      EXPECT_NE(o.GetComponent<platform::Collider>(), nullptr) << o.name();
      heads += o.CompareTag(tags::kHead);
    }
    EXPECT_GE(parts, 10) << rival.name();
    EXPECT_EQ(heads, 1) << rival.name();
  }
  EXPECT_EQ(agents, 3);
}

TEST(RivalAlive, AnimatedPartsOnAPhysicalRootThatStandsStill) {
  ProjectileScene s;
  s.Floor();
  GameObject& rival = s.Rival(kAgentKind, Vec3(0, 0.05f, 0));
  RivalController& c = s.Controller(rival);
  EXPECT_FALSE(c.killed);
  EXPECT_TRUE(rival.GetComponent<platform::Animator>()->enabled());
  // While the rival is alive only the root is moved by physics: the expected value is true for the
  // bone bodies and false for the root's own.
  for (const auto& body : c.ragdollBodies())
    EXPECT_EQ(body->isKinematic(), &body->gameObject() != &rival) << body->gameObject().name();
  const platform::Quat spawned = rival.transform().rotation();
  s.harness.Seconds(1);  // it settles onto the floor
  const Vec3 settled = rival.transform().position();
  EXPECT_LT(glm::distance(settled, Vec3(0, 0, 0)), 0.06f);
  // From then on the root stands still: it neither drifts, nor sinks, nor turns.
  s.harness.Seconds(1);
  EXPECT_LT(glm::distance(rival.transform().position(), settled), 1e-3f);
  EXPECT_LT(glm::length(rival.GetComponent<platform::Rigidbody>()->velocity()), 0.01f);
  // q and -q are the same rotation, hence the absolute value. The angle between the two is 2 *
  // acos(dot), so a dot product above 0.9999 allows a turn of about 1.6 degrees.
  EXPECT_GT(std::abs(glm::dot(rival.transform().rotation(), spawned)), 1 - 1e-4f) << "the root keeps its facing";
}

TEST(RivalAlive, AgentsStartOneOfTheirTwoIdlesOthersNone) {
  int seen1 = 0, seen2 = 0;
  // Only the seed differs between rounds, so a pick that ignored it would leave one of the two
  // counters at zero.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    ProjectileScene s(seed);
    GameObject& agent = s.Rival(1, Vec3(0, 0, 0));
    GameObject& plain = s.Rival(4, Vec3(5, 0, 0));
    s.Frames(2);
    auto* a = agent.GetComponent<platform::Animator>();
    EXPECT_TRUE(a->IsInState("anim1") || a->IsInState("anim2")) << a->currentState();
    seen1 += a->IsInState("anim1");
    seen2 += a->IsInState("anim2");
    EXPECT_EQ(plain.GetComponent<platform::Animator>()->currentState(), "Idle");
  }
  EXPECT_GT(seen1, 0);
  EXPECT_GT(seen2, 0);
}

TEST(RivalKill, TurnsGrayByKindAndCountsOnce) {
  for (int kind = 0; kind < 6; ++kind) {
    ProjectileScene s;
    GameObject& rival = s.Rival(kind, Vec3(0, 0, 0));
    const auto before = Figure(rival).materials();
    RivalController& c = s.Controller(rival);
    const int32_t voice = s.manager->killVoiceIndex;
    c.killingRival();
    c.killingRival();  // a second bullet in the same frame
    EXPECT_TRUE(c.killed);
    // One kill is worth KillReward 100 plus 100. Had the second call counted, this would be 400
    // and the voice index would be two ahead.
    EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
    EXPECT_EQ(s.manager->killVoiceIndex, voice + 1);
    const auto after = Figure(rival).materials();
    // Agents have three material slots and the other kinds one, so with these counts the loop
    // expects gray in every slot.
    const size_t gray = kind < 3 ? 3 : 1;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i] == content::RivalGrayMaterial(), i < gray) << "kind " << kind << " slot " << i;
    s.Frames(1);
    // The cue that sounds is numbered by the index from before the kill: from 2, d2 plays once and
    // the index ends at 3.
    EXPECT_EQ(s.Cue("d" + std::to_string(voice)), 1u);
  }
}

// The kill's signals in the real interface: the pop-up, the 20 ms vibration gated by the vibrate
// switch, and a second kill of the same rival that shows and vibrates nothing.
class RivalKillSignals : public UiScene {
 protected:
  GameObject& Spawn(float x) {
    const platform::Prefab& p = *content::RivalPrefabs()[size_t(kPlainKind)];
    return world().Instantiate(p, Vec3(x, 0, 40), p.rotation);
  }
  // Pop-ups are counted as children of KillScoreParent. The test runs no frames between its kills,
  // so earlier pop-ups are still there and the second scoring kill brings the total to 2.
  size_t Popups() { return gm().KillScoreParent->childCount(); }
};

TEST_F(RivalKillSignals, OneKillOnePopupAndOneVibrationWhileVibrationIsOn) {
  Launch();
  GameObject& first = Spawn(0);
  RivalController& c = *first.GetComponent<RivalController>();
  c.killingRival();
  EXPECT_EQ(Popups(), 1u);
  EXPECT_EQ(recording.device->vibrations(), std::vector<int64_t>{20});
  const int32_t voice = gm().killVoiceIndex;
  c.killingRival();  // a dead rival: no coins, no pop-up, no voice, no vibration
  EXPECT_EQ(Popups(), 1u);
  EXPECT_EQ(recording.device->vibrations(), std::vector<int64_t>{20});
  EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
  EXPECT_EQ(gm().killVoiceIndex, voice);

  gm().VibrateController();  // off
  Spawn(3).GetComponent<RivalController>()->killingRival();
  EXPECT_EQ(Popups(), 2u);
  EXPECT_EQ(recording.device->vibrations(), std::vector<int64_t>{20}) << "no vibration while off";
  gm().VibrateController();  // on again
  Spawn(6).GetComponent<RivalController>()->killingRival();
  // The extra parentheses keep the comma between the two values from splitting the macro's
  // arguments; braces alone do not.
  EXPECT_EQ(recording.device->vibrations(), (std::vector<int64_t>{20, 20}));
  EXPECT_EQ(GameManager::RivalCoinInLevel, 600);
}

TEST(RivalKill, KillRewardPlusOneHundredPerKill) {
  ProjectileScene s;
  GameManager::KillReward = 135;
  s.Controller(s.Rival(0, Vec3(0, 0, 0))).killingRival();
  s.Controller(s.Rival(3, Vec3(4, 0, 0))).killingRival();
  // Each kill adds 135 + 100 = 235, for the agent and the one-colour rival alike, and two make
  // 470.
  EXPECT_EQ(GameManager::RivalCoinInLevel, 470);
}

TEST(RivalKill, AfterDeathEveryColliderIsOnAndEveryBodyFree) {
  ProjectileScene s;
  GameObject& rival = s.Rival(kAgentKind, Vec3(0, 0, 0));
  RivalController& c = s.Controller(rival);
  c.killingRival();
  EXPECT_FALSE(rival.GetComponent<platform::Animator>()->enabled());
  EXPECT_EQ(rival.GetComponent<platform::Rigidbody>()->constraints(), platform::RigidbodyConstraints::None);
  // Without this, a collider absent from the list would go unnoticed by the loop below.
  ASSERT_EQ(c.ragdollColliders().size(), rival.GetComponentsInChildren<platform::Collider>().size());
  for (const auto& col : c.ragdollColliders()) EXPECT_TRUE(col->enabled()) << col->gameObject().name();
  for (const auto& body : c.ragdollBodies()) EXPECT_FALSE(body->isKinematic()) << body->gameObject().name();
}

// A dead rival falls as a ragdoll: no part flies off, sinks, spins or comes apart.
TEST(RivalRagdoll, FallsBelievably) {
  for (int kind : {0, 4}) {
    ProjectileScene s;
    platform::Time::SetFixedDeltaTime(0.01f);  // the game's physics step
    s.Floor();
    GameObject& rival = s.Rival(kind, Vec3(0, 0.05f, 0));
    s.harness.Seconds(0.5);
    // Shot in the chest from the front.
    GameObject& chest = s.Part(rival, "Chest");
    // The kill comes before the push because the bone bodies are kinematic until then, and a
    // kinematic body does not answer to forces.
    s.Controller(rival).killingRival();
    chest.GetComponent<platform::Rigidbody>()->AddForce(Vec3(0, 0, 1500));
    float lowest = 1e9f, fastest = 0;
    for (int frame = 0; frame < 240; ++frame) {
      s.Frames(1);
      for (const auto& body : s.Controller(rival).ragdollBodies()) {
        if (&body->gameObject() == &rival) continue;
        const Vec3 p = body->transform().position();
        // A NaN would slip past the limits below: std::min and std::max keep their first argument
        // when the second is NaN, as comparisons with NaN are false.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        lowest = std::min(lowest, p.y);
        // Speed is sampled only in frames 181 to 239, about the last of four seconds at 1/60 s a
        // frame, so the fall itself may be fast but the parts must have come to rest by then.
        if (frame > 180) fastest = std::max(fastest, glm::length(body->velocity()));
      }
    }
    EXPECT_GT(lowest, -0.05f) << "kind " << kind;
    EXPECT_LT(fastest, 0.5f) << "kind " << kind;
    // It lies where it stood, and every joint still holds its parts together.
    const Vec3 pelvis = s.Part(rival, "Pelvis").transform().position();
    EXPECT_LT(glm::length(platform::Vec2(pelvis.x, pelvis.z)), 2.0f) << "kind " << kind;
    EXPECT_LT(pelvis.y, 0.5f) << "kind " << kind;
    for (platform::Joint* j : rival.GetComponentsInChildren<platform::Joint>()) {
      EXPECT_TRUE(j->active()) << j->gameObject().name();
      const Vec3 anchorOnChild = j->transform().position();
      GameObject& parent = j->connectedBody()->gameObject();
      // The child's joint sits where it was fitted on the parent at death: near the parent bone.
      const float reach = glm::distance(anchorOnChild, parent.transform().position());
      EXPECT_LT(reach, 0.65f) << j->gameObject().name();
    }
  }
}

}  // namespace
}  // namespace trubelix::testing
