// GunHover: part of the gun templates — the gun hangs in the air, turning, on the start screen and
// starts to fall when play starts or when a press first pushes it.
#pragma once

#include "game/GameManager.h"
#include "platform/core/Behaviour.h"
#include "platform/physics/Rigidbody.h"

namespace trubelix::content {

/// The template's body has gravity off; this switches it on, once, at the first fixed step in
/// which play has started (GameManager::GameIsStart) or the body moves (a start-screen press
/// kicked it, or something struck it). The spin of the gun start never moves the centre of mass,
/// so the gun turns end over end on the spot until then. Disable it to keep the body's gravity as
/// it is (tests).
class GunHover : public platform::Behaviour {
 public:
  void FixedUpdate() override {
    auto* body = GetComponent<platform::Rigidbody>();
    if (!body) return;
    if (GameManager::GameIsStart || glm::length(body->velocity()) > 0.0f) {
      body->SetUseGravity(true);
      SetEnabled(false);
    }
  }
};

}  // namespace trubelix::content
