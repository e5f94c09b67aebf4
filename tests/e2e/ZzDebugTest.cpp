/*
 * Plays one level of an end-to-end scene with the autoplay bot and prints where the gun is, which
 * way it faces and whether the pointer is held. Environment variables choose the scene pair and
 * the seed. Nothing is asserted, so the printed trace is the result.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/physics/Physics.h"
using namespace trubelix;
TEST(ZzDebug, One) {
  int a = std::atoi(std::getenv("A")), b = std::atoi(std::getenv("B"));
  e2e::HeadlessGame game(std::atoi(std::getenv("SEED")), e2e::PairScene(a, b));
  bot::AutoplayOptions o;
  o.levels = 1;
  o.wantedMultiplier = 1000;
  bot::Autoplay bot(o, stdout);
  // At 60 frames a second, 2400 frames stop an unfinished run after 40 seconds of game time.
  for (uint64_t f = 0; f < 2400 && !bot.finished(); ++f) {
    bot.BeforeFrame(game.world(), f);
    game.world().Frame(1.0 / 60.0);
    bot.AfterFrame(game.world(), f + 1);
    auto* gun = game.world().FindObjectOfType<GunController>();
    // One line per 15 frames gives four samples per game second.
    if (f % 15 == 0) { auto p = gun->transform().position(); auto fw = gun->transform().forward();
      std::printf("f=%d z=%.2f y=%.2f fw=(%.2f %.2f) held=%d\n", int(f), p.z, p.y, fw.y, fw.z, int(game.world().pointer().state().held));
      if (std::getenv("NEAR") && f % 60 == 0) for (auto* c : platform::Physics::OverlapSphere(p, 0.8f)) std::printf("  near %s tag=%s root=%s\n", c->gameObject().name().c_str(), c->gameObject().tag().c_str(), c->gameObject().root().name().c_str()); }
  }
}
