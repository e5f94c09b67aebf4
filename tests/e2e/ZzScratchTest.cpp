/*
 * Plays a batch of seeded games with the autoplay bot and prints totals of wins, losses, capped
 * levels, kills and multipliers. Each seed gets a fresh fixture and bot, and the bot's level
 * records are added up once its game ends. Environment variables set the batch size, first seed,
 * wanted multiplier and tracing. No result is asserted.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include "app/bot/Autoplay.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "support/GameFixture.h"
#include "platform/physics/Physics.h"
using namespace trubelix;
TEST(Scratch, Play) {
  int wins = 0, loses = 0, caps = 0, kills = 0; std::map<int,int> mult; long frames = 0;
  int n = std::getenv("N") ? std::atoi(std::getenv("N")) : 20;
  uint64_t s0 = std::getenv("SEED") ? std::atoi(std::getenv("SEED")) : 1;
  for (uint64_t seed = s0; seed < s0 + uint64_t(n); ++seed) {
    trubelix::testing::GameOptions go; go.seed = seed;
    trubelix::testing::GameFixture g(go);
    g.harness().log().Clear();
    bot::AutoplayOptions o; o.levels = 5; if (std::getenv("WANT")) o.wantedMultiplier = std::atoi(std::getenv("WANT"));
    bot::Autoplay b(o, std::getenv("V") ? stdout : nullptr);
    uint64_t f = 0;
    // The 40000 frames are shared by the five levels of one seed, so a slow game can end with
    // fewer than five records.
    while (!b.finished() && f < 40000) {
      b.BeforeFrame(g.world(), f);
      g.world().Frame(1.0/60);
      ++f;
      b.AfterFrame(g.world(), f);
      // TRACE is compared with the number of records so far: 2 traces while two records exist, so
      // the output covers one stretch of the game.
      if (auto* gun = g.world().FindObjectOfType<GunController>(); gun && std::getenv("TRACE") && int(b.records().size()) == std::atoi(std::getenv("TRACE")) && f % 15 == 0) {
        auto p = gun->transform().position(); auto fw = gun->transform().forward();
        if (std::getenv("NEAR") && f % 600 == 0) { for (auto* c : platform::Physics::OverlapSphere(p, 1.0f)) std::printf("  near %s tag=%s root=%s pos=(%.2f %.2f %.2f)\n", c->gameObject().name().c_str(), c->gameObject().tag().c_str(), c->gameObject().root().name().c_str(), c->gameObject().transform().position().x, c->gameObject().transform().position().y, c->gameObject().transform().position().z); auto* rb = gun->GetComponent<platform::Rigidbody>(); std::printf("  v=%.3f w=%.3f\n", glm::length(rb->velocity()), glm::length(rb->angularVelocity())); }
        std::printf("f=%llu z=%.2f y=%.2f fw=(%.2f %.2f) end=%d\n", (unsigned long long)f, p.z, p.y, fw.y, fw.z, GameManager::GameIsEnd);
      }
    }
    for (auto& l : g.harness().log().lines()) if (l.level != platform::LogLevel::Info) std::printf("LOG %d %s\n", int(l.level), l.text.c_str());
    // A win counts as a win however long it took. Of the rest, 3600 frames or more (60 seconds)
    // counts as capped and anything shorter as a loss.
    for (auto& r : b.records()) { if (r.win) {++wins; mult[r.multiplier]++;} else if (r.frames >= 3600) ++caps; else ++loses; kills += r.kills; frames += r.frames; }
  }
  std::printf("wins %d loses %d caps %d kills %d frames/level %ld\n", wins, loses, caps, kills, frames / (wins+loses+caps));
  for (auto [m, c] : mult) std::printf("  x%d: %d\n", m, c);
}
