// NotificationController: the reminder texts, the three channels, and the reminders scheduled when
// the player leaves and cancelled when the player returns.
#include "notifications/NotificationController.h"

#include "platform/core/World.h"
#include "platform/services/LocalTime.h"
#include "platform/services/Services.h"

namespace trubelix {

namespace {

// Keeps a set of reminders pending while the player is away. Awake fills the message lists, and
// Start clears what is pending and registers the channels. A pause or quit then draws a random
// text for each reminder and passes it with a channel id and a fire time through Send to the
// notification service, while a resume cancels them. The lists must be filled before the first
// scheduling, because the lookup by hour throws on a missing key.
constexpr const char* kChannelName = "Default Channel";
constexpr const char* kChannelDescription = "For Generic notifications";
// The daily reminders fall at 24, 48, ... 336 hours: fourteen days.
constexpr int kDailyStep = 24;
constexpr int kDailyEnd = 360;

// Looked up again on each call instead of being stored, so no pointer outlives the world. Null
// when there is no current world or it has no notification service; callers test for that and do
// nothing.
platform::NotificationService* Service() {
  auto* world = platform::World::TryCurrent();
  return world ? world->services().notifications.get() : nullptr;
}

}  // namespace

void NotificationController::Awake() { FillPredefinedMessages(); }

void NotificationController::Start() {
  // Clears reminders left from an earlier run, which would otherwise still fire while the player
  // is in the game.
  CancelNotifications();
  SetDefaultChannel_8();
  SetDefaultChannel_12();
  SetDefaultChannel_24();
}

void NotificationController::OnApplicationPause(bool paused) {
  if (paused)
    SchduleNotifications();
  else
    CancelNotifications();
}

void NotificationController::OnApplicationQuit() { SchduleNotifications(); }

// The keys 8, 12 and 24 are the `hours` values the scheduling methods pass on, so a key changed
// here must change there too. Each assignment replaces the whole list, so a second call adds no
// duplicates.
void NotificationController::FillPredefinedMessages() {
  // Titles end in a space and a pictograph; the texts are shown exactly as written here.
  predefinedMessages[8] = {
      {"It's fun. \U0001F973", "Can you kill more enemy ?"},
      {"Enjoy life.", "kill many enemy now!"},
      {"Use your power! \U0001F4AA", "Headshot the  enemy ."},
      {"Some one is here!", "New levels are waiting for you."},
      {"Fun is every where.", "Time to play!"},
      {"Make your choice! \u2705", "Whitch level do you like more?"},
      {"Did you know? \U0001F914", "It's time to challenge yourself."},
  };
  predefinedMessages[12] = {
      {"Hi, are you free now? \U0001F33A", "Come and play. New levels are waiting for you."},
      {"Love is every where. \U0001F60D", "Let's help with your stress."},
      {"Killing time! \U0001F567", "Satisfy by a lots of guns!"},
      {"It's important! \u2757\uFE0F", "Play and get relaxed."},
  };
  predefinedMessages[24] = {
      {"Play time! \U0001F381", "Kill the enemy and get more coin!"},
      {"Hi,are you free now? \U0001F33A", "Lots of levels are prepared for you. Come and play!"},
      {"It's a pleasure. \u2764\uFE0F", "Enjoy play in Trubelix."},
      {"Time to go \U0001F381", "Can you unlock new guns?"},
  };
}

void NotificationController::CancelNotifications() {
  // Cancels everything the service holds, not just what this controller scheduled; a reminder sent
  // from elsewhere through the same service goes too.
  if (auto* service = Service()) service->CancelAllNotifications();
}

void NotificationController::SetDefaultChannel_8() { RegisterChannel(defaultChannel_8); }
void NotificationController::SetDefaultChannel_12() { RegisterChannel(defaultChannel_12); }
void NotificationController::SetDefaultChannel_24() { RegisterChannel(defaultChannel_24); }

// The channels differ only in their id; name and description are shared. Without a service nothing
// is registered.
void NotificationController::RegisterChannel(const std::string& id) {
  auto* service = Service();
  if (!service) return;
  platform::NotificationChannel channel;
  channel.id = id;
  channel.name = kChannelName;
  channel.description = kChannelDescription;
  service->RegisterNotificationChannel(channel);
  // The handler reaches this controller only while it lives; delivered notifications change nothing.
  platform::Handle<NotificationController> self(this);
  service->SubscribeReceived([self](const platform::Notification& n) {
    if (auto* controller = self.get()) controller->receivedNotificationHandler(n);
  });
}

// Sixteen reminders in all: one after 8 hours, one after 12, and one for each of the fourteen
// daily steps.
void NotificationController::SchduleNotifications() {
  SchduleMessage_8(8, 8);
  SchduleMessage_12(12, 12);
  // The first argument stays 24 because it selects the message list; only the delay grows. Each
  // step draws its own text, so the same one can come up on several days.
  for (int fireTime = kDailyStep; fireTime < kDailyEnd; fireTime += kDailyStep) SchduleMessage_24(24, fireTime);
}

// `hours` picks the message list and `fireTime` is the delay in hours; they are equal here but
// separate for the daily reminders.
void NotificationController::SchduleMessage_8(int hours, int fireTime) {
  const NotificationMessage m = GetRandomMessage(hours);
  Send_8(m.title, m.body, defaultChannel_8, FireTimeIn(fireTime));
}

void NotificationController::SchduleMessage_12(int hours, int fireTime) {
  const NotificationMessage m = GetRandomMessage(hours);
  Send_12(m.title, m.body, defaultChannel_12, FireTimeIn(fireTime));
}

void NotificationController::SchduleMessage_24(int hours, int fireTime) {
  const NotificationMessage m = GetRandomMessage(hours);
  Send_24(m.title, m.body, defaultChannel_24, FireTimeIn(fireTime));
}

NotificationMessage NotificationController::GetRandomMessage(int hours) {
  // The three keys are filled at creation; every entry of the list is equally likely.
  const auto& list = predefinedMessages.at(hours);
  // The upper bound is exclusive: a list of 7 gives indices 0 to 6. A list must therefore hold at
  // least one entry, or at() throws.
  return list.at(size_t(platform::Random::Range(0, int(list.size()))));
}

void NotificationController::Send_8(const std::string& title, const std::string& body, const std::string& channelId,
                                    const std::string& fireTime) {
  Send(title, body, channelId, fireTime);
}
void NotificationController::Send_12(const std::string& title, const std::string& body, const std::string& channelId,
                                     const std::string& fireTime) {
  Send(title, body, channelId, fireTime);
}
void NotificationController::Send_24(const std::string& title, const std::string& body, const std::string& channelId,
                                     const std::string& fireTime) {
  Send(title, body, channelId, fireTime);
}

// Common end of the three Send methods. Without a service the reminder is dropped silently.
void NotificationController::Send(const std::string& title, const std::string& body, const std::string& channelId,
                                  const std::string& fireTime) {
  auto* service = Service();
  if (!service) return;
  platform::Notification n;
  n.title = title;
  n.text = body;
  n.fireTime = fireTime;
  service->SendNotification(n, channelId);  // the identifier is not kept
}

void NotificationController::receivedNotificationHandler(const platform::Notification&) {}

// Turns a delay in hours into the text form that the notification's fireTime field takes.
std::string NotificationController::FireTimeIn(int hours) const { return platform::LocalTimeAfterHours(hours); }

}  // namespace trubelix
