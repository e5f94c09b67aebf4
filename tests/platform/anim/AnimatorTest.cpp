// Animators: trigger consumption, exit-time transitions, clip values over time, time modes,
// disabled animators, target paths, properties and the tween builders.
#include <gtest/gtest.h>

#include <functional>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/anim/Tween.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

using namespace platform;

namespace {

// Steps small worlds by hand and compares the pose an Animator leaves on transforms and UI
// components with values worked out from the clips. Line makes a two-key clip, PanelController a
// four-state machine, and the Animators fixture attaches a controller to a new object and runs
// frames of this length. Scripts run before animators within a frame, and a frame's own time
// already counts in the pose it produces, so one frame into a quarter-second clip means a quarter
// of the way.
constexpr double kFrame = 0.0625;  // a binary fraction: clip times add up exactly

/// Runs `fn` in its Update (sets triggers the way game code does).
struct Script : Behaviour {
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// The empty path aims the track at the animator's own object. With just two keys the position runs
// straight from one to the other, so half of the length gives half of the distance.
ClipPtr Line(std::string name, float length, Vec3 from, Vec3 to) {
  auto c = std::make_shared<AnimationClip>(std::move(name));
  c->Key("", AnimProperty::LocalPosition, 0, from).Key("", AnimProperty::LocalPosition, length, to);
  return c;
}

class Animators : public ::testing::Test {
 protected:
  Animators() { w.MakeCurrent(); }
  // Each call points object at the newest panel, and Pos() then reads that one. A test with two
  // animators must keep the earlier pointer itself.
  Animator& Make(ControllerPtr c, std::string name = "Panel") {
    object = &w.CreateObject(std::move(name));
    return object->AddComponent<Animator>(std::move(c));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Frame(kFrame);
  }
  // Needs an earlier Make, since object starts out null.
  Vec3 Pos() const { return object->transform().localPosition(); }
  World w;
  GameObject* object = nullptr;
};

// Closed --open--> Opening --(end)--> Open --close--> Closing --(end)--> Closed
std::shared_ptr<AnimatorController> PanelController() {
  // Closed and Open have no clip, so they leave the last pose alone: x stays at 100 for as long as
  // the panel is open. Only the two clip states have exit transitions.
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Closed")
      .AddState("Opening", Line("opening", 0.25f, Vec3(0), Vec3(100, 0, 0)))
      .AddState("Open")
      .AddState("Closing", Line("closing", 0.25f, Vec3(100, 0, 0), Vec3(0)))
      .AddTransition("Closed", "open", "Opening")
      .AddExitTransition("Opening", "Open")
      .AddTransition("Open", "close", "Closing")
      .AddExitTransition("Closing", "Closed");
  return c;
}

TEST_F(Animators, TriggerSetInUpdateActsInTheSameFrameAndIsConsumed) {
  Animator& a = Make(PanelController());
  Frames(1);
  EXPECT_EQ(a.currentState(), "Closed");
  // The flag is kept inside the lambda, which therefore has to be mutable. Without it the trigger
  // would be set again in each frame and the check that it was consumed could not hold.
  object->AddComponent<Script>().onUpdate = [&a, done = false]() mutable {
    if (!done) a.SetTrigger("open");
    done = true;
  };
  Frames(1);
  EXPECT_EQ(a.currentState(), "Opening");
  EXPECT_FALSE(a.IsTriggerSet("open"));
  EXPECT_NEAR(Pos().x, 25, 1e-3);  // 1/16 s of a 1/4 s line to 100
}

TEST_F(Animators, StatesFollowTheClockThroughExitTransitions) {
  Animator& a = Make(PanelController());
  a.SetTrigger("open");
  // Frames add up from one step to the next: 1, 3 and 4 sixteenths of a second give x 25, 75 and
  // 100. The fourth frame reaches the clip's end exactly and already reports Open.
  struct Step {
    int frames;
    const char* state;
    float x;
  };
  // Each frame: trigger transitions, then time, then exits, then the pose.
  for (const Step& s : {Step{1, "Opening", 25}, Step{2, "Opening", 75}, Step{1, "Open", 100}, Step{3, "Open", 100}}) {
    Frames(s.frames);
    EXPECT_EQ(a.currentState(), s.state);
    EXPECT_NEAR(Pos().x, s.x, 1e-3) << s.state;
  }
  a.SetTrigger("close");
  Frames(2);
  EXPECT_EQ(a.currentState(), "Closing");
  EXPECT_NEAR(Pos().x, 50, 1e-3);
  Frames(2);
  EXPECT_EQ(a.currentState(), "Closed");
  EXPECT_NEAR(Pos().x, 0, 1e-3);
}

TEST_F(Animators, ExitCarriesTheOvershootIntoTheNextState) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("A", Line("a", 0.125f, Vec3(0), Vec3(0)))
      .AddState("B", Line("b", 1.0f, Vec3(0), Vec3(1000, 0, 0)))
      .AddExitTransition("A", "B");
  Animator& a = Make(c);
  Frames(3);  // 3/16 s: 1/16 s into B
  EXPECT_EQ(a.currentState(), "B");
  EXPECT_NEAR(a.stateTime(), 0.0625f, 1e-6);
  // A sixteenth of a one-second line to 1000.
  EXPECT_NEAR(Pos().x, 62.5f, 1e-3);
}

TEST_F(Animators, UnusableTriggersWaitAndUnknownOnesAreIgnored) {
  Animator& a = Make(PanelController());
  a.SetTrigger("close");    // no transition from Closed uses it: it stays set
  a.SetTrigger("explode");  // used by no transition at all: ignored
  EXPECT_FALSE(a.IsTriggerSet("explode"));
  Frames(2);
  EXPECT_EQ(a.currentState(), "Closed");
  EXPECT_TRUE(a.IsTriggerSet("close"));
  a.SetTrigger("open");
  // Four frames finish the opening clip; the fifth finds the panel in Open, where the waiting
  // close can be used.
  Frames(5);  // opens (1/4 s), and the waiting close fires as soon as Open is reached
  EXPECT_EQ(a.currentState(), "Closing");
  EXPECT_FALSE(a.IsTriggerSet("close"));
  // The trigger was already consumed by the opening, so this resets one that isn't set.
  a.ResetTrigger("open");
}

TEST_F(Animators, AnyStateTriggerRestartsItsOwnState) {
  auto kick = Line("kick", 0.25f, Vec3(0), Vec3(0, 0, -100));
  // The entry gives a trigger, its clip and the state to go to afterwards; the clip's state takes
  // the trigger's name.
  Animator& a = Make(AnimatorController::Triggered({{"run", kick, "Idle"}}));
  a.SetTrigger("run");
  Frames(2);
  EXPECT_EQ(a.currentState(), "run");
  EXPECT_NEAR(Pos().z, -50, 1e-3);
  // Without a restart the next frame would continue to -75. Starting over gives one frame's worth,
  // -25.
  a.SetTrigger("run");
  Frames(1);
  EXPECT_NEAR(Pos().z, -25, 1e-3);  // restarted from the clip's start
  // With the frame before, this makes 5/16 s, past the quarter-second clip, so the state has moved
  // on to Idle.
  Frames(4);
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(Animators, GameTimeFollowsTheTimeScaleUnscaledDoesNot) {
  Animator& scaled = Make(AnimatorController::Single(Line("l", 1.0f, Vec3(0), Vec3(100, 0, 0))), "Scaled");
  // Saved before the second Make overwrites object.
  GameObject* scaledObject = object;
  Animator& real = Make(AnimatorController::Single(Line("l", 1.0f, Vec3(0), Vec3(100, 0, 0))), "Real");
  real.updateMode = AnimatorUpdateMode::UnscaledTime;
  // At half speed, a quarter second of real time is 1/8 s for the scaled animator, x 12.5, and the
  // full 1/4 s for the other, x 25. At scale 0 the first stands still while the second goes on to
  // 50.
  w.time().timeScale = 0.5f;
  Frames(4);  // 1/4 s real
  EXPECT_NEAR(scaledObject->transform().localPosition().x, 12.5f, 1e-3);
  EXPECT_NEAR(Pos().x, 25, 1e-3);
  w.time().timeScale = 0;
  Frames(4);
  EXPECT_NEAR(scaledObject->transform().localPosition().x, 12.5f, 1e-3);
  EXPECT_NEAR(Pos().x, 50, 1e-3);
  EXPECT_NEAR(scaled.stateTime(), 0.125f, 1e-6);
}

TEST_F(Animators, DisabledOrInactiveAnimatorNeitherAdvancesNorApplies) {
  Animator& a = Make(AnimatorController::Single(Line("l", 1.0f, Vec3(0), Vec3(100, 0, 0))));
  Frames(2);
  EXPECT_NEAR(Pos().x, 12.5f, 1e-3);
  a.SetEnabled(false);
  // A value the clip never produces, so any pose applied while the animator is disabled would
  // overwrite it and show.
  object->transform().SetLocalPosition(Vec3(-7, 0, 0));
  Frames(3);
  EXPECT_NEAR(Pos().x, -7, 1e-6);
  a.SetEnabled(true);  // starts over in the default state
  Frames(1);
  // One frame from the start is 6.25. Had the clip resumed after its first two frames, x would be
  // 18.75.
  EXPECT_NEAR(Pos().x, 6.25f, 1e-3);
  object->SetActive(false);
  Frames(3);
  object->SetActive(true);
  Frames(1);
  EXPECT_NEAR(Pos().x, 6.25f, 1e-3);
}

// Activation puts the animator back in its default state. That restart must not wipe a trigger set
// between SetActive and the next frame, as code that shows a panel and opens it at once would lose
// its animation.
TEST_F(Animators, TriggerSetRightAfterActivationSurvives) {
  Animator& a = Make(PanelController());
  object->SetActive(false);
  Frames(1);
  object->SetActive(true);
  a.SetTrigger("open");
  Frames(1);
  EXPECT_EQ(a.currentState(), "Opening");
}

TEST_F(Animators, TracksReachDescendantsByPathAndDriveEveryProperty) {
  GameObject& root = w.CreateObject("Rival");
  GameObject& hips = w.CreateObject("Hips", &root);
  GameObject& arm = w.CreateObject("ArmL", &hips);
  GameObject& badge = w.CreateObject("Badge", &root);
  // Starts inactive, so the track has to find and switch on a child that is itself switched off.
  badge.SetActive(false);
  GameObject& canvasObject = w.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  GameObject& icon = w.CreateObject("Icon", &canvasObject);
  Image& image = icon.AddComponent<Image>();
  GameObject& group = w.CreateObject("Group", &canvasObject);
  CanvasGroup& g = group.AddComponent<CanvasGroup>();

  // Paths start below the animator's object, so the arm is reached as "Hips/ArmL" without the
  // root's name.
  auto clip = std::make_shared<AnimationClip>("all");
  clip->Key("Hips/ArmL", AnimProperty::LocalRotation, 0, Vec3(0))
      .Key("Hips/ArmL", AnimProperty::LocalRotation, 0.25f, Vec3(0, 0, 90))
      .Key("Hips", AnimProperty::LocalScale, 0.25f, Vec3(2))
      .Key("Badge", AnimProperty::Active, 0, 0.0f)
      .Key("Badge", AnimProperty::Active, 0.1f, 1.0f);
  root.AddComponent<Animator>(AnimatorController::Single(clip));
  auto uiClip = std::make_shared<AnimationClip>("ui");
  uiClip->Key("Icon", AnimProperty::Color, 0, Vec4(1, 0, 0, 1))
      .Key("Icon", AnimProperty::Color, 0.25f, Vec4(0, 0, 1, 1))
      .Key("Group", AnimProperty::Alpha, 0, 1.0f)
      .Key("Group", AnimProperty::Alpha, 0.25f, 0.0f);
  canvasObject.AddComponent<Animator>(AnimatorController::Single(uiClip));

  // The badge's second key is at 0.1 s: after this frame, at 0.0625 s, it is still off, and after
  // the next, at 0.125 s, it is on. That second moment is also halfway through the 0.25 s tracks,
  // hence 45 degrees and the values of 0.5.
  w.Frame(kFrame);
  EXPECT_FALSE(badge.activeSelf());  // steps, never interpolates
  w.Frame(kFrame);
  EXPECT_TRUE(badge.activeSelf());
  const Vec3 e = EulerAngles(arm.transform().localRotation());
  EXPECT_NEAR(e.z, 45, 1e-2);
  // The only scale key lies at 0.25 s, yet its value already applies at 0.125 s.
  EXPECT_NEAR(hips.transform().localScale().x, 2, 1e-5);  // a single key holds
  EXPECT_NEAR(image.color.r, 0.5f, 1e-4);
  EXPECT_NEAR(image.color.b, 0.5f, 1e-4);
  EXPECT_NEAR(g.alpha, 0.5f, 1e-4);
}

TEST(Easing, CurvesStartAndEndInPlace) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::OutElastic}) {
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5) << int(e);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5) << int(e);
  }
  // OutQuad is 1 - (1 - t)², so t = 0.5 gives 1 - 0.25 = 0.75.
  EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
  EXPECT_NEAR(EaseValue(Ease::InOutCubic, 0.5f), 0.5f, 1e-6);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // the pop's overshoot
  // Step is not in the loop above; it stays at 0 until just before the end.
  EXPECT_EQ(EaseValue(Ease::Step, 0.99f), 0.0f);
}

TEST_F(Animators, TweenBuildersShapeTheirProperty) {
  Make(AnimatorController::Triggered({{"open", Tween::PopIn(0.25f)}, {"close", Tween::PopOut(0.25f)}}));
  Animator& a = *object->GetComponent<Animator>();
  a.SetTrigger("open");
  Frames(2);
  // Two frames are 0.125 s, half of the 0.25 s clip, so the scale must equal the curve's value at
  // 0.5.
  EXPECT_NEAR(object->transform().localScale().x, EaseValue(Ease::OutBack, 0.5f), 1e-4);
  Frames(4);
  EXPECT_NEAR(object->transform().localScale().x, 1, 1e-5);  // holds the end
  a.SetTrigger("close");
  Frames(4);
  EXPECT_NEAR(object->transform().localScale().x, 0, 1e-5);

  auto punch = Tween::PunchScale(0.5f, 0.25f);
  ASSERT_EQ(punch->tracks.size(), 1u);
  // The clip is sampled directly, without a world. The punch adds 0.5 to a scale of 1, peaking at
  // 0.05 s, a fifth of the way in, and is back to 1 at the end.
  EXPECT_NEAR(punch->tracks[0].Sample(0.05f).x, 1.5f, 1e-5);
  EXPECT_NEAR(punch->tracks[0].Sample(0.25f).x, 1.0f, 1e-5);

  auto fade = Tween::FadeOut(0.4f, "", true);
  // Both start at values the fade must not end on, so a missing alpha or active track fails the
  // checks below.
  float alphaEnd = -1;
  bool activeEnd = true;
  for (const auto& t : fade->tracks) {
    if (t.property == AnimProperty::Alpha) alphaEnd = t.Sample(0.4f).x;
    if (t.property == AnimProperty::Active) activeEnd = t.Sample(0.4f).x > 0.5f;
  }
  EXPECT_EQ(alphaEnd, 0.0f);
  EXPECT_FALSE(activeEnd);
}

TEST_F(Animators, PoseLoopCyclesThroughThePoses) {
  GameObject& body = w.CreateObject("Body");
  GameObject& arm = w.CreateObject("Arm", &body);
  const Pose down{{"Arm", Vec3(0, 0, 0)}};
  const Pose up{{"Arm", Vec3(0, 0, 40)}};
  // The loop returns to its first pose, so two poses make two legs of 0.2 s each: 0 to 40 degrees
  // and back. A frame of 0.1 s is half a leg, which gives 20, 40 and 20.
  auto idle = Tween::PoseLoop("idle", {down, up}, 0.4f, Ease::Linear);
  EXPECT_TRUE(idle->loop);
  body.AddComponent<Animator>(AnimatorController::Single(idle));
  auto angle = [&] { return EulerAngles(arm.transform().localRotation()).z; };
  w.Frame(0.1);
  EXPECT_NEAR(angle(), 20, 1e-2);
  w.Frame(0.1);
  EXPECT_NEAR(angle(), 40, 1e-2);
  w.Frame(0.1);
  EXPECT_NEAR(angle(), 20, 1e-2);
  // A quarter of the first leg, hence 10 degrees: the time beyond the end is carried into the next
  // cycle and not dropped.
  w.Frame(0.15);  // 0.45 s: 0.05 s into the second cycle
  EXPECT_NEAR(angle(), 10, 1e-2);
}

}  // namespace
