// RivalController: gathers the ragdoll, keeps it off while the figure is animated, and kills the
// rival: gray materials, scoring, vibration and the ragdoll switched on.
#include "rivals/RivalController.h"

#include <string>

#include "game/ContentFault.h"
#include "game/GameManager.h"
#include "game/SaturatingMath.h"
#include "game/Tags.h"
#include "game/Vibration.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace trubelix {

namespace {
// Switches a rival between two states: animated, with its limb bodies kinematic, and dead, with
// physics moving the limbs. Awake collects the bodies and colliders once, and both ragdoll
// switches work on those lists. A kill checks the figure's renderer and material slots first, then
// scores, and turns the ragdoll on last.
constexpr int32_t kKillBonus = 100;  // added to KillReward for every kill
constexpr int64_t kKillVibrationMs = 20;
constexpr size_t kAgentGraySlots = 3;  // the agent kinds' clothes, skin and details
constexpr size_t kOtherGraySlots = 1;
constexpr size_t kFigureChild = 1;  // the root's second child draws the figure

platform::Animator& AnimatorOf(platform::GameObject& root) {
  return Require(root.GetComponent<platform::Animator>(), "rival '" + root.name() + "' has no animator");
}
}  // namespace

void RivalController::Awake() {
  Guard("RivalController creation", [&] {
    // Has to come first, because RagdollOff works on the root body and the list gathered here.
    GetRagdollBits();
    RagdollOff();
  });
}

void RivalController::Start() {
  if (!IsAgentName(gameObject().name())) return;
  Guard("RivalController start",
        [&] { AnimatorOf(gameObject()).SetTrigger("anim" + std::to_string(platform::Random::Range(1, 3))); });
}

void RivalController::GetRagdollBits() {
  rb = GetComponent<platform::Rigidbody>();
  // Emptied first, so gathering again cannot list a part twice.
  RagdollColiders.clear();
  RagdollRigidbodies.clear();
  for (platform::Collider* c : gameObject().GetComponentsInChildren<platform::Collider>())
    RagdollColiders.emplace_back(c);
  for (platform::Rigidbody* b : gameObject().GetComponentsInChildren<platform::Rigidbody>())
    RagdollRigidbodies.emplace_back(b);
}

void RivalController::RagdollOff() {
  AnimatorOf(gameObject()).SetEnabled(true);
  for (const auto& body : RagdollRigidbodies)
    if (body) body->SetKinematic(true);
  // The list includes the root's own body, which the loop has just made kinematic, so it is
  // switched back afterwards.
  Require(rb.get(), "rival '" + gameObject().name() + "' has no rigid body").SetKinematic(false);
}

void RivalController::RagdollOn() {
  DeathSound();
  Require(GetComponent<platform::CapsuleCollider>(), "rival '" + gameObject().name() + "' has no capsule")
      .SetEnabled(false);
  Require(rb.get(), "rival '" + gameObject().name() + "' has no rigid body").SetKinematic(true);
  // An enabled animator would go on posing the limbs against the physics.
  AnimatorOf(gameObject()).SetEnabled(false);
  for (const auto& c : RagdollColiders)
    if (c) c->SetEnabled(true);
  for (const auto& body : RagdollRigidbodies)
    if (body) body->SetKinematic(false);
}

void RivalController::DeathSound() {
  if (auto* manager = platform::FindObjectOfType<GameManager>()) manager->KillVoice();
}

void RivalController::killingRival() {
  // Keeps a second hit from scoring the same rival again.
  if (killed) return;
  platform::GameObject& root = gameObject();
  platform::GameObject* figure = root.child(kFigureChild);
  auto& renderer = Require(figure ? figure->GetComponent<platform::SkinnedMeshRenderer>() : nullptr,
                           "rival '" + root.name() + "' has no figure renderer on its second child");
  std::vector<platform::MaterialPtr> slots = renderer.materials();
  const size_t graySlots = IsAgentName(root.name()) ? kAgentGraySlots : kOtherGraySlots;
  // Checked before anything changes, so a faulty template throws with no score given and the rival
  // still alive.
  if (slots.size() < graySlots)
    throw ContentFault("rival '" + root.name() + "' has " + std::to_string(slots.size()) + " material slots");
  // An agent with five slots gets gray in 0 to 2 and keeps 3 and 4; other rivals change slot 0
  // only.
  for (size_t i = 0; i < graySlots; ++i) slots[i] = Gray;
  renderer.SetMaterials(std::move(slots));

  auto* manager = platform::FindObjectOfType<GameManager>();
  if (manager) manager->CheckFastkill();
  if (manager) manager->ShowKillScore();
  // Set before the body and ragdoll steps, which can still throw, so a later hit on a
  // half-finished rival does not score again.
  killed = true;
  // With KillReward at 20 a kill adds 120. The reward is widened to 64 bits before the bonus is
  // added, so that sum cannot wrap at 32 bits.
  GameManager::RivalCoinInLevel =
      SaturatingAdd(GameManager::RivalCoinInLevel, int64_t(GameManager::KillReward) + kKillBonus);
  Vibration::Vibrate(kKillVibrationMs);
  // Lifts the axis locks on the root body so the figure can topple.
  Require(rb.get(), "rival '" + root.name() + "' has no rigid body")
      .SetConstraints(platform::RigidbodyConstraints::None);
  RagdollOn();
}

}  // namespace trubelix
